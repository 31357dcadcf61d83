/*
 * Runs the real store on unencrypted databases and lets a test's script step in ahead of it.
 * Opening a directory looks up its script, returns the scripted error if there is one, and
 * otherwise opens the real database and wraps its handle; workspaces opened through that handle
 * are wrapped in turn. The wrappers forward to the real objects and keep the gateway's live
 * counters, raised on construction and lowered on destruction. A script is copied when the
 * database opens, so it must be set before that.
 */
#include "ui/testing/fakegateway.h"

#include <filesystem>

#include "data/database.h"
#include "data/datadir.h"
#include "data/upgrade.h"
#include "platform/qt_path.h"
#include "ui/storegateway.h"

namespace almanor::app::testing {

// The counter is shared by pointer, so a workspace may be destroyed after the gateway and still
// lower it.
class FakeWorkspaceHandle : public WorkspaceHandle {
  public:
    FakeWorkspaceHandle(std::unique_ptr<WorkspaceHandle> real, std::shared_ptr<int> live)
        : real_(std::move(real)), live_(std::move(live)) {
        ++*live_;
    }
    // The body runs before the members are destroyed, so the count drops before the real workspace
    // is released.
    ~FakeWorkspaceHandle() override { --*live_; }
    data::Workspace& workspace() override { return real_->workspace(); }
    QString dump() const override { return real_->dump(); }

  private:
    std::unique_ptr<WorkspaceHandle> real_;
    std::shared_ptr<int> live_;
};

class FakeDatabaseHandle : public DatabaseHandle {
  public:
    FakeDatabaseHandle(FakeGateway& gateway, std::unique_ptr<DatabaseHandle> real,
                       FakeDatabase script)
        : gateway_(gateway),
          real_(std::move(real)),
          script_(std::move(script)),
          live_(gateway.liveDatabases_) {
        ++*live_;
    }
    ~FakeDatabaseHandle() override { --*live_; }

    QString comment() const override { return real_->comment(); }
    QStringList existingTables(const QStringList& names) const override {
        QStringList found = real_->existingTables(names);
        // The script can hide tables, whatever the case of their names, but not add any to what
        // the real database reports.
        found.removeIf([this](const QString& name) {
            return script_.missingTables.contains(name, Qt::CaseInsensitive);
        });
        return found;
    }
    bool isView(const QString& name) const override { return real_->isView(name); }
    std::unique_ptr<WorkspaceHandle> openWorkspace(const DataEnvironment& environment,
                                                   DataError& error) override {
        if (script_.workspaceError != 0) {
            error = {script_.workspaceError, QStringLiteral("scripted workspace failure")};
            return nullptr;
        }
        // Has to come before the real open, which knows nothing of the hidden tables. One hidden
        // source is enough to refuse the whole environment.
        for (const CursorUse& use : environment) {
            if (script_.missingTables.contains(use.source, Qt::CaseInsensitive)) {
                error = toDataError(data::makeError(data::ErrorCode::NotFound,
                                                    "no table " + use.source.toStdString()));
                return nullptr;
            }
        }
        auto real = real_->openWorkspace(environment, error);
        if (!real) {
            return nullptr;
        }
        // Reached after a successful open, so refused environments are not recorded.
        gateway_.workspacesOpened.append(environment);
        return std::make_unique<FakeWorkspaceHandle>(std::move(real), gateway_.liveWorkspaces_);
    }

  private:
    // Used when a workspace opens, so the gateway must still exist then; destroying the handle
    // needs the shared counter alone.
    FakeGateway& gateway_;
    std::unique_ptr<DatabaseHandle> real_;
    FakeDatabase script_;
    std::shared_ptr<int> live_;
};

FakeGateway::FakeGateway() = default;
FakeGateway::~FakeGateway() = default;

bool FakeGateway::createDatabase(const QString& directory) {
    return data::Database::create(platform::toPath(directory), std::nullopt).ok();
}

void FakeGateway::registerPattern(const QString& pattern, const QString&) {
    registered.append(pattern);
}

// Takes out equal entries together: a pattern registered twice is gone after one call.
void FakeGateway::unregisterPattern(const QString& pattern) {
    registered.removeAll(pattern);
}

std::unique_ptr<DatabaseHandle> FakeGateway::openDatabase(const QString& directory,
                                                          DataError& error) {
    // The lookup is by exact string, so a directory given without its trailing separator misses
    // its script. A miss yields a default FakeDatabase, with openError 0 and no comment, and the
    // real open goes ahead.
    const FakeDatabase script = databases.value(directory);
    if (script.openError != 0) {
        error = {script.openError, script.openErrorText.isEmpty()
                                       ? QStringLiteral("scripted open failure")
                                       : script.openErrorText};
        return nullptr;
    }
    auto database = data::Database::open(platform::toPath(directory), std::nullopt);
    if (!database) {
        error = toDataError(database.error());
        return nullptr;
    }
    if (script.comment) {
        auto written = (*database)->setComment(script.comment->toStdString());
        if (!written) {
            error = toDataError(written.error());
            return nullptr;
        }
    }
    ++databasesOpened;
    return std::make_unique<FakeDatabaseHandle>(*this, makeDatabaseHandle(std::move(*database)),
                                                script);
}

StructureCheck FakeGateway::verifyStructures(const QString& directory) {
    // Recorded ahead of a scripted failure, unlike databasesOpened, which counts successes.
    structuresVerified.append(directory);
    const FakeDatabase script = databases.value(directory);
    if (script.openError != 0) {
        StructureCheck check;
        check.error = {script.openError, script.openErrorText.isEmpty()
                                             ? QStringLiteral("scripted open failure")
                                             : script.openErrorText};
        return check;
    }
    if (script.comment) {
        // This connection ends with the block, so it is closed before the verification opens its
        // own.
        auto database = data::Database::open(platform::toPath(directory), std::nullopt);
        if (database) {
            (void)(*database)->setComment(script.comment->toStdString());
        }
    }
    std::vector<data::UpdateStep> steps = data::shippedUpdateSteps();
    const int failing = data::versionTenths(script.failingStep.toStdString());
    for (auto& step : steps) {
        // The test for an empty failingStep keeps the number made from it from matching a step by
        // chance. A matching step stays in the list, but its run returns stepError, 8 unless the
        // test sets another.
        if (!script.failingStep.isEmpty() && step.version == failing) {
            const int number = script.stepError;
            step.run = [number](data::Database&) -> data::Status {
                return data::makeError(data::ErrorCode::Sql, "scripted step failure", number);
            };
        }
    }
    data::UpgradeOptions options;
    // Points at the local list, which has to live until the verification returns. The list is a
    // copy, so the replaced functions do not reach the shipped steps.
    options.steps = &steps;
    return verifyDirectoryStructures(directory, options);
}

bool FakeGateway::createDataDirectory(const QString& directory, const QString&, bool sample,
                                      DataError& error) {
    data::InitOptions options;
    if (sample) {
        options.files.emplace_back(std::string(data::kSampleMarkerFileName), "sample data\n");
    }
    auto created = data::initDirectory(platform::toPath(directory), options);
    if (!created) {
        error = toDataError(created.error());
        return false;
    }
    directoriesCreated.append(directory);
    return true;
}

}  // namespace almanor::app::testing
