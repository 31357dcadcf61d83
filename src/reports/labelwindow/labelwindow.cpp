#include "reports/labelwindow/labelwindow.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "ui/screenports.h"
#include "ui/screenregister.h"
#include "ui/workplace.h"
#include "ui/interaction.h"
#include "reports/reportdocument.h"
#include "reports/reportrun.h"

namespace almanor::reports {

namespace {

const QString kCaption = QStringLiteral("Label");

QString fromStd(const std::string& text) {
    return QString::fromStdString(text);
}

// Sends the label to a printer; "" on success, else why not.
QString printTo(const ReportDocument& document, const QString& printerName) {
    const QPrinterInfo info = QPrinterInfo::printerInfo(printerName);
    if (info.isNull()) {
        return QStringLiteral("The printer %1 is no longer installed.").arg(printerName);
    }
    QPrinter printer(info, QPrinter::HighResolution);
    printer.setPageMargins(QMarginsF(15, 14, 15, 12), QPageLayout::Millimeter);
    printer.setDocName(document.title());
    QPainter painter;
    if (!painter.begin(&printer)) {
        return QStringLiteral("The label could not be sent to the printer %1.").arg(printerName);
    }
    document.paint(printer, painter);
    if (!painter.end() || printer.printerState() == QPrinter::Error ||
        printer.printerState() == QPrinter::Aborted) {
        return QStringLiteral("The printer %1 did not take the whole label.").arg(printerName);
    }
    return {};
}

}  // namespace

LabelWindow::LabelWindow(const app::ScreenContext& context, std::int64_t recipeId,
                         LabelSourceFactory sourceFactory)
    : BaseForm(context), recipeId_(recipeId), sourceFactory_(std::move(sourceFactory)) {
    setObjectName(QStringLiteral("labelwindow"));
    setWindowTitle(kCaption);
    formType = kFormType;
    helpContextId = kHelpTopic;
    trackInstance = false;
    dataEnvironment = {{QStringLiteral("labelgroups"), QStringLiteral("recipegroup"), QStringLiteral("id"),
                app::Buffering::None}};
    resize(640, 720);
}

LabelWindow::~LabelWindow() {
    logic_.reset();
}

void LabelWindow::unload() {
    logic_.reset();
    BaseForm::unload();
}

bool LabelWindow::init() {
    data::Workspace* workspace = dataWorkspace();
    if (workspace == nullptr) {
        return false;
    }
    auto stored = label::StoredLabel::open(*workspace, recipeId_);
    if (!stored) {
        context().ui().beep();
        context().ui().warning(kCaption, fromStd(stored.error().message));
        return false;
    }
    std::unique_ptr<label::LabelSource> source;
    if (sourceFactory_) {
        source = sourceFactory_(std::move(*stored), *this);
    } else {
        source = std::move(*stored);
    }
    logic_ = std::make_unique<label::LabelWindowRules>(std::move(source),
                                                  programTemplateFolders(context().workplace));
    setWindowTitle(kCaption + QStringLiteral(": ") + fromStd(logic_->recipe().name).remove('^'));

    auto* layout = new QVBoxLayout(this);
    auto* options = new QGridLayout;
    per100Only_ = new QRadioButton(QStringLiteral("Per 100 g only"), this);
    per100Only_->setObjectName(QStringLiteral("optper100"));
    withPortion_ = new QRadioButton(QStringLiteral("Per 100 g and per portion"), this);
    withPortion_->setObjectName(QStringLiteral("optportion"));
    auto* basis = new QButtonGroup(this);
    basis->addButton(per100Only_);
    basis->addButton(withPortion_);
    const label::Exact& servings = logic_->recipe().servings;
    fromServings_ = new QRadioButton(
        QStringLiteral("Recipe weight / %1 portions").arg(fromStd(label::decimalText(servings, 2))),
        this);
    fromServings_->setObjectName(QStringLiteral("optservings"));
    typedPortion_ = new QRadioButton(QStringLiteral("Portion of"), this);
    typedPortion_->setObjectName(QStringLiteral("opttyped"));
    auto* portionKind = new QButtonGroup(this);
    portionKind->addButton(fromServings_);
    portionKind->addButton(typedPortion_);
    portionGrams_ = new QLineEdit(this);
    portionGrams_->setObjectName(QStringLiteral("txtportion"));
    portionGrams_->setMaximumWidth(80);
    riPer100_ = new QCheckBox(QStringLiteral("% of reference intakes per 100 g"), this);
    riPer100_->setObjectName(QStringLiteral("chkriper100"));
    options->addWidget(per100Only_, 0, 0);
    options->addWidget(withPortion_, 1, 0);
    options->addWidget(fromServings_, 0, 1, 1, 3);
    options->addWidget(typedPortion_, 1, 1);
    options->addWidget(portionGrams_, 1, 2);
    options->addWidget(new QLabel(QStringLiteral("g"), this), 1, 3);
    options->addWidget(riPer100_, 2, 0, 1, 4);
    options->setColumnStretch(4, 1);
    layout->addLayout(options);

    note_ = new QLabel(this);
    note_->setObjectName(QStringLiteral("lblnote"));
    note_->setWordWrap(true);
    note_->setVisible(false);
    layout->addWidget(note_);

    view_ = new QTextBrowser(this);
    view_->setObjectName(QStringLiteral("labelview"));
    view_->setOpenLinks(false);
    layout->addWidget(view_, 1);

    auto* buttons = new QHBoxLayout;
    pdf_ = new QPushButton(QStringLiteral("Save as PDF..."), this);
    pdf_->setObjectName(QStringLiteral("cmdpdf"));
    print_ = new QPushButton(QStringLiteral("Print..."), this);
    print_->setObjectName(QStringLiteral("cmdprint"));
    close_ = new QPushButton(QStringLiteral("Close"), this);
    close_->setObjectName(QStringLiteral("cmdclose"));
    for (QPushButton* b : {pdf_, print_, close_}) {
        b->setAutoDefault(false);
    }
    buttons->addStretch(1);
    buttons->addWidget(pdf_);
    buttons->addWidget(print_);
    buttons->addWidget(close_);
    layout->addLayout(buttons);

    // The first view: with a portion when the recipe has portions.
    withPortion_->setChecked(sgn(servings) > 0);
    per100Only_->setChecked(sgn(servings) <= 0);
    fromServings_->setChecked(true);

    for (QRadioButton* r : {per100Only_, withPortion_, fromServings_, typedPortion_}) {
        connect(r, &QRadioButton::toggled, this, [this](bool on) {
            if (on) {
                choicesChanged();
            }
        });
    }
    connect(portionGrams_, &QLineEdit::editingFinished, this, [this] {
        if (!typedPortion_->isChecked()) {
            typedPortion_->setChecked(true);  // runs choicesChanged
        } else {
            choicesChanged();
        }
    });
    connect(riPer100_, &QCheckBox::toggled, this, [this] { choicesChanged(); });
    connect(pdf_, &QPushButton::clicked, this, [this] { savePdfClicked(); });
    connect(print_, &QPushButton::clicked, this, [this] { printClicked(); });
    connect(close_, &QPushButton::clicked, this, [this] {
        if (QWidget* window = frame()) {
            window->close();
        }
    });
    choicesChanged();
    return true;
}

void LabelWindow::choicesChanged() {
    if (!logic_) {
        return;
    }
    label::LabelChoices c;
    c.withPortion = withPortion_->isChecked();
    c.typedPortion = typedPortion_->isChecked();
    c.portionGrams = portionGrams_->text().trimmed().toStdString();
    c.riPer100 = riPer100_->isChecked();
    logic_->choose(c);
    showLabel();
}

void LabelWindow::refreshLabel() {
    choicesChanged();
}

void LabelWindow::showLabel() {
    const bool portion = withPortion_->isChecked();
    fromServings_->setText(QStringLiteral("Recipe weight / %1 portions")
                               .arg(fromStd(label::decimalText(logic_->recipe().servings, 2))));
    const QString note = fromStd(logic_->note());
    note_->setText(note);
    note_->setVisible(!note.isEmpty());
    fromServings_->setEnabled(portion);
    typedPortion_->setEnabled(portion);
    portionGrams_->setEnabled(portion);
    if (logic_->canExport()) {
        view_->setHtml(fromStd(logic_->html()));
    } else {
        view_->setHtml(QStringLiteral("<p style=\"color:#a00000\"><b>No label.</b> %1</p>")
                           .arg(fromStd(logic_->message()).toHtmlEscaped()));
    }
    pdf_->setEnabled(logic_->canExport());
    print_->setEnabled(logic_->canExport());
}

void LabelWindow::savePdfClicked() {
    if (!logic_ || !logic_->canExport()) {
        context().ui().beep();
        return;
    }
    const QString title = fromStd(logic_->title());
    const QString path = context().ui().chooseSaveFile(QStringLiteral("Save the label as PDF"),
                                                       title + QStringLiteral(".pdf"),
                                                       QStringLiteral("PDF files (*.pdf)"));
    if (path.isEmpty()) {
        return;
    }
    const ReportDocument document(fromStd(logic_->html()), title);
    const QString fault = document.writePdf(path, defaultPageSize());
    if (!fault.isEmpty()) {
        context().ui().beep();
        context().ui().warning(kCaption, fault);
    }
}

void LabelWindow::printClicked() {
    if (!logic_ || !logic_->canExport()) {
        context().ui().beep();
        return;
    }
    ReportRun run(context().ui(), programTemplateFolders(context().workplace), this);
    if (context().workplace != nullptr) {
        run.setProgramPrinter(&context().workplace->printer());
    }
    const std::optional<PrintTarget> target = run.chooseTarget(kCaption);
    if (!target) {
        return;
    }
    const ReportDocument document(fromStd(logic_->html()), fromStd(logic_->title()));
    const QString fault = target->isPdf() ? document.writePdf(target->pdfPath, target->pageSize)
                                          : printTo(document, target->printerName);
    if (!fault.isEmpty()) {
        context().ui().beep();
        context().ui().warning(kCaption, fault);
    }
}

bool openLabelWindow(const app::ScreenContext& context, std::int64_t recipeId,
                     LabelSourceFactory sourceFactory) {
    app::ScreenRegister* application = context.screens;
    if (application == nullptr) {
        return false;
    }
    return application->showForm(new LabelWindow(context, recipeId, std::move(sourceFactory)));
}

}  // namespace almanor::reports
