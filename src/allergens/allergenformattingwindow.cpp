/*
 * Lets the user pick a word from the formatting table and edit its action and output text, add or
 * delete words, and save or drop the lot. Control edits go to the rules object at once, as pending
 * changes on its current word; the controls are then refilled from it when another word is chosen,
 * added or deleted. The combo box and the rules' current row must point to the same word, or an
 * edit would land on the wrong one. Closing with pending changes asks the user first, unless Save
 * or Cancel has already settled them.
 */
#include "allergens/allergenformattingwindow.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "allergens/boldbutton.h"
#include "allergens/core/bolding.h"
#include "allergens/core/wordstore.h"
#include "allergens/screen_parts.h"
#include "allergens/texts.h"
#include "ui/interaction.h"
#include "ui/screenports.h"
#include "ui/screenregister.h"
#include "ui/workplace.h"

namespace almanor::allergens {

AllergenFormattingWindow::AllergenFormattingWindow(const app::ScreenContext& context)
    : BaseForm(context) {
    setObjectName(QStringLiteral("allergentablemanager"));
    setWindowTitle(texts::allergenFormatting());
    helpContextId = kHelpTopic;
    formType = app::screens::kAllergenFormatting;
    // Opens the word table under the alias the rules look up, in word order so that chooseWord can
    // seek. Table buffering keeps edits to several words pending together until Save.
    dataEnvironment = {{QString::fromStdString(AllergenFormattingRules::kLookup),
                        QLatin1String(kWordTableName), QLatin1String(kWordOrder),
                        app::Buffering::OptimisticTable}};
}

// Null when no button has that action as its id.
QRadioButton* AllergenFormattingWindow::option(int action) const {
    return qobject_cast<QRadioButton*>(options_->button(action));
}

bool AllergenFormattingWindow::init() {
    data::Workspace* workspace = dataWorkspace();
    if (workspace == nullptr) {
        return false;
    }
    rules_ = std::make_unique<AllergenFormattingRules>(*workspace, notifier());

    words_ = new QComboBox(this);
    words_->setObjectName(QStringLiteral("Combo1"));
    words_->setEditable(false);
    options_ = new QButtonGroup(this);
    auto* optionBox = new QGroupBox(this);
    optionBox->setObjectName(QStringLiteral("Optiongroup1"));
    auto* optionLayout = new QHBoxLayout(optionBox);
    const QString captions[] = {tr("Make Bold"), tr("Append Text"), tr("Replace Text")};
    // The button id is the stored action itself: 0 bold, 1 append, 2 replace. The captions must
    // keep that order, while the object names count from 1, so Option1 is action 0.
    for (int action = 0; action < 3; ++action) {
        auto* button = new QRadioButton(captions[action], optionBox);
        button->setObjectName(QStringLiteral("Option%1").arg(action + 1));
        options_->addButton(button, action);
        optionLayout->addWidget(button);
    }
    output_ = new QLineEdit(this);
    output_->setObjectName(QStringLiteral("Text1"));
    output_->setMaxLength(60);
    bold_ = makeButton(this, QStringLiteral("B"), QStringLiteral("cmdBold"));
    unbold_ = makeButton(this, QStringLiteral("U"), QStringLiteral("cmdUnbold"));
    // Without focus of their own, these buttons leave the focus in the output box when clicked,
    // along with the selection they work on.
    for (QPushButton* button : {bold_, unbold_}) {
        button->setFocusPolicy(Qt::NoFocus);
        button->setFixedWidth(32);
    }
    newWord_ = new QLineEdit(this);
    newWord_->setObjectName(QStringLiteral("txtNewWord"));
    newWord_->setMaxLength(40);
    add_ = makeButton(this, tr("Add"), QStringLiteral("cmdAdd"));
    delete_ = makeButton(this, tr("Delete"), QStringLiteral("cmdDelete"));
    save_ = makeButton(this, tr("Save"), QStringLiteral("cmdSave"));
    setSaveButton(save_);
    cancel_ = makeButton(this, tr("Cancel"), QStringLiteral("cmdCancel"));

    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    form->addRow(tr("Search Word"), words_);
    layout->addLayout(form);
    layout->addWidget(optionBox);
    auto* outRow = new QHBoxLayout;
    outRow->addWidget(output_, 1);
    outRow->addWidget(bold_);
    outRow->addWidget(unbold_);
    layout->addLayout(outRow);
    auto* addRow = new QHBoxLayout;
    addRow->addWidget(new QLabel(tr("New Allergen:"), this));
    addRow->addWidget(newWord_, 1);
    addRow->addWidget(add_);
    layout->addLayout(addRow);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(delete_);
    buttons->addStretch(1);
    buttons->addWidget(save_);
    buttons->addWidget(cancel_);
    layout->addLayout(buttons);
    layout->addStretch(1);
    setMinimumSize(440, 260);

    // activated, idClicked and textEdited are sent for user actions, not when code sets the index,
    // a checked button or the text, so refilling the controls does not write back through them.
    connect(words_, &QComboBox::activated, this, &AllergenFormattingWindow::wordChosen);
    connect(options_, &QButtonGroup::idClicked, this, &AllergenFormattingWindow::optionClicked);
    connect(output_, &QLineEdit::textEdited, this, &AllergenFormattingWindow::outputEdited);
    connect(bold_, &QPushButton::clicked, this, &AllergenFormattingWindow::boldClicked);
    connect(unbold_, &QPushButton::clicked, this, &AllergenFormattingWindow::unboldClicked);
    connect(add_, &QPushButton::clicked, this, &AllergenFormattingWindow::addClicked);
    connect(delete_, &QPushButton::clicked, this, &AllergenFormattingWindow::deleteClicked);
    connect(save_, &QPushButton::clicked, this, &AllergenFormattingWindow::saveClicked);
    connect(cancel_, &QPushButton::clicked, this, &AllergenFormattingWindow::cancelClicked);

    // The cursor is placed on the first word before the list is filled, so that fillWords has a
    // word to select.
    rules_->chooseFirstWord();
    fillWords(rules_->currentWord());
    return true;
}

// Rebuilds the list and selects the given word, then moves the rules to whatever ended up
// selected, so that box and cursor agree.
void AllergenFormattingWindow::fillWords(const QString& select) {
    const QSignalBlocker blocker(words_);
    words_->clear();
    words_->addItems(rules_->words());
    const int index = words_->findText(select);
    // A word that is not found (-1) falls back to the first entry; an empty list gets -1, no
    // selection.
    words_->setCurrentIndex(index >= 0 ? index : (words_->count() > 0 ? 0 : -1));
    if (words_->currentIndex() >= 0) {
        rules_->chooseWord(words_->currentText());
    }
    showCurrentWord();
}

// With no current word the rules report action 0 and an empty text, so the box is emptied and the
// editing controls and Delete are disabled. The word box and the Add controls stay usable, so a
// first word can be entered into an empty table.
void AllergenFormattingWindow::showCurrentWord() {
    refreshing_ = true;
    const bool any = !rules_->currentWord().isEmpty();
    // A stored action outside 0 to 2 has no button, so the lookup gives null and the checked
    // button stays as it was.
    if (QAbstractButton* button = options_->button(rules_->action())) {
        button->setChecked(true);
    }
    output_->setText(rules_->outputText());
    for (QWidget* w : std::initializer_list<QWidget*>{output_, bold_, unbold_, delete_}) {
        w->setEnabled(any);
    }
    for (QAbstractButton* button : options_->buttons()) {
        button->setEnabled(any);
    }
    refreshing_ = false;
}

void AllergenFormattingWindow::wordChosen(int index) {
    if (index >= 0) {
        rules_->chooseWord(words_->itemText(index));
    }
    showCurrentWord();
}

void AllergenFormattingWindow::optionClicked(int action) {
    if (auto status = rules_->setAction(action); !status) {
        reportUnexpected(status.error(), QStringLiteral("allergentablemanager.Optiongroup1.Click"));
    }
}

// Runs for each edit in the box, so the pending row follows the text as it is typed. The flag
// keeps text put there by showCurrentWord from being written back.
void AllergenFormattingWindow::outputEdited() {
    if (refreshing_) {
        return;
    }
    if (auto status = rules_->setOutputText(output_->text()); !status) {
        reportUnexpected(status.error(),
                         QStringLiteral("allergentablemanager.Text1.InteractiveChange"));
    }
}

// The selection is read together with the text, as start and length, before the box gets its new
// text.
void AllergenFormattingWindow::boldClicked() {
    const BoxSelection s = selectionOf(output_);
    setBoxText(output_, boldAndTidy(s.text, {s.start, s.length}));
}

void AllergenFormattingWindow::unboldClicked() {
    const BoxSelection s = selectionOf(output_);
    setBoxText(output_, unboldAndTidy(s.text, {s.start, s.length}));
}

void AllergenFormattingWindow::addClicked() {
    const QString typed = newWord_->text();
    // Asked here because addWord passes over a refused word without an error; the user would
    // otherwise see nothing happen.
    if (const QString problem = AllergenFormattingRules::addProblem(typed); !problem.isEmpty()) {
        context().ui().beep();
        context().ui().warning(texts::wordRefused(), problem);
        return;
    }
    // checkedId is -1 when no option is checked; that becomes 0, bold.
    const int action = std::max(0, options_->checkedId());
    if (auto status = rules_->addWord(typed, action, output_->text()); !status) {
        reportUnexpected(status.error(), QStringLiteral("allergentablemanager.cmdAdd.Click"));
        return;
    }
    newWord_->clear();
    // The list holds words in their stored form, so the typed text is converted before it is
    // looked up: " Milk " is selected as "milk".
    fillWords(QString::fromStdString(wordKey(typed.toStdString())));
}

void AllergenFormattingWindow::deleteClicked() {
    if (auto status = rules_->deleteWord(); !status) {
        reportUnexpected(status.error(), QStringLiteral("allergentablemanager.cmdDelete.Click"));
        return;
    }
    // deleteWord has already moved the cursor to the first remaining word, which becomes the
    // selection; after the last word is gone it is empty and the controls are disabled.
    fillWords(rules_->currentWord());
}

// Returns false on failure so that both callers, the Save button and mayClose, keep the window
// open with the changes still pending.
bool AllergenFormattingWindow::save() {
    if (auto status = rules_->save(); !status) {
        context().ui().beep();
        context().ui().warning(texts::allergenFormatting(), saveFailedText(status.error()));
        return false;
    }
    return true;
}

void AllergenFormattingWindow::saveClicked() {
    if (!save()) {
        return;
    }
    // While this is set, mayClose agrees without asking. It is reset after closeFrame, so this
    // object must outlive that call.
    closingWithoutQuestion_ = true;
    closeFrame(*this);
    closingWithoutQuestion_ = false;
}

void AllergenFormattingWindow::cancelClicked() {
    // The changes are dropped before closing, so none are left pending when the window goes.
    rules_->discard();
    closingWithoutQuestion_ = true;
    closeFrame(*this);
    closingWithoutQuestion_ = false;
}

// True lets the window close. It may be called before init has created the rules, in which case
// there is nothing to lose.
bool AllergenFormattingWindow::mayClose() {
    if (closingWithoutQuestion_ || rules_ == nullptr || !rules_->hasPendingChanges()) {
        return true;
    }
    // After a fatal error the changes are dropped without a question, so the user is not offered a
    // save.
    if (context().workplace != nullptr && context().workplace->hadFatalError()) {
        rules_->discard();
        return true;
    }
    switch (
        context().ui().questionYesNoCancel(texts::allergenFormatting(), texts::saveFormatting())) {
        case app::Answer::Yes:
            // A failed save answers false, so choosing Yes does not close the window and lose the
            // edits.
            return save();
        case app::Answer::No:
            rules_->discard();
            return true;
        default:
            return false;
    }
}

}  // namespace almanor::allergens
