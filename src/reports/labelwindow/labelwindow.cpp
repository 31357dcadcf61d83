/*
 * Shows a recipe's label for the EU or the US market and sends it to a PDF file or a printer. Two
 * views stand side by side, one for each market, and the market box decides which one the shared
 * helpers ask for HTML, title, message and layout file. A change of an option leads to
 * choicesChanged, which has the active view make its label again, and then to showLabel, which
 * brings the widgets into line with the result. Both views rest on the form's data workspace, so
 * they must be gone before it is.
 */
#include "reports/labelwindow/labelwindow.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "platform/qt_path.h"
#include "reports/core/template_files.h"
#include "reports/label/label_html.h"
#include "reports/label/us_label_html.h"
#include "reports/reportdocument.h"
#include "reports/reportrun.h"
#include "reports/template_wording.h"
#include "settings/settings.h"
#include "ui/interaction.h"
#include "ui/kept_folders.h"
#include "ui/screenregister.h"
#include "ui/wording.h"
#include "ui/workplace.h"

namespace almanor::reports {

namespace {

QString caption() {
    return QCoreApplication::translate("almanor::reports", "Label");
}

QString fromStd(const std::string& text) {
    return QString::fromStdString(text);
}

QString portionsCaption(const label::Exact& servings) {
    return QCoreApplication::translate("almanor::reports", "Recipe weight / %1 portions")
        .arg(fromStd(label::decimalText(servings, 2)));
}

// The folder the label's layout is read from: the only one it may take
// pictures or style sheets from.
QString labelLayoutFolder(const app::ScreenContext& context, std::string_view file) {
    return platform::fromPath(
        folderHolding(std::string(file), programTemplateFolders(context.workplace)));
}

}  // namespace

// Sets only what the form needs before it is loaded. Widgets and label sources wait for init,
// which can refuse the window by returning false.
LabelWindow::LabelWindow(const app::ScreenContext& context, std::int64_t recipeId,
                         LabelSourceFactory sourceFactory)
    : BaseForm(context), recipeId_(recipeId), sourceFactory_(std::move(sourceFactory)) {
    setObjectName(QStringLiteral("labelwindow"));
    setWindowTitle(caption());
    formType = kFormType;
    helpContextId = kHelpTopic;
    trackInstance = false;
    dataEnvironment = {{QStringLiteral("labelgroups"), QStringLiteral("recipegroup"),
                        QStringLiteral("id"), app::Buffering::None}};
    resize(640, 720);
}

// Repeats the resets of unload for a window destroyed without it; after unload they do nothing.
// This body runs before the destructor of BaseForm, so the views still go first.
LabelWindow::~LabelWindow() {
    usView_.reset();
    rules_.reset();
}

// The views own the label sources, and the stored US source closes its cursor in the workspace
// when destroyed, so the base class may unload only after them. From here on rules_ is null, which
// makes choicesChanged return at once and canExport answer false.
void LabelWindow::unload() {
    usView_.reset();
    rules_.reset();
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
        context().ui().warning(caption(), app::wording(stored.error()));
        return false;
    }
    // Opened whatever the market is, because the user can switch to "US" at any time. A failure
    // here therefore refuses the window even when the EU label could be made.
    auto usStored = label::UsStoredLabel::open(*workspace, recipeId_);
    if (!usStored) {
        context().ui().beep();
        context().ui().warning(caption(), app::wording(usStored.error()));
        return false;
    }
    std::unique_ptr<label::LabelSource> source;
    if (sourceFactory_) {
        // The factory takes over the stored label and gets this window while it has no widgets
        // yet: the widget accessors still return null at this point.
        source = sourceFactory_(std::move(*stored), *this);
    } else {
        source = std::move(*stored);
    }
    // Must come before rules_ is made: the US source is asked of the label source here, and the
    // next statement moves that source away.
    usView_ = std::make_unique<label::UsLabelView>(source->usSource(std::move(*usStored)),
                                                   programTemplateFolders(context().workplace));
    rules_ = std::make_unique<label::LabelWindowRules>(std::move(source),
                                                       programTemplateFolders(context().workplace));
    setWindowTitle(caption() + QStringLiteral(": ") + fromStd(rules_->recipe().name).remove('^'));

    auto* layout = new QVBoxLayout(this);
    auto* options = new QGridLayout;
    per100Only_ = new QRadioButton(tr("Per 100 g only"), this);
    per100Only_->setObjectName(QStringLiteral("optper100"));
    withPortion_ = new QRadioButton(tr("Per 100 g and per portion"), this);
    withPortion_->setObjectName(QStringLiteral("optportion"));
    // Radio buttons with the same parent exclude one another by default, which would allow one
    // choice among all four. A group for each pair keeps the basis and the kind of portion
    // independent.
    auto* basis = new QButtonGroup(this);
    basis->addButton(per100Only_);
    basis->addButton(withPortion_);
    const label::Exact& servings = rules_->recipe().servings;
    fromServings_ = new QRadioButton(portionsCaption(servings), this);
    fromServings_->setObjectName(QStringLiteral("optservings"));
    typedPortion_ = new QRadioButton(tr("Portion of"), this);
    typedPortion_->setObjectName(QStringLiteral("opttyped"));
    auto* portionKind = new QButtonGroup(this);
    portionKind->addButton(fromServings_);
    portionKind->addButton(typedPortion_);
    portionGrams_ = new QLineEdit(this);
    portionGrams_->setObjectName(QStringLiteral("txtportion"));
    portionGrams_->setMaximumWidth(80);
    riPer100_ = new QCheckBox(tr("% of reference intakes per 100 g"), this);
    riPer100_->setObjectName(QStringLiteral("chkriper100"));
    options->addWidget(per100Only_, 0, 0);
    options->addWidget(withPortion_, 1, 0);
    options->addWidget(fromServings_, 0, 1, 1, 3);
    options->addWidget(typedPortion_, 1, 1);
    options->addWidget(portionGrams_, 1, 2);
    options->addWidget(new QLabel(tr("g"), this), 1, 3);
    options->addWidget(riPer100_, 2, 0, 1, 4);
    auto* languageRow = new QHBoxLayout;
    auto* languageCaption = new QLabel(tr("Language of the label:"), this);
    language_ = new QComboBox(this);
    language_->setObjectName(QStringLiteral("cbolanguage"));
    // The code goes in as the item's data, and choicesChanged passes on that data, so the visible
    // text can change freely.
    for (const label::LabelTerms& terms : label::labelLanguages()) {
        language_->addItem(QStringLiteral("%1 (%2)").arg(fromStd(std::string(terms.language)),
                                                         fromStd(std::string(terms.code))),
                           fromStd(std::string(terms.code)));
    }
    languageCaption->setBuddy(language_);
    languageRow->addWidget(languageCaption);
    languageRow->addWidget(language_);
    auto* marketCaption = new QLabel(tr("Market:"), this);
    market_ = new QComboBox(this);
    market_->setObjectName(QStringLiteral("cbomarket"));
    market_->addItem(tr("EU"), QStringLiteral("eu"));
    market_->addItem(tr("US"), QStringLiteral("us"));
    // The index relies on the order of the two items above: 0 is "EU", 1 is "US". Elsewhere the
    // market is told by the item's data, so a new order needs a change only here.
    market_->setCurrentIndex(
        context().workplace->settings().country() == settings::kCountryUsa ? 1 : 0);
    marketCaption->setBuddy(market_);
    languageRow->addSpacing(12);
    languageRow->addWidget(marketCaption);
    languageRow->addWidget(market_);
    languageRow->addStretch(1);
    options->addLayout(languageRow, 3, 0, 1, 5);
    options->setColumnStretch(4, 1);
    layout->addLayout(options);

    note_ = new QLabel(this);
    note_->setObjectName(QStringLiteral("lblnote"));
    note_->setWordWrap(true);
    note_->setVisible(false);
    layout->addWidget(note_);

    view_ = new QTextBrowser(this);
    view_->setObjectName(QStringLiteral("labelview"));
    // A click on a link in the label would otherwise replace the label with the link's target.
    view_->setOpenLinks(false);
    layout->addWidget(view_, 1);

    auto* buttons = new QHBoxLayout;
    pdf_ = new QPushButton(tr("Save as PDF..."), this);
    pdf_->setObjectName(QStringLiteral("cmdpdf"));
    print_ = new QPushButton(tr("Print..."), this);
    print_->setObjectName(QStringLiteral("cmdprint"));
    close_ = new QPushButton(tr("Close"), this);
    close_->setObjectName(QStringLiteral("cmdclose"));
    // In a dialog, Enter in the portion field could otherwise press one of these buttons.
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
    // The two conditions are opposites, so exactly one basis is chosen: 4 servings start with the
    // portion column, 0 servings with per 100 g only.
    per100Only_->setChecked(sgn(servings) <= 0);
    fromServings_->setChecked(true);

    // Connected after the first choices are set, so that building the window does not calculate
    // labels on the way; the call at the end of init makes the first one.
    for (QRadioButton* r : {per100Only_, withPortion_, fromServings_, typedPortion_}) {
        connect(r, &QRadioButton::toggled, this, [this](bool on) {
            // Switching within a pair sends two signals, one for the button going off and one for
            // the button going on. Acting on the second alone makes the label once.
            if (on) {
                choicesChanged();
            }
        });
    }
    connect(portionGrams_, &QLineEdit::editingFinished, this, [this] {
        // Finishing the weight field also selects "Portion of", as the typed weight would have no
        // effect otherwise. If that button is already checked, checking it again sends no signal,
        // so the label is made by a direct call. The field also reports this when it loses the
        // focus.
        if (!typedPortion_->isChecked()) {
            typedPortion_->setChecked(true);  // runs choicesChanged
        } else {
            choicesChanged();
        }
    });
    connect(riPer100_, &QCheckBox::toggled, this, [this] { choicesChanged(); });
    connect(language_, &QComboBox::currentIndexChanged, this, [this] { choicesChanged(); });
    connect(market_, &QComboBox::currentIndexChanged, this, [this] { choicesChanged(); });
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

// Gathers the state of the widgets and hands it to the view of the chosen market. The US view
// takes nothing but the serving; the language, the basis and the reference intakes are left out
// there, and showLabel disables their widgets.
void LabelWindow::choicesChanged() {
    if (!rules_) {
        return;
    }
    if (usMarket()) {
        // Left unset, this stands for the recipe's serving size. An empty field with "Portion of"
        // checked still sets it, to "", so it is parsed as typed text and does not fall back to
        // the recipe.
        std::optional<std::string> typed;
        if (typedPortion_->isChecked()) {
            typed = portionGrams_->text().trimmed().toStdString();
        }
        usView_->choose(typed);
        showLabel();
        return;
    }
    label::LabelChoices c;
    c.withPortion = withPortion_->isChecked();
    c.typedPortion = typedPortion_->isChecked();
    c.portionGrams = portionGrams_->text().trimmed().toStdString();
    c.riPer100 = riPer100_->isChecked();
    c.language = language_->currentData().toString().toStdString();
    QString share;
    if (context().workplace->settings().readKeyValue(
            fromStd(std::string(label::kLabelShortDecPercentKey)), share)) {
        // Only a number of zero or more replaces the default of LabelChoices: "0" is taken, while
        // "-1" or text that does not parse leaves the default in force.
        if (const std::optional<label::Exact> below =
                label::parseExact(share.trimmed().toStdString());
            below && sgn(*below) >= 0) {
            c.shortDeclarationBelow = *below;
        }
    }
    rules_->choose(c);
    showLabel();
}

void LabelWindow::refreshLabel() {
    choicesChanged();
}

// Reads the result from the view that choicesChanged has just run, so it must follow that run. It
// assumes both views exist.
void LabelWindow::showLabel() {
    const bool us = usMarket();
    // The US label is made for a serving in any case, so the portion widgets stay usable there
    // even if "Per 100 g only" is still checked from the EU side.
    const bool portion = us || withPortion_->isChecked();
    fromServings_->setText(us ? tr("Serving size of the recipe (%1 g)")
                                    .arg(fromStd(label::decimalText(usView_->recipe().servings, 2)))
                              : portionsCaption(rules_->recipe().servings));
    const QString note = fromStd(us ? usView_->note() : rules_->note());
    note_->setText(note);
    note_->setVisible(!note.isEmpty());
    for (QWidget* w :
         std::initializer_list<QWidget*>{per100Only_, withPortion_, riPer100_, language_}) {
        w->setEnabled(!us);
    }
    fromServings_->setEnabled(portion);
    typedPortion_->setEnabled(portion);
    portionGrams_->setEnabled(portion);
    if (canExport()) {
        view_->setHtml(fromStd(shownHtml()));
    } else {
        // The refusal is plain text set into HTML, so it is escaped; a "<" in it would otherwise
        // be read as markup.
        view_->setHtml(QStringLiteral("<p style=\"color:#a00000\"><b>%1</b> %2</p>")
                           .arg(tr("No label."), refusalText().toHtmlEscaped()));
    }
    pdf_->setEnabled(canExport());
    print_->setEnabled(canExport());
}

// Picks the most specific reason on hand. A layout fault comes first, because the views then fill
// the message only with its plain description; next comes the translatable wording, and last the
// message as it stands.
QString LabelWindow::refusalText() const {
    const std::optional<TemplateError>& fault =
        usMarket() ? usView_->layoutFault() : rules_->layoutFault();
    if (fault) {
        return layoutFaultText(*fault);
    }
    const data::Message& wording =
        usMarket() ? usView_->messageWording() : rules_->messageWording();
    const std::string& message = usMarket() ? usView_->message() : rules_->message();
    return wording.empty() ? fromStd(message) : app::wording(wording);
}

// Answers false until init has made both the US view and the market box, and again after unload.
// The helpers below thus reach usView_ only when it exists.
bool LabelWindow::usMarket() const {
    return usView_ && market_ != nullptr && market_->currentData().toString() == u"us";
}

const std::string& LabelWindow::shownHtml() const {
    return usMarket() ? usView_->html() : rules_->html();
}

bool LabelWindow::canExport() const {
    // The test of rules_ comes first because both views are missing before init and after unload.
    // Callers that need the HTML or title ask this first.
    return rules_ && (usMarket() ? usView_->canExport() : rules_->canExport());
}

std::string_view LabelWindow::layoutFile() const {
    return usMarket() ? label::kUsLabelTemplateFile : label::kLabelTemplateFile;
}

QString LabelWindow::shownTitle() const {
    return fromStd(usMarket() ? usView_->title() : rules_->title());
}

void LabelWindow::savePdfClicked() {
    // Checked again although the button is disabled without a label, since this method is public
    // and can be called directly.
    if (!canExport()) {
        context().ui().beep();
        return;
    }
    const QString title = shownTitle();
    const QString path = context().ui().chooseSaveFile(
        tr("Save the label as PDF"), title + QStringLiteral(".pdf"), tr("PDF files (*.pdf)"));
    // An empty path means that no file was chosen, which ends the action without a beep or a
    // message.
    if (path.isEmpty()) {
        return;
    }
    const ReportDocument document(fromStd(shownHtml()), title,
                                  labelLayoutFolder(context(), layoutFile()));
    // The US label goes on Letter paper, the other on the default page size. An empty text in
    // return means success; anything else is shown as a warning.
    const QString fault =
        writePdfFile(document, path, usMarket() ? QPageSize(QPageSize::Letter) : defaultPageSize(),
                     app::keptFolders(context().workplace));
    if (!fault.isEmpty()) {
        context().ui().beep();
        context().ui().warning(caption(), fault);
    }
}

// Prints the label shown, or writes it as PDF when that is the target chosen. In that case the
// page size comes from the target, not from the market as in savePdfClicked.
void LabelWindow::printClicked() {
    if (!canExport()) {
        context().ui().beep();
        return;
    }
    ReportRun run(context(), this);
    // No target means the choice was given up, so nothing is printed and nothing reported.
    const std::optional<PrintTarget> target = run.chooseTarget(caption());
    if (!target) {
        return;
    }
    const ReportDocument document(fromStd(shownHtml()), shownTitle(),
                                  labelLayoutFolder(context(), layoutFile()));
    const QString fault =
        target->isPdf() ? writePdfFile(document, target->pdfPath, target->pageSize,
                                       app::keptFolders(context().workplace))
                        : printDocument(document, target->printerName, nullptr, Printout::Label);
    if (!fault.isEmpty()) {
        context().ui().beep();
        context().ui().warning(caption(), fault);
    }
}

bool openLabelWindow(const app::ScreenContext& context, std::int64_t recipeId,
                     LabelSourceFactory sourceFactory) {
    app::ScreenRegister* screens = context.screens;
    // Tested before the window is created, so this early return leaves no form behind.
    if (screens == nullptr) {
        return false;
    }
    return screens->showForm(new LabelWindow(context, recipeId, std::move(sourceFactory)));
}

}  // namespace almanor::reports
