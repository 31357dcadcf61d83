/*
 * Lays out one line per field, with caption, value box and unit, and optionally a total line below
 * them. The window has no values of its own: refresh pulls them from the editor's rules, and
 * leaving a box hands it to the editor's boxLeft, which decides on the entry. The boxes are made
 * once in the constructor, so a refresh changes only what they show.
 */
#include "ingredients/detailwindow.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ingredients/close_row.h"
#include "ingredients/editor_pages.h"
#include "ingredients/ingredienteditorwindow.h"
#include "ingredients/valuebox.h"
#include "tree/tied_windows.h"

namespace almanor::ingredients {

DetailWindow::DetailWindow(IngredientEditorWindow& editor, const QString& name,
                           const QString& caption, const std::vector<Row>& rows, bool withTotal)
    : QWidget(&editor, Qt::Tool), editor_(editor) {
    setObjectName(name);
    setWindowTitle(caption);
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    // The editor must have its rules by now, as they are used without a check; refresh does check
    // for null.
    IngredientEditorRules& logic = *editor.logic();
    int line = 0;
    for (const Row& row : rows) {
        auto* box = new ValueBox(row.field, this);
        box->setJustRead(logic.justRead());
        box->onLeave = [this](ValueBox& b) { return editor_.boxLeft(b); };
        const QString text =
            row.caption == nullptr ? logic.fieldCaption(row.field) : pageText(row.caption);
        auto* label = new QLabel(text, this);
        label->setBuddy(box);
        grid->addWidget(label, line, 0);
        grid->addWidget(box, line, 1);
        grid->addWidget(unitLabel(logic.fieldUnit(row.field), this), line, 2);
        boxes_.push_back(box);
        ++line;
    }
    if (withTotal) {
        total_ = displayBox(this, QStringLiteral("txttotal"));
        grid->addWidget(new QLabel(tr("Total"), this), line, 0);
        grid->addWidget(total_, line, 1);
        // The total borrows the unit of the first row, so a window with a total needs at least one
        // row.
        grid->addWidget(unitLabel(logic.fieldUnit(rows.front().field), this), line, 2);
    }
    close_ = addCloseRow(layout, this);
    close_->setAutoDefault(false);
    connect(close_, &QPushButton::clicked, this, [this] { closeTied(this); });
    refresh();
}

void DetailWindow::refresh(bool all) {
    if (editor_.logic() == nullptr) {
        return;
    }
    IngredientEditorRules& logic = *editor_.logic();
    for (ValueBox* box : boxes_) {
        box->showValue(logic.value(box->field()), all);
    }
    // Only windows built with a total have this box.
    if (total_ != nullptr) {
        showText(total_, logic.totalPhytosterols());
    }
}

// Gives null when the window has no box for the field.
ValueBox* DetailWindow::box(const std::string& field) const {
    for (ValueBox* b : boxes_) {
        if (b->field() == field) {
            return b;
        }
    }
    return nullptr;
}

}  // namespace almanor::ingredients
