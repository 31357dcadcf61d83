/*
 * Builds the import form, hands each user action to the rules object and then redraws from it. The
 * constructor creates widgets and connections while rules_ is still null; load() creates the rules
 * once the base form has a workspace, and the handlers test for them until then. refresh() fills
 * the file field, the list and the summary and sets what is enabled, so a handler changes the
 * rules first and calls it afterwards. The widgets hold no decisions of their own.
 */
#include "exchange/ui/importwindow.h"

#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <vector>

#include "exchange/ui/exchangescreens.h"
#include "exchange/ui/held_changes.h"
#include "ui/screenregister.h"

namespace almanor::exchange {

namespace {

// The object name stays the same in every language, so findChild() can rely on it where the
// caption is translated.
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

ImportWindow::ImportWindow(const app::ScreenContext& context) : BaseForm(context) {
    setObjectName(QString::fromLatin1(kImportFormName));
    setWindowTitle(tr("Import"));
    helpContextId = kHelpTopic;
    // The import writes through cursors of its own in this workspace.
    dataEnvironment = {
        {QStringLiteral("keys"), QStringLiteral("keys"), QString(), app::Buffering::None}};

    auto* layout = new QVBoxLayout(this);
    auto* from = new QGroupBox(tr("Document"), this);
    auto* fromLayout = new QHBoxLayout(from);
    file_ = new QLineEdit(from);
    file_->setObjectName(QStringLiteral("txtFile"));
    file_->setReadOnly(true);
    auto* browse = button(QStringLiteral("cmdBrowse"), tr("Browse..."), from);
    fromLayout->addWidget(file_, 1);
    fromLayout->addWidget(browse);
    layout->addWidget(from);

    auto* how = new QGroupBox(tr("Into"), this);
    auto* howLayout = new QFormLayout(how);
    // Both options have the group box as their parent, which is enough for Qt to let only one of
    // them be checked.
    merge_ = option(QStringLiteral("optMerge"), tr("Merge into this book"), how);
    empty_ =
        option(QStringLiteral("optEmpty"), tr("This data directory, which holds no book yet"), how);
    conflict_ = new QComboBox(how);
    conflict_->setObjectName(QStringLiteral("cboConflict"));
    // The enum value travels as the entry's data and the handler reads it back from there, not
    // from the row number. load() does select row 0, though, so Keep has to stay first to match
    // the rules' default.
    conflict_->addItem(tr("Keep what is here"), int(ConflictChoice::Keep));
    conflict_->addItem(tr("Replace it with the document's"), int(ConflictChoice::Replace));
    conflict_->addItem(tr("Add the document's as a copy"), int(ConflictChoice::Copy));
    howLayout->addRow(merge_);
    howLayout->addRow(empty_);
    howLayout->addRow(tr("An item that is here with other contents:"), conflict_);
    layout->addWidget(how);

    auto* previewRow = new QHBoxLayout();
    preview_ = button(QStringLiteral("cmdPreview"), tr("Preview"), this);
    summary_ = new QLabel(this);
    summary_->setObjectName(QStringLiteral("lblSummary"));
    previewRow->addWidget(preview_);
    previewRow->addWidget(summary_, 1);
    layout->addLayout(previewRow);

    list_ = new QTreeWidget(this);
    list_->setObjectName(QStringLiteral("lstChanges"));
    list_->setRootIsDecorated(false);
    list_->setHeaderLabels({tr("Change"), tr("Kind"), tr("Item"), tr("Choice")});
    list_->header()->setStretchLastSection(false);
    // The item's path takes the width that is left over. The last section's stretching is turned
    // off above, or the choice column would compete for it.
    list_->header()->setSectionResizeMode(2, QHeaderView::Stretch);
    layout->addWidget(list_, 1);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    import_ = button(QStringLiteral("cmdImport"), tr("Import"), this);
    auto* close = button(QStringLiteral("cmdClose"), tr("Close"), this);
    buttons->addWidget(import_);
    buttons->addWidget(close);
    layout->addLayout(buttons);

    // A cancelled dialog changes nothing in the rules, so there is nothing to redraw.
    connect(browse, &QPushButton::clicked, this, [this] {
        if (rules_ && rules_->chooseFile()) {
            refresh();
        }
    });
    // Switching between the two options fires toggled on both of them; only the one turned on may
    // set the mode, or the one turned off would set its own as well.
    connect(merge_, &QRadioButton::toggled, this, [this](bool on) {
        if (on && rules_) {
            rules_->setMode(ImportMode::Merge);
            refresh();
        }
    });
    connect(empty_, &QRadioButton::toggled, this, [this](bool on) {
        if (on && rules_) {
            rules_->setMode(ImportMode::IntoEmpty);
            refresh();
        }
    });
    // The index is -1 when the box has no current entry, and there is no choice to read then.
    connect(conflict_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (rules_ && index >= 0) {
            rules_->setConflictChoice(
                static_cast<ConflictChoice>(conflict_->itemData(index).toInt()));
            refresh();
        }
    });
    connect(preview_, &QPushButton::clicked, this, [this] {
        if (rules_) {
            // The result is ignored on purpose: a refused preview has dropped the older report
            // too, and the list must show that.
            rules_->preview();
            refresh();
        }
    });
    connect(import_, &QPushButton::clicked, this, [this] {
        if (rules_) {
            rules_->confirm();
            refresh();
        }
    });
    connect(close, &QPushButton::clicked, this, [this] {
        // Closes the window that frame() returns and not this form itself; without one the click
        // does nothing.
        if (QWidget* window = frame()) {
            window->close();
        }
    });
    resize(620, 480);
}

ImportWindow::~ImportWindow() = default;

// The base form loads first, as the rules keep a reference to the workspace and cannot be made
// without one.
bool ImportWindow::load() {
    if (!BaseForm::load() || dataWorkspace() == nullptr) {
        return false;
    }
    // The callback runs at each preview and import, so it sees the screens open at that moment and
    // not those open at loading. Passing this form leaves it out of the search.
    rules_ = std::make_unique<ImportRules>(context().ui(), *dataWorkspace(), [this] {
        return context().screens != nullptr
                   ? screensHoldingBookChanges(context().screens->openForms(), this)
                   : QStringList();
    });
    // These match the defaults of a new ImportRules. rules_ is already set, so the signals reach
    // it, but the setters see no change. The refresh below is still needed, as a widget that
    // already has the value sends no signal.
    merge_->setChecked(true);
    conflict_->setCurrentIndex(0);
    refresh();
    return true;
}

void ImportWindow::refresh() {
    if (!rules_) {
        return;
    }
    file_->setText(QDir::toNativeSeparators(rules_->file()));
    // The box is only disabled outside merging; the choice made in it is kept for a return to that
    // mode.
    conflict_->setEnabled(rules_->mode() == ImportMode::Merge);
    preview_->setEnabled(!rules_->file().isEmpty());
    // After a successful import the preview is gone, so the button stays off until the next
    // preview.
    import_->setEnabled(rules_->previewReport() != nullptr);
    list_->clear();
    // The same precedence as in summary(), so that the list and the counts describe one report.
    const ImportReport* report =
        rules_->importedReport() != nullptr ? rules_->importedReport() : rules_->previewReport();
    if (report != nullptr) {
        // What needs a look first: the conflicts, then what is new, then
        // what is matched, each in the document's order.
        std::vector<const ImportItem*> items;
        // One pass for each outcome keeps the document's order within it: new A, conflict B, new C
        // comes out as B, A, C. The pointers refer into the rules' report, which does not change
        // during this method.
        for (Outcome outcome : {Outcome::Conflict, Outcome::New, Outcome::Matched}) {
            for (const ImportItem& item : report->items) {
                if (item.outcome == outcome) {
                    items.push_back(&item);
                }
            }
        }
        QList<QTreeWidgetItem*> rows;
        for (const ImportItem* entry : items) {
            const ImportItem& item = *entry;
            QString choice;
            if (item.outcome == Outcome::Conflict) {
                choice = QString::fromStdString(item.resolution);
            } else if (item.outcome == Outcome::Matched) {
                // A new item has neither a resolution nor a match, so its last column stays empty.
                choice = item.matchedByKey ? tr("by key") : tr("by name");
            }
            auto* row = new QTreeWidgetItem(QStringList{ImportRules::outcomeText(item.outcome),
                                                        ImportRules::kindText(item.kind),
                                                        QString::fromStdString(item.path), choice});
            // Shows the whole path where the column is too narrow for it.
            row->setToolTip(2, row->text(2));
            rows << row;
        }
        // The list takes ownership of the rows; clear() deletes them at the next refresh.
        list_->addTopLevelItems(rows);
        for (int column = 0; column < 4; ++column) {
            if (column != 2) {
                list_->resizeColumnToContents(column);
            }
        }
    }
    summary_->setText(rules_->summary());
}

}  // namespace almanor::exchange
