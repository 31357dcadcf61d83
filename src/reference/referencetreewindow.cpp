/*
 * Hosts the reference tree and the two screens that show its selected food. load() finds the
 * reference folder and opens its tables, init() builds the rules, the view and the buttons on that
 * workspace, and unload() takes the dependent screens down before the base class unloads. A click
 * or a find result goes through nodeClicked(), which passes the food on to the detail and
 * description screens already open. importDrop() serves the user's ingredient tree, copying a
 * dragged food into it through this window's rules.
 */
#include "reference/referencetreewindow.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "data/workspace.h"
#include "ingredients/ingredienteditorwindow.h"
#include "reference/referencedescriptionwindow.h"
#include "reference/referenceimport.h"
#include "reference/referenceimportdialog.h"
#include "reference/texts.h"
#include "tree/finddialog.h"
#include "tree/treekeys.h"
#include "tree/treewindow.h"
#include "ui/interaction.h"
#include "ui/screenports.h"
#include "ui/screenregister.h"
#include "ui/texts.h"
#include "ui/workplace.h"

namespace almanor::reference {

using ingredients::IngredientTreeRules;
using ingredients::TreeNode;

ReferenceTreeWindow::ReferenceTreeWindow(const app::ScreenContext& context) : BaseForm(context) {
    setObjectName(QStringLiteral("mwdatatree"));
    setWindowTitle(texts::referenceTreeCaption());
    formType = kFormType;
    helpContextId = kHelpTopic;
    using app::Buffering;
    // Read-only: whatever a screen might write stays pending and is never
    // stored.
    dataEnvironment = {
        {QString::fromStdString(IngredientTreeRules::kGroups), QStringLiteral("foodgroups"),
         QStringLiteral("name"), Buffering::OptimisticTable},
        {QString::fromStdString(IngredientTreeRules::kIngredients), QStringLiteral("nutridat"),
         QStringLiteral("name"), Buffering::OptimisticTable, IngredientTreeRules::nodeFields()},
    };
    setMinimumSize(300, 300);
}

// The view works on logic_ and is a child widget. Qt would delete it in the base destructor, after
// the members it refers to are gone, so it is deleted here first.
ReferenceTreeWindow::~ReferenceTreeWindow() {
    release();
    delete tree_;
    tree_ = nullptr;
}

bool ReferenceTreeWindow::locateFolder(QString& folder) {
    app::Workplace* place = context().workplace;
    return place != nullptr && place->locateReferenceFolder(folder);
}

void ReferenceTreeWindow::forgetFolder(const QString& /*folder*/) {
    if (app::Workplace* place = context().workplace) {
        place->forgetReferenceFolder();
    }
}

// Both ways to fail, no folder located and tables that do not open, go through forgetFolder()
// before false is returned.
bool ReferenceTreeWindow::load() {
    QString folder;
    if (!locateFolder(folder)) {
        forgetFolder(folder);
        return false;
    }
    // The reference database opens by its own path; the data directory of
    // the application is never changed for it.
    dataFolder = folder;
    if (!BaseForm::load()) {
        forgetFolder(folder);
        return false;
    }
    return true;
}

void ReferenceTreeWindow::databaseOpenFailed(const app::DataError& error) {
    QString text =
        app::texts::screenDataNotAccessible() + QStringLiteral(" (%1)").arg(error.number);
    if (!error.text.trimmed().isEmpty()) {
        text += QLatin1Char('\n') + error.text.trimmed();
    }
    context().ui().ask({app::MessageIcon::Information, app::MessageButtons::Ok,
                        app::texts::fileOpenFailure(), text});
}

// The order matters: the rules need the workspace, the view needs the rules, and the nodes are
// filled once the view exists. Without a workspace nothing is built and false is returned.
bool ReferenceTreeWindow::init() {
    data::Workspace* workspace = dataWorkspace();
    if (workspace == nullptr) {
        return false;
    }
    logic_ = std::make_unique<ReferenceTreeRules>(*workspace, nodes_, context().interaction);
    tree_ = new ReferenceTreeView(logic_->tree(), this);
    logic_->load();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tree_, 1);
    auto* row = new QHBoxLayout;
    layout->addLayout(row);
    findButton_ = ingredients::makeTreeButton(this, QStringLiteral("cmdfind"), texts::findButton(),
                                              texts::tipFind(), kFindHelpTopic);
    detailButton_ =
        ingredients::makeTreeButton(this, QStringLiteral("cmddetail"), texts::detailButton(),
                                    texts::tipDetail(), kDetailHelpTopic);
    descriptionButton_ =
        ingredients::makeTreeButton(this, QStringLiteral("cmddesc"), texts::descriptionButton(),
                                    texts::tipDescription(), kDescHelpTopic);
    closeButton_ = ingredients::makeTreeButton(
        this, QStringLiteral("cmdclose"), texts::closeButton(), texts::tipClose(), kCloseHelpTopic);
    for (QPushButton* button : {findButton_, detailButton_, descriptionButton_, closeButton_}) {
        row->addWidget(button);
    }
    // Foods are loaded group by group on expansion, so the filter is given a way to load them all;
    // otherwise it could miss foods in groups not yet expanded.
    filterBox_ = ingredients::TreeFilterBox::placeAbove(
        *tree_, [this] { logic_->tree().loadAllIngredients(); });
    // Connected after the load and after all four buttons exist: refreshButtons() dereferences
    // them, so an earlier selection signal would reach buttons not yet made.
    connect(findButton_, &QPushButton::clicked, this, &ReferenceTreeWindow::findClicked);
    connect(detailButton_, &QPushButton::clicked, this, &ReferenceTreeWindow::detailClicked);
    connect(descriptionButton_, &QPushButton::clicked, this, &ReferenceTreeWindow::descClicked);
    connect(closeButton_, &QPushButton::clicked, this, &ReferenceTreeWindow::closeClicked);
    connect(tree_, &ingredients::TreeView::nodeClicked, this, &ReferenceTreeWindow::nodeClicked);
    connect(tree_, &ingredients::TreeView::nodeDoubleClicked, this, [this] { detailClicked(); });
    connect(tree_, &ingredients::TreeView::selectedNodeChanged, this,
            &ReferenceTreeWindow::refreshButtons);
    new ingredients::TreeKeys(
        this, tree_,
        {.open = detailButton_, .description = descriptionButton_, .find = findButton_});
    refreshButtons();
    return true;
}

void ReferenceTreeWindow::unload() {
    // The screens that work in this workspace go before it.
    if (detail_ != nullptr) {
        ingredients::IngredientEditorWindow* detail = detail_;
        // The member is cleared first, so that a call back into this window while the editor
        // closes finds no screen to update.
        detail_ = nullptr;
        detail->closeDiscarding();
        detail->release();
    }
    if (description_ != nullptr) {
        ReferenceDescriptionWindow* desc = description_;
        description_ = nullptr;
        // The frame is closed only when it is a window apart from the screen itself; release()
        // follows in either case.
        if (QWidget* window = desc->frame(); window != nullptr && window != desc) {
            window->close();
        }
        desc->release();
    }
    BaseForm::unload();
}

// Details and description need a selected food, so a selected group or no selection disables both;
// finding and closing stay available.
void ReferenceTreeWindow::refreshButtons() {
    const bool food = logic_ != nullptr && logic_->foodSelected();
    detailButton_->setEnabled(food);
    descriptionButton_->setEnabled(food);
    findButton_->setEnabled(true);
    closeButton_->setEnabled(true);
}

void ReferenceTreeWindow::showFrame(app::BaseForm* screen) {
    QWidget* window = screen->frame();
    if (window == nullptr) {
        window = screen;
    }
    window->show();
    window->raise();
    window->activateWindow();
}

// Keeps the open screens in step with the tree. The description needs just the id and name, while
// the editor is reloaded only if findIngredient() finds the food's row. A click on a group leaves
// both screens as they are.
void ReferenceTreeWindow::nodeClicked(const QString& key) {
    const TreeNode* node = nodes_.node(key);
    if (node != nullptr && node->isIngredient() && ReferenceTreeRules::isFood(*node)) {
        const std::int64_t id = IngredientTreeRules::keyId(key);
        const QString name = node->text.trimmed();
        if (description_ != nullptr) {
            description_->start(id, name);
        }
        if (detail_ != nullptr && logic_->tree().findIngredient(id)) {
            detail_->loadFood(key, name);
        }
    }
    refreshButtons();
}

void ReferenceTreeWindow::descClicked() {
    if (!logic_->foodSelected()) {
        return;
    }
    const std::int64_t id = logic_->selectedFood();
    const QString name = logic_->selectedName();
    // description_ is set only after showForm() succeeds, so a refused screen is not taken for an
    // open one and the next click tries again.
    if (description_ == nullptr) {
        app::ScreenRegister* application = context().screens;
        if (application == nullptr) {
            return;
        }
        auto* desc = new ReferenceDescriptionWindow(context(), this);
        if (!application->showForm(desc)) {
            return;
        }
        description_ = desc;
    } else {
        showFrame(description_);
    }
    description_->start(id, name);
}

void ReferenceTreeWindow::detailClicked() {
    if (!logic_->foodSelected()) {
        return;
    }
    const QString key = nodes_.selected()->key;
    const QString name = logic_->selectedName();
    // A node in the tree does not prove that its row can be found, so the table is searched before
    // an editor opens, and a missing food gives a message instead.
    if (!logic_->tree().findIngredient(IngredientTreeRules::keyId(key))) {
        context().ui().information(texts::referenceTreeCaption(), texts::foodMissing());
        return;
    }
    // A new editor is shown first and then filled by start(); one already there is filled by
    // loadFood() and then brought to the front.
    if (detail_ == nullptr) {
        app::ScreenRegister* application = context().screens;
        if (application == nullptr) {
            return;
        }
        auto* editor = new ingredients::IngredientEditorWindow(
            context(), this, ingredients::EditorMode::Reference, &nodes_);
        if (!application->showForm(editor)) {
            return;
        }
        detail_ = editor;
        editor->start(key, name);
    } else {
        detail_->loadFood(key, name);
        showFrame(detail_);
    }
}

void ReferenceTreeWindow::findClicked() {
    const std::int64_t id = ingredients::FindDialog::findAmong(
        findRowsWithCodes(dataWorkspace()->database()), QStringLiteral("IM"), this);
    // An id of 0 means that there is no food to go to, and no jump is made.
    if (id != 0) {
        jumpToFood(id);
    }
    refreshButtons();
}

void ReferenceTreeWindow::jumpToFood(std::int64_t foodId) {
    if (logic_->tree().selectItem(foodId)) {
        const QString key = IngredientTreeRules::ingredientKey(foodId);
        tree_->scrollTo(tree_->treeModel()->indexOf(key));
        // Called directly so that open description and detail screens follow the found food as
        // they follow a click.
        nodeClicked(key);
    }
    refreshButtons();
}

void ReferenceTreeWindow::closeClicked() {
    if (QWidget* window = frame(); window != nullptr && window != this) {
        window->close();
    }
}

// Passes on the result of dropFood(), where false means a refused drop; missing rules on either
// side count as a refusal too. Cancelling the dialog still gives true.
bool ReferenceTreeWindow::importDrop(ingredients::IngredientTreeWindow& target,
                                     const QString& sourceTreeId, const QString& key) {
    IngredientTreeRules* user = target.logic();
    if (user == nullptr || logic_ == nullptr) {
        return false;
    }
    // Copies the dialog's answer into the importer's own type, which keeps ReferenceImport
    // independent of the dialog; an empty preserve passes through as a cancel.
    auto ask = [&target](const QString& name, int maxLength, bool preserve) {
        const ReferenceImportDialog::Answer answer =
            ReferenceImportDialog::ask(name, maxLength, preserve, &target);
        return ImportAnswer{answer.preserve, answer.name};
    };
    ReferenceImport import(*user, *logic_, ask, target.context().interaction, target.notifier());
    const bool taken = import.dropFood(sourceTreeId, key);
    // added() is empty when the drop made no food, for instance after a cancel, and then the
    // target's view is not scrolled.
    if (!import.added().isEmpty() && target.tree() != nullptr) {
        target.tree()->scrollTo(target.tree()->treeModel()->indexOf(import.added()));
    }
    return taken;
}

// The factory makes a new window for each call, with the context it is given.
void registerScreens(app::ScreenRegister& screens) {
    screens.registerScreen(
        app::screens::kReferenceTree,
        [](const app::ScreenContext& context) -> app::BaseForm* {
            return new ReferenceTreeWindow(context);
        },
        texts::referenceTreeCaption());
}

}  // namespace almanor::reference
