// What a drag between the program's trees carries: the source tree's `id`
// ("AMNT", "AMRT", "MWNT") and the dragged node's key, in a private MIME type,
// so that any window of the program can read it.
#pragma once

#include <QMimeData>
#include <QString>

#include <memory>
#include <optional>

namespace almanor::ingredients {

inline const QString kTreeNodeMimeType = QStringLiteral("application/x-almanor-tree-node");

struct TreeDragPayload {
    QString treeId;
    QString key;
};

std::unique_ptr<QMimeData> makeTreeDragData(const TreeDragPayload& payload);
// Empty when the data is not a tree node of this program.
std::optional<TreeDragPayload> readTreeDragData(const QMimeData* data);

}  // namespace almanor::ingredients
