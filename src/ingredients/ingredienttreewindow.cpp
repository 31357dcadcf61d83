/*
 * Builds the ingredient tree's window and turns its buttons, clicks, drops and closing into calls
 * on the tree's rules, then brings the buttons and dependent windows up to date. Init creates the
 * rules over the window's tables and nodes, then the view that shows those nodes, then loads and
 * connects everything. The rules, the view and the ingredient editor share one node store, so a
 * selection or deletion made through one is seen by the others. An editor, a usage window, item
 * windows and the reference tree may hang on this window and follow its selection. They are let go
 * before pending changes are reverted or the rules are destroyed.
 */
#include "ingredients/ingredienttreewindow.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>

#include "allergens/allergenchoicewindow.h"
#include "allergens/declarationswindow.h"
#include "data/workspace.h"
#include "ingredients/additemdialog.h"
#include "ingredients/ingredienteditorwindow.h"
#include "ingredients/texts.h"
#include "ingredients/usagewindow.h"
#include "tree/finddialog.h"
#include "tree/tied_windows.h"
#include "tree/treefilterbox.h"
#include "tree/treekeys.h"
#include "ui/interaction.h"
#include "ui/pictures.h"
#include "ui/screenports.h"
#include "ui/screenregister.h"

namespace almanor::ingredients {

namespace {

// Chooses the picture from the stored image number and falls back on the kind of node, so that an
// unknown number still gives a usable icon. For example, a heading with an unknown number gets
// picture 5 (kImageUserGroup), an ingredient picture 3 (kImageUserIngredient).
QIcon nodeIcon(const TreeNode& node) {
    QIcon icon = app::ingredientTreeImage(node.image);
    if (icon.isNull()) {
        // A number the program does not know: the picture of the kind.
        icon = app::ingredientTreeImage(node.isHeading() ? kImageUserGroup : kImageUserIngredient);
    }
    return icon;
}

}  // namespace

// ------------------------------------------------------------------ the control

IngredientTreeView::IngredientTreeView(QString treeId, IngredientTreeRules& logic, QWidget* parent)
    : TreeView(std::move(treeId), logic.nodes(), nodeIcon, parent), logic_(logic) {
    setObjectName(QStringLiteral("NutriTree"));
    // The handlers use logic_ by reference, so the rules have to outlive this view. The window's
    // destructor sees to that by deleting the view first.
    connect(this, &TreeView::nodeExpanded, this,
            [this](const QString& key) { logic_.expand(key); });
    connect(this, &TreeView::nodeCollapsed, this,
            [this](const QString& key) { logic_.collapse(key); });
    connect(this, &TreeView::nodeClicked, this,
            [this](const QString& key) { logic_.nodeClicked(key); });
}

void IngredientTreeView::changeName(TreeNode* node) {
    logic_.renameNode(node->key);
}

// Takes moves within the tree as well as drops from another one. The source tree's id travels with
// the key because the same key can occur in both trees, and dropNode needs the id to tell a move
// from an import.
void IngredientTreeView::handleDrop(const TreeDragPayload& source) {
    logic_.dropNode(source.treeId, source.key);
}

// ------------------------------------------------------------------ the window

IngredientTreeWindow::IngredientTreeWindow(const app::ScreenContext& context)
    : TreeWindow(context) {
    setObjectName(QStringLiteral("ndatatree"));
    setWindowTitle(texts::nutritionDataTitle());
    formType = kFormType;
    helpContextId = kHelpTopic;
    using app::Buffering;
    // The aliases come from the rules' constants because the rules look their cursors up under the
    // same names. The three tables the tree changes are table-buffered, which keeps edits pending
    // until commitChanges stores them together. `keys` and `Allergens` are opened without
    // buffering.
    dataEnvironment = {
        {QString::fromStdString(IngredientTreeRules::kIngredients), QStringLiteral("nutridat"),
         QStringLiteral("name"), Buffering::OptimisticTable, IngredientTreeRules::nodeFields()},
        {QString::fromStdString(IngredientTreeRules::kGroups), QStringLiteral("foodgroups"),
         QStringLiteral("name"), Buffering::OptimisticTable},
        {QStringLiteral("keys"), QStringLiteral("keys"), QStringLiteral("table"), Buffering::None},
        {QStringLiteral("Allergens"), QStringLiteral("allergens"), QStringLiteral("name"),
         Buffering::None},
        {QString::fromStdString(IngredientTreeRules::kAllergenLinks), QStringLiteral("alookup"),
         QString(), Buffering::OptimisticTable},
    };
    setMinimumSize(320, 300);
}

// Takes things down in order of dependence: first the reference tree and the windows working on
// this window's tables, then the view. Left to Qt, the view would be deleted as a child in the
// base destructor, after logic_ and nodes_ had already gone, while it still refers to both.
IngredientTreeWindow::~IngredientTreeWindow() {
    // The reference tree closes with the window, here while this class's
    // members are still there (the base's release comes later).
    disconnect(this, &BaseForm::released, this, &IngredientTreeWindow::closeReference);
    closeReference();
    // The editor and the usage window work on this window's tables.
    dropEditor();
    dropTied(usageWindow_);
    // The tree goes before the rules and the nodes it shows.
    delete tree_;
    tree_ = nullptr;
}

// Returns false without a workspace and leaves logic_ null, a state mayClose allows for. The order
// matters: the view needs the finished rules, the connections need the view and the buttons, and
// refreshButtons at the end uses button pointers that are null until then.
bool IngredientTreeWindow::init() {
    data::Workspace* workspace = dataWorkspace();
    if (workspace == nullptr) {
        return false;
    }
    IngredientTreeRules::Neighbours neighbours;
    fillNeighbours(neighbours);
    neighbours.interaction = context().interaction;  // null: the one in use
    // The callback captures this window. The window owns the rules that keep the callback, so it
    // is not called after the window has gone.
    neighbours.importDrop = [this](const QString& sourceTreeId, const QString& key) {
        return importDrop(sourceTreeId, key);
    };
    // The neighbours are moved into the rules here, so anything still to be set in them has to be
    // set above this line.
    logic_ = std::make_unique<IngredientTreeRules>(*workspace, nodes_, std::move(neighbours));
    logic_->setNotifier(notifier());

    tree_ = new IngredientTreeView(kTreeId, *logic_, this);
    logic_->load();

    add_ = addButton(QStringLiteral("cmdadd"), tr("Add"), texts::addTip(), false);
    delete_ = addButton(QStringLiteral("cmddelete"), tr("Delete"), texts::deleteTip(), false);
    edit_ = addButton(QStringLiteral("cmdedit"), tr("Edit"), texts::editTip(), false);
    find_ = addButton(QStringLiteral("cmdfind"), tr("Find"), texts::findTip(), false);
    declarations_ =
        addButton(QStringLiteral("cmddecs"), tr("Decs"), texts::declarationsTip(), false);
    clean_ = addButton(QStringLiteral("cmdclean"), tr("Clean"), texts::cleanTip(), false);
    cancel_ = addButton(QStringLiteral("cmdcancel"), tr("Cancel"), texts::cancelTip(), true);
    close_ = addButton(QStringLiteral("cmdclose"), tr("Close"), texts::closeTip(), true);
    reference_ = addButton(QStringLiteral("cmdmw"), tr("M&&W"), texts::referenceTip(), true);
    update_ = addButton(QStringLiteral("cmdupdate"), tr("Update"), texts::updateTip(), true);
    setSaveButton(update_);
    allergens_ =
        addButton(QStringLiteral("cmdallergens"), tr("Allergens"), texts::allergensTip(), true);
    usage_ = addButton(QStringLiteral("cmdusage"), tr("Usage"), texts::usageTip(), true);
    layOutTree(tree_, {add_, delete_, edit_, find_, declarations_, clean_},
               {cancel_, close_, reference_, update_, allergens_, usage_});
    filterBox_ = TreeFilterBox::placeAbove(*tree_, [this] { logic_->loadAllIngredients(); });
    // The reference data shows where its screen is part of the program.
    const app::ScreenRegister* screens = context().screens;
    reference_->setVisible(screens != nullptr &&
                           screens->screenAvailable(app::screens::kReferenceTree));
    connect(reference_, &QPushButton::clicked, this, &IngredientTreeWindow::referenceClicked);
    connect(this, &BaseForm::released, this, &IngredientTreeWindow::closeReference);

    connect(add_, &QPushButton::clicked, this, &IngredientTreeWindow::addClicked);
    connect(edit_, &QPushButton::clicked, this, &IngredientTreeWindow::editClicked);
    connect(usage_, &QPushButton::clicked, this, &IngredientTreeWindow::usageClicked);
    // Qt calls slots in the order they were connected. The view connected its own handler in its
    // constructor, so the rules have already handled the click, putting `nutridat` on the row,
    // when the window's handler runs.
    connect(tree_, &TreeView::nodeClicked, this, &IngredientTreeWindow::nodeClicked);
    connect(tree_, &TreeView::nodeDoubleClicked, this, [this] { editClicked(); });
    connect(delete_, &QPushButton::clicked, this, &IngredientTreeWindow::deleteClicked);
    connect(find_, &QPushButton::clicked, this, &IngredientTreeWindow::findClicked);
    connect(clean_, &QPushButton::clicked, this, &IngredientTreeWindow::cleanClicked);
    connect(cancel_, &QPushButton::clicked, this, &IngredientTreeWindow::cancelClicked);
    connect(close_, &QPushButton::clicked, this, &IngredientTreeWindow::closeClicked);
    connect(update_, &QPushButton::clicked, this, &IngredientTreeWindow::updateClicked);
    connect(declarations_, &QPushButton::clicked, this, &IngredientTreeWindow::declarationsClicked);
    connect(allergens_, &QPushButton::clicked, this, &IngredientTreeWindow::allergensClicked);
    connect(tree_, &TreeView::selectedNodeChanged, this, &IngredientTreeWindow::selectionChanged);
    new TreeKeys(this, tree_,
                 {.open = edit_,
                  .rename = true,
                  .add = add_,
                  .remove = delete_,
                  .usage = usage_,
                  .allergens = allergens_,
                  .declarations = declarations_,
                  .find = find_,
                  .addToRecipe = true});
    refreshButtons();
    return true;
}

// LowerRowButton adds no behaviour to QPushButton; its type alone marks a button as belonging to
// the lower row.
QPushButton* IngredientTreeWindow::addButton(const QString& name, const QString& caption,
                                             const QString& tip, bool lowerRow) {
    return prepareTreeButton(
        lowerRow ? new LowerRowButton(caption, this) : new QPushButton(caption, this), name, tip);
}

// Delete applies to groups and ingredients alike, while Edit, Decs, Allergens and Usage need an
// ingredient. With group A5 selected, Delete is on and those four are off; with ingredient I12 all
// five are on. Actions that can change the selection or the nodes call this afterwards.
void IngredientTreeWindow::refreshButtons() {
    const TreeNode* selected = nodes_.selected();
    const bool ingredient = selected != nullptr && selected->isIngredient();
    add_->setEnabled(true);
    delete_->setEnabled(selected != nullptr);
    edit_->setEnabled(ingredient);
    declarations_->setEnabled(ingredient);
    allergens_->setEnabled(ingredient);
    usage_->setEnabled(ingredient);
}

IngredientEditorWindow* IngredientTreeWindow::ownEditor() const {
    return ownEditor_.data();
}

UsageWindow* IngredientTreeWindow::usageWindow() const {
    return usageWindow_.data();
}

void IngredientTreeWindow::addClicked() {
    AddIngredientDialog::run(*logic_, tree_, notifier(), this);
    refreshButtons();
}

// Opens the editor on the selected ingredient or reuses the one already open, so the window has
// one editor at a time. A group or an empty selection is ignored, which also covers a double click
// on a group.
void IngredientTreeWindow::editClicked() {
    const TreeNode* node = nodes_.selected();
    if (node == nullptr || !node->isIngredient()) {
        return;
    }
    const QString key = node->key;
    const QString name = node->text.trimmed();
    // The order of the two checks matters: isOkToEdit without a key judges the current row of
    // `nutridat`, so findIngredient has to put the cursor on the selected ingredient first.
    if (!logic_->findIngredient(IngredientTreeRules::keyId(key)) || !logic_->isOkToEdit()) {
        return;
    }
    if (ownEditor_ == nullptr) {
        app::ScreenRegister* application = context().screens;
        if (application == nullptr) {
            return;
        }
        auto* editor = new IngredientEditorWindow(context(), this, EditorMode::Ingredient, &nodes_);
        // When the form cannot be shown, ownEditor_ stays null and the next click tries again with
        // a new editor.
        if (!application->showForm(editor)) {
            return;
        }
        ownEditor_ = editor;
        // The tree forgets the editor when it closes.
        connect(editor, &app::BaseForm::released, this, [this, editor] {
            // The comparison keeps a late signal from an earlier editor from clearing the pointer
            // to a newer one. The handler is needed beside the QPointer, which becomes null when
            // the editor is destroyed, not when it is released.
            if (ownEditor_ == editor) {
                ownEditor_ = nullptr;
            }
        });
        editor->start(key, name);
    } else {
        ownEditor_->loadFood(key, name);
        // The open editor comes to the front.
        if (auto* window = qobject_cast<QMdiSubWindow*>(ownEditor_->frame());
            window != nullptr && window->mdiArea() != nullptr) {
            window->showNormal();
            window->mdiArea()->setActiveSubWindow(window);
        }
    }
    if (usageWindow_ != nullptr) {
        usageWindow_->showUsage(key, node->text);
    }
}

void IngredientTreeWindow::nodeClicked(const QString& key) {
    // While the editor holds a refused value it keeps its food, so neither it nor the usage window
    // follows the click. selectionChanged puts the selection back.
    if (editorRefusedValue()) {
        return;
    }
    const TreeNode* node = nodes_.node(key);
    if (node == nullptr || !node->isIngredient()) {
        return;
    }
    // A copy, because isOkToEdit may save and change the nodes before the text is used again
    // below.
    const QString text = node->text;
    if (ownEditor_ != nullptr && ownEditor_->shownNodeKey() != key) {
        // A click the editor follows (or that asks to save first) renames
        // nothing: one dialog at a time.
        tree_->cancelRename();
        // Asked just when the editor would change its food; a click on the food it already shows
        // passes by. If the answer is no, the editor stays where it is, but the usage window below
        // still moves to the clicked ingredient.
        if (logic_->isOkToEdit(key)) {
            ownEditor_->loadFood(key, text.trimmed());
        }
    }
    if (usageWindow_ != nullptr) {
        usageWindow_->showUsage(key, text);
    }
}

// With nothing selected this beeps; with a group selected it does nothing. The usage window is
// made at first use and made again once it has been destroyed.
void IngredientTreeWindow::usageClicked() {
    const TreeNode* node = nodes_.selected();
    if (node == nullptr) {
        context().ui().beep();
        return;
    }
    if (!node->isIngredient()) {
        return;
    }
    if (usageWindow_ == nullptr) {
        usageWindow_ = new UsageWindow(
            logic_->workspace().database(),
            [this](std::int64_t recipeId) {
                // The recipe editor is looked up at each call rather than when the usage window is
                // made, so one opened later is found too. Without a register or an editor the
                // answer is false.
                app::RecipeEditorPort* editor =
                    context().screens != nullptr ? context().screens->find<app::RecipeEditorPort>()
                                                 : nullptr;
                return editor != nullptr && editor->loadRecipe(recipeId);
            },
            this);
    }
    usageWindow_->showUsage(node->key, node->text);
    showTied(usageWindow_, this);
    refreshButtons();
}

void IngredientTreeWindow::dropEditor() {
    if (ownEditor_ != nullptr) {
        IngredientEditorWindow* editor = ownEditor_;
        // Cleared before the release so that the handler of the editor's released signal finds
        // nothing left to forget, and so that a nested call of this method returns at once.
        ownEditor_ = nullptr;
        editor->closeDiscarding();
        editor->release();
    }
}

// Refuses while a recipe editor is open. Otherwise the rules delete the node, and the editor and
// usage window are then matched to what is left.
void IngredientTreeWindow::deleteClicked() {
    if (recipeEditorOpen()) {
        context().ui().ask({app::MessageIcon::Information, app::MessageButtons::Ok,
                            texts::cannotDeleteTitle(), texts::noDeleteWhileRecipeEditorOpen()});
        return;
    }
    logic_->deleteNode();
    // An editor whose ingredient went closes without its question: its Yes
    // would store the deletion outside the tree's save.
    if (ownEditor_ != nullptr &&
        (ownEditor_->logic() == nullptr || !ownEditor_->logic()->foodPresent())) {
        dropEditor();
    }
    if (usageWindow_ != nullptr) {
        // The usage window moves to the ingredient now selected, if there is one. Otherwise it
        // closes only when its own ingredient has left the tree: deleting an empty group while it
        // shows I12 leaves it open on I12.
        if (const TreeNode* now = nodes_.selected(); now != nullptr && now->isIngredient()) {
            usageWindow_->showUsage(now->key, now->text);
        } else if (!nodes_.contains(usageWindow_->shownKey())) {
            // Nothing left to show: the window goes with the ingredient.
            closeTied(usageWindow_);
        }
    }
    refreshButtons();
}

void IngredientTreeWindow::findClicked() {
    const std::int64_t id =
        FindDialog::findItem(logic_->workspace().database(), QStringLiteral("IN"), this);
    // An id of 0 means that nothing was chosen, and the selection stays as it was.
    if (id != 0) {
        selectItem(id);
    }
}

void IngredientTreeWindow::selectItem(std::int64_t ingredientId) {
    // The rules go first because they load the ingredient's group; until then the model may have
    // no index for its key.
    if (logic_->selectItem(ingredientId)) {
        const QModelIndex index =
            tree_->treeModel()->indexOf(IngredientTreeRules::ingredientKey(ingredientId));
        tree_->scrollTo(index);
        // Sent by hand so that a selection made in code has the effects of a mouse click: the
        // rules position `nutridat`, and the editor and usage window follow.
        emit tree_->nodeClicked(IngredientTreeRules::ingredientKey(ingredientId));
    }
    refreshButtons();
}

void IngredientTreeWindow::cleanClicked() {
    tree_->clean();
}

void IngredientTreeWindow::updateClicked() {
    // Ticks in an open allergen window have to reach the tables before commitChanges stores them,
    // or this save would miss them.
    applyAllergenTicks();
    // Not closing, and forced: the button itself is the user's decision. mayClose passes the
    // opposite flags and leaves the decision to a question.
    logic_->commitChanges(false, true);
}

// Returns the number in the key for an ingredient and 0 for a group or no selection. I12 gives 12,
// but A12 gives 0, so a group's id cannot be taken for an ingredient's.
std::int64_t IngredientTreeWindow::selectedIngredient() const {
    const TreeNode* selected = nodes_.selected();
    return selected != nullptr && selected->isIngredient()
               ? IngredientTreeRules::keyId(selected->key)
               : 0;
}

bool IngredientTreeWindow::editorRefusedValue() const {
    return ownEditor_ != nullptr && ownEditor_->holdsRefusedValue();
}

// Runs from the event queue, so the state is checked afresh: by then the editor may have closed,
// its food may have left the tree, or the selection may already be right. If setting the selection
// brings selectionChanged back, the keys match and nothing more is queued.
void IngredientTreeWindow::selectEditorsFood() {
    if (ownEditor_ == nullptr) {
        return;
    }
    const QString key = ownEditor_->shownNodeKey();
    const TreeNode* selected = nodes_.selected();
    if (nodes_.contains(key) && (selected == nullptr || selected->key != key)) {
        nodes_.setSelected(key);
    }
}

void IngredientTreeWindow::selectionChanged() {
    const TreeNode* selected = nodes_.selected();
    // A refused value implies an open editor, so ownEditor_ is not null in the second half of the
    // condition.
    if (editorRefusedValue() &&
        (selected == nullptr || selected->key != ownEditor_->shownNodeKey())) {
        // The press that moved the selection is still being handled: the
        // selection goes back once it is over.
        QMetaObject::invokeMethod(this, &IngredientTreeWindow::selectEditorsFood,
                                  Qt::QueuedConnection);
        // Leaves before followSelection, so the declarations and allergen windows do not jump to
        // an ingredient whose selection is about to be undone.
        return;
    }
    refreshButtons();
    const std::int64_t id = selectedIngredient();
    // Selecting a group leaves the item windows on the ingredient they last showed.
    if (id == 0) {
        return;
    }
    followSelection(id);
}

std::int64_t IngredientTreeWindow::positionOnSelected() {
    const std::int64_t id = selectedIngredient();
    if (id == 0 || !logic_->findIngredient(id)) {
        context().ui().beep();
        return 0;
    }
    return id;
}

void IngredientTreeWindow::declarationsClicked() {
    if (const std::int64_t id = positionOnSelected(); id != 0) {
        showDeclarations(id);
    }
}

void IngredientTreeWindow::allergensClicked() {
    if (const std::int64_t id = positionOnSelected(); id != 0) {
        showAllergens(id);
    }
}

// Returns the new window to the base as a plain form and keeps a typed pointer beside it, which
// moveItemWindow and takeAllergenTicks need for showItem and applyTicks. Whatever is not
// Declarations is treated as the allergen choice.
app::BaseForm* IngredientTreeWindow::makeItemWindow(ItemWindow which, std::int64_t itemId) {
    if (which == ItemWindow::Declarations) {
        declarationsWindow_ =
            new allergens::DeclarationsWindow(context(), this, QStringLiteral("NutriDat"), itemId);
        return declarationsWindow_;
    }
    allergenWindow_ = new allergens::AllergenChoiceWindow(context(), this, itemId, false);
    return allergenWindow_;
}

void IngredientTreeWindow::moveItemWindow(ItemWindow which, app::BaseForm& window,
                                          std::int64_t itemId) {
    // Comparing addresses does the work of a cast: the window is moved just when it is the one
    // this class made last for that kind, and otherwise the call does nothing.
    if (which == ItemWindow::Declarations && declarationsWindow_ == &window) {
        declarationsWindow_->showItem(itemId);
    } else if (which == ItemWindow::AllergenChoice && allergenWindow_ == &window) {
        allergenWindow_->showItem(itemId);
    }
}

allergens::DeclarationsWindow* IngredientTreeWindow::declarationsWindow() const {
    return declarationsWindow_.data();
}

allergens::AllergenChoiceWindow* IngredientTreeWindow::allergenWindow() const {
    return allergenWindow_.data();
}

void IngredientTreeWindow::takeAllergenTicks(app::BaseForm& window) {
    if (allergenWindow_ == &window) {
        allergenWindow_->applyTicks();
    }
}

void IngredientTreeWindow::referenceClicked() {
    // A released form may not be destroyed yet, so a non-null pointer alone does not mean that the
    // tree can still be shown. In that case a new one is opened below.
    if (referenceTree_ != nullptr && !referenceTree_->isReleased()) {
        if (QWidget* window = referenceTree_->frame()) {
            window->show();
            window->raise();
            window->activateWindow();
        }
        return;
    }
    if (app::ScreenRegister* screens = context().screens) {
        referenceTree_ = screens->openScreen(app::screens::kReferenceTree);
    }
    refreshButtons();
}

// Can be called repeatedly, as cancelling, closing, the released signal and the destructor all
// come here. The pointer is cleared before anything closes, so a second or nested call finds null
// and returns.
void IngredientTreeWindow::closeReference() {
    if (referenceTree_ == nullptr) {
        return;
    }
    app::BaseForm* reference = referenceTree_;
    referenceTree_ = nullptr;
    // A form can be its own frame; then there is no separate window to close and the release is
    // enough.
    if (QWidget* window = reference->frame(); window != nullptr && window != reference) {
        window->close();
    }
    reference->release();
}

bool IngredientTreeWindow::importDrop(const QString& sourceTreeId, const QString& key) {
    // The cast of a null pointer gives null, so the one check covers both a missing reference tree
    // and a screen that offers no import. That is why isReleased can be called after it without a
    // further test.
    auto* source = dynamic_cast<ReferenceSource*>(referenceTree_.data());
    if (source == nullptr || referenceTree_->isReleased()) {
        return false;
    }
    const bool taken = source->importDrop(*this, sourceTreeId, key);
    refreshButtons();
    return taken;
}

void IngredientTreeWindow::cancelClicked() {
    // Only the question whether to discard: never a save.
    if (logic_->hasTreeChanges() &&
        !context().ui().questionYesNo(texts::nutritionDataTitle(), texts::discardTreeChanges())) {
        return;
    }
    // The dependent windows go before revertAll, so that none of them is left showing or holding
    // rows that are being discarded.
    closeReference();
    dropEditor();
    logic_->revertAll();
    closeWithoutSaveQuestion();
}

// Allows closing at once when changes are being discarded or when init failed and there are no
// rules to ask. The reference tree and the editor are closed before the tree's own question, so
// they stay closed even if the user then answers Cancel.
bool IngredientTreeWindow::mayClose() {
    if (discarding() || logic_ == nullptr) {
        return true;
    }
    closeReference();
    // The editor's own close check first; it refuses only when its store
    // failed, and the tree then stays open too.
    if (ownEditor_ != nullptr) {
        if (!ownEditor_->mayClose()) {
            return false;
        }
        dropEditor();
    }
    // Yes saves, No discards; Cancel or a failed save keeps the window open.
    applyAllergenTicks();
    return logic_->commitChanges(true, false);
}

void registerScreens(app::ScreenRegister& screens) {
    // Registers a function, not a window: an IngredientTreeWindow is made when that function is
    // called, with the context given then.
    screens.registerScreen(app::screens::kIngredientTree,
                           [](const app::ScreenContext& context) -> app::BaseForm* {
                               return new IngredientTreeWindow(context);
                           });
}

// Gives an empty text for an unknown key, which the caller cannot tell from a node without a name.
// The text is not trimmed, unlike the name editClicked hands to the editor.
QString IngredientTreeWindow::nodeText(const QString& key) const {
    const TreeNode* node = nodes_.node(key);
    return node != nullptr ? node->text : QString();
}

bool IngredientTreeWindow::isOkToEdit(const QString& key) {
    return logic_->isOkToEdit(key);
}

// The window is raised even when the ingredient was not found; the selection then stays as
// selectItem left it.
void IngredientTreeWindow::jumpToItem(std::int64_t id) {
    selectItem(id);
    if (QWidget* window = frame()) {
        window->raise();
    }
}

}  // namespace almanor::ingredients
