/*
 * Shows both declarations of an item in edit boxes, each with a preview, and passes every edit on
 * at once as a pending change. Typing runs through changed(), which stores the text through rules_
 * and then renews both previews; changes made elsewhere arrive through tableChanged(), which
 * reloads the boxes if their texts differ. loading_ keeps loaded text from being stored again, and
 * writing_ keeps the screen from answering its own notices. rules_ exists from init() to unload(),
 * and target_ names the box that the bold buttons act on.
 */
#include "allergens/declarationswindow.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QSplitter>
#include <QVBoxLayout>

#include "allergens/boldbutton.h"
#include "allergens/core/bolding.h"
#include "allergens/screen_parts.h"
#include "allergens/texts.h"

namespace almanor::allergens {

DeclarationsWindow::DeclarationsWindow(const app::ScreenContext& context, app::BaseForm* owner,
                                       const QString& table, std::int64_t itemId)
    : BaseForm(context, owner),
      tableName_(table),
      firstItem_(itemId),
      servesRecipes_(table.startsWith(QLatin1Char('R'), Qt::CaseInsensitive)) {
    // Name and caption before the base's start-up, which registers the
    // screen and restores its place under that name.
    setObjectName(servesRecipes_ ? QStringLiteral("RDecs") : QStringLiteral("NDecs"));
    setWindowTitle(registeredCaption());
    formType = QStringLiteral("declarations");
    closeWithOwner(*this, owner);
    helpContextId = kHelpTopic;
}

// The caption without the item's name. showCaption() replaces it on the screen, so unload() needs
// this one, equal to what the constructor set.
QString DeclarationsWindow::registeredCaption() const {
    return servesRecipes_ ? texts::recipeDeclarations() : texts::ingredientDeclarations();
}

bool DeclarationsWindow::init() {
    data::Workspace* workspace = dataWorkspace();
    // Returns before any widget or rules_ is made, as nothing here works without the tables.
    if (workspace == nullptr) {
        return false;
    }
    rules_ = std::make_unique<DeclarationsRules>(*workspace, tableName_, firstItem_, notifier());

    declarationEdit_ = new QPlainTextEdit(this);
    declarationEdit_->setObjectName(QStringLiteral("Edit1"));
    setHelpId(declarationEdit_, kEditHelpTopic);
    previewBox_ = new app::AutoText(this);
    previewBox_->setObjectName(QStringLiteral("AutoText"));
    shortEdit_ = new QPlainTextEdit(this);
    shortEdit_->setObjectName(QStringLiteral("EditShort"));
    setHelpId(shortEdit_, kEditHelpTopic);
    shortPreviewBox_ = new app::AutoText(this);
    shortPreviewBox_->setObjectName(QStringLiteral("AutoTextShort"));
    // Set before any signal is connected, so "B" and "u" have a box to work on even if neither was
    // ever clicked.
    target_ = declarationEdit_;
    for (QPlainTextEdit* edit : {declarationEdit_, shortEdit_}) {
        edit->installEventFilter(this);
        // A text edit gets focus events itself, but mouse presses go to its viewport, so both are
        // watched.
        edit->viewport()->installEventFilter(this);
    }
    autoAllergens_ = new QCheckBox(tr("Auto Allergens"), this);
    autoAllergens_->setObjectName(QStringLiteral("chkAutoAllergens"));
    savePreview_ = makeButton(this, tr("Save Preview"), QStringLiteral("btnSaveBold"));
    bold_ = makeButton(this, QStringLiteral("B"), QStringLiteral("cmdBold"));
    QFont boldFont = bold_->font();
    boldFont.setBold(true);
    bold_->setFont(boldFont);
    unbold_ = makeButton(this, QStringLiteral("u"), QStringLiteral("cmdUnbold"));
    close_ = makeButton(this, tr("Close"), QStringLiteral("cmdClose"));
    cancel_ = makeButton(this, tr("Cancel"), QStringLiteral("cmdCancel"));
    setHelpId(close_, kCloseHelpTopic);
    setHelpId(cancel_, kCancelHelpTopic);
    // The print options serve only the sibling label program.
    options_ = makeButton(this, QStringLiteral("..."), QStringLiteral("cmdOptions"));
    options_->hide();
    // The selection stays in the edit box while its buttons are pressed.
    for (QPushButton* button : {bold_, unbold_}) {
        button->setFocusPolicy(Qt::NoFocus);
        button->setFixedWidth(32);
    }

    auto* layout = new QVBoxLayout(this);
    auto* splitter = new QSplitter(Qt::Vertical, this);
    // Boxes were created as children of the window; adding one to a pane's layout hands it to that
    // pane. The panes stand in the order of the calls.
    const auto addPane = [&](const QString& caption, QWidget* box) {
        auto* pane = new QWidget(splitter);
        auto* paneLayout = new QVBoxLayout(pane);
        paneLayout->setContentsMargins(0, 0, 0, 0);
        auto* label = new QLabel(caption, pane);
        label->setBuddy(box);
        paneLayout->addWidget(label);
        paneLayout->addWidget(box, 1);
        splitter->addWidget(pane);
    };
    addPane(tr("Full Declaration"), declarationEdit_);
    addPane(tr("Preview"), previewBox_);
    addPane(tr("Short Declaration (used for small shares)"), shortEdit_);
    addPane(tr("Preview of the short declaration"), shortPreviewBox_);
    splitter->setChildrenCollapsible(false);
    layout->addWidget(splitter, 1);
    auto* tools = new QHBoxLayout;
    tools->addWidget(bold_);
    tools->addWidget(unbold_);
    tools->addSpacing(12);
    tools->addWidget(autoAllergens_);
    tools->addWidget(savePreview_);
    tools->addStretch(1);
    tools->addWidget(options_);
    layout->addLayout(tools);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(close_);
    buttons->addWidget(cancel_);
    layout->addLayout(buttons);
    setMinimumSize(460, 480);

    connect(declarationEdit_, &QPlainTextEdit::textChanged, this, &DeclarationsWindow::editChanged);
    connect(shortEdit_, &QPlainTextEdit::textChanged, this, &DeclarationsWindow::shortEditChanged);
    // A click or a key in a box makes it the target of "B" and "u".
    for (QPlainTextEdit* edit : {declarationEdit_, shortEdit_}) {
        connect(edit, &QPlainTextEdit::cursorPositionChanged, this, [this, edit] {
            // setPlainText() moves the cursor too. Without this test loadTexts(), which fills the
            // short box last, would leave that box as the target.
            if (!loading_ && !writing_) {
                target_ = edit;
            }
        });
    }
    connect(autoAllergens_, &QCheckBox::toggled, this, &DeclarationsWindow::autoAllergensChanged);
    connect(savePreview_, &QPushButton::clicked, this, &DeclarationsWindow::savePreviewClicked);
    connect(bold_, &QPushButton::clicked, this, &DeclarationsWindow::boldClicked);
    connect(unbold_, &QPushButton::clicked, this, &DeclarationsWindow::unboldClicked);
    connect(close_, &QPushButton::clicked, this, &DeclarationsWindow::closeClicked);
    connect(cancel_, &QPushButton::clicked, this, &DeclarationsWindow::cancelClicked);
    connect(options_, &QPushButton::clicked, this, [this] {
        // The opener is optional, and rules_ is null again after unload().
        if (optionsOpener_ && rules_ != nullptr) {
            optionsOpener_(rules_->itemId());
        }
    });
    if (app::WorkspaceNotifier* n = notifier()) {
        connect(n, &app::WorkspaceNotifier::rowChanged, this,
                [this](const QString& alias) { tableChanged(alias); });
        connect(n, &app::WorkspaceNotifier::rowsReset, this, &DeclarationsWindow::tableChanged);
    }
    // Comes after the connections and rules_, since loading fires textChanged and so runs the
    // handlers.
    showItem();
    declarationEdit_->setFocus();
    return true;
}

// An id of 0 stands for the item already shown, which is then taken afresh. Before init() has made
// rules_ the call does nothing.
void DeclarationsWindow::showItem(std::int64_t itemId) {
    if (rules_ == nullptr) {
        return;
    }
    rules_->showItem(itemId != 0 ? itemId : rules_->itemId());
    showCaption();
    loadTexts();
    refreshPreview();
}

void DeclarationsWindow::loadTexts() {
    // Filling a box fires textChanged. With the flag set changed() skips the store and just renews
    // the previews, at first with one box still old; that is why callers refresh once more
    // afterwards.
    loading_ = true;
    declarationEdit_->setPlainText(rules_->declaration(DeclarationKind::Full));
    shortEdit_->setPlainText(rules_->declaration(DeclarationKind::Short));
    loading_ = false;
    // Without a row the boxes are empty and locked, since text typed there would have nowhere to
    // go.
    declarationEdit_->setEnabled(rules_->itemFound());
    shortEdit_->setEnabled(rules_->itemFound());
}

bool DeclarationsWindow::eventFilter(QObject* watched, QEvent* event) {
    // Focus in a box, or a click into it, makes it the target of "B" and "u".
    for (QPlainTextEdit* edit : {declarationEdit_, shortEdit_}) {
        if ((watched == edit && event->type() == QEvent::FocusIn) ||
            (watched == edit->viewport() && event->type() == QEvent::MouseButtonPress)) {
            target_ = edit;
        }
    }
    // The filter only observes: the event goes on to the base, so the click still places the
    // cursor.
    return BaseForm::eventFilter(watched, event);
}

void DeclarationsWindow::showCaption() {
    const QString caption = texts::declarationsOf(rules_->itemName());
    setWindowTitle(caption);
    // The frame around the screen has a title of its own; it may be missing or be this very
    // window, which is already done.
    if (QWidget* window = frame(); window != nullptr && window != this) {
        window->setWindowTitle(caption);
    }
}

void DeclarationsWindow::tableChanged(const QString& alias) {
    // Notices sent during this screen's own store are dropped, because a reload in the middle of
    // typing would send the cursor to the start. Aliases are compared without regard to case.
    if (writing_ || rules_ == nullptr ||
        alias.compare(QString::fromStdString(rules_->tableAlias()), Qt::CaseInsensitive) != 0) {
        return;
    }
    showCaption();
    declarationEdit_->setEnabled(rules_->itemFound());
    shortEdit_->setEnabled(rules_->itemFound());
    // Both sides use "\n" for line breaks, so they can be compared directly. A change to another
    // field of the row, or to another row, thus leaves the cursor and the undo history alone.
    if (rules_->declaration(DeclarationKind::Full) != declarationEdit_->toPlainText() ||
        rules_->declaration(DeclarationKind::Short) != shortEdit_->toPlainText()) {
        loadTexts();
        refreshPreview();
    }
}

void DeclarationsWindow::refreshPreview() {
    // The text is kept beside the box because Save Preview needs it with its marks, whatever form
    // the box displays.
    previewText_ = rules_->preview(declarationEdit_->toPlainText(), autoAllergens_->isChecked());
    previewBox_->setText(previewText_);
    shortPreviewText_ = rules_->preview(shortEdit_->toPlainText(), autoAllergens_->isChecked());
    shortPreviewBox_->setText(shortPreviewText_);
}

void DeclarationsWindow::changed(QPlainTextEdit* edit, DeclarationKind kind, const QString& where) {
    if (rules_ == nullptr) {
        return;
    }
    if (!loading_) {
        // Covers just the store, in which rules_ announces the changed row; it is cleared before
        // an error is reported. After a failure the previews keep the last text that was stored.
        writing_ = true;
        auto status = rules_->setDeclaration(edit->toPlainText(), kind);
        writing_ = false;
        if (!status) {
            reportUnexpected(status.error(), where);
            return;
        }
    }
    refreshPreview();
}

void DeclarationsWindow::editChanged() {
    changed(declarationEdit_, DeclarationKind::Full,
            QStringLiteral("declarations.Edit1.InteractiveChange"));
}

void DeclarationsWindow::shortEditChanged() {
    changed(shortEdit_, DeclarationKind::Short,
            QStringLiteral("declarations.EditShort.InteractiveChange"));
}

// Saving a preview is offered while the marking is on. The switch acts on both previews but
// changes neither declaration.
void DeclarationsWindow::autoAllergensChanged() {
    savePreview_->setVisible(autoAllergens_->isChecked());
    refreshPreview();
}

void DeclarationsWindow::savePreviewClicked() {
    // The previewed text, marks and line breaks included, becomes the
    // declaration: the only way the automatic marking reaches it.
    // Both previews become their declarations.
    QPlainTextEdit* target = target_;
    // Both texts are taken before either box is filled, as filling one runs changed(), which
    // computes both preview members anew. With "milk" as a Bold word, "milk" is saved as "^milk^"
    // and previews the same afterwards, since marked words are not marked again.
    const QString full = DeclarationsRules::forEditing(previewText_.toStdString());
    const QString shortText = DeclarationsRules::forEditing(shortPreviewText_.toStdString());
    // An equal text is not set again, which would reset the cursor and the undo history for
    // nothing.
    if (full != declarationEdit_->toPlainText()) {
        declarationEdit_->setPlainText(full);
    }
    if (shortText != shortEdit_->toPlainText()) {
        shortEdit_->setPlainText(shortText);
    }
    // Filling the boxes moved their cursors with neither flag set, so target_ may have switched;
    // the box used before gets the focus back.
    target_ = target;
    target_->setFocus();
}

// In "soy milk" with start 4 and length 4 the box becomes "soy ^milk^". The new text fires
// textChanged and is stored like typed text.
void DeclarationsWindow::boldClicked() {
    const BoxSelection s = selectionOf(target_);
    setBoxText(target_, boldAndTidy(s.text, {s.start, s.length}));
}

// Works inside a longer run too: in "^soy milk^" with "milk" selected (start 5, length 4) the
// result is "^soy ^milk", once the doubled marks at the end are tidied away.
void DeclarationsWindow::unboldClicked() {
    const BoxSelection s = selectionOf(target_);
    setBoxText(target_, unboldAndTidy(s.text, {s.start, s.length}));
}

// Nothing is left to store here: each edit is already a pending change, saved or dropped with the
// opening window's row.
void DeclarationsWindow::closeClicked() {
    closeFrame(*this);
}

void DeclarationsWindow::cancelClicked() {
    if (rules_ != nullptr) {
        // The revert announces up to two changed fields; with the flag set the boxes are not
        // reloaded just before closing. If the revert fails, the screen stays open with the error
        // reported.
        writing_ = true;
        auto status = rules_->revertDeclaration();
        writing_ = false;
        if (!status) {
            reportUnexpected(status.error(), QStringLiteral("declarations.cmdCancel.Click"));
            return;
        }
    }
    closeFrame(*this);
}

void DeclarationsWindow::unload() {
    // The main window finds the screen under the caption it registered.
    setWindowTitle(registeredCaption());
    // Must happen while the workspace still exists, because the destructor closes a cursor in it.
    // Notices that arrive later find rules_ null and are ignored.
    rules_.reset();  // closes this screen's handle to the formatting table
    BaseForm::unload();
}

}  // namespace almanor::allergens
