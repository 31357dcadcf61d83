#include "allergens/declarationswindow.h"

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

QString DeclarationsWindow::registeredCaption() const {
    return servesRecipes_ ? texts::recipeDeclarations() : texts::ingredientDeclarations();
}

bool DeclarationsWindow::init() {
    data::Workspace* workspace = dataWorkspace();
    if (workspace == nullptr) {
        return false;
    }
    rules_ = std::make_unique<DeclarationsRules>(*workspace, tableName_, firstItem_, notifier());

    declarationEdit_ = new QPlainTextEdit(this);
    declarationEdit_->setObjectName(QStringLiteral("Edit1"));
    setHelpId(declarationEdit_, kEditHelpTopic);
    previewBox_ = new app::AutoText(this);
    previewBox_->setObjectName(QStringLiteral("AutoText"));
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
    auto* editLabel = new QLabel(tr("Full Declaration"), this);
    layout->addWidget(editLabel);
    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(declarationEdit_);
    auto* previewPane = new QWidget(splitter);
    auto* previewLayout = new QVBoxLayout(previewPane);
    previewLayout->setContentsMargins(0, 0, 0, 0);
    previewLayout->addWidget(new QLabel(tr("Preview"), previewPane));
    previewLayout->addWidget(previewBox_, 1);
    splitter->addWidget(previewPane);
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
    setMinimumSize(460, 420);

    connect(declarationEdit_, &QPlainTextEdit::textChanged, this, &DeclarationsWindow::editChanged);
    connect(autoAllergens_, &QCheckBox::toggled, this, &DeclarationsWindow::autoAllergensChanged);
    connect(savePreview_, &QPushButton::clicked, this, &DeclarationsWindow::savePreviewClicked);
    connect(bold_, &QPushButton::clicked, this, &DeclarationsWindow::boldClicked);
    connect(unbold_, &QPushButton::clicked, this, &DeclarationsWindow::unboldClicked);
    connect(close_, &QPushButton::clicked, this, &DeclarationsWindow::closeClicked);
    connect(cancel_, &QPushButton::clicked, this, &DeclarationsWindow::cancelClicked);
    connect(options_, &QPushButton::clicked, this, [this] {
        if (optionsOpener_ && rules_ != nullptr) {
            optionsOpener_(rules_->itemId());
        }
    });
    if (app::WorkspaceNotifier* n = notifier()) {
        connect(n, &app::WorkspaceNotifier::rowChanged, this,
                [this](const QString& alias) { tableChanged(alias); });
        connect(n, &app::WorkspaceNotifier::rowsReset, this, &DeclarationsWindow::tableChanged);
    }
    showItem();
    declarationEdit_->setFocus();
    return true;
}

void DeclarationsWindow::showItem(std::int64_t itemId) {
    if (rules_ == nullptr) {
        return;
    }
    rules_->showItem(itemId != 0 ? itemId : rules_->itemId());
    showCaption();
    loading_ = true;
    declarationEdit_->setPlainText(rules_->declaration());
    loading_ = false;
    declarationEdit_->setEnabled(rules_->itemFound());
    refreshPreview();
}

void DeclarationsWindow::showCaption() {
    const QString caption = texts::declarationsOf(rules_->itemName());
    setWindowTitle(caption);
    if (QWidget* window = frame(); window != nullptr && window != this) {
        window->setWindowTitle(caption);
    }
}

void DeclarationsWindow::tableChanged(const QString& alias) {
    if (writing_ || rules_ == nullptr ||
        alias.compare(QString::fromStdString(rules_->tableAlias()), Qt::CaseInsensitive) != 0) {
        return;
    }
    showCaption();
    declarationEdit_->setEnabled(rules_->itemFound());
    const QString text = rules_->declaration();
    if (text != declarationEdit_->toPlainText()) {
        loading_ = true;
        declarationEdit_->setPlainText(text);
        loading_ = false;
        refreshPreview();
    }
}

void DeclarationsWindow::refreshPreview() {
    previewText_ = rules_->preview(declarationEdit_->toPlainText(), autoAllergens_->isChecked());
    previewBox_->setText(previewText_);
}

void DeclarationsWindow::editChanged() {
    if (rules_ == nullptr) {
        return;
    }
    if (!loading_) {
        writing_ = true;
        auto status = rules_->setDeclaration(declarationEdit_->toPlainText());
        writing_ = false;
        if (!status) {
            reportUnexpected(status.error(),
                             QStringLiteral("declarations.Edit1.InteractiveChange"));
            return;
        }
    }
    refreshPreview();
}

void DeclarationsWindow::autoAllergensChanged() {
    savePreview_->setVisible(autoAllergens_->isChecked());
    refreshPreview();
}

void DeclarationsWindow::savePreviewClicked() {
    // The previewed text, marks and line breaks included, becomes the
    // declaration: the only way the automatic marking reaches it.
    declarationEdit_->setPlainText(DeclarationsRules::forEditing(previewText_.toStdString()));
    declarationEdit_->setFocus();
}

void DeclarationsWindow::boldClicked() {
    const BoxSelection s = selectionOf(declarationEdit_);
    setBoxText(declarationEdit_, boldAndTidy(s.text, {s.start, s.length}));
}

void DeclarationsWindow::unboldClicked() {
    const BoxSelection s = selectionOf(declarationEdit_);
    setBoxText(declarationEdit_, unboldAndTidy(s.text, {s.start, s.length}));
}

void DeclarationsWindow::closeClicked() {
    closeFrame(*this);
}

void DeclarationsWindow::cancelClicked() {
    if (rules_ != nullptr) {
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
    rules_.reset();  // closes this screen's handle to the formatting table
    BaseForm::unload();
}

}  // namespace almanor::allergens
