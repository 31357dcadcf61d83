/*
 * Packs a dragged node into MIME data as one UTF-8 text, the tree id and the key parted by a line
 * feed, and reads it back.
 */
#include "tree/tree_drag.h"

#include <QStringList>

namespace almanor::ingredients {

std::unique_ptr<QMimeData> makeTreeDragData(const TreeDragPayload& payload) {
    auto data = std::make_unique<QMimeData>();
    data->setData(kTreeNodeMimeType, (payload.treeId + QLatin1Char('\n') + payload.key).toUtf8());
    return data;
}

std::optional<TreeDragPayload> readTreeDragData(const QMimeData* data) {
    if (data == nullptr || !data->hasFormat(kTreeNodeMimeType)) {
        return std::nullopt;
    }
    const QStringList parts =
        QString::fromUtf8(data->data(kTreeNodeMimeType)).split(QLatin1Char('\n'));
    // A key holding a line feed would give three parts and be refused, as an empty id or key is.
    if (parts.size() != 2 || parts.at(0).isEmpty() || parts.at(1).isEmpty()) {
        return std::nullopt;
    }
    return TreeDragPayload{parts.at(0), parts.at(1)};
}

}  // namespace almanor::ingredients
