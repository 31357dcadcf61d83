// What the application shell needs of the data store, and nothing more. The
// shell talks to the store only through these classes, so that it can be
// tested with a fake and the store can change behind it.
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "data/cursor.h"

namespace almanor::data {
class Workspace;
}

namespace almanor::app {

// What made an open fail, as far as the store can tell.
enum class DataCause {
    Other,
    NotFound,         // no folder or no database file
    NotDatabase,      // not a database, or not one of ours
    WrongPassPhrase,  // encrypted under another pass phrase (or damaged)
    InUse,            // held exclusively by another program or user
    AccessDenied,     // the system refused to read it
    Damaged,          // a database of ours that is damaged
};

// The failure of an open: the engine's error number and a text for the log.
struct DataError {
    int number = 0;
    QString text;
    DataCause cause = DataCause::Other;
};

// How a cursor keeps its changes: the store's own options, one to one.
using Buffering = data::Buffering;

// How a screen uses one table or view: one cursor of its data environment.
struct CursorUse {
    CursorUse(QString useAlias = {}, QString useSource = {}, QString useOrder = {},
              Buffering useBuffering = Buffering::OptimisticTable,
              std::vector<std::string> useFields = {})
        : alias(std::move(useAlias)),
          source(std::move(useSource)),
          order(std::move(useOrder)),
          buffering(useBuffering),
          fields(std::move(useFields)) {}

    QString alias;   // the name the screen uses; the source when empty
    QString source;  // table or view of the database
    QString order;   // index tag; "" = record order
    Buffering buffering = Buffering::OptimisticTable;
    // The fields its rows are read with (data::CursorOptions::fields); empty:
    // every field.
    std::vector<std::string> fields;
};
using DataEnvironment = QList<CursorUse>;

// Tells every screen that works in one workspace of the changes made to its
// cursors. The store itself sends nothing: the screen's logic class that
// writes announces what it wrote, and every view of the same rows (its own
// models, the tree, the editors sharing the workspace) listens here.
class WorkspaceNotifier : public QObject {
    Q_OBJECT
  public:
    // One row of the cursor `alias` changed, was added or had its deletion
    // mark set or cleared (`recno` as the cursor numbers it).
    void announceRowChanged(const QString& alias, std::int64_t recno);
    // Anything more: rows added or dropped in bulk, re-read, reverted, the
    // order or the visibility of deleted rows changed. Views read afresh.
    void announceRowsReset(const QString& alias);

  signals:
    void rowChanged(const QString& alias, qint64 recno);
    void rowsReset(const QString& alias);
};

// The open tables of one screen (its private data workspace). Screens that
// share it (detail windows, editors opened from a tree) reach the same one.
class WorkspaceHandle {
  public:
    virtual ~WorkspaceHandle();
    // The store's workspace with the screen's cursors, for the screen's
    // logic class. Lives as long as the handle.
    virtual data::Workspace& workspace() = 0;
    // For the error log: every open cursor with its record pointer, order
    // and count of pending changes, one per line. Never fails.
    virtual QString dump() const = 0;
    // Where the screens of this workspace learn of each other's changes.
    WorkspaceNotifier& notifier() { return notifier_; }

  private:
    WorkspaceNotifier notifier_;
};

// One open database of a data directory. Closing = destroying the handle.
class DatabaseHandle {
  public:
    virtual ~DatabaseHandle();
    // The database comment (its structure version), as stored; "" when none.
    virtual QString comment() const = 0;
    // Those of `names` that are tables of this database (case-insensitive),
    // in the spelling of `names`.
    virtual QStringList existingTables(const QStringList& names) const = 0;
    // Whether `name` is a view of this database.
    virtual bool isView(const QString& name) const = 0;
    // Opens `environment` in a new private workspace over this directory.
    // On failure returns nullptr and fills `error`; nothing stays open.
    virtual std::unique_ptr<WorkspaceHandle> openWorkspace(const DataEnvironment& environment,
                                                           DataError& error) = 0;
};

// What the structure verification of a directory's database found and did.
struct StructureCheck {
    bool opened = false;    // false: the database did not open, `error` says why
    bool ok = false;        // usable at this build's version (or newer, left as it is)
    bool newer = false;     // the database is newer than this build
    QString versionBefore;  // with one decimal: "4.0"
    QString versionAfter;
    QString failedStep;  // the version of the step that failed; "" when none
    DataError error;     // why it did not open, or why the step failed
    QStringList steps;   // each utility and update step as it ended
};

class DataGateway {
  public:
    virtual ~DataGateway();
    // Whether the cipher engine is there; the program does not start without it.
    virtual bool cipherEnginePresent() const = 0;
    // Registers a file pattern (folder + "*.*", or stem + ".*") under the pass
    // phrase with the encryption registry; from then on matching files open as
    // plain tables. Results are not checked: failures show up on open.
    virtual void registerPattern(const QString& pattern, const QString& passPhrase) = 0;
    virtual void unregisterPattern(const QString& pattern) = 0;
    // Starts deriving the key of `directory`'s database under `passPhrase`
    // beside whatever comes next, so that its first open finds it ready.
    // Only ever saves time: nothing else changes. This default does nothing.
    virtual void prepareKey(const QString& directory, const QString& passPhrase);
    // Opens the database of `directory` (with trailing separator). On failure
    // returns nullptr and fills `error` with a non-zero number.
    virtual std::unique_ptr<DatabaseHandle> openDatabase(const QString& directory,
                                                         DataError& error) = 0;
    // What the user should be told about the server connection of a directory
    // that names a server (a TLS mode weaker than verify-full for a remote
    // host), one text each; none for a directory that holds its database.
    // This default has none.
    virtual QStringList connectionWarnings(const QString& directory);
    // Verifies the structures of `directory`'s database and brings it up to
    // this build's version, on a connection of its own. This default only
    // opens the database and accepts this build's version or a newer one.
    virtual StructureCheck verifyStructures(const QString& directory);
    // Makes `directory` (an empty or a new folder) a new data directory, its
    // database enciphered under `passPhrase` ("" = plain); with `sample` it
    // holds the sample data and the sample marker. This default refuses.
    virtual bool createDataDirectory(const QString& directory, const QString& passPhrase,
                                     bool sample, DataError& error);
};

}  // namespace almanor::app
