// A fake data store for tests of the shell and of screens: directories with
// a database comment, tables and views, and scripted open failures.
#pragma once

#include <QMap>
#include <QStringList>

#include <memory>

#include "app/datagateway.h"

namespace almanor::app::testing {

struct FakeDatabase {
    QString comment = QStringLiteral("4.2");
    QStringList tables;
    QStringList views;
    int openError = 0;       // non-zero: opening the database fails with it
    int workspaceError = 0;  // non-zero: opening a workspace fails with it
    // The structure verification: an older database is brought to this
    // build's version unless a step fails (its version, e.g. "4.2").
    QString failingStep;
    int stepError = 8;
};

class FakeGateway : public DataGateway {
  public:
    bool cipherPresent = true;
    // By directory, with trailing separator.
    QMap<QString, FakeDatabase> databases;
    QStringList registered;  // patterns, latest last
    int databasesOpened = 0;
    QList<DataEnvironment> workspacesOpened;
    QStringList structuresVerified;  // directories, in order

    // Databases and workspaces open at the moment.
    int openDatabases() const { return *liveDatabases_; }
    int openWorkspaces() const { return *liveWorkspaces_; }

    bool cipherEnginePresent() const override { return cipherPresent; }
    void registerPattern(const QString& pattern, const QString& passPhrase) override;
    void unregisterPattern(const QString& pattern) override;
    std::unique_ptr<DatabaseHandle> openDatabase(const QString& directory,
                                                 DataError& error) override;
    StructureCheck verifyStructures(const QString& directory) override;

  private:
    std::shared_ptr<int> liveDatabases_ = std::make_shared<int>(0);
    std::shared_ptr<int> liveWorkspaces_ = std::make_shared<int>(0);
    friend class FakeDatabaseHandle;
};

}  // namespace almanor::app::testing
