/*
 * Turns clicks, keys, drops and closing into calls on RecipeTreeRules and carries the outcome back
 * to the view, the buttons and the recipe editor. init builds the rules over the node store, then
 * the view over both, then loads the tree; the handlers rely on that having succeeded. Nodes
 * travel as text keys, and the prefix "R" marks a recipe. At most one editor belongs to the
 * window: the rows it stores flow back to the tree, and renames in the tree flow to it. Update and
 * closing commit pending changes, while cancel reverts them.
 */
#include "recipes/recipetreewindow.h"

#include "allergens/allergenchoicewindow.h"
#include "allergens/declarationswindow.h"
#include "ingredients/ingredientoptionsdialog.h"
#include "recipes/addrecipedialog.h"
#include "recipes/recipeeditorwindow.h"
#include "recipes/texts.h"
#include "tree/finddialog.h"
#include "tree/treekeys.h"
#include "ui/interaction.h"
#include "ui/pictures.h"
#include "ui/screenports.h"
#include "ui/screenregister.h"
#include "ui/workplace.h"

namespace almanor::recipes {

namespace {

// The node's own image number is tried first. If it has no picture the icon comes back null, and
// the node's kind decides instead: 2 for a recipe, 1 for a heading.
QIcon nodeIcon(const TreeNode& node) {
    QIcon icon = app::recipeTreeImage(node.image);
    if (icon.isNull()) {
        icon = app::recipeTreeImage(node.isRecipe() ? kImageRecipe : kImageHeading);
    }
    return icon;
}

}  // namespace

// ------------------------------------------------------------------ the control

RecipeTreeView::RecipeTreeView(RecipeTreeRules& logic, QWidget* parent)
    : TreeView(RecipeTreeWindow::kTreeId, logic.nodes(), nodeIcon, parent), logic_(logic) {
    setObjectName(QStringLiteral("RecipeTree"));
    // The view reports opening and closing by key, and the node store is told, so that both hold
    // the same expanded state.
    connect(this, &TreeView::nodeExpanded, this,
            [this](const QString& key) { logic_.nodes().setExpanded(key, true); });
    connect(this, &TreeView::nodeCollapsed, this,
            [this](const QString& key) { logic_.nodes().setExpanded(key, false); });
}

// renameNode returns nothing, so success is read from the text before and after the call. Key and
// text are copied first and the node is looked up again by key, so the old pointer is not used
// once the rules have run. A rename that was cancelled or refused leaves the text as it was and
// emits nothing.
void RecipeTreeView::changeName(TreeNode* node) {
    const QString key = node->key;
    const QString before = node->text;
    logic_.renameNode(key);
    if (const TreeNode* now = logic_.nodes().node(key); now != nullptr && now->text != before) {
        emit renamed(key);
    }
}

// The source tree's id goes along because the dragged node may come from another tree, where the
// same key means something else. The target is not passed: the rules use the highlighted node.
void RecipeTreeView::handleDrop(const ingredients::TreeDragPayload& source) {
    logic_.dropNode(source.treeId, source.key);
}

// ------------------------------------------------------------------ the window

RecipeTreeWindow::RecipeTreeWindow(const app::ScreenContext& context) : TreeWindow(context) {
    setObjectName(QStringLiteral("recipetree"));
    setWindowTitle(texts::recipeListCaption());
    formType = kFormType;
    helpContextId = kHelpTopic;
    using app::Buffering;
    // The aliases come from RecipeTreeRules because the rules look up their cursors under these
    // names. The first three tables are buffered, so edits wait in the cursors until commitChanges
    // stores them together; `allergens` has no buffer.
    dataEnvironment = {
        {QString::fromStdString(RecipeTreeRules::kRecipes), QStringLiteral("recipegroup"),
         QStringLiteral("name"), Buffering::OptimisticTable, RecipeTreeRules::nodeFields()},
        {QString::fromStdString(RecipeTreeRules::kLines), QStringLiteral("recipelist"), QString(),
         Buffering::OptimisticTable, RecipeTreeRules::lineFields()},
        {QString::fromStdString(RecipeTreeRules::kAllergenLinks), QStringLiteral("alookup"),
         QString(), Buffering::OptimisticTable},
        {QStringLiteral("Allergens"), QStringLiteral("allergens"), QStringLiteral("name"),
         Buffering::None},
    };
    setMinimumSize(295, 70);
    resize(330, 520);
}

// The view refers to nodes_ and logic_, and both are destroyed before the QWidget base deletes its
// children. Deleting the view here ends it while they still exist.
RecipeTreeWindow::~RecipeTreeWindow() {
    delete tree_;
    tree_ = nullptr;
}

// Handlers ask here instead of reading ownEditor_, so that a released editor counts as none and
// openSelected makes a new one.
RecipeEditorWindow* RecipeTreeWindow::ownEditor() const {
    // An editor that has closed is gone, even before Qt deletes it.
    return ownEditor_.isNull() || ownEditor_->isReleased() ? nullptr : ownEditor_.data();
}

// Without a workspace this fails before logic_ is made, which is why mayClose tests logic_ for
// null. The rules must exist before the view, which keeps a reference to them.
bool RecipeTreeWindow::init() {
    data::Workspace* workspace = dataWorkspace();
    if (workspace == nullptr) {
        return false;
    }
    RecipeTreeRules::Neighbours neighbours;
    fillNeighbours(neighbours);
    logic_ = std::make_unique<RecipeTreeRules>(*workspace, nodes_, std::move(neighbours));
    logic_->setNotifier(notifier());
    tree_ = new RecipeTreeView(*logic_, this);
    logic_->load();

    add_ = ingredients::makeTreeButton(this, QStringLiteral("cmdadd"), tr("Add"), texts::addTip(),
                                       20110);
    delete_ = ingredients::makeTreeButton(this, QStringLiteral("cmddelete"), texts::deleteCaption(),
                                          texts::deleteTip(), 20120);
    edit_ = ingredients::makeTreeButton(this, QStringLiteral("cmdedit"), tr("Edit"),
                                        texts::editTip(), 20130);
    find_ = ingredients::makeTreeButton(this, QStringLiteral("cmdfind"), tr("Find"),
                                        texts::findTip(), 20170);
    cancel_ = ingredients::makeTreeButton(this, QStringLiteral("cmdcancel"), texts::cancelCaption(),
                                          texts::cancelTip(), 20140);
    close_ = ingredients::makeTreeButton(this, QStringLiteral("cmdclose"), texts::closeCaption(),
                                         texts::closeTip(), 20150);
    update_ = ingredients::makeTreeButton(this, QStringLiteral("cmdupdate"), tr("Update"),
                                          texts::updateTip(), 20150);
    setSaveButton(update_);
    decs_ = ingredients::makeTreeButton(this, QStringLiteral("cmddecs"), tr("Decs"),
                                        texts::decsTip(), 20160);
    allergens_ = ingredients::makeTreeButton(this, QStringLiteral("cmdallergens"), tr("Allergens"),
                                             QString(), 0);
    layOutTree(tree_, {add_, delete_, edit_, find_}, {cancel_, close_, update_, decs_, allergens_});
    filterBox_ = ingredients::TreeFilterBox::placeAbove(*tree_);
    // Hidden, but still made and connected: refreshButtons uses the pointer without a null test,
    // and TreeKeys receives it too.
    allergens_->hide();
    connect(decs_, &QPushButton::clicked, this, &RecipeTreeWindow::declarationsClicked);
    connect(allergens_, &QPushButton::clicked, this, &RecipeTreeWindow::allergensClicked);

    connect(add_, &QPushButton::clicked, this, &RecipeTreeWindow::addClicked);
    connect(delete_, &QPushButton::clicked, this, &RecipeTreeWindow::deleteClicked);
    connect(edit_, &QPushButton::clicked, this, &RecipeTreeWindow::editClicked);
    connect(find_, &QPushButton::clicked, this, &RecipeTreeWindow::findClicked);
    connect(cancel_, &QPushButton::clicked, this, &RecipeTreeWindow::cancelClicked);
    connect(close_, &QPushButton::clicked, this, &RecipeTreeWindow::closeClicked);
    connect(update_, &QPushButton::clicked, this, &RecipeTreeWindow::updateClicked);
    connect(tree_, &ingredients::TreeView::nodeDoubleClicked, this,
            &RecipeTreeWindow::nodeDoubleClicked);
    connect(tree_, &ingredients::TreeView::selectedNodeChanged, this,
            &RecipeTreeWindow::nodeClicked);
    // Only a rename of the recipe loaded in the editor is passed on. With recipe 12 loaded, "R12"
    // gets through, while "R13" and the heading "A12" do not. The lookup by key needs no null
    // test, since changeName emits only after finding the node.
    connect(tree_, &RecipeTreeView::renamed, this, [this](const QString& key) {
        if (RecipeEditorWindow* editor = ownEditor();
            editor != nullptr && key.startsWith(QLatin1Char('R')) &&
            editor->logic()->loadedId() == RecipeTreeRules::keyId(key)) {
            editor->changeName(nodes_.node(key)->text);
        }
    });
    new ingredients::TreeKeys(this, tree_,
                              {.open = edit_,
                               .rename = true,
                               .add = add_,
                               .remove = delete_,
                               .allergens = allergens_,
                               .declarations = decs_,
                               .find = find_,
                               .addToRecipe = true});
    refreshButtons();
    return true;
}

// Any selected node can be deleted, but the other three buttons need a recipe. Handlers that may
// change the selection call this themselves.
void RecipeTreeWindow::refreshButtons() {
    const TreeNode* selected = nodes_.selected();
    const bool recipe = selected != nullptr && selected->isRecipe();
    delete_->setEnabled(selected != nullptr);
    edit_->setEnabled(recipe);
    decs_->setEnabled(recipe);
    allergens_->setEnabled(recipe);
}

// Selecting a recipe also moves `recipegroup` to its row and lets the open item windows follow.
// Selecting a heading leaves the cursor where it was, so code that needs the selected row must
// position it itself, as selectedRecipe does.
void RecipeTreeWindow::nodeClicked(const QString& key) {
    if (key.startsWith(QLatin1Char('R'))) {
        logic_->findRecord(RecipeTreeRules::keyId(key));
        followSelection(RecipeTreeRules::keyId(key));
    }
    refreshButtons();
}

// A selected recipe node is not enough: its row must be found as well, and the lookup leaves
// `recipegroup` on it. Callers treat 0 as "do nothing", because the beep has already told the
// user.
std::int64_t RecipeTreeWindow::selectedRecipe() {
    const TreeNode* selected = nodes_.selected();
    if (selected == nullptr || !selected->isRecipe() ||
        !logic_->findRecord(RecipeTreeRules::keyId(selected->key))) {
        context().ui().beep();
        return 0;
    }
    return RecipeTreeRules::keyId(selected->key);
}

void RecipeTreeWindow::declarationsClicked() {
    if (const std::int64_t id = selectedRecipe(); id != 0) {
        showDeclarations(id);
    }
}

void RecipeTreeWindow::allergensClicked() {
    if (const std::int64_t id = selectedRecipe(); id != 0) {
        showAllergens(id);
    }
}

// A recipe cannot hold other nodes, so the selection first moves up to its heading. With R7 under
// A3 selected, the dialog shows A3's text and adds relative to "A3". A recipe directly below the
// root stays selected, because the root itself is not made the selection.
void RecipeTreeWindow::addClicked() {
    const TreeNode* selected = nodes_.selected();
    if (selected != nullptr && selected->isRecipe() && selected->parent != nodes_.root()) {
        nodes_.setSelected(selected->parent->key);
        selected = nodes_.selected();
    }
    // The key is copied and captured by value, so the callback does not depend on the node pointer
    // or on the selection while the dialog runs.
    const QString selectedKey = selected != nullptr ? selected->key : QString();
    AddRecipeDialog dialog(
        selected != nullptr ? selected->text : QString(),
        [this, selectedKey](AddKind kind, const QString& name) {
            return logic_->add(kind, name, selectedKey);
        },
        this);
    context().ui().execDialog(dialog);
    // An empty key means nothing was added; the selection then stays where it is, which may be the
    // heading chosen above.
    if (!dialog.lastAdded().isEmpty()) {
        nodes_.setSelected(dialog.lastAdded());
        tree_->scrollTo(tree_->treeModel()->indexOf(dialog.lastAdded()));
    }
    refreshButtons();
}

void RecipeTreeWindow::deleteClicked() {
    if (nodes_.selected() == nullptr) {
        context().ui().beep();
        return;
    }
    // This holds for headings as well as recipes, and it comes before deleteNode so that no delete
    // question is asked in vain.
    if (recipeEditorOpen()) {
        context().ui().ask({app::MessageIcon::Information, app::MessageButtons::Ok,
                            texts::cannotDeleteTitle(), texts::cannotDeleteWhileEditing()});
        return;
    }
    logic_->deleteNode();
    refreshButtons();
}

// This takes the double-click path, so a heading is ignored there without a message.
void RecipeTreeWindow::editClicked() {
    const TreeNode* selected = nodes_.selected();
    if (selected == nullptr) {
        context().ui().beep();
        return;
    }
    nodeDoubleClicked(selected->key);
}

void RecipeTreeWindow::nodeDoubleClicked(const QString& key) {
    if (!key.startsWith(QLatin1Char('R'))) {
        return;
    }
    openSelected(key);
}

// The first check may save a new or deleted-marked record after asking. The row is therefore
// looked up again afterwards and checked as the current row before anything opens. An editor that
// is already open is reused and just loads the other recipe.
void RecipeTreeWindow::openSelected(const QString& key) {
    if (!logic_->isOkToEdit(key)) {
        return;
    }
    if (!logic_->findRecord(RecipeTreeRules::keyId(key)) || !logic_->isOkToEdit()) {
        return;
    }
    if (ownEditor() == nullptr) {
        app::ScreenRegister* application = context().screens;
        if (application == nullptr) {
            return;
        }
        auto* editor = new RecipeEditorWindow(context());
        // showForm may refuse the editor, or the editor may be deleted while it runs. The guarded
        // pointer reveals the second case, so a dead pointer never reaches ownEditor_.
        QPointer<RecipeEditorWindow> guard = editor;
        if (!application->showForm(editor) || guard.isNull()) {
            return;
        }
        // Set only after showing succeeded, so a failed attempt leaves no editor behind here. The
        // connection below is made once per editor, as a reused one skips this branch.
        ownEditor_ = editor;
        // What the editor saves of a recipe reaches the tree's rows.
        connect(editor->logic(), &RecipeEditorRules::recipeStored, this,
                [this](qint64 recno) { logic_->recipeStored(recno); });
    }
    // The node is looked up only now, after the steps that may save or show windows. If the key
    // has no node, the name passed is empty.
    const TreeNode* node = nodes_.node(key);
    ownEditor()->loadRecord(key, node != nullptr ? node->text : QString());
}

// An id of 0 means nothing was chosen. Any other result goes through selectItem, so an open editor
// follows the find as well.
void RecipeTreeWindow::findClicked() {
    const std::int64_t id = ingredients::FindDialog::findItem(logic_->workspace().database(),
                                                              QStringLiteral("R"), this);
    if (id != 0) {
        selectItem(id);
    }
}

// The rules have already told the user when the item is gone, so this just returns. An open editor
// loads the selected recipe; a heading leaves it alone, and without an editor only the selection
// moves.
void RecipeTreeWindow::selectItem(std::int64_t id) {
    if (!logic_->selectItem(id)) {
        return;
    }
    const TreeNode* node = nodes_.selected();
    if (node == nullptr) {
        return;
    }
    const QString key = node->key;
    tree_->scrollTo(tree_->treeModel()->indexOf(key));
    refreshButtons();
    if (ownEditor() != nullptr && node->isRecipe()) {
        openSelected(key);
    }
}

// Ticks still waiting in an open allergen window must reach the cursor first, or this save would
// miss them.
void RecipeTreeWindow::updateClicked() {
    applyAllergenTicks();
    logic_->commitChanges(false, true);
}

void RecipeTreeWindow::cancelClicked() {
    // Unsaved lines of the open recipe go too: ask whenever anything would
    // be lost, never save.
    const bool editorChanged = ownEditor() != nullptr && ownEditor()->logic()->hasPendingChanges();
    if ((logic_->hasPendingChanges() || editorChanged) &&
        !context().ui().questionYesNo(texts::cancelCaption(), texts::discardTreeAndRecipe())) {
        return;
    }
    // The tree's changes are dropped first, then the editor's, and only then does the window
    // close. An ordinary close would go through mayClose and commit.
    logic_->revertAll();
    if (ownEditor() != nullptr) {
        ownEditor()->closeDiscarding();
    }
    closeWithoutSaveQuestion();
}

// The editor closes first because the user may refuse, and because what it stores still has to
// reach the tree's rows. Then the allergen ticks are taken over and the tree is committed. A
// refusal by the editor or a failed commit returns false and keeps this window open.
bool RecipeTreeWindow::mayClose() {
    if (discarding() || logic_ == nullptr) {
        return true;
    }
    // While the whole program quits, the editor is not asked to close from here.
    const bool quitting = context().workplace != nullptr && context().workplace->quitting();
    if (ownEditor() != nullptr && !quitting) {
        QWidget* window = ownEditor()->frame();
        if (window != nullptr && !window->close()) {
            return false;
        }
    }
    applyAllergenTicks();
    if (!logic_->commitChanges(true, false)) {
        return false;
    }
    // After an ordinary close there is no editor left and this does nothing. It stands after the
    // commit, so a failed commit does not take the editor away.
    if (ownEditor() != nullptr) {
        ownEditor()->closeDiscarding();
    }
    return true;
}

// The editor belongs to this window and goes before the base class unloads. Nothing is saved here,
// as that is settled in mayClose.
void RecipeTreeWindow::unload() {
    if (ownEditor() != nullptr) {
        ownEditor()->closeDiscarding();
    }
    TreeWindow::unload();
}

// Only a factory is handed over: a window exists once the register calls it, and its tree is
// filled later, in init.
void registerScreens(app::ScreenRegister& screens) {
    screens.registerScreen(app::screens::kRecipeTree,
                           [](const app::ScreenContext& context) -> app::BaseForm* {
                               return new RecipeTreeWindow(context);
                           });
}

// ------------------------------------------------------------------ the item windows

app::BaseForm* RecipeTreeWindow::makeItemWindow(ItemWindow which, std::int64_t itemId) {
    // Anything other than AllergenChoice is treated as the declarations window. moveItemWindow
    // makes the same split, and its casts depend on the two agreeing.
    if (which == ItemWindow::AllergenChoice) {
        // The recipe mode of the allergen choice: the recipe's own rows.
        return new allergens::AllergenChoiceWindow(context(), this, itemId, true);
    }
    auto* window =
        new allergens::DeclarationsWindow(context(), this, QStringLiteral("RecipeGroup"), itemId);
    // The print options of the label program, behind the hidden "...".
    window->setOptionsOpener([this](std::int64_t recipeId) {
        // `recipegroup` may stand on another row by now, and the dialog works on the cursor
        // itself, so the recipe is found again first. If it is gone, no dialog opens.
        if (logic_->findRecord(recipeId)) {
            data::Cursor& recipes = *dataWorkspace()->cursor(RecipeTreeRules::kRecipes);
            ingredients::IngredientOptionsDialog dialog(
                recipes, QString::fromStdString(recipes.text("name")).trimmed(), this);
            context().ui().execDialog(dialog);
        }
    });
    return window;
}

// The cast holds because makeItemWindow creates exactly this type for this kind; null stays null.
allergens::DeclarationsWindow* RecipeTreeWindow::declarationsWindow() const {
    return static_cast<allergens::DeclarationsWindow*>(itemWindow(ItemWindow::Declarations));
}

allergens::AllergenChoiceWindow* RecipeTreeWindow::allergenWindow() const {
    return static_cast<allergens::AllergenChoiceWindow*>(itemWindow(ItemWindow::AllergenChoice));
}

// The windows passed in are the ones makeItemWindow made.
void RecipeTreeWindow::moveItemWindow(ItemWindow which, app::BaseForm& window,
                                      std::int64_t itemId) {
    if (which == ItemWindow::AllergenChoice) {
        static_cast<allergens::AllergenChoiceWindow&>(window).showItem(itemId);
    } else {
        static_cast<allergens::DeclarationsWindow&>(window).showItem(itemId);
    }
}

// The cast needs the window that makeItemWindow made for AllergenChoice; a declarations window
// must not be passed.
void RecipeTreeWindow::takeAllergenTicks(app::BaseForm& window) {
    static_cast<allergens::AllergenChoiceWindow&>(window).applyTicks();
}

QString RecipeTreeWindow::nodeText(const QString& key) const {
    const TreeNode* node = nodes_.node(key);
    return node != nullptr ? node->text : QString();
}

bool RecipeTreeWindow::isOkToEdit(const QString& key) {
    return logic_->isOkToEdit(key);
}

// Selecting may load the recipe into an open editor, so raising comes last to bring the tree to
// the front. It happens even when the item was not found.
void RecipeTreeWindow::jumpToItem(std::int64_t id) {
    selectItem(id);
    if (QWidget* window = frame()) {
        window->raise();
    }
}

}  // namespace almanor::recipes
