/*
 * Plays the data store from a map of scripted databases. openDatabase copies a directory's entry
 * into a handle, which answers about tables and views and opens workspaces from that copy. Handles
 * count themselves in and out through counters shared with the gateway, so a test can see what is
 * still open. verifyStructures changes the map entry itself, so a database it has upgraded shows
 * the new comment when it is opened afterwards.
 */
#include "app/testing/fakegateway.h"

#include "data/upgrade.h"

namespace almanor::app::testing {

class FakeWorkspaceHandle : public WorkspaceHandle {
  public:
    // The counter is shared, so it still exists for the destructor's count down when the handle
    // outlives the gateway.
    FakeWorkspaceHandle(DataEnvironment environment, std::shared_ptr<int> live)
        : environment_(std::move(environment)), live_(std::move(live)) {
        ++*live_;
    }
    ~FakeWorkspaceHandle() override { --*live_; }
    QString dump() const override {
        QString text;
        for (const CursorSpec& cursor : environment_) {
            // One arg call fills all three places in a single pass, so a percent sign in an alias
            // is not taken for a placeholder. A cursor with only the source "Recipes" gives
            // "cursor Recipes on Recipes: recno 1, order none, 0 pending".
            text += QStringLiteral("cursor %1 on %2: recno 1, order %3, 0 pending\n")
                        .arg(cursor.alias.isEmpty() ? cursor.source : cursor.alias, cursor.source,
                             cursor.order.isEmpty() ? QStringLiteral("none") : cursor.order);
        }
        return text;
    }

  private:
    DataEnvironment environment_;
    std::shared_ptr<int> live_;
};

class FakeDatabaseHandle : public DatabaseHandle {
  public:
    // The database is a copy, so later changes to the gateway's map do not reach an open handle.
    // The gateway is only referenced and must still exist when openWorkspace is called.
    FakeDatabaseHandle(FakeGateway& gateway, FakeDatabase database)
        : gateway_(gateway), database_(std::move(database)), live_(gateway.liveDatabases_) {
        ++*live_;
    }
    ~FakeDatabaseHandle() override { --*live_; }

    QString comment() const override { return database_.comment; }
    QStringList existingTables(const QStringList& names) const override {
        QStringList found;
        for (const QString& name : names) {
            // Asked for "recipes" where the database has "Recipes", this finds it and returns
            // "recipes", as the interface demands.
            if (database_.tables.contains(name, Qt::CaseInsensitive)) {
                found << name;
            }
        }
        return found;
    }
    bool isView(const QString& name) const override {
        return database_.views.contains(name, Qt::CaseInsensitive);
    }
    std::unique_ptr<WorkspaceHandle> openWorkspace(const DataEnvironment& environment,
                                                   DataError& error) override {
        if (database_.workspaceError != 0) {
            error = {database_.workspaceError, QStringLiteral("scripted workspace failure")};
            return nullptr;
        }
        // Reached only past the scripted failure, so the list holds successful opens alone.
        gateway_.workspacesOpened.append(environment);
        return std::make_unique<FakeWorkspaceHandle>(environment, gateway_.liveWorkspaces_);
    }

  private:
    FakeGateway& gateway_;
    FakeDatabase database_;
    std::shared_ptr<int> live_;
};

// Only the pattern is recorded, not the pass phrase. A pattern registered twice is listed twice,
// and unregisterPattern removes both.
void FakeGateway::registerPattern(const QString& pattern, const QString&) {
    registered.append(pattern);
}

void FakeGateway::unregisterPattern(const QString& pattern) {
    registered.removeAll(pattern);
}

std::unique_ptr<DatabaseHandle> FakeGateway::openDatabase(const QString& directory,
                                                          DataError& error) {
    // The key must match exactly, trailing separator included: "/data" does not find "/data/".
    // constFind also avoids adding an empty entry, as operator[] would.
    const auto it = databases.constFind(directory);
    if (it == databases.constEnd()) {
        error = {1, QStringLiteral("no database in %1").arg(directory)};
        return nullptr;
    }
    if (it->openError != 0) {
        error = {it->openError, QStringLiteral("scripted open failure")};
        return nullptr;
    }
    // Counts successful opens and does not go down again; openDatabases() tells how many are open
    // now.
    ++databasesOpened;
    return std::make_unique<FakeDatabaseHandle>(*this, *it);
}

StructureCheck FakeGateway::verifyStructures(const QString& directory) {
    // Recorded before the checks, so directories that fail are listed too.
    structuresVerified.append(directory);
    StructureCheck check;
    const auto it = databases.find(directory);
    if (it == databases.end()) {
        check.error = {1, QStringLiteral("no database in %1").arg(directory)};
        return check;
    }
    if (it->openError != 0) {
        check.error = {it->openError, QStringLiteral("scripted open failure")};
        return check;
    }
    check.opened = true;
    const int version = data::versionTenths(it->comment.toStdString());
    const int expected = data::expectedVersionTenths();
    auto text = [](int tenths) { return QString::fromStdString(data::versionText(tenths)); };
    check.versionBefore = text(version);
    check.newer = version > expected;
    // Holds for a current or a newer database, whose comment stays as it is; only a failing step
    // below takes it back.
    check.ok = true;
    if (version < expected) {
        const int failing = data::versionTenths(it->failingStep.toStdString());
        // A step at or below the database's version counts as already done. With an upgrade due
        // from "4.0", a failing step "4.2" gives 42 > 40 and stops it, while "4.0" would let it
        // through.
        if (!it->failingStep.isEmpty() && failing > version) {
            check.ok = false;
            check.failedStep = text(failing);
            check.error = {it->stepError, QStringLiteral("scripted step failure")};
        } else {
            it->comment = text(expected);
        }
    }
    // Read back from the entry: the expected version after an upgrade, the same as versionBefore
    // after a failed step.
    check.versionAfter = text(data::versionTenths(it->comment.toStdString()));
    return check;
}

}  // namespace almanor::app::testing
