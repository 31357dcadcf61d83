#include "allergens/declarationswindow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSplitter>
#include <QVBoxLayout>

#include "allergens/boldbutton.h"
#include "allergens/core/bolding.h"
#include "allergens/screenhelp.h"
#include "allergens/texts.h"

namespace almanor::allergens {

DeclarationsWindow::DeclarationsWindow(const app::ScreenContext& context, app::BaseForm* owner,
                           const QString& table, std::int64_t itemId)
    : BaseForm(context, owner),
      table_(table),
      firstItem_(itemId),
      recipes_(table.startsWith(QLatin1Char('R'), Qt::CaseInsensitive)) {
    // Name and caption before the base's start-up, which registers the
    // screen and restores its place under that name.
    setObjectName(recipes_ ? QStringLiteral("RDecs") : QStringLiteral("NDecs"));
    setWindowTitle(registeredCaption());
    formType = QStringLiteral("declarations");
    // It works on its owner's tables: it goes when the owner goes.
    if (owner != nullptr) {
        connect(owner, &app::BaseForm::released, this, [this] {
            if (!isReleased()) {
                if (QWidget* window = frame(); window != nullptr && window != this) {
                    window->close();
                }
                release();
            }
        });
    }
    helpContextId = kHelpTopic;
}

QString DeclarationsWindow::registeredCaption() const {
    return recipes_ ? CS_RECIPEDECLARATIONS : CS_INGREDIENTDECLARATIONS;
}

bool DeclarationsWindow::init() {
    data::Workspace* workspace = dataWorkspace();
    if (workspace == nullptr) {
        return false;
    }
    rules_ = std::make_unique<DeclarationsRules>(*workspace, table_, firstItem_, notifier());

    edit_ = new QPlainTextEdit(this);
    edit_->setObjectName(QStringLiteral("Edit1"));
    preview_ = new app::AutoText(this);
    preview_->setObjectName(QStringLiteral("AutoText"));
    auto_ = new QCheckBox(QStringLiteral("Auto Allergens"), this);
    auto_->setObjectName(QStringLiteral("chkAutoAllergens"));
    saveBold_ = new QPushButton(QStringLiteral("Save Preview"), this);
    saveBold_->setObjectName(QStringLiteral("btnSaveBold"));
    bold_ = new QPushButton(QStringLiteral("B"), this);
    bold_->setObjectName(QStringLiteral("cmdBold"));
    QFont boldFont = bold_->font();
    boldFont.setBold(true);
    bold_->setFont(boldFont);
    unbold_ = new QPushButton(QStringLiteral("u"), this);
    unbold_->setObjectName(QStringLiteral("cmdUnbold"));
    close_ = new QPushButton(QStringLiteral("Close"), this);
    close_->setObjectName(QStringLiteral("cmdClose"));
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    cancel_->setObjectName(QStringLiteral("cmdCancel"));
    // The print options serve only the sibling label program.
    options_ = new QPushButton(QStringLiteral("..."), this);
    options_->setObjectName(QStringLiteral("cmdOptions"));
    options_->hide();
    for (QPushButton* button : {saveBold_, bold_, unbold_, close_, cancel_, options_}) {
        button->setAutoDefault(false);
    }
    // The selection stays in the edit box while its buttons are pressed.
    for (QPushButton* button : {bold_, unbold_}) {
        button->setFocusPolicy(Qt::NoFocus);
        button->setFixedWidth(32);
    }

    auto* layout = new QVBoxLayout(this);
    auto* editLabel = new QLabel(QStringLiteral("Full Declaration"), this);
    layout->addWidget(editLabel);
    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(edit_);
    auto* previewBox = new QWidget(splitter);
    auto* previewLayout = new QVBoxLayout(previewBox);
    previewLayout->setContentsMargins(0, 0, 0, 0);
    previewLayout->addWidget(new QLabel(QStringLiteral("Preview"), previewBox));
    previewLayout->addWidget(preview_, 1);
    splitter->addWidget(previewBox);
    layout->addWidget(splitter, 1);
    auto* tools = new QHBoxLayout;
    tools->addWidget(bold_);
    tools->addWidget(unbold_);
    tools->addSpacing(12);
    tools->addWidget(auto_);
    tools->addWidget(saveBold_);
    tools->addStretch(1);
    tools->addWidget(options_);
    layout->addLayout(tools);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(close_);
    buttons->addWidget(cancel_);
    layout->addLayout(buttons);
    setMinimumSize(460, 420);

    connect(edit_, &QPlainTextEdit::textChanged, this, &DeclarationsWindow::editChanged);
    connect(auto_, &QCheckBox::toggled, this, &DeclarationsWindow::autoAllergensChanged);
    connect(saveBold_, &QPushButton::clicked, this, &DeclarationsWindow::saveBoldClicked);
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
    update();
    edit_->setFocus();
    return true;
}

void DeclarationsWindow::update(std::int64_t itemId) {
    if (rules_ == nullptr) {
        return;
    }
    rules_->show(itemId != 0 ? itemId : rules_->itemId());
    QString caption = CS_DECLARATIONS + QLatin1Char(' ') + rules_->name();
    setWindowTitle(caption);
    if (QWidget* window = frame(); window != nullptr && window != this) {
        window->setWindowTitle(caption);
    }
    loading_ = true;
    edit_->setPlainText(rules_->declaration());
    loading_ = false;
    edit_->setEnabled(rules_->found());
    recompute();
}

void DeclarationsWindow::tableChanged(const QString& alias) {
    if (writing_ || rules_ == nullptr ||
        alias.compare(QString::fromStdString(rules_->tableAlias()), Qt::CaseInsensitive) != 0) {
        return;
    }
    const QString caption = CS_DECLARATIONS + QLatin1Char(' ') + rules_->name();
    setWindowTitle(caption);
    if (QWidget* window = frame(); window != nullptr && window != this) {
        window->setWindowTitle(caption);
    }
    edit_->setEnabled(rules_->found());
    const QString text = rules_->declaration();
    if (text != edit_->toPlainText()) {
        loading_ = true;
        edit_->setPlainText(text);
        loading_ = false;
        recompute();
    }
}

void DeclarationsWindow::recompute() {
    output_ = rules_->preview(edit_->toPlainText(), auto_->isChecked());
    preview_->setText(output_);
}

void DeclarationsWindow::editChanged() {
    if (rules_ == nullptr) {
        return;
    }
    if (!loading_) {
        writing_ = true;
        auto status = rules_->setDeclaration(edit_->toPlainText());
        writing_ = false;
        if (!status) {
            unexpected(status.error(), QStringLiteral("declarations.Edit1.InteractiveChange"));
            return;
        }
    }
    recompute();
}

void DeclarationsWindow::autoAllergensChanged() {
    saveBold_->setVisible(auto_->isChecked());
    recompute();
}

void DeclarationsWindow::saveBoldClicked() {
    // The previewed text, marks and line breaks included, becomes the
    // declaration: the only way the automatic marking reaches it.
    edit_->setPlainText(DeclarationsRules::forEditing(output_.toStdString()));
    edit_->setFocus();
}

void DeclarationsWindow::boldClicked() {
    const BoxSelection s = selectionOf(edit_);
    setBoxText(edit_, boldAndTidy(s.text, {s.start, s.length}));
}

void DeclarationsWindow::unboldClicked() {
    const BoxSelection s = selectionOf(edit_);
    setBoxText(edit_, unboldAndTidy(s.text, {s.start, s.length}));
}

void DeclarationsWindow::closeFrame() {
    if (QWidget* window = frame()) {
        window->close();
    }
}

void DeclarationsWindow::closeClicked() {
    closeFrame();
}

void DeclarationsWindow::cancelClicked() {
    if (rules_ != nullptr) {
        writing_ = true;
        auto status = rules_->revertDeclaration();
        writing_ = false;
        if (!status) {
            unexpected(status.error(), QStringLiteral("declarations.cmdCancel.Click"));
            return;
        }
    }
    closeFrame();
}

void DeclarationsWindow::unload() {
    // The main window finds the screen under the caption it registered.
    setWindowTitle(registeredCaption());
    rules_.reset();  // closes this screen's handle to the formatting table
    BaseForm::unload();
}

}  // namespace almanor::allergens
