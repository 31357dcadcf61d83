// What the application shell needs of the data store, and nothing more. The
// shell talks to the store only through these classes, so that it can be
// tested with a fake and the store can change behind it.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

namespace almanor::app {

// The failure of an open: the engine's error number and a text for the log.
struct DataError {
    int number = 0;
    QString text;
};

// How a cursor keeps its changes.
enum class Buffering { None, Row, Table };

// One table cursor of a screen's data environment.
struct CursorSpec {
    QString alias;   // the name the screen uses; the source when empty
    QString source;  // table or view of the database
    QString order;   // index tag; "" = record order
    Buffering buffering = Buffering::Table;
    QString database;  // full name of the database file; set by SetDataDirectory
};
using DataEnvironment = QList<CursorSpec>;

// The open tables of one screen (its private data workspace).
class WorkspaceHandle {
  public:
    virtual ~WorkspaceHandle();
    // For the error log: every open cursor with its record pointer, order
    // and count of pending changes, one per line. Never fails.
    virtual QString dump() const = 0;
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
    // Opens the database of `directory` (with trailing separator). On failure
    // returns nullptr and fills `error` with a non-zero number.
    virtual std::unique_ptr<DatabaseHandle> openDatabase(const QString& directory,
                                                         DataError& error) = 0;
    // Verifies the structures of `directory`'s database and brings it up to
    // this build's version, on a connection of its own. This default only
    // opens the database and accepts this build's version or a newer one.
    virtual StructureCheck verifyStructures(const QString& directory);
};

}  // namespace almanor::app
