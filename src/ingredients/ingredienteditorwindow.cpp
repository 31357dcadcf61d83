/*
 * Shows the nutrient values of one food or recipe on tabbed pages and hands each typed value to
 * IngredientEditorRules, which checks it, writes it to the row and stores it. init must succeed
 * first, because it makes the rules that the pages ask for captions and units; start or showRecipe
 * then fills the form. A value travels from its box through the rules into the row, and refresh
 * brings the row's state back to the boxes, the energy texts and the open detail windows. Changes
 * made elsewhere arrive as workspace notifications, and ownChange_ mutes those for the ingredient
 * table while the form is itself writing. Release sets logic_ to null, so code reached by
 * notifications, focus changes or closing tests it first.
 */
#include "ingredients/ingredienteditorwindow.h"

#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "allergens/declarationswindow.h"
#include "calc/recipe.h"
#include "ingredients/editor_pages.h"
#include "reports/reportrun.h"
#include "tree/tied_windows.h"
#include "ui/interaction.h"
#include "ui/screenports.h"
#include "ui/screenregister.h"
#include "ui/texts.h"
#include "ui/workplace.h"

namespace almanor::ingredients {

// Sets only the form's identity. The rules and the widgets are made in init, so logic_ is still
// null when the constructor ends.
IngredientEditorWindow::IngredientEditorWindow(const app::ScreenContext& context,
                                               app::BaseForm* owner, EditorMode mode,
                                               TreeNodes* nodes)
    : BaseForm(context, owner), mode_(mode), nodes_(nodes) {
    setObjectName(QStringLiteral("NDT") + callerName(mode));
    formType = QStringLiteral("ndataedit");
    helpContextId = kHelpTopic;
}

IngredientEditorWindow::~IngredientEditorWindow() {
    // isReleased while this class's members are still there (the release
    // handler below uses them); the detail windows read through the rules
    // and go first.
    release();
    // Needed besides the released handler, because init connects that handler only after its
    // cursor check; a form whose init returned false has none.
    dropDetails();
}

// An entry is null while its window has not been opened or is already destroyed, so callers must
// cope with null.
std::array<QWidget*, 5> IngredientEditorWindow::tiedWindows() const {
    return {sugarsWindow_.data(), phytosterolsWindow_.data(), carotenoidsWindow_.data(),
            vitaminEWindow_.data(), unquantifiedWindow_.data()};
}

void IngredientEditorWindow::dropDetails() {
    for (QWidget* window : tiedWindows()) {
        dropTied(window);
    }
}

// Returns false before anything is built when the workspace or its ingredient cursor is missing.
// The order afterwards matters: the rules come first because the pages read captions, units and
// the read-only state from them, and the pages come before the buttons because makeButtons looks
// up buttons that the pages create.
bool IngredientEditorWindow::init() {
    data::Workspace* workspace = dataWorkspace();
    if (workspace == nullptr || workspace->cursor(IngredientEditorRules::kIngredients) == nullptr) {
        return false;
    }
    IngredientEditorRules::Neighbours neighbours;
    // Without a workplace the answer is false, so the rules carry on as if no fatal error had
    // happened.
    neighbours.hadFatalError = [this] {
        return context().workplace != nullptr && context().workplace->hadFatalError();
    };
    neighbours.suggestUpdate = [this](std::int64_t id) { suggestUpdate(id); };
    neighbours.interaction = context().interaction;  // null: the one in use
    logic_ =
        std::make_unique<IngredientEditorRules>(*workspace, mode_, nodes_, std::move(neighbours));
    logic_->setNotifier(notifier());
    // Without a notifier the form still works, but it does not follow changes made by other
    // windows.
    if (app::WorkspaceNotifier* changes = notifier()) {
        connect(changes, &app::WorkspaceNotifier::rowChanged, this,
                &IngredientEditorWindow::rowChanged);
        connect(changes, &app::WorkspaceNotifier::rowsReset, this,
                &IngredientEditorWindow::rowsReset);
    }
    // The order is fixed: the detail windows read through the rules and go first, then the list of
    // boxes is emptied, and the rules go last. Clearing boxes_ deletes no widget, since the boxes
    // belong to their parent widgets; it only keeps later loops from touching them.
    connect(this, &BaseForm::released, this, [this] {
        dropDetails();
        boxes_.clear();
        logic_.reset();
    });

    auto* layout = new QVBoxLayout(this);
    pages_ = new QTabWidget(this);
    pages_->setObjectName(QStringLiteral("pgfnutri"));
    layout->addWidget(pages_, 1);
    for (const EditorPage& page : editorPages()) {
        pages_->addTab(makePage(page), pageText(page.title));
    }
    makeAllergensLine(layout);
    makeButtons(layout);
    resize(560, 600);
    return true;
}

// Builds the line in every mode and then hides it where the rules show no allergens, so
// allergensBox_ exists after init even for a reference food.
void IngredientEditorWindow::makeAllergensLine(QVBoxLayout* layout) {
    // The allergens of the food or the recipe, under every page; a long
    // text wraps rather than being cut.
    allergensLine_ = new QWidget(this);
    allergensLine_->setObjectName(QStringLiteral("allergensline"));
    auto* allergenRow = new QHBoxLayout(allergensLine_);
    allergenRow->setContentsMargins(0, 0, 0, 0);
    auto* allergenCaption = new QLabel(tr("Allergens:"), allergensLine_);
    allergensBox_ = new QLabel(allergensLine_);
    allergensBox_->setObjectName(QStringLiteral("txtallergens"));
    // Plain text keeps Qt from reading a name that contains markup characters as rich text.
    allergensBox_->setTextFormat(Qt::PlainText);
    allergensBox_->setWordWrap(true);
    allergensBox_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    allergensBox_->setFrameShape(QFrame::StyledPanel);
    allergensBox_->setFrameShadow(QFrame::Sunken);
    allergensBox_->setMargin(2);
    allergensBox_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Keeps room for one line of text, so the frame does not collapse while a food has no
    // allergens.
    allergensBox_->setMinimumHeight(allergensBox_->fontMetrics().height() + 8);
    allergenRow->addWidget(allergenCaption, 0, Qt::AlignVCenter);
    allergenRow->addWidget(allergensBox_, 1);
    layout->addWidget(allergensLine_);
    allergensLine_->setVisible(logic_->showsAllergens());
}

// Must run after the pages are added to the form: the last four connections find their buttons by
// object name among the form's children.
void IngredientEditorWindow::makeButtons(QVBoxLayout* layout) {
    auto* buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    auto addButton = [this, buttons](const QString& name, const QString& caption) {
        auto* button = new QPushButton(caption, this);
        button->setObjectName(name);
        button->setAutoDefault(false);
        buttons->addWidget(button);
        return button;
    };
    print_ = addButton(QStringLiteral("cmdprint"), tr("Print"));
    declarations_ = addButton(QStringLiteral("cmddeclarations"), tr("Declarations"));
    unquantifiedButton_ = addButton(QStringLiteral("cmdunquantified"), tr("UnQuantified"));
    buttons->addStretch();
    update_ = addButton(QStringLiteral("cmdupdate"), tr("Update"));
    setSaveButton(update_);
    close_ = addButton(QStringLiteral("cmdclose"), tr("Close"));
    // The declarations are never offered for a reference food or a recipe.
    declarations_->setVisible(mode_ == EditorMode::Ingredient);
    // Stays hidden until showRecipe receives a list that is not empty; a food never brings one.
    unquantifiedButton_->hide();
    // Disabled for reference foods and recipes, whose values cannot be entered and so leave
    // nothing to store.
    update_->setEnabled(!logic_->justRead());

    connect(update_, &QPushButton::clicked, this, &IngredientEditorWindow::updateClicked);
    connect(print_, &QPushButton::clicked, this, &IngredientEditorWindow::printClicked);
    // A new declarations screen for the ingredient shown, each time.
    connect(declarations_, &QPushButton::clicked, this, [this] {
        // An id of 0 means that no food is shown, and declarations need an ingredient to belong
        // to.
        if (logic_->currentId() != 0 && context().screens != nullptr) {
            context().screens->showForm(new allergens::DeclarationsWindow(
                context(), this, QStringLiteral("NutriDat"), logic_->currentId()));
        }
    });
    connect(close_, &QPushButton::clicked, this, &IngredientEditorWindow::closeClicked);
    connect(unquantifiedButton_, &QPushButton::clicked, this,
            &IngredientEditorWindow::openUnquantified);
    // button returns null for a name that no page defines. Qt then only logs a warning and makes
    // no connection, so renaming a button in the page definitions silently disables it here.
    connect(button(QStringLiteral("cmdphytos")), &QPushButton::clicked, this,
            &IngredientEditorWindow::openPhytosterols);
    connect(button(QStringLiteral("cmdsugars")), &QPushButton::clicked, this,
            &IngredientEditorWindow::openSugars);
    connect(button(QStringLiteral("cmdcarotenoids")), &QPushButton::clicked, this,
            &IngredientEditorWindow::openCarotenoids);
    connect(button(QStringLiteral("cmdvitamine")), &QPushButton::clicked, this,
            &IngredientEditorWindow::openVitaminE);
}

// Turns a page definition into a scrollable tab. The first character of a row text picks its kind:
// '#' gives an italic heading across all three columns, '=' a display-only energy box, and
// anything else is a field name that gets a value box. For example, "=kj" becomes a box named
// "txtkj" that is kept in kjBox_.
QWidget* IngredientEditorWindow::makePage(const EditorPage& definition) {
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QLatin1String(definition.name));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* columns = new QGridLayout;
    layout->addLayout(columns);
    // Counts the sections placed. Sections 0 and 1 share grid row 0, section 2 starts row 1 in
    // column 0, and so on.
    int at = 0;
    for (const PageSection& section : definition.sections) {
        auto* group = new QGroupBox(pageText(section.title), page);
        auto* grid = new QGridLayout(group);
        int line = 0;
        for (const std::string& field : section.rows) {
            // A row text must not be empty, because front() on an empty string is undefined.
            if (field.front() == '#') {
                auto* label = new QLabel(pageText(field.c_str() + 1), group);
                QFont bold = label->font();
                bold.setItalic(true);
                label->setFont(bold);
                grid->addWidget(label, line++, 0, 1, 3);
                continue;
            }
            // Only two such names fit: "kj" fills kjBox_ and any other name lands in kcalBox_, so
            // a further one would take the place of the box that refresh updates.
            if (field.front() == '=') {
                const std::string which = field.substr(1);
                QLineEdit* box =
                    displayBox(group, QStringLiteral("txt") + QString::fromStdString(which));
                (which == "kj" ? kjBox_ : kcalBox_) = box;
                grid->addWidget(new QLabel(logic_->fieldCaption(which), group), line, 0);
                grid->addWidget(box, line, 1);
                grid->addWidget(unitLabel(logic_->fieldUnit(which), group), line, 2);
                ++line;
                continue;
            }
            ValueBox* box = makeBox(field, group);
            auto* label = new QLabel(logic_->fieldCaption(field).trimmed(), group);
            label->setBuddy(box);
            grid->addWidget(label, line, 0);
            grid->addWidget(box, line, 1);
            grid->addWidget(unitLabel(logic_->fieldUnit(field), group), line, 2);
            ++line;
        }
        grid->setColumnStretch(0, 1);
        // Two columns of sections, in the order given.
        columns->addWidget(group, at / 2, at % 2, Qt::AlignTop);
        ++at;
    }
    if (!definition.buttons.empty()) {
        auto* row = new QHBoxLayout;
        row->addStretch();
        for (const PageButton& made : definition.buttons) {
            auto* button = new QPushButton(pageText(made.caption), page);
            // makeButtons finds the button again by this name in order to connect it.
            button->setObjectName(QLatin1String(made.name));
            button->setAutoDefault(false);
            row->addWidget(button);
        }
        layout->addLayout(row);
    }
    layout->addStretch();
    scroll->setWidget(page);
    return scroll;
}

// Each box must be made here to take part in the form: boxes_ is what refresh fills and what
// holdsRefusedValue searches, and onLeave is the way a typed value reaches the rules.
ValueBox* IngredientEditorWindow::makeBox(const std::string& field, QWidget* parent) {
    auto* box = new ValueBox(field, parent);
    box->setJustRead(logic_->justRead());
    box->onLeave = [this](ValueBox& b) { return boxLeft(b); };
    boxes_.push_back(box);
    return box;
}

// Compares field names exactly, including case, and returns null when no page shows the field.
ValueBox* IngredientEditorWindow::box(const std::string& field) const {
    for (ValueBox* b : boxes_) {
        if (b->field() == field) {
            return b;
        }
    }
    return nullptr;
}

// findChild searches the whole tree of children, so buttons inside the tab pages are found as
// well; null when there is none.
QPushButton* IngredientEditorWindow::button(const QString& name) const {
    return findChild<QPushButton*>(name);
}

// Returns a reference, so the empty key has to be a static string that outlives the call; it
// stands in before init and after release.
const QString& IngredientEditorWindow::shownNodeKey() const {
    static const QString none;
    return logic_ != nullptr ? logic_->nodeKey() : none;
}

// Relies on boxLeft, which clears the modified mark of an accepted value and leaves it on a
// refused one. A focused box that is still being typed in and has not been checked yet also
// counts.
bool IngredientEditorWindow::holdsRefusedValue() const {
    const QWidget* focus = QApplication::focusWidget();
    return std::any_of(boxes_.begin(), boxes_.end(),
                       [focus](const ValueBox* b) { return b == focus && b->isModified(); });
}

// Returns false on refusal and then leaves the box's text and modified mark as they are, so the
// user can correct the entry. An accepted text is put back as the rules kept it: "  12.5" comes
// back as "12.5" without its leading blanks. Without rules, after release, it agrees so that
// leaving a box is not held up.
bool IngredientEditorWindow::boxLeft(ValueBox& box) {
    if (logic_ == nullptr) {
        return true;
    }
    // The window refreshes itself afterwards, not on its own announcements.
    const QScopedValueRollback<bool> own(ownChange_, true);
    const IngredientEditorRules::Entry entry = logic_->enter(box.field(), box.text());
    if (!entry.accepted) {
        context().ui().beep();
        context().ui().ask({app::MessageIcon::Warning, app::MessageButtons::Ok,
                            app::texts::almanor(), entry.message});
        return false;
    }
    box.setText(entry.text);
    box.setModified(false);
    // One value can change others, since the rules recompute the energy on each accepted entry;
    // hence the whole form is refreshed and not just this box.
    refresh();
    return true;
}

// Brings everything shown into line with the rules and writes nothing to the row. The flag is
// passed on to each box and detail window. The unquantified window is left out, because showRecipe
// and openUnquantified hand it its text.
void IngredientEditorWindow::refresh(bool all) {
    if (logic_ == nullptr) {
        return;
    }
    for (ValueBox* b : boxes_) {
        b->showValue(logic_->value(b->field()), all);
    }
    if (kjBox_ != nullptr) {
        showText(kjBox_, logic_->kj());
    }
    if (kcalBox_ != nullptr) {
        showText(kcalBox_, logic_->kcals());
    }
    showAllergens();
    for (DetailWindow* detail : {sugarsWindow_.data(), phytosterolsWindow_.data(),
                                 carotenoidsWindow_.data(), vitaminEWindow_.data()}) {
        if (detail != nullptr) {
            detail->refresh(all);
        }
    }
}

// Makes its own checks because the notification handlers call it before they test logic_
// themselves.
void IngredientEditorWindow::showAllergens() {
    if (logic_ == nullptr || allergensBox_ == nullptr || !logic_->showsAllergens()) {
        return;
    }
    const QString text = logic_->allergenText();
    if (allergensBox_->text() != text) {
        allergensBox_->setText(text);
    }
}

// Needs logic_. The title is set on the form and also on its frame when that is a separate widget,
// and the form goes back into the window list only if it has such a frame.
void IngredientEditorWindow::applyCaption() {
    // The window list shows the caption: leave it and enter it again.
    const bool listed = !isReleased();
    if (listed) {
        removeFromWindowMenu();
    }
    setWindowTitle(logic_->caption());
    if (QWidget* window = frame(); window != nullptr && window != this) {
        window->setWindowTitle(logic_->caption());
    }
    if (listed && frame() != nullptr && frame() != this) {
        addToWindowMenu();
    }
}

// Call it once the form sits in its frame: the connection below is made only if the frame is
// already an MDI subwindow. The caption and the values are set even if loading fails.
void IngredientEditorWindow::start(const QString& nodeKey, const QString& name) {
    loadFood(nodeKey, name);
    if (auto* window = qobject_cast<QMdiSubWindow*>(frame())) {
        connect(window, &QMdiSubWindow::windowStateChanged, this,
                [this](Qt::WindowStates before, Qt::WindowStates now) {
                    // Reacts only to the change from inactive to active. Maximising a window that
                    // is already active also changes its state, but raises nothing.
                    if (!before.testFlag(Qt::WindowActive) && now.testFlag(Qt::WindowActive)) {
                        for (QWidget* detail : tiedWindows()) {
                            raiseTied(detail);
                        }
                    }
                });
    }
}

void IngredientEditorWindow::start(const calc::Recipe& recipe, const QString& recipeName) {
    showRecipe(recipe, recipeName);
}

// When the food shown before cannot be stored, the rules stay on it and this returns false. The
// caption and the boxes are then set again from that old food, so the form never shows a name that
// does not match its values.
bool IngredientEditorWindow::loadFood(const QString& nodeKey, const QString& name) {
    // The window refreshes itself afterwards, not on its own announcements.
    const QScopedValueRollback<bool> own(ownChange_, true);
    const bool loaded = logic_->loadFood(nodeKey, name);
    applyCaption();
    refresh(loaded);
    return loaded;
}

// Refreshes whatever the result, because leaving may have stored or reverted the row and the boxes
// must show what it holds now.
bool IngredientEditorWindow::leaveFood(bool force) {
    // The window refreshes itself afterwards, not on its own announcements.
    const QScopedValueRollback<bool> own(ownChange_, true);
    const bool ok = logic_->leaveFood(force);
    refresh();
    return ok;
}

void IngredientEditorWindow::setCaptionName(const QString& name) {
    logic_->setCaptionName(name);
    applyCaption();
}

void IngredientEditorWindow::showRecipe(const calc::Recipe& recipe, const QString& recipeName) {
    showRecipe(QString::fromStdString(recipe.unquantifiedList()), recipe.totalWeight().toDouble(),
               recipeName, QString::fromStdString(recipe.allergenText()));
}

// May be called again with new results. The button and the list window follow the new list: an
// empty list hides the button and closes an open window, while a filled one shows the button and
// updates the window if there is one, without creating it.
void IngredientEditorWindow::showRecipe(const QString& unquantifiedList, double totalWeight,
                                        const QString& recipeName, const QString& allergens) {
    logic_->showRecipe(unquantifiedList, totalWeight, recipeName, allergens);
    refresh(true);
    declarations_->hide();
    const bool listed = !logic_->unquantifiedList().isEmpty();
    unquantifiedButton_->setVisible(listed);
    if (!listed && unquantifiedWindow_ != nullptr) {
        closeTied(unquantifiedWindow_);
    }
    applyCaption();
    refresh();
    if (unquantifiedWindow_ != nullptr && listed) {
        unquantifiedWindow_->show(logic_->unquantifiedCaption(), logic_->unquantifiedList());
    }
}

// Does nothing when there is no screen register or no recipe editor is registered in it. An id of
// 0 means an update without a particular ingredient.
void IngredientEditorWindow::suggestUpdate(std::int64_t id) {
    if (app::RecipeEditorPort* editor = context().screens != nullptr
                                            ? context().screens->find<app::RecipeEditorPort>()
                                            : nullptr) {
        editor->suggestUpdate(id);
    }
}

namespace {

// The tables an ingredient's allergen text is read from.
bool isAllergenTable(const QString& alias) {
    // The alias is compared without regard to case here, unlike the ingredient alias in the
    // handlers below, which must match exactly.
    return alias.compare(QStringLiteral("Alookup"), Qt::CaseInsensitive) == 0 ||
           alias.compare(QStringLiteral("Allergens"), Qt::CaseInsensitive) == 0;
}

}  // namespace

// Allergen tables come first, ahead of the ownChange_ test, so the allergen text follows even
// changes made while this form is storing. For the ingredient table only the row of the food shown
// matters.
void IngredientEditorWindow::rowChanged(const QString& alias, qint64 recno) {
    // Assignments applied by the allergen choice screen, or saved or
    // discarded by the tree.
    if (isAllergenTable(alias)) {
        showAllergens();
        return;
    }
    // The tests run from left to right: logic_ must be known to exist and to have a food loaded
    // before isFoodRow is asked about the record.
    if (ownChange_ || logic_ == nullptr ||
        alias != QString::fromStdString(IngredientEditorRules::kIngredients) || !logic_->loaded() ||
        !logic_->isFoodRow(recno)) {
        return;
    }
    // An ingredient whose row is gone or marked deleted has nothing left to edit, so the form
    // closes without asking to save. The return matters, since closing may release the rules used
    // below.
    if (mode_ == EditorMode::Ingredient && !logic_->foodPresent()) {
        closeDiscarding();
        return;
    }
    // A name changed in the tree shows in the caption.
    if (mode_ == EditorMode::Ingredient) {
        // Trimmed before comparing, so padding alone does not count as a new name. An empty name
        // leaves the old caption, and an unchanged one spares rebuilding the window list entry.
        const QString name = logic_->value("name").trimmed();
        if (!name.isEmpty() && name != logic_->captionName()) {
            setCaptionName(name);
        }
    }
    refresh();
}

// A reset names no record, so there is no row to filter on; the food is looked up again through
// foodPresent instead.
void IngredientEditorWindow::rowsReset(const QString& alias) {
    if (isAllergenTable(alias)) {
        showAllergens();
        return;
    }
    if (ownChange_ || logic_ == nullptr ||
        alias != QString::fromStdString(IngredientEditorRules::kIngredients) || !logic_->loaded()) {
        return;
    }
    if (mode_ == EditorMode::Ingredient && !logic_->foodPresent()) {
        closeDiscarding();
        return;
    }
    // Must come before refresh, which shows the energy texts the rules hold and does not work them
    // out from the row.
    logic_->computeEnergy();
    refresh();
}

// Closes the form without storing. The rules forget the food first, and discarding_ makes mayClose
// agree at once, so no save question appears for a row that no longer exists.
void IngredientEditorWindow::closeDiscarding() {
    if (logic_ != nullptr) {
        logic_->forget();
    }
    discarding_ = true;
    if (QWidget* window = frame()) {
        window->close();
    }
}

// Asks the rules, which may put the save question to the user; false keeps the form open. The
// refresh then shows the row as it was left, for instance after pending values were reverted.
bool IngredientEditorWindow::mayClose() {
    if (discarding_ || logic_ == nullptr) {
        return true;
    }
    // The window refreshes itself afterwards, not on its own announcements.
    const QScopedValueRollback<bool> own(ownChange_, true);
    const bool ok = logic_->mayClose();
    refresh();
    return ok;
}

void IngredientEditorWindow::updateClicked() {
    // The window refreshes itself afterwards, not on its own announcements.
    const QScopedValueRollback<bool> own(ownChange_, true);
    // The result is not needed here: the food stays shown either way, and the refresh shows what
    // the row now holds.
    logic_->storeNow();
    refresh();
}

// Stores nothing itself; unsaved values are dealt with by the close check in mayClose.
void IngredientEditorWindow::closeClicked() {
    if (QWidget* window = frame()) {
        window->close();
    }
}

// Makes the window on first use and reuses it afterwards. The slot is a guarded pointer that turns
// null when the window is destroyed, so the next call makes a new one. Refreshing before showing
// keeps values from an earlier opening from appearing.
DetailWindow* IngredientEditorWindow::openDetail(QPointer<DetailWindow>& slot,
                                                 const DetailDefinition& detail) {
    if (slot == nullptr) {
        slot = new DetailWindow(*this, QLatin1String(detail.name), pageText(detail.caption),
                                detail.rows, detail.withTotal);
    }
    slot->refresh();
    showTied(slot, this);
    return slot;
}

DetailWindow* IngredientEditorWindow::openSugars() {
    return openDetail(sugarsWindow_, sugarsDetail());
}

DetailWindow* IngredientEditorWindow::openPhytosterols() {
    return openDetail(phytosterolsWindow_, phytosterolsDetail());
}

DetailWindow* IngredientEditorWindow::openCarotenoids() {
    return openDetail(carotenoidsWindow_, carotenoidsDetail());
}

DetailWindow* IngredientEditorWindow::openVitaminE() {
    return openDetail(vitaminEWindow_, vitaminEDetail());
}

// Returns null when the recipe has no unquantified items. An existing window gets the caption and
// list again on each call, as both may have changed since it was last shown.
UnquantifiedWindow* IngredientEditorWindow::openUnquantified() {
    if (logic_->unquantifiedList().isEmpty()) {
        return nullptr;
    }
    if (unquantifiedWindow_ == nullptr) {
        unquantifiedWindow_ = new UnquantifiedWindow(this);
    }
    unquantifiedWindow_->show(logic_->unquantifiedCaption(), logic_->unquantifiedList());
    return unquantifiedWindow_;
}

bool IngredientEditorWindow::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate) {
        for (QWidget* detail : tiedWindows()) {
            // Raises only windows that are already visible, so activating the form does not bring
            // back one that was hidden.
            if (detail != nullptr && detail->isVisible()) {
                detail->raise();
            }
        }
    }
    return BaseForm::event(event);
}

// Takes the values from the rules and not from the boxes, so the report prints what the row holds,
// including accepted changes that are not stored yet.
void IngredientEditorWindow::printClicked() {
    data::Workspace* workspace = dataWorkspace();
    if (workspace == nullptr) {
        return;
    }
    reports::IngredientInput input;
    input.values = logic_->reportValues();
    input.name = logic_->reportName().toStdString();
    input.allergens = logic_->reportAllergens().toStdString();
    reports::printIngredientReport(context(), this, input, *workspace);
}

}  // namespace almanor::ingredients
