/*
 * Builds the export window and ties its widgets to the ExportRules, which hold the state. The
 * constructor only lays out widgets and connects handlers; load creates the rules once a workspace
 * is there, so everything that can run earlier tests rules_ first. A user's choice goes from a
 * handler into the rules, and refresh then copies the rules' state back to the label, the target
 * line and the Export button. The rules in turn ask the window for the trees' selection and for
 * screens with unsaved changes.
 */
#include "exchange/ui/exportwindow.h"

#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "exchange/ui/exchangescreens.h"
#include "exchange/ui/held_changes.h"
#include "ui/screenports.h"
#include "ui/screenregister.h"
#include "ui/workplace.h"

namespace almanor::exchange {

namespace {

// The identities of the ingredient tree and the recipe tree (TreePort::treeId).
const QString kIngredientTreeId = QStringLiteral("AMNT");
const QString kRecipeTreeId = QStringLiteral("AMRT");

QPushButton* button(const QString& name, const QString& caption, QWidget* parent) {
    auto* made = new QPushButton(caption, parent);
    made->setObjectName(name);
    return made;
}

QRadioButton* option(const QString& name, const QString& caption, QWidget* parent) {
    auto* made = new QRadioButton(caption, parent);
    made->setObjectName(name);
    return made;
}

}  // namespace

ExportWindow::ExportWindow(const app::ScreenContext& context) : BaseForm(context) {
    setObjectName(QString::fromLatin1(kExportFormName));
    setWindowTitle(tr("Export"));
    helpContextId = kHelpTopic;
    // The export reads through cursors it opens itself; the workspace needs
    // one of its own to exist.
    dataEnvironment = {
        {QStringLiteral("keys"), QStringLiteral("keys"), QString(), app::Buffering::None}};

    auto* layout = new QVBoxLayout(this);
    auto* what = new QGroupBox(tr("What"), this);
    auto* whatLayout = new QVBoxLayout(what);
    // Radio buttons under one parent exclude each other, so the scope pair and the format pair
    // each need their own group box as parent; with a shared parent, choosing CSV would switch the
    // scope button off.
    whole_ = option(QStringLiteral("optWhole"), tr("The whole book"), what);
    selected_ = option(QStringLiteral("optSelected"),
                       tr("The items selected in the trees, with what their recipes use"), what);
    chosen_ = new QLabel(what);
    chosen_->setObjectName(QStringLiteral("lblChosen"));
    chosen_->setWordWrap(true);
    chosen_->setIndent(20);
    whatLayout->addWidget(whole_);
    whatLayout->addWidget(selected_);
    whatLayout->addWidget(chosen_);
    layout->addWidget(what);

    auto* how = new QGroupBox(tr("As"), this);
    auto* howLayout = new QVBoxLayout(how);
    json_ = option(QStringLiteral("optJson"), tr("One JSON document (for another site or program)"),
                   how);
    csv_ = option(QStringLiteral("optCsv"),
                  tr("CSV files for spreadsheets (ingredients, recipes, recipe lines)"), how);
    howLayout->addWidget(json_);
    howLayout->addWidget(csv_);
    layout->addWidget(how);

    auto* where = new QGroupBox(tr("To"), this);
    auto* whereLayout = new QHBoxLayout(where);
    target_ = new QLineEdit(where);
    target_->setObjectName(QStringLiteral("txtTarget"));
    // The path can't be typed: in this window it changes through the Browse dialog, or is cleared
    // by a change of format.
    target_->setReadOnly(true);
    auto* browse = button(QStringLiteral("cmdBrowse"), tr("Browse..."), where);
    whereLayout->addWidget(target_, 1);
    whereLayout->addWidget(browse);
    layout->addWidget(where);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    export_ = button(QStringLiteral("cmdExport"), tr("Export"), this);
    auto* close = button(QStringLiteral("cmdClose"), tr("Close"), this);
    buttons->addWidget(export_);
    buttons->addWidget(close);
    layout->addLayout(buttons);

    // Switching within a pair emits toggled twice, once for the button going off and once for the
    // one going on. Testing `on` makes each switch act once, and testing rules_ covers a toggle
    // before load has made them.
    connect(whole_, &QRadioButton::toggled, this, [this](bool on) {
        if (on && rules_) {
            rules_->setScope(ExportScope::WholeBook);
            refresh();
        }
    });
    // The trees are read again at this moment, so the label names what is selected now and not
    // what was selected when the window was shown.
    connect(selected_, &QRadioButton::toggled, this, [this](bool on) {
        if (on && rules_) {
            rules_->setScope(ExportScope::Selected);
            rules_->refreshChosen();
            refresh();
        }
    });
    connect(json_, &QRadioButton::toggled, this, [this](bool on) {
        if (on && rules_) {
            rules_->setFormat(ExportFormat::Json);
            refresh();
        }
    });
    connect(csv_, &QRadioButton::toggled, this, [this](bool on) {
        if (on && rules_) {
            rules_->setFormat(ExportFormat::CsvFolder);
            refresh();
        }
    });
    connect(browse, &QPushButton::clicked, this, [this] {
        if (rules_ && rules_->chooseTarget()) {
            refresh();
        }
    });
    // Refreshes even after a refusal, because exportNow may have read the trees again and the
    // label would otherwise show the earlier selection.
    connect(export_, &QPushButton::clicked, this, [this] {
        if (rules_) {
            rules_->exportNow();
            refresh();
        }
    });
    connect(close, &QPushButton::clicked, this, [this] {
        if (QWidget* window = frame()) {
            window->close();
        }
    });
    resize(520, 360);
}

ExportWindow::~ExportWindow() = default;

// The rules keep a reference to the workspace, so loading fails without one instead of creating
// them. A missing workplace is tolerated and gives an empty data directory.
bool ExportWindow::load() {
    if (!BaseForm::load() || dataWorkspace() == nullptr) {
        return false;
    }
    app::Workplace* place = context().workplace;
    ExportNeighbours neighbours;
    // Both functions capture this window, which is sound because the window owns the rules that
    // hold them. Passing `this` on keeps the window itself out of the list of screens with
    // changes.
    neighbours.screensHoldingChanges = [this] {
        return context().screens != nullptr
                   ? screensHoldingBookChanges(context().screens->openForms(), this)
                   : QStringList();
    };
    neighbours.chosenItems = [this] { return treeSelection(); };
    rules_ = std::make_unique<ExportRules>(context().ui(), *dataWorkspace(),
                                           place != nullptr ? place->dataDirectory() : QString(),
                                           std::move(neighbours));
    // Checked only after rules_ exists, so that the handlers take effect. The two choices match
    // the defaults of ExportRules, and the refresh below fills the widgets even if no button
    // toggled.
    whole_->setChecked(true);
    json_->setChecked(true);
    refresh();
    return true;
}

// Takes at most one item from each tree, the ingredient first. A tree that is not open, or whose
// selected node is not an item, adds nothing, so the result may be empty.
ChosenItems ExportWindow::treeSelection() const {
    ChosenItems items;
    if (context().screens == nullptr) {
        return items;
    }
    for (const QString& id : {kIngredientTreeId, kRecipeTreeId}) {
        app::TreePort* tree = context().screens->find<app::TreePort>(
            [&id](const app::TreePort& port) { return port.treeId() == id; });
        if (tree == nullptr) {
            continue;
        }
        const QString key = tree->selectedKey();
        bool number = false;
        // A key is one letter followed by the id: "R57" gives 57. An empty key or a lone letter
        // leaves no digits, so `number` turns false and the tree is skipped, as it is for an id of
        // zero or less.
        const std::int64_t itemId = key.mid(1).toLongLong(&number);
        if (!number || itemId <= 0) {
            continue;
        }
        // The letter must fit the tree: "I12" counts in the ingredient tree only and "R57" in the
        // recipe tree only. Any other key skips the name as well, which keeps one name per id.
        if (id == kIngredientTreeId && key.startsWith(QLatin1Char('I'))) {
            items.ingredients.push_back(itemId);
        } else if (id == kRecipeTreeId && key.startsWith(QLatin1Char('R'))) {
            items.recipes.push_back(itemId);
        } else {
            continue;
        }
        items.names << tree->nodeText(key).trimmed();
    }
    return items;
}

// The selection in the trees can change while this window is hidden, so each showing reads it
// again.
void ExportWindow::showEvent(QShowEvent* event) {
    BaseForm::showEvent(event);
    if (rules_) {
        rules_->refreshChosen();
        refresh();
    }
}

void ExportWindow::refresh() {
    if (!rules_) {
        return;
    }
    const ChosenItems& chosen = rules_->chosen();
    chosen_->setText(chosen.empty() ? tr("Nothing is selected in the trees.")
                                    : chosen.names.join(QStringLiteral(", ")));
    // The names stay readable but greyed while the whole book is exported, since the selection
    // then has no effect.
    chosen_->setEnabled(rules_->scope() == ExportScope::Selected);
    target_->setText(QDir::toNativeSeparators(rules_->target()));
    export_->setEnabled(rules_->ready());
}

}  // namespace almanor::exchange
