/*
 * Presents the loaded recipe's lines as a flat table and turns drops onto it into signals. The
 * model stores only the visible record numbers in display order, with a reverse map. Cell values
 * are read from the editor's lines at each call, so a changed value needs just lineChanged, while
 * added, removed or reordered lines need reload. Edits pass through setData to the editor's rules,
 * which must outlive the model because it holds them by reference.
 */
#include "recipes/recipegrid.h"

#include <QBrush>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFont>
#include <QHeaderView>
#include <QPalette>

#include "recipes/cursor_place.h"
#include "recipes/recipeeditorrules.h"
#include "recipes/texts.h"
#include "ui/pictures.h"

namespace almanor::recipes {

RecipeGridModel::RecipeGridModel(RecipeEditorRules& editor, QObject* parent)
    : QAbstractTableModel(parent), editor_(editor) {
    reload();
}

// Rebuilds both lookups between the two reset calls, so the view never asks for a row of the old
// list. Record numbers 7, 3 and 12 give the rows 0, 1 and 2 in that order. A reset also makes the
// view drop its current cell and selection, so a caller that needs them must set them again.
void RecipeGridModel::reload() {
    beginResetModel();
    recnos_ = editor_.lines().visibleRecords();
    rows_.clear();
    for (std::size_t i = 0; i < recnos_.size(); ++i) {
        rows_[recnos_[i]] = static_cast<int>(i);
    }
    endResetModel();
}

void RecipeGridModel::lineChanged(std::int64_t recno) {
    const int row = rowOf(recno);
    // A line without a row here means the list is out of date, so everything is rebuilt instead of
    // repainting one row.
    if (row < 0) {
        reload();
        return;
    }
    emit dataChanged(index(row, 0), index(row, kColumnCount - 1));
}

int RecipeGridModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a cell, and the cells of a table have no children.
    return parent.isValid() ? 0 : static_cast<int>(recnos_.size());
}

int RecipeGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumnCount;
}

// Gives 0 for a row outside the list, also for an invalid index, whose row is -1. Callers take 0
// as "no line".
std::int64_t RecipeGridModel::recnoAt(int row) const {
    return row >= 0 && row < static_cast<int>(recnos_.size())
               ? recnos_[static_cast<std::size_t>(row)]
               : 0;
}

int RecipeGridModel::rowOf(std::int64_t recno) const {
    const auto it = rows_.find(recno);
    return it == rows_.end() ? -1 : it->second;
}

QVariant RecipeGridModel::data(const QModelIndex& index, int role) const {
    const auto row = editor_.lines().row(recnoAt(index.row()));
    if (!row) {
        return {};
    }
    const bool isRecipe = data::valueLogical(row->value("itemisrecipe"));
    const bool deleted = row->deleted();
    switch (role) {
        case Qt::DisplayRole:
        // The text to edit equals the text shown; setData relies on this to notice an edit that
        // changed nothing.
        case Qt::EditRole:
            switch (index.column()) {
                case kDeletedMark:
                    return deleted ? QStringLiteral("\u2716") : QString();
                case kAmount:
                    return RecipeEditorRules::amountText(data::valueNumber(row->value("quan")));
                case kUnit:
                    return data::valueLogical(row->value("portion")) ? texts::portions()
                                                                     : texts::grammes();
                case kItem:
                    return withoutTrailingBlanks(row->text("name"));
                default:
                    return {};
            }
        case Qt::DecorationRole:
            if (index.column() == kIcon) {
                return isRecipe ? app::recipeTreeImage(2) : app::ingredientTreeImage(3);
            }
            return {};
        case Qt::CheckStateRole:
            // An empty value, unlike Qt::Unchecked, draws no check box, so ingredient lines show
            // none in this column.
            if (index.column() == kExpand && isRecipe) {
                return data::valueLogical(row->value("expandthis")) ? Qt::Checked : Qt::Unchecked;
            }
            return {};
        case Qt::TextAlignmentRole:
            if (index.column() == kAmount) {
                return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
            }
            if (index.column() == kDeletedMark) {
                return Qt::AlignCenter;
            }
            return {};
        case Qt::FontRole:
            if (deleted) {
                QFont font;
                font.setStrikeOut(true);
                return font;
            }
            return {};
        case Qt::ForegroundRole:
            if (deleted) {
                return QBrush(QPalette().color(QPalette::Disabled, QPalette::Text));
            }
            return {};
        case Qt::ToolTipRole:
            if (index.column() == kIcon) {
                return isRecipe ? tr("Open this sub-recipe")
                                : tr("Show this ingredient in the ingredient tree");
            }
            if (index.column() == kDeletedMark) {
                return tr("Mark or unmark this line as deleted");
            }
            return {};
        default:
            return {};
    }
}

QVariant RecipeGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return {};
    }
    switch (section) {
        case kAmount:
            return tr("Amount");
        case kUnit:
            return tr("unit");
        case kItem:
            return tr("Item");
        case kExpand:
            return tr("Expand");
        default:
            return QString();
    }
}

Qt::ItemFlags RecipeGridModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const auto row = editor_.lines().row(recnoAt(index.row()));
    if (!row) {
        return flags;
    }
    if (index.column() == kAmount) {
        flags |= Qt::ItemIsEditable;
    }
    if (index.column() == kExpand && data::valueLogical(row->value("itemisrecipe"))) {
        flags |= Qt::ItemIsUserCheckable;
    }
    return flags;
}

bool RecipeGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    const std::int64_t recno = recnoAt(index.row());
    if (recno == 0) {
        return false;
    }
    if (index.column() == kAmount && role == Qt::EditRole) {
        const auto row = editor_.lines().row(recno);
        // Closing the cell editor without typing still arrives here. Comparing the formatted texts
        // keeps such an edit from storing the shown text over the exact number: if 33.333 were
        // shown as 33.3, leaving the cell would otherwise turn it into 33.3.
        if (row && value.toString() ==
                       RecipeEditorRules::amountText(data::valueNumber(row->value("quan")))) {
            return true;
        }
        // The rules decide whether the text is an acceptable amount, and their answer is passed on
        // to the view.
        return editor_.setAmount(recno, value.toString());
    }
    if (index.column() == kExpand && role == Qt::CheckStateRole) {
        editor_.setExpand(recno, value.toInt() == Qt::Checked);
        return true;
    }
    return false;
}

// ------------------------------------------------------------------ the view

RecipeGrid::RecipeGrid(QWidget* parent) : QTableView(parent) {
    setObjectName(QStringLiteral("RecipeGrid"));
    setAcceptDrops(true);
    setDropIndicatorShown(false);
    setDragDropMode(QAbstractItemView::DropOnly);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Several triggers can start an edit, but flags() makes only the amount column editable, so a
    // double click elsewhere opens no editor.
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                    QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    setWordWrap(false);
}

// Each drag is accepted whatever it carries. The content is read only in dropEvent, so that
// foreign objects too end in a signal.
void RecipeGrid::dragEnterEvent(QDragEnterEvent* event) {
    event->acceptProposedAction();
}

void RecipeGrid::dragMoveEvent(QDragMoveEvent* event) {
    event->acceptProposedAction();
}

// The base class isn't called, so the model's own drop handling is never reached; the receiver of
// the signal decides what a dropped node does.
void RecipeGrid::dropEvent(QDropEvent* event) {
    event->acceptProposedAction();
    if (auto payload = ingredients::readTreeDragData(event->mimeData())) {
        emit treeNodeDropped(*payload);
    } else {
        emit foreignDrop();
    }
}

}  // namespace almanor::recipes
