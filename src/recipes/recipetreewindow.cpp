#include "recipes/recipetreewindow.h"

#include "allergens/declarationswindow.h"
#include "shell/application.h"
#include "ui/interaction.h"
#include "ui/pictures.h"
#include "ingredients/ingredientoptionsdialog.h"
#include "tree/finddialog.h"
#include "recipes/recipeeditorwindow.h"
#include "recipes/texts.h"
#include "recipes/addrecipedialog.h"

namespace almanor::recipes {

namespace {

QIcon nodeIcon(const TreeNode& node) {
    QIcon icon = app::RecipeTreeImage(node.image);
    if (icon.isNull()) {
        icon = app::RecipeTreeImage(node.isRecipe() ? kImageRecipe : kImageHeading);
    }
    return icon;
}

}  // namespace

// ------------------------------------------------------------------ the control

recipetreeview::recipetreeview(RecipeTree& logic, QWidget* parent)
    : commontree(recipetree::kTreeId, logic.nodes(), nodeIcon, parent), logic_(logic) {
    setObjectName(QStringLiteral("RecipeTree"));
    connect(this, &commontree::nodeExpanded, this,
            [this](const QString& key) { logic_.nodes().setExpanded(key, true); });
    connect(this, &commontree::nodeCollapsed, this,
            [this](const QString& key) { logic_.nodes().setExpanded(key, false); });
}

void recipetreeview::changename(TreeNode* node) {
    const QString key = node->key;
    const QString before = node->text;
    logic_.changename(key);
    if (const TreeNode* now = logic_.nodes().node(key); now != nullptr && now->text != before) {
        emit renamed(key);
    }
}

void recipetreeview::handledrop(const ingredients::TreeDragPayload& source) {
    logic_.handledrop(source.treeId, source.key);
}

// ------------------------------------------------------------------ the window

recipetree::recipetree(const app::ScreenContext& context) : TreeWindow(context) {
    setObjectName(QStringLiteral("recipetree"));
    setWindowTitle(RECIPETREE_CAPTION);
    cFormType = kFormType;
    HelpContextID = kHelpTopic;
    using app::Buffering;
    DataEnv = {
        {QString::fromStdString(RecipeTree::kRecipes), QStringLiteral("recipegroup"),
         QStringLiteral("name"), Buffering::OptimisticTable},
        {QString::fromStdString(RecipeTree::kLines), QStringLiteral("recipelist"), QString(),
         Buffering::OptimisticTable},
        {QString::fromStdString(RecipeTree::kAllergenLinks), QStringLiteral("alookup"), QString(),
         Buffering::OptimisticTable},
        {QStringLiteral("Allergens"), QStringLiteral("allergens"), QStringLiteral("name"),
         Buffering::None},
    };
    setMinimumSize(295, 70);
    resize(330, 520);
}

recipetree::~recipetree() {
    delete tree_;
    tree_ = nullptr;
}

recipeedit* recipetree::contentform() const {
    // An editor that has closed is gone, even before Qt deletes it.
    return contentform_.isNull() || contentform_->Released() ? nullptr : contentform_.data();
}

bool recipetree::Init() {
    data::Workspace* workspace = dataWorkspace();
    if (workspace == nullptr) {
        return false;
    }
    RecipeTree::Neighbours neighbours;
    fillNeighbours(neighbours);
    logic_ = std::make_unique<RecipeTree>(*workspace, nodes_, std::move(neighbours));
    logic_->setNotifier(notifier());
    tree_ = new recipetreeview(*logic_, this);
    logic_->load();

    add_ = ingredients::makeTreeButton(this, QStringLiteral("cmdadd"), QStringLiteral("Add"),
                                       RECIPETREE_ADD_TT, 20110);
    delete_ = ingredients::makeTreeButton(this, QStringLiteral("cmddelete"), CS_DELETE,
                                          RECIPETREE_DELETE_TT, 20120);
    edit_ = ingredients::makeTreeButton(this, QStringLiteral("cmdedit"), QStringLiteral("Edit"),
                                        RECIPETREE_EDIT_TT, 20130);
    find_ = ingredients::makeTreeButton(this, QStringLiteral("cmdfind"), QStringLiteral("Find"),
                                        RECIPETREE_FIND_TT, 20170);
    cancel_ = ingredients::makeTreeButton(this, QStringLiteral("cmdcancel"), CS_CANCEL,
                                          RECIPETREE_CANCEL_TT, 20140);
    close_ = ingredients::makeTreeButton(this, QStringLiteral("cmdclose"), CS_CLOSE,
                                         RECIPETREE_CLOSE_TT, 20150);
    update_ = ingredients::makeTreeButton(this, QStringLiteral("cmdupdate"),
                                          QStringLiteral("Update"), RECIPETREE_UPDATE_TT, 20150);
    decs_ = ingredients::makeTreeButton(this, QStringLiteral("cmddecs"), QStringLiteral("Decs"),
                                        RECIPETREE_DECS_TT, 20160);
    allergens_ = ingredients::makeTreeButton(this, QStringLiteral("cmdallergens"),
                                             QStringLiteral("Allergens"), QString(), 0);
    layOutTree(tree_, {add_, delete_, edit_, find_}, {cancel_, close_, update_, decs_, allergens_});
    allergens_->hide();
    connect(decs_, &QPushButton::clicked, this, &recipetree::createdecwindow);
    connect(allergens_, &QPushButton::clicked, this, &recipetree::createallergenswindow);

    connect(add_, &QPushButton::clicked, this, &recipetree::addClicked);
    connect(delete_, &QPushButton::clicked, this, &recipetree::deleteClicked);
    connect(edit_, &QPushButton::clicked, this, &recipetree::editClicked);
    connect(find_, &QPushButton::clicked, this, &recipetree::findClicked);
    connect(cancel_, &QPushButton::clicked, this, &recipetree::cancelClicked);
    connect(close_, &QPushButton::clicked, this, &recipetree::closeClicked);
    connect(update_, &QPushButton::clicked, this, &recipetree::updateClicked);
    connect(tree_, &ingredients::commontree::nodeDoubleClicked, this,
            &recipetree::nodeDoubleClicked);
    connect(tree_, &ingredients::commontree::selectedNodeChanged, this, &recipetree::nodeClicked);
    connect(tree_, &recipetreeview::renamed, this, [this](const QString& key) {
        if (recipeedit* editor = contentform();
            editor != nullptr && key.startsWith(QLatin1Char('R')) &&
            editor->logic()->theid() == RecipeTree::keyId(key)) {
            editor->ChangeName(nodes_.node(key)->text);
        }
    });
    RefreshButtons();
    return true;
}

void recipetree::RefreshButtons() {
    const TreeNode* selected = nodes_.selected();
    const bool recipe = selected != nullptr && selected->isRecipe();
    delete_->setEnabled(selected != nullptr);
    edit_->setEnabled(recipe);
    decs_->setEnabled(recipe);
    allergens_->setEnabled(recipe);
}

void recipetree::nodeClicked(const QString& key) {
    if (key.startsWith(QLatin1Char('R'))) {
        logic_->findRecord(RecipeTree::keyId(key));
        followSelection(RecipeTree::keyId(key));
    }
    RefreshButtons();
}

void recipetree::createdecwindow() {
    const TreeNode* selected = nodes_.selected();
    if (selected == nullptr || !selected->isRecipe() ||
        !logic_->findRecord(RecipeTree::keyId(selected->key))) {
        context().ui().beep();
        return;
    }
    showDeclarations(
        RecipeTree::keyId(selected->key), QStringLiteral("RecipeGroup"),
        [this](allergens::declarations& window) {
            // The print options of the label program, behind the hidden "...".
            window.setOptionsOpener([this](std::int64_t recipeId) {
                if (logic_->findRecord(recipeId)) {
                    data::Cursor& recipes = *dataWorkspace()->cursor(RecipeTree::kRecipes);
                    ingredients::ingredoptions dialog(
                        recipes, QString::fromStdString(recipes.text("name")).trimmed(), this);
                    context().ui().execDialog(dialog);
                }
            });
        });
}

void recipetree::createallergenswindow() {
    const TreeNode* selected = nodes_.selected();
    if (selected == nullptr || !selected->isRecipe() ||
        !logic_->findRecord(RecipeTree::keyId(selected->key))) {
        context().ui().beep();
        return;
    }
    showAllergens(RecipeTree::keyId(selected->key), true);
}

void recipetree::addClicked() {
    const TreeNode* selected = nodes_.selected();
    if (selected != nullptr && selected->isRecipe() && selected->parent != nodes_.root()) {
        nodes_.setSelected(selected->parent->key);
        selected = nodes_.selected();
    }
    const QString selectedKey = selected != nullptr ? selected->key : QString();
    treeaddrecipe dialog(
        selected != nullptr ? selected->text : QString(),
        [this, selectedKey](AddKind kind, const QString& name) {
            return logic_->add(kind, name, selectedKey);
        },
        this);
    context().ui().execDialog(dialog);
    if (!dialog.lastAdded().isEmpty()) {
        nodes_.setSelected(dialog.lastAdded());
        tree_->scrollTo(tree_->treeModel()->indexOf(dialog.lastAdded()));
    }
    RefreshButtons();
}

void recipetree::deleteClicked() {
    if (nodes_.selected() == nullptr) {
        context().ui().beep();
        return;
    }
    if (recipeEditorOpen()) {
        context().ui().ask({app::MessageIcon::Information, app::MessageButtons::Ok,
                            CS_DELETEPROBLEM, CS_CANNOTDELETE});
        return;
    }
    logic_->deletenode();
    RefreshButtons();
}

void recipetree::editClicked() {
    const TreeNode* selected = nodes_.selected();
    if (selected == nullptr) {
        context().ui().beep();
        return;
    }
    nodeDoubleClicked(selected->key);
}

void recipetree::nodeDoubleClicked(const QString& key) {
    if (!key.startsWith(QLatin1Char('R'))) {
        return;
    }
    openSelected(key);
}

void recipetree::openSelected(const QString& key) {
    if (!logic_->isoktoedit(key)) {
        return;
    }
    if (!logic_->findRecord(RecipeTree::keyId(key)) || !logic_->isoktoedit()) {
        return;
    }
    if (contentform() == nullptr) {
        app::CVNApplication* application = context().application;
        if (application == nullptr) {
            return;
        }
        auto* editor = new recipeedit(context());
        QPointer<recipeedit> guard = editor;
        if (!application->DoForm(editor) || guard.isNull()) {
            return;
        }
        contentform_ = editor;
    }
    const TreeNode* node = nodes_.node(key);
    contentform()->LoadRecord(key, node != nullptr ? node->text : QString());
}

void recipetree::findClicked() {
    const std::int64_t id =
        ingredients::nutrifind::Find(logic_->workspace().database(), QStringLiteral("R"), this);
    if (id != 0) {
        jumptoitem(id);
    }
}

void recipetree::jumptoitem(std::int64_t id) {
    if (!logic_->jumptoitem(id)) {
        return;
    }
    const TreeNode* node = nodes_.selected();
    if (node == nullptr) {
        return;
    }
    const QString key = node->key;
    tree_->scrollTo(tree_->treeModel()->indexOf(key));
    RefreshButtons();
    if (contentform() != nullptr && node->isRecipe()) {
        openSelected(key);
    }
}

void recipetree::updateClicked() {
    applyAllergenTicks();
    logic_->commitchanges(false, true);
}

void recipetree::cancelClicked() {
    // Unsaved lines of the open recipe go too: ask whenever anything would
    // be lost, never save.
    const bool editorChanged =
        contentform() != nullptr && contentform()->logic()->hasPendingChanges();
    if ((logic_->hasPendingChanges() || editorChanged) &&
        !context().ui().questionYesNo(CS_CANCEL, RECIPETREE_WANTTOCANCEL)) {
        return;
    }
    logic_->revertAll();
    if (contentform() != nullptr) {
        contentform()->closeDiscarding();
    }
    closeWithoutSaveQuestion();
}

bool recipetree::QueryUnload() {
    if (discarding() || logic_ == nullptr) {
        return true;
    }
    const app::CVNApplication* application = context().application;
    const bool quitting = application != nullptr && application->lQuitting;
    if (contentform() != nullptr && !quitting) {
        QWidget* window = contentform()->frame();
        if (window != nullptr && !window->close()) {
            return false;
        }
    }
    applyAllergenTicks();
    if (!logic_->commitchanges(true, false)) {
        return false;
    }
    if (contentform() != nullptr) {
        contentform()->closeDiscarding();
    }
    return true;
}

void recipetree::Unload() {
    if (contentform() != nullptr) {
        contentform()->closeDiscarding();
    }
    TreeWindow::Unload();
}

void RegisterScreens(app::CVNApplication& application) {
    application.RegisterScreen(app::screens::kRecipeTree,
                               [](const app::ScreenContext& context) -> app::cvbaseform* {
                                   return new recipetree(context);
                               });
}

}  // namespace almanor::recipes
