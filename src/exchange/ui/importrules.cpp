/*
 * Keeps three values that must agree: the text that was read, the report of a dry run over it and
 * the report of the import that was written. A preview reads the file once, runs the import with
 * dryRun set and stores text and report; confirming makes the same call over the stored text with
 * dryRun off. A new file, mode or conflict choice clears all three, so a confirm needs a preview
 * made with the current settings. Refusals pass through one helper that tells the user and yields
 * false.
 */
#include "exchange/ui/importrules.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include "data/workspace.h"
#include "exchange/ui/texts.h"
#include "ui/interaction.h"
#include "ui/wording.h"

namespace almanor::exchange {

ImportRules::ImportRules(app::Interaction& ui, data::Workspace& workspace,
                         std::function<QStringList()> screensHoldingChanges)
    : ui_(ui), workspace_(workspace), screensHoldingChanges_(std::move(screensHoldingChanges)) {}

// Drops results only: the file, the mode and the conflict choice stay as the user set them.
void ImportRules::forget() {
    preview_.reset();
    imported_.reset();
    document_.clear();
}

void ImportRules::setFile(const QString& file) {
    // Setting the same path again keeps the preview and the text read then; the disk is read only
    // in preview().
    if (file != file_) {
        forget();
    }
    file_ = file;
}

void ImportRules::setMode(ImportMode mode) {
    if (mode != mode_) {
        forget();
    }
    mode_ = mode;
}

void ImportRules::setConflictChoice(ConflictChoice choice) {
    if (choice != conflict_) {
        forget();
    }
    conflict_ = choice;
}

bool ImportRules::chooseFile() {
    const QString chosen = ui_.chooseOpenFile(
        QCoreApplication::translate("almanor::exchange", "Import from"),
        file_.isEmpty() ? QDir::homePath() : file_,
        QCoreApplication::translate("almanor::exchange", "JSON documents (*.json)"));
    if (chosen.isEmpty()) {
        return false;
    }
    setFile(chosen);
    return true;
}

// The result is false in every case, so that a caller can tell the user and leave with one return
// statement.
bool ImportRules::refuse(const QString& text) {
    ui_.beep();
    ui_.warning(texts::importTitle(), text);
    return false;
}

// True means refused, the reverse of refuse(), whose result is therefore not passed on. The
// callback is tested first because calling an empty std::function throws; without one, nothing
// counts as held.
bool ImportRules::changesHeld() {
    if (!screensHoldingChanges_) {
        return false;
    }
    const QStringList holding = screensHoldingChanges_();
    if (holding.isEmpty()) {
        return false;
    }
    refuse(texts::changesHeld(holding));
    return true;
}

// Both runs take their options from here, so the dry run and the import can differ in dryRun
// alone.
ImportOptions ImportRules::options(bool dryRun) const {
    ImportOptions options;
    options.merge = mode_ == ImportMode::Merge;
    options.dryRun = dryRun;
    options.onConflict = conflict_;
    return options;
}

bool ImportRules::preview() {
    // Comes before every check, so that a refusal further down leaves no older preview for
    // confirm() to write.
    forget();
    if (file_.isEmpty()) {
        return refuse(
            QCoreApplication::translate("almanor::exchange", "Choose the document to import."));
    }
    if (changesHeld()) {
        return false;
    }
    QFile file(file_);
    if (!file.open(QIODevice::ReadOnly)) {
        return refuse(QCoreApplication::translate("almanor::exchange", "%1 cannot be read: %2")
                          .arg(QDir::toNativeSeparators(file_), file.errorString()));
    }
    // Checked before readAll(), so that an oversized file is not loaded into memory. A file of
    // exactly kMaxDocumentBytes still passes.
    if (static_cast<std::uint64_t>(file.size()) > kMaxDocumentBytes) {
        return refuse(
            QCoreApplication::translate("almanor::exchange", "%1 is larger than an import takes.")
                .arg(QDir::toNativeSeparators(file_)));
    }
    const QByteArray bytes = file.readAll();
    // The length is given explicitly; a zero byte inside the file would otherwise end the text
    // early.
    std::string text(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    auto report = importDocument(text, workspace_, options(true));
    if (!report) {
        return refuse(
            QCoreApplication::translate("almanor::exchange", "The document cannot be imported: %1")
                .arg(app::wording(report.error())));
    }
    // Stored only once the dry run has succeeded, so a preview report never stands without its
    // text.
    document_ = std::move(text);
    preview_ = std::move(*report);
    return true;
}

QString ImportRules::summary() const {
    // The written import goes before the preview; with neither, the summary is empty.
    const ImportReport* report = imported_ ? &*imported_ : preview_ ? &*preview_ : nullptr;
    if (report == nullptr) {
        return {};
    }
    return QCoreApplication::translate("almanor::exchange", "%1 new, %2 matched, %3 conflicting")
        .arg(report->count(Outcome::New))
        .arg(report->count(Outcome::Matched))
        .arg(report->count(Outcome::Conflict));
}

bool ImportRules::confirm() {
    if (!preview_) {
        return refuse(
            QCoreApplication::translate("almanor::exchange", "Preview the import first."));
    }
    // Asked again although preview() did so: another screen may have been edited in the meantime.
    if (changesHeld()) {
        return false;
    }
    auto report = importDocument(document_, workspace_, options(false));
    if (!report) {
        // After a failed import the user has to preview again, which also reads the file anew.
        preview_.reset();
        return refuse(QCoreApplication::translate("almanor::exchange", "Nothing was imported: %1")
                          .arg(app::wording(report.error())));
    }
    // Must be set before the message is built, as summary() takes its counts from it. Dropping the
    // preview keeps a second confirm from writing the same document twice.
    imported_ = std::move(*report);
    preview_.reset();
    ui_.information(texts::importTitle(),
                    QCoreApplication::translate(
                        "almanor::exchange",
                        "The document was imported: %1. Trees that are open show the imported "
                        "items when they are opened again.")
                        .arg(summary()));
    return true;
}

QString ImportRules::outcomeText(Outcome outcome) {
    switch (outcome) {
        case Outcome::New:
            return QCoreApplication::translate("almanor::exchange", "new");
        case Outcome::Matched:
            return QCoreApplication::translate("almanor::exchange", "matched");
        case Outcome::Conflict:
            return QCoreApplication::translate("almanor::exchange", "conflict");
    }
    return {};
}

QString ImportRules::kindText(ItemKind kind) {
    switch (kind) {
        case ItemKind::Group:
            return QCoreApplication::translate("almanor::exchange", "group");
        case ItemKind::Ingredient:
            return QCoreApplication::translate("almanor::exchange", "ingredient");
        case ItemKind::Heading:
            return QCoreApplication::translate("almanor::exchange", "heading");
        case ItemKind::Recipe:
            return QCoreApplication::translate("almanor::exchange", "recipe");
        case ItemKind::Allergen:
            return QCoreApplication::translate("almanor::exchange", "allergen");
        case ItemKind::FormattingWord:
            return QCoreApplication::translate("almanor::exchange", "formatting word");
    }
    return {};
}

}  // namespace almanor::exchange
