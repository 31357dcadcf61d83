// The recipe editor's grid (`RecipeGrid`): a table model over the editor's
// line cursor and a table view that takes drops from the program's trees.
// The model reads rows without moving the record pointer and hands every
// change to the editor's rules.
#pragma once

#include <QAbstractTableModel>
#include <QTableView>

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "tree/tree_drag.h"

namespace almanor::recipes {

class RecipeEditorRules;

class RecipeGridModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    enum Column : int {
        kDeletedMark = 0,
        kIcon = 1,
        kAmount = 2,
        kUnit = 3,
        kItem = 4,
        kExpand = 5,
        kColumnCount = 6,
    };

    explicit RecipeGridModel(RecipeEditorRules& editor, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    // The line of a row (its record number), 0 when none.
    std::int64_t recnoAt(int row) const;
    int rowOf(std::int64_t recno) const;

    void reload();
    void lineChanged(std::int64_t recno);

  private:
    RecipeEditorRules& editor_;
    std::vector<std::int64_t> recnos_;
    std::unordered_map<std::int64_t, int> rows_;
};

class RecipeGrid : public QTableView {
    Q_OBJECT
  public:
    explicit RecipeGrid(QWidget* parent = nullptr);

  signals:
    void treeNodeDropped(const ingredients::TreeDragPayload& payload);
    // A drop of anything else.
    void foreignDrop();

  protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};

}  // namespace almanor::recipes
