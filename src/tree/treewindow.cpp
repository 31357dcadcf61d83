/*
 * Shared behaviour of the tree windows: button set-up, layout, closing, and the two windows that
 * work on the selected item. The concrete tree makes, moves and reads those windows through hooks,
 * while this code keeps a QPointer to each and decides whether to reuse or make one. A selection
 * change moves whichever of them are open. On unload they are closed and released before the base
 * form drops the workspace they work in.
 */
#include "tree/treewindow.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <initializer_list>

#include "tree/renamedialog.h"
#include "ui/screenports.h"
#include "ui/screenregister.h"
#include "ui/workplace.h"

namespace almanor::ingredients {

QPushButton* prepareTreeButton(QPushButton* button, const QString& name, const QString& tip) {
    button->setObjectName(name);
    button->setToolTip(tip);
    button->setAutoDefault(false);
    return button;
}

QPushButton* makeTreeButton(QWidget* parent, const QString& name, const QString& caption,
                            const QString& tip, int helpTopic) {
    QPushButton* button = prepareTreeButton(new QPushButton(caption, parent), name, tip);
    button->setProperty("HelpContextID", helpTopic);
    return button;
}

TreeWindow::TreeWindow(const app::ScreenContext& context) : BaseForm(context) {}

// The three callbacks capture this window, so they must not be called after it is gone. They look
// up the workplace and the recipe editor at each call, so an editor opened later is still found,
// and without one suggestUpdate does nothing.
void TreeWindow::fillNeighbours(TreeNeighbours& neighbours) {
    neighbours.hadFatalError = [this] {
        return context().workplace != nullptr && context().workplace->hadFatalError();
    };
    neighbours.suggestUpdate = [this] {
        if (app::RecipeEditorPort* editor = recipeEditor()) {
            editor->suggestUpdate();
        }
    };
    neighbours.rename = [this](const QString& name, int maxLength) {
        return RenameDialog::askName(name, maxLength, this);
    };
}

app::RecipeEditorPort* TreeWindow::recipeEditor() const {
    return context().screens != nullptr ? context().screens->find<app::RecipeEditorPort>()
                                        : nullptr;
}

bool TreeWindow::recipeEditorOpen() const {
    return recipeEditor() != nullptr;
}

void TreeWindow::layOutTree(QWidget* tree, std::initializer_list<QPushButton*> upper,
                            std::initializer_list<QPushButton*> lower) {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tree, 1);
    for (const auto& buttons : {upper, lower}) {
        auto* row = new QHBoxLayout;
        layout->addLayout(row);
        for (QPushButton* button : buttons) {
            row->addWidget(button);
        }
    }
}

void TreeWindow::closeFrame() {
    if (QWidget* window = frame()) {
        window->close();
    }
}

void TreeWindow::closeClicked() {
    closeFrame();
}

void TreeWindow::closeWithoutSaveQuestion() {
    // The flag has to be set before the close, which asks its questions while close() runs, and is
    // cleared afterwards so that a later ordinary close is not taken for a discard.
    discarding_ = true;
    closeFrame();
    discarding_ = false;
}

QPointer<app::BaseForm>& TreeWindow::slot(ItemWindow which) {
    return which == ItemWindow::Declarations ? declarationsWindow_ : allergenWindow_;
}

app::BaseForm* TreeWindow::itemWindow(ItemWindow which) const {
    return which == ItemWindow::Declarations ? declarationsWindow_ : allergenWindow_;
}

app::BaseForm* TreeWindow::openItemWindow(ItemWindow which) const {
    app::BaseForm* window = itemWindow(which);
    // The QPointer turns null once the window is destroyed; the isReleased() test also rules out a
    // window that has been released but still exists.
    return window != nullptr && !window->isReleased() ? window : nullptr;
}

void TreeWindow::applyAllergenTicks() {
    if (app::BaseForm* window = openItemWindow(ItemWindow::AllergenChoice)) {
        takeAllergenTicks(*window);
    }
}

void TreeWindow::followSelection(std::int64_t itemId) {
    for (ItemWindow which : {ItemWindow::AllergenChoice, ItemWindow::Declarations}) {
        if (app::BaseForm* window = openItemWindow(which)) {
            moveItemWindow(which, *window, itemId);
        }
    }
}

void TreeWindow::showItemWindow(ItemWindow which, std::int64_t itemId, bool move) {
    if (app::BaseForm* current = openItemWindow(which)) {
        // The allergen choice passes false: if open, it is only brought to the front and keeps its
        // present item, which followSelection() changes.
        if (move) {
            moveItemWindow(which, *current, itemId);
        }
    } else {
        app::BaseForm* window = makeItemWindow(which, itemId);
        slot(which) = window;
        if (window == nullptr || context().screens == nullptr ||
            !context().screens->showForm(window)) {
            return;
        }
    }
    // Read again through the QPointer instead of reusing the local pointer, because showing a form
    // runs other code and the window may be gone by then.
    app::BaseForm* shown = itemWindow(which);
    if (QWidget* shownFrame = shown != nullptr ? shown->frame() : nullptr) {
        shownFrame->show();
        shownFrame->raise();
    }
}

void TreeWindow::showDeclarations(std::int64_t itemId) {
    showItemWindow(ItemWindow::Declarations, itemId, true);
}

void TreeWindow::showAllergens(std::int64_t itemId) {
    showItemWindow(ItemWindow::AllergenChoice, itemId, false);
}

void TreeWindow::unload() {
    // The windows working in this window's workspace go first.
    for (ItemWindow which : {ItemWindow::AllergenChoice, ItemWindow::Declarations}) {
        if (app::BaseForm* child = openItemWindow(which)) {
            if (QWidget* window = child->frame()) {
                window->close();
            }
            // Closing the frame may already have released the child; release() then returns at
            // once. If it has not, this call makes sure the child is done before the workspace
            // goes.
            child->release();
        }
    }
    BaseForm::unload();
}

}  // namespace almanor::ingredients
