#include "tree/treewindow.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <initializer_list>

#include "allergens/allergenchoicewindow.h"
#include "allergens/declarationswindow.h"
#include "ui/screenports.h"
#include "ui/screenregister.h"
#include "ui/workplace.h"
#include "tree/renamedialog.h"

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
        return RenameDialog::Rename(name, maxLength, this);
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
    discarding_ = true;
    closeFrame();
    discarding_ = false;
}

allergens::AllergenChoiceWindow* TreeWindow::oallergenswindow() const {
    return oallergenswindow_;
}

allergens::DeclarationsWindow* TreeWindow::odecwindow() const {
    return odecwindow_;
}

void TreeWindow::applyAllergenTicks() {
    if (oallergenswindow_ != nullptr && !oallergenswindow_->isReleased()) {
        oallergenswindow_->updateallergens();
    }
}

void TreeWindow::followSelection(std::int64_t itemId) {
    if (oallergenswindow_ != nullptr && !oallergenswindow_->isReleased()) {
        oallergenswindow_->setallergens(itemId);
    }
    if (odecwindow_ != nullptr && !odecwindow_->isReleased()) {
        odecwindow_->update(itemId);
    }
}

void TreeWindow::showDeclarations(std::int64_t itemId, const QString& table,
                                  const std::function<void(allergens::DeclarationsWindow&)>& prepare) {
    if (odecwindow_ != nullptr && !odecwindow_->isReleased()) {
        odecwindow_->update(itemId);
    } else {
        auto* window = new allergens::DeclarationsWindow(context(), this, table, itemId);
        if (prepare) {
            prepare(*window);
        }
        odecwindow_ = window;
        if (context().screens == nullptr || !context().screens->showForm(window)) {
            return;
        }
    }
    if (QWidget* window = odecwindow_ != nullptr ? odecwindow_->frame() : nullptr) {
        window->show();
        window->raise();
    }
}

void TreeWindow::showAllergens(std::int64_t itemId, bool recipe) {
    if (oallergenswindow_ == nullptr || oallergenswindow_->isReleased()) {
        auto* window = new allergens::AllergenChoiceWindow(context(), this, itemId, recipe);
        oallergenswindow_ = window;
        if (context().screens == nullptr || !context().screens->showForm(window)) {
            return;
        }
    }
    if (QWidget* window = oallergenswindow_ != nullptr ? oallergenswindow_->frame() : nullptr) {
        window->show();
        window->raise();
    }
}

void TreeWindow::unload() {
    // The windows working in this window's workspace go first.
    for (app::BaseForm* child :
         std::initializer_list<app::BaseForm*>{oallergenswindow_, odecwindow_}) {
        if (child != nullptr && !child->isReleased()) {
            if (QWidget* window = child->frame()) {
                window->close();
            }
            child->release();
        }
    }
    BaseForm::unload();
}

}  // namespace almanor::ingredients
