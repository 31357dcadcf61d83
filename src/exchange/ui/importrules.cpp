#include "exchange/ui/importrules.h"

#include <QDir>
#include <QFile>

#include "data/workspace.h"
#include "exchange/ui/texts.h"
#include "ui/interaction.h"
#include "ui/wording.h"

namespace almanor::exchange {

using texts::tr;

ImportRules::ImportRules(app::Interaction& ui, data::Workspace& workspace,
                         std::function<QStringList()> screensHoldingChanges)
    : ui_(ui), workspace_(workspace), screensHoldingChanges_(std::move(screensHoldingChanges)) {}

void ImportRules::forget() {
    preview_.reset();
    imported_.reset();
    document_.clear();
}

void ImportRules::setFile(const QString& file) {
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
    const QString chosen =
        ui_.chooseOpenFile(tr("Import from"), file_.isEmpty() ? QDir::homePath() : file_,
                           tr("JSON documents (*.json)"));
    if (chosen.isEmpty()) {
        return false;
    }
    setFile(chosen);
    return true;
}

bool ImportRules::refuse(const QString& text) {
    ui_.beep();
    ui_.warning(texts::importTitle(), text);
    return false;
}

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

ImportOptions ImportRules::options(bool dryRun) const {
    ImportOptions options;
    options.merge = mode_ == ImportMode::Merge;
    options.dryRun = dryRun;
    options.onConflict = conflict_;
    return options;
}

bool ImportRules::preview() {
    forget();
    if (file_.isEmpty()) {
        return refuse(tr("Choose the document to import."));
    }
    if (changesHeld()) {
        return false;
    }
    QFile file(file_);
    if (!file.open(QIODevice::ReadOnly)) {
        return refuse(
            tr("%1 cannot be read: %2").arg(QDir::toNativeSeparators(file_), file.errorString()));
    }
    if (static_cast<std::uint64_t>(file.size()) > kMaxDocumentBytes) {
        return refuse(
            tr("%1 is larger than an import takes.").arg(QDir::toNativeSeparators(file_)));
    }
    const QByteArray bytes = file.readAll();
    std::string text(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    auto report = importDocument(text, workspace_, options(true));
    if (!report) {
        return refuse(tr("The document cannot be imported: %1").arg(app::wording(report.error())));
    }
    document_ = std::move(text);
    preview_ = std::move(*report);
    return true;
}

QString ImportRules::summary() const {
    const ImportReport* report = imported_ ? &*imported_ : preview_ ? &*preview_ : nullptr;
    if (report == nullptr) {
        return {};
    }
    return tr("%1 new, %2 matched, %3 conflicting")
        .arg(report->count(Outcome::New))
        .arg(report->count(Outcome::Matched))
        .arg(report->count(Outcome::Conflict));
}

bool ImportRules::confirm() {
    if (!preview_) {
        return refuse(tr("Preview the import first."));
    }
    if (changesHeld()) {
        return false;
    }
    auto report = importDocument(document_, workspace_, options(false));
    if (!report) {
        preview_.reset();
        return refuse(tr("Nothing was imported: %1").arg(app::wording(report.error())));
    }
    imported_ = std::move(*report);
    preview_.reset();
    ui_.information(texts::importTitle(),
                    tr("The document was imported: %1. Trees that are open show the imported "
                       "items when they are opened again.")
                        .arg(summary()));
    return true;
}

QString ImportRules::outcomeText(Outcome outcome) {
    switch (outcome) {
        case Outcome::New:
            return tr("new");
        case Outcome::Matched:
            return tr("matched");
        case Outcome::Conflict:
            return tr("conflict");
    }
    return {};
}

QString ImportRules::kindText(ItemKind kind) {
    switch (kind) {
        case ItemKind::Group:
            return tr("group");
        case ItemKind::Ingredient:
            return tr("ingredient");
        case ItemKind::Heading:
            return tr("heading");
        case ItemKind::Recipe:
            return tr("recipe");
        case ItemKind::Allergen:
            return tr("allergen");
        case ItemKind::FormattingWord:
            return tr("formatting word");
    }
    return {};
}

}  // namespace almanor::exchange
