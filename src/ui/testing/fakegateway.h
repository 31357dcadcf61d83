// The data gateway of tests of the shell and of screens: the program's own
// store over plain (unencrypted) databases in a test's folders, with
// scripted failures. Screens under test work on real cursors; the fake only
// counts what is open and makes opens fail where a test says so.
#pragma once

#include <QList>
#include <QMap>
#include <QStringList>

#include <memory>
#include <optional>

#include "ui/datagateway.h"

namespace almanor::app::testing {

// What a test scripts for one data directory.
struct FakeDatabase {
    // Written as the database comment when the database opens (an older or
    // odd structure version); none keeps the one the database has.
    std::optional<QString> comment;
    QStringList missingTables;  // tables whose files count as gone
    int openError = 0;          // non-zero: opening the database fails with it
    QString openErrorText;      // and this text (a scripted one when empty)
    int workspaceError = 0;     // non-zero: opening a workspace fails with it
    // The structure verification runs the program's own steps, but the step
    // of this version (e.g. "4.2") fails with `stepError`.
    QString failingStep;
    int stepError = 8;
};

class FakeGateway : public DataGateway {
  public:
    FakeGateway();
    ~FakeGateway() override;

    bool cipherPresent = true;
    // Scripts by directory, with trailing separator. A directory without a
    // script opens as it is.
    QMap<QString, FakeDatabase> databases;
    QStringList registered;  // patterns, latest last
    int databasesOpened = 0;
    QList<DataEnvironment> workspacesOpened;
    QStringList structuresVerified;  // directories, in order

    // Creates a plain database with every table in the existing folder
    // `directory` (with trailing separator); false when that fails.
    static bool createDatabase(const QString& directory);

    // Databases and workspaces open at the moment.
    int openDatabases() const { return *liveDatabases_; }
    int openWorkspaces() const { return *liveWorkspaces_; }

    bool cipherEnginePresent() const override { return cipherPresent; }
    void registerPattern(const QString& pattern, const QString& passPhrase) override;
    void unregisterPattern(const QString& pattern) override;
    std::unique_ptr<DatabaseHandle> openDatabase(const QString& directory,
                                                 DataError& error) override;
    StructureCheck verifyStructures(const QString& directory) override;
    // Plain databases made by the store's own creation; the sample one holds
    // the sample marker only.
    bool createDataDirectory(const QString& directory, const QString& passPhrase, bool sample,
                             DataError& error) override;
    QStringList directoriesCreated;

  private:
    std::shared_ptr<int> liveDatabases_ = std::make_shared<int>(0);
    std::shared_ptr<int> liveWorkspaces_ = std::make_shared<int>(0);
    friend class FakeDatabaseHandle;
};

}  // namespace almanor::app::testing
