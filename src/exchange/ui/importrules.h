// The rules of the "Import" screen, without pixels: the JSON document chosen
// through the interaction's file dialog, merged into the book or into an
// empty one, the choice for items that exist with other contents, the dry
// run whose list (new, matched, conflicting) the user sees before confirming,
// and the import of that same document. Both the dry run and the import
// refuse while other screens hold unsaved changes to the book; the import
// writes in one transaction of the screen's workspace. The window
// (importwindow.h) shows what it holds; tests drive it directly.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <string>

#include "exchange/exchange.h"

namespace almanor::data {
class Workspace;
}

namespace almanor::app {
class Interaction;
}

namespace almanor::exchange {

enum class ImportMode { Merge, IntoEmpty };

class ImportRules {
  public:
    ImportRules(app::Interaction& ui, data::Workspace& workspace,
                std::function<QStringList()> screensHoldingChanges);

    const QString& file() const { return file_; }
    ImportMode mode() const { return mode_; }
    ConflictChoice conflictChoice() const { return conflict_; }
    // Each change forgets the dry run: it no longer says what would happen.
    void setFile(const QString& file);
    void setMode(ImportMode mode);
    void setConflictChoice(ConflictChoice choice);

    // The open dialog; false when the user cancelled (the file then stays).
    bool chooseFile();

    // "Preview": reads the document and runs the import without writing.
    // False (the user told why) when it was refused; nothing is written.
    bool preview();
    // The dry run's report, while it is current.
    const ImportReport* previewReport() const { return preview_ ? &*preview_ : nullptr; }
    // "3 new, 2 matched, 1 conflicting".
    QString summary() const;

    // "Import": writes the previewed document with the previewed choices;
    // only after a current preview. False (told why) when nothing was written.
    bool confirm();
    // The report of the import that was written, until the next change.
    const ImportReport* importedReport() const { return imported_ ? &*imported_ : nullptr; }

    // The words of a report line: "new", "matched", "conflict", the kind, and
    // for a conflict the choice ("kept", "replaced", "copied").
    static QString outcomeText(Outcome outcome);
    static QString kindText(ItemKind kind);

  private:
    bool refuse(const QString& text);
    bool changesHeld();
    ImportOptions options(bool dryRun) const;
    void forget();

    app::Interaction& ui_;
    data::Workspace& workspace_;
    std::function<QStringList()> screensHoldingChanges_;
    QString file_;
    ImportMode mode_ = ImportMode::Merge;
    ConflictChoice conflict_ = ConflictChoice::Keep;
    std::string document_;  // the text the preview read, imported as it is
    std::optional<ImportReport> preview_;
    std::optional<ImportReport> imported_;
};

}  // namespace almanor::exchange
