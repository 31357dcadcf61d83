/*
 * Builds the recipe editor's window and passes what the user does in it to a RecipeEditorRules
 * object, which holds the data and the decisions. Clicks, edits and drops go down as calls, and
 * the rules answer with signals that reload the grid, the buttons, the serving panel and the
 * result windows. The totals and percentages windows share the rules' recipe, and the rules are
 * told which of them are open so that they keep the figures in step. The rules exist only between
 * init and unload, so handlers that can run outside that time test for them first.
 */
#include "recipes/recipeeditorwindow.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>

#include "recipes/editorlabel.h"
#include "recipes/recipegrid.h"
#include "recipes/recipeusersdialog.h"
#include "recipes/texts.h"
#include "reports/labelwindow/labelwindow.h"
#include "reports/reportrun.h"
#include "settings/settings.h"
#include "ui/interaction.h"
#include "ui/screenports.h"
#include "ui/screenregister.h"
#include "ui/workplace.h"

namespace almanor::recipes {

namespace {

// A result window already open comes to the front instead of a second one.
void bringToFront(app::BaseForm* form) {
    if (QWidget* window = form->frame()) {
        window->raise();
        window->activateWindow();
    }
}

}  // namespace

// Only describes the form and its cursors; the controls and the rules are made in init. Table
// buffering holds edits to the lines and the recipe back until save writes them or discard drops
// them.
RecipeEditorWindow::RecipeEditorWindow(const app::ScreenContext& context) : BaseForm(context) {
    setObjectName(QStringLiteral("recipeedit"));
    setWindowTitle(texts::recipeEditCaption());
    formType = kFormType;
    helpContextId = kHelpTopic;
    using app::Buffering;
    dataEnvironment = {
        {QString::fromStdString(RecipeEditorRules::kRecipes), QStringLiteral("recipegroup"),
         QStringLiteral("id"), Buffering::OptimisticTable},
        {QString::fromStdString(RecipeEditorRules::kLines), QStringLiteral("recipeedit"), QString(),
         Buffering::OptimisticTable},
        // Only its totals row, which is never stored (a new row holds every
        // field): the stored ingredients are read with their ids alone.
        {QString::fromStdString(RecipeEditorRules::kTotals),
         QStringLiteral("nutridat"),
         QString(),
         Buffering::OptimisticTable,
         {"id"}},
    };
    // Minimum and maximum width are the same, so the window can be resized in height alone.
    setMinimumSize(kWidth, 110);
    setMaximumWidth(kWidth);
    resize(kWidth, 360);
}

RecipeEditorWindow::~RecipeEditorWindow() = default;

// A result window that has closed is gone, even before Qt deletes it.
ingredients::IngredientEditorWindow* RecipeEditorWindow::totals() const {
    return totalsWindow_.isNull() || totalsWindow_->isReleased() ? nullptr : totalsWindow_.data();
}

PercentagesWindow* RecipeEditorWindow::percents() const {
    return percentWindow_.isNull() || percentWindow_->isReleased() ? nullptr
                                                                   : percentWindow_.data();
}

// Returns false when there is no workspace or the rules cannot be opened, before any control has
// been made. The order matters: the model needs the rules, and the grid needs the model before its
// columns can be set up and its selection followed.
bool RecipeEditorWindow::init() {
    data::Workspace* workspace = dataWorkspace();
    if (workspace == nullptr) {
        return false;
    }
    // These callbacks let the rules ask about the trees and the workplace without knowing the
    // window. They hold a pointer to it, which stays valid because the window drops the rules in
    // unload.
    RecipeEditorRules::Neighbours neighbours;
    neighbours.hadFatalError = [this] {
        return context().workplace != nullptr && context().workplace->hadFatalError();
    };
    neighbours.isOkToEdit = [this](const QString& treeId, const QString& key) {
        return isOkToEdit(treeId, key);
    };
    neighbours.showIngredient = [this](std::int64_t id) { showIngredient(id); };
    auto logic = RecipeEditorRules::open(*workspace, std::move(neighbours));
    if (!logic) {
        // An error without an engine code is reported as number 1.
        reportError(logic.error().engineCode != 0 ? logic.error().engineCode : 1,
                    QStringLiteral("recipeedit.Init"), 0);
        return false;
    }
    logic_ = std::move(*logic);
    logic_->setNotifier(notifier());

    auto* layout = new QVBoxLayout(this);
    grid_ = new RecipeGrid(this);
    model_ = new RecipeGridModel(*logic_, grid_);
    grid_->setModel(model_);
    QHeaderView* header = grid_->horizontalHeader();
    // The header has sections only once the model is set, so the resize modes and widths come
    // after setModel.
    header->setSectionResizeMode(RecipeGridModel::kDeletedMark, QHeaderView::Fixed);
    header->setSectionResizeMode(RecipeGridModel::kIcon, QHeaderView::Fixed);
    header->setSectionResizeMode(RecipeGridModel::kItem, QHeaderView::Stretch);
    grid_->setColumnWidth(RecipeGridModel::kDeletedMark, 22);
    grid_->setColumnWidth(RecipeGridModel::kIcon, 28);
    grid_->setColumnWidth(RecipeGridModel::kAmount, 80);
    grid_->setColumnWidth(RecipeGridModel::kUnit, 80);
    grid_->setColumnWidth(RecipeGridModel::kExpand, 60);
    layout->addWidget(grid_, 1);

    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("servingpanel"));
    buildServingPanel(panel);
    layout->addWidget(panel);

    // Two rows: walking through the recipes above, what is done with the
    // recipe below, so that every caption fits the window's fixed width.
    auto* walking = new QHBoxLayout;
    auto* actions = new QHBoxLayout;
    // Makes a button, names it, gives it its help topic and adds it to the row. Buttons appear in
    // the order of these calls.
    auto button = [this](QHBoxLayout* row, const QString& name, const QString& caption,
                         int helpId) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(name);
        b->setAutoDefault(false);
        b->setProperty("HelpContextID", helpId);
        row->addWidget(b);
        return b;
    };
    showValue_ = button(walking, QStringLiteral("cmdshowvalue"), texts::showValueCaption(), 20220);
    back_ = button(walking, QStringLiteral("cmdback"), texts::backCaption(), 20210);
    users_ = button(walking, QStringLiteral("cmdusers"), QStringLiteral("..."), 20230);
    users_->setToolTip(texts::recipesUsingThis());
    users_->setMaximumWidth(32);
    usersLabel_ = new QLabel(texts::recipesUsingThis(), this);
    usersLabel_->setObjectName(QStringLiteral("lblusers"));
    walking->addWidget(usersLabel_);
    walking->addStretch(1);
    delete_ = button(actions, QStringLiteral("cmddelete"), texts::deleteCaption(), 20210);
    print_ = button(actions, QStringLiteral("cmdprint"), texts::printCaption(), 20210);
    label_ = button(actions, QStringLiteral("cmdlabel"), texts::labelCaption(),
                    reports::LabelWindow::kHelpTopic);
    actions->addStretch(1);
    close_ = button(actions, QStringLiteral("cmdclose"), texts::closeCaption(), 20240);
    showPercent_ =
        button(actions, QStringLiteral("cmdshowpercent"), texts::showPercentCaption(), 0);
    layout->addLayout(walking);
    layout->addLayout(actions);

    connect(showValue_, &QPushButton::clicked, this, &RecipeEditorWindow::showValueClicked);
    connect(showPercent_, &QPushButton::clicked, this, &RecipeEditorWindow::showPercentClicked);
    connect(back_, &QPushButton::clicked, this, &RecipeEditorWindow::backClicked);
    connect(users_, &QPushButton::clicked, this, &RecipeEditorWindow::usersClicked);
    connect(delete_, &QPushButton::clicked, this, &RecipeEditorWindow::deleteClicked);
    connect(close_, &QPushButton::clicked, this, &RecipeEditorWindow::closeClicked);
    connect(print_, &QPushButton::clicked, this, &RecipeEditorWindow::printClicked);
    connect(label_, &QPushButton::clicked, this, &RecipeEditorWindow::labelClicked);
    connect(grid_, &QAbstractItemView::clicked, this, &RecipeEditorWindow::cellClicked);
    connect(grid_, &QAbstractItemView::doubleClicked, this, &RecipeEditorWindow::cellDoubleClicked);
    connect(grid_, &RecipeGrid::treeNodeDropped, this, &RecipeEditorWindow::nodeDropped);
    connect(grid_, &RecipeGrid::foreignDrop, this, [this] { context().ui().beep(); });
    // The selection model comes from setModel. Giving the grid another model later would replace
    // it, and this connection would have to be made again.
    connect(grid_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &RecipeEditorWindow::refreshButtons);

    // Slots run in the order they were connected, so the model has reloaded before refreshButtons
    // asks it for the current line.
    connect(logic_.get(), &RecipeEditorRules::linesReset, model_, &RecipeGridModel::reload);
    connect(logic_.get(), &RecipeEditorRules::linesReset, this,
            &RecipeEditorWindow::refreshButtons);
    connect(logic_.get(), &RecipeEditorRules::lineChanged, model_,
            [this](qint64 recno) { model_->lineChanged(recno); });
    connect(logic_.get(), &RecipeEditorRules::nameChanged, this, &RecipeEditorWindow::nameChanged);
    connect(logic_.get(), &RecipeEditorRules::resultsChanged, this,
            &RecipeEditorWindow::refreshResults);
    connect(logic_.get(), &RecipeEditorRules::stackChanged, this,
            &RecipeEditorWindow::refreshButtons);
    connect(logic_.get(), &RecipeEditorRules::usersChanged, this,
            &RecipeEditorWindow::refreshButtons);
    connect(logic_.get(), &RecipeEditorRules::recipeLoaded, this,
            &RecipeEditorWindow::readServingPanel);

    // The signals were connected only just now, so the first state of the buttons and the panel is
    // set by hand.
    refreshButtons();
    readServingPanel();
    return true;
}

// Without a workplace the answer is no and the UK panel is built. The choice is made once, while
// the window is built, so a country changed later does not alter a window already open.
bool RecipeEditorWindow::usPanel() const {
    return context().workplace != nullptr &&
           context().workplace->settings().country() == settings::kCountryUsa;
}

// Only the controls of the chosen panel are created. In the US panel the spinner and the product
// type box stay unset, which is why readServingPanel branches before it touches them.
void RecipeEditorWindow::buildServingPanel(QWidget* panel) {
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    if (usPanel()) {
        buildUsServingPanel(panel, row);
        return;
    }
    // The UK panel: portions, product type and the serving description.
    row->addWidget(new QLabel(texts::servingSizeLabel(), panel));
    servings_ = new QSpinBox(panel);
    servings_->setObjectName(QStringLiteral("spnservings"));
    // 0 (nothing stored yet) shows blank rather than a number never stored.
    servings_->setRange(0, 100);
    servings_->setSpecialValueText(QStringLiteral(" "));
    row->addWidget(servings_);
    row->addWidget(new QLabel(texts::prodTypeLabel(), panel));
    prodType_ = new QComboBox(panel);
    prodType_->setObjectName(QStringLiteral("cboprodtype"));
    // The numbers attached to the entries are the values written to the recipe. readServingPanel
    // looks an entry up by them, so they matter and the position in the list does not.
    prodType_->addItem(texts::food(), 1);
    prodType_->addItem(texts::drink(), 2);
    row->addWidget(prodType_);
    row->addWidget(new QLabel(texts::eachLabel(), panel));
    servText_ = new QLineEdit(panel);
    servText_->setObjectName(QStringLiteral("txtservtext"));
    servText_->setMaxLength(40);
    row->addWidget(servText_, 1);
    row->addWidget(new QLabel(texts::containsLabel(), panel));

    connect(servings_, &QSpinBox::valueChanged, this, [this](int value) {
        if (!loadingPanel_) {
            // Once a number is set, the blank is no longer offered: 1 to 100.
            if (value >= 1) {
                servings_->setMinimum(1);
            }
            logic_->setServings(value);
        }
    });
    // This signal also fires when code changes the index, so loadingPanel_ keeps a value being
    // loaded from being written back. An index of -1 means no entry and is ignored.
    connect(prodType_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!loadingPanel_ && index >= 0) {
            logic_->setProdType(prodType_->itemData(index).toInt());
        }
    });
    // textEdited fires for the user's typing and not for setText, so no test of loadingPanel_ is
    // needed here.
    connect(servText_, &QLineEdit::textEdited, this,
            [this](const QString& text) { logic_->setServText(text); });
}

// The US panel: the serving size weight in grams on `servings` and the
// household measure on `servtext`.
void RecipeEditorWindow::buildUsServingPanel(QWidget* panel, QHBoxLayout* row) {
    row->addWidget(new QLabel(texts::servingWeightLabel(), panel));
    // This box exists in the US panel alone, and readServingPanel tells the panels apart by it.
    servingWeight_ = new QLineEdit(panel);
    servingWeight_->setObjectName(QStringLiteral("txtservingweight"));
    servingWeight_->setMaxLength(9);
    servingWeight_->setMaximumWidth(80);
    row->addWidget(servingWeight_);
    row->addWidget(new QLabel(texts::servingDescriptionLabel(), panel));
    servText_ = new QLineEdit(panel);
    servText_->setObjectName(QStringLiteral("txtservtext"));
    servText_->setMaxLength(40);
    row->addWidget(servText_, 1);

    // Checked when the box is left; a refused weight goes back to the stored one.
    connect(servingWeight_, &QLineEdit::editingFinished, this, [this] {
        // editingFinished also comes when the box is left without typing. The modified mark lets
        // such a visit pass without a check or a write.
        if (loadingPanel_ || !servingWeight_->isModified()) {
            return;
        }
        // Cleared before the check, because a warning box takes the focus and can make the signal
        // fire a second time for the same entry.
        servingWeight_->setModified(false);
        const QString typed = servingWeight_->text();
        if (typed.trimmed().isEmpty() && logic_->servings() <= 0) {
            return;  // nothing stored, nothing typed
        }
        logic_->setServingWeight(typed);
        loadingPanel_ = true;
        // The box is filled from the stored value in both cases: an accepted 7.50 is shown as 7.5,
        // and a refused entry gives way to the old weight.
        servingWeight_->setText(logic_->servingWeightText());
        loadingPanel_ = false;
    });
    connect(servText_, &QLineEdit::textEdited, this,
            [this](const QString& text) { logic_->setServText(text); });
}

// Fills the panel from the loaded recipe and switches it off when there is none. loadingPanel_ is
// set throughout, because filling the spinner and the list fires the same signals as a user's
// change and would write the values back.
void RecipeEditorWindow::readServingPanel() {
    loadingPanel_ = true;
    const bool loaded = logic_->loadedId() != 0;
    servText_->setEnabled(loaded);
    servText_->setText(logic_->servText());
    if (servingWeight_ != nullptr) {
        servingWeight_->setEnabled(loaded);
        servingWeight_->setText(logic_->servingWeightText());
        servingWeight_->setModified(false);
        loadingPanel_ = false;
        return;
    }
    servings_->setEnabled(loaded);
    prodType_->setEnabled(loaded);
    // A stored number above the spinner's range (another build's data) is
    // shown as it is, never cut down.
    const double servings = logic_->servings();
    servings_->setMaximum(servings > 100 ? static_cast<int>(std::ceil(servings)) : 100);
    servings_->setMinimum(servings >= 1 ? 1 : 0);
    servings_->setValue(servings > 0 ? static_cast<int>(servings) : 0);
    // A product type that is not in the list gives index -1, which leaves the box without a
    // choice.
    prodType_->setCurrentIndex(prodType_->findData(logic_->prodType()));
    loadingPanel_ = false;
}

// Zero means that no row is current, and the rules refuse that number wherever a line is asked
// for.
std::int64_t RecipeEditorWindow::currentLine() const {
    const QModelIndex current = grid_->currentIndex();
    return current.isValid() ? model_->recnoAt(current.row()) : 0;
}

// Can be reached by signals while the window is being taken down, so it first tests that the rules
// and the grid are still there.
void RecipeEditorWindow::refreshButtons() {
    if (!logic_ || grid_ == nullptr) {
        return;
    }
    back_->setEnabled(!logic_->drillDown().empty());
    const bool used = !logic_->recipesUsingThisRecipe().empty();
    users_->setEnabled(used);
    usersLabel_->setEnabled(used);
    delete_->setEnabled(currentLine() != 0);
}

// The window leaves the menu under its old title and enters it again under the new one, so the
// title must change between the two steps.
void RecipeEditorWindow::nameChanged(const QString& name) {
    removeFromWindowMenu();
    setWindowTitle(texts::recipeCaption(name));
    addToWindowMenu();
    // The totals window gets the new name here only while the figures are valid. Otherwise
    // refreshResults passes on the name together with the new figures.
    if (totals() != nullptr && logic_->calcIsValid) {
        logic_->positionTotals();
        totals()->showRecipe(logic_->recipe(), name);
    }
    if (percents() != nullptr) {
        percents()->setCaption(name);
    }
}

// Runs after the rules have calculated. The totals window reads the current row of the totals
// cursor, so the cursor is set on the totals row before it is told to show the recipe.
void RecipeEditorWindow::refreshResults() {
    if (totals() != nullptr) {
        logic_->positionTotals();
        totals()->showRecipe(logic_->recipe(), logic_->recipeName());
    }
    if (percents() != nullptr) {
        percents()->updateDisplay(logic_->recipeName());
    }
}

bool RecipeEditorWindow::loadRecord(const QString& key, const QString& text) {
    return logic_->loadRecord(key, text);
}

bool RecipeEditorWindow::loadRecipe(std::int64_t id) {
    return logic_->loadRecipe(id);
}

void RecipeEditorWindow::suggestUpdate() {
    logic_->suggestUpdate();
}

void RecipeEditorWindow::suggestUpdate(std::int64_t ingredientId) {
    // 0 stands for "without an id" (the ingredient editor's Update button).
    if (ingredientId == 0) {
        logic_->suggestUpdate();
    } else {
        logic_->suggestUpdate(ingredientId);
    }
}

void RecipeEditorWindow::changeName(const QString& name) {
    logic_->changeName(name);
}

// ------------------------------------------------------------------ buttons

void RecipeEditorWindow::showValueClicked() {
    // The window opens on finished figures, so values that are out of date are calculated before
    // it is made.
    if (!logic_->calcIsValid) {
        logic_->calcValues();
    }
    if (totals() == nullptr) {
        app::ScreenRegister* application = context().screens;
        if (application == nullptr) {
            return;
        }
        // The ingredient editor in recipe mode, over this window's workspace,
        // on the totals row.
        logic_->positionTotals();
        auto* form = new ingredients::IngredientEditorWindow(context(), this,
                                                             ingredients::EditorMode::Recipe);
        // Showing a form can end with it being deleted, so a guarded pointer is tested before the
        // form is used again. totalsWindow_ is set only after that test.
        QPointer<ingredients::IngredientEditorWindow> guard = form;
        if (!application->showForm(form) || guard.isNull()) {
            return;
        }
        totalsWindow_ = form;
        form->start(logic_->recipe(), logic_->recipeName());
        // When the totals window closes, the rules stop keeping it up to date. The state of the
        // other window is asked at that moment and not when the connection is made, and the rules
        // may be gone by then.
        connect(form, &app::BaseForm::released, this, [this] {
            if (logic_) {
                logic_->setResultsShown(false, percents() != nullptr);
            }
        });
    } else {
        bringToFront(totals());
    }
    // From here on the rules recalculate after each change to a line and signal the result.
    logic_->setResultsShown(true, percents() != nullptr);
}

// Here the percentages are calculated each time a new window is opened, even when the values are
// still valid. The window is given the recipe in its constructor, so the calculation has to come
// first.
void RecipeEditorWindow::showPercentClicked() {
    if (percents() == nullptr) {
        if (!logic_->calcIsValid) {
            logic_->calcValues();
        }
        logic_->calcPercents();
        app::ScreenRegister* application = context().screens;
        if (application == nullptr) {
            return;
        }
        auto* form = new PercentagesWindow(context(), this, logic_->recipe(), logic_->recipeName());
        QPointer<PercentagesWindow> guard = form;
        if (!application->showForm(form) || guard.isNull()) {
            return;
        }
        percentWindow_ = form;
        // The mirror of the handler for the totals window: only the percentages are switched off,
        // and the totals keep the state they have at that moment.
        connect(form, &app::BaseForm::released, this, [this] {
            if (logic_) {
                logic_->setResultsShown(totals() != nullptr, false);
            }
        });
    } else {
        bringToFront(percents());
    }
    logic_->setResultsShown(totals() != nullptr, true);
}

void RecipeEditorWindow::backClicked() {
    logic_->back();
}

// A choice of 0 means the dialog was closed without picking a recipe. Loading goes through
// loadUser, which also clears the way back.
void RecipeEditorWindow::usersClicked() {
    RecipeUsersDialog list(logic_->recipeName(), logic_->usersByName(), this);
    context().ui().execDialog(list);
    if (list.chosen() != 0) {
        logic_->loadUser(list.chosen());
    }
}

void RecipeEditorWindow::deleteClicked() {
    logic_->deleteLine(currentLine());
    // The selection may stay on the same row after the deletion, so no signal is relied on to
    // renew the buttons.
    refreshButtons();
}

void RecipeEditorWindow::printClicked() {
    if (logic_->loadedId() == 0) {
        context().ui().beep();
        return;
    }
    // The report choice, the printer, then the editor's calcValues before the
    // report is made; nothing is calculated when either choice is cancelled.
    reports::printRecipeReport(context(), this, logic_->recipe(), logic_->dataSource(),
                               logic_->loadedId(), logic_->recipeName(), logic_->workspace(),
                               [this] { logic_->calcValues(); },
                               {logic_->servings(), logic_->servText().toStdString()});
    // The report reads the store through the rules' data source, outside their own methods, so
    // read errors from that time are collected and reported here.
    logic_->checkStoredReads("Print");
}

void RecipeEditorWindow::labelClicked() {
    if (logic_->loadedId() == 0) {
        context().ui().beep();
        return;
    }
    // The label of the recipe as the editor holds it, so that it shows what
    // the totals show, saved or not.
    QPointer<RecipeEditorRules> editor = logic_.get();
    reports::openLabelWindow(
        context(), logic_->loadedId(),
        [editor](std::unique_ptr<reports::label::StoredLabel> stored,
                 reports::LabelWindow& window) -> std::unique_ptr<reports::label::LabelSource> {
            // With the editor closed, the stored label is handed back as it is; otherwise
            // EditorLabel joins it with what the editor holds.
            if (editor.isNull()) {
                return stored;
            }
            return std::make_unique<EditorLabel>(*editor, std::move(stored), window);
        });
}

void RecipeEditorWindow::closeClicked() {
    if (QWidget* window = frame()) {
        window->close();
    }
}

// Reverts the changes and closes the window without the save question, as mayClose skips
// unloadRecord while discarding_ is set. The flag is taken back afterwards, so a window that stays
// open asks again next time.
void RecipeEditorWindow::closeDiscarding() {
    discarding_ = true;
    if (logic_) {
        logic_->discard();
    }
    if (QWidget* window = frame()) {
        window->close();
    }
    discarding_ = false;
}

// ------------------------------------------------------------------ the grid

void RecipeEditorWindow::cellClicked(const QModelIndex& index) {
    const std::int64_t recno = model_->recnoAt(index.row());
    // A single click acts only on the deletion mark and the icon. The other columns act on a
    // double click, whose first click also arrives here and must not change anything.
    if (index.column() == RecipeGridModel::kDeletedMark) {
        logic_->toggleDeleted(recno);
    } else if (index.column() == RecipeGridModel::kIcon) {
        walkInto(recno);
    }
    refreshButtons();
}

void RecipeEditorWindow::cellDoubleClicked(const QModelIndex& index) {
    const std::int64_t recno = model_->recnoAt(index.row());
    if (index.column() == RecipeGridModel::kUnit) {
        logic_->toggleUnit(recno);
    } else if (index.column() == RecipeGridModel::kItem) {
        walkInto(recno);
    }
    refreshButtons();
}

// The rules may have replaced the lines with those of another recipe, so the first row is made
// current, if there is one.
void RecipeEditorWindow::walkInto(std::int64_t recno) {
    logic_->walkInto(recno);
    if (model_->rowCount() > 0) {
        grid_->setCurrentIndex(model_->index(0, RecipeGridModel::kItem));
    }
}

// Looks among the open screens and returns null when there is no register or no such tree is open.
// Nothing is opened here.
app::TreePort* RecipeEditorWindow::tree(const QString& treeId) const {
    if (context().screens == nullptr) {
        return nullptr;
    }
    return context().screens->find<app::TreePort>(
        [&treeId](const app::TreePort& tree) { return tree.treeId() == treeId; });
}

// An empty text covers a tree that is not open as well as a node without a name, and nodeDropped
// refuses both.
QString RecipeEditorWindow::nodeText(const QString& treeId, const QString& key) const {
    const app::TreePort* source = tree(treeId);
    return source != nullptr ? source->nodeText(key) : QString();
}

// A tree that is not open has no objection, so the answer is then yes.
bool RecipeEditorWindow::isOkToEdit(const QString& treeId, const QString& key) {
    app::TreePort* source = tree(treeId);
    return source == nullptr || source->isOkToEdit(key);
}

// The node's text becomes the name of the new line and appears in the messages, so a drop without
// one ends with a beep. The rules make all further tests.
void RecipeEditorWindow::nodeDropped(const ingredients::TreeDragPayload& payload) {
    const QString text = nodeText(payload.treeId, payload.key);
    if (text.isEmpty()) {
        context().ui().beep();
        return;
    }
    logic_->drop(payload.treeId, payload.key, text);
    refreshButtons();
}

// Takes the same path as a drag with the mouse, so the same tests and messages apply.
void RecipeEditorWindow::addLine(const QString& treeId, const QString& key) {
    nodeDropped({treeId, key});
}

// Opens the ingredient tree when it is not open yet, with a status text while it loads. The tree
// is then looked for again, since opening it may not have worked, and without a tree nothing
// happens.
void RecipeEditorWindow::showIngredient(std::int64_t id) {
    app::TreePort* ingredients = tree(RecipeEditorRules::kIngredientTreeId);
    app::ScreenRegister* screens = context().screens;
    if (ingredients == nullptr && screens != nullptr) {
        screens->showStatus(texts::loadingData());
        screens->openScreen(app::screens::kIngredientTree);
        screens->showStatus(QString());
        ingredients = tree(RecipeEditorRules::kIngredientTreeId);
    }
    if (ingredients != nullptr) {
        ingredients->jumpToItem(id);
    }
}

// ------------------------------------------------------------------ closing

void RecipeEditorWindow::closeResultWindows() {
    // Goes by the stored pointers and not by totals() and percents(), so the frame is tested
    // before it is closed. The pointers are cleared after that, and the rules are told last that
    // no result window is left to update.
    for (app::BaseForm* form : {static_cast<app::BaseForm*>(totalsWindow_.data()),
                                static_cast<app::BaseForm*>(percentWindow_.data())}) {
        if (form != nullptr && form->frame() != nullptr) {
            form->frame()->close();
        }
    }
    totalsWindow_ = nullptr;
    percentWindow_ = nullptr;
    if (logic_) {
        logic_->setResultsShown(false, false);
    }
}

// The question about changes comes first, so after Cancel or a refused save the result windows are
// still open.
bool RecipeEditorWindow::mayClose() {
    if (!discarding_ && logic_ && !logic_->unloadRecord()) {
        return false;
    }
    closeResultWindows();
    return true;
}

// True means the key was meant for this window, not that the save worked; save shows its own
// message when it is refused. False is returned when no recipe is loaded.
bool RecipeEditorWindow::saveByKey() {
    if (!logic_ || logic_->loadedId() == 0) {
        return false;
    }
    if (logic_->hasPendingChanges()) {
        logic_->save();
    }
    return true;
}

void RecipeEditorWindow::unload() {
    // The result windows go first, because they show the recipe that belongs to the rules.
    closeResultWindows();
    // The grid reads the rules' cursors, the rules the workspace: both go
    // before the workspace does.
    delete grid_;
    grid_ = nullptr;
    // The model is a child of the grid and was deleted with it, so its pointer is only cleared.
    model_ = nullptr;
    logic_.reset();
    BaseForm::unload();
}

}  // namespace almanor::recipes
