/*
 * Opens the store's databases for the shell and keeps them behind the gateway's handle classes.
 * Patterns and pass phrases first go into the process-wide registry; openDatabase then looks up
 * the folder's cipher there, and the handle it returns opens workspaces with the database's
 * directory and cipher. A failed open comes back as a null handle with the DataError filled in.
 * Each handle owns its store object, which goes when the handle is destroyed.
 */
#include "app/storegateway.h"

#include <QDir>

#include <filesystem>
#include <optional>

#include "data/database.h"
#include "data/encryption.h"
#include "data/sql.h"
#include "data/workspace.h"

namespace almanor::app {

namespace {

// UTF-16 lets the path convert the text to the platform's own encoding; on Windows a narrow string
// would be read in the local code page. Registering and unregistering both come through here, so a
// pattern is spelled alike in both.
std::filesystem::path toPath(const QString& text) {
    return std::filesystem::path(QDir::fromNativeSeparators(text).toStdU16String());
}

// An engine code where there is one, else a small number for the kind.
int errorNumber(const data::Error& error) {
    // Kind 0 becomes 1, because the gateway promises a non-zero number for a failed open.
    return error.engineCode != 0 ? error.engineCode : static_cast<int>(error.code) + 1;
}

class StoreWorkspace : public WorkspaceHandle {
  public:
    explicit StoreWorkspace(std::unique_ptr<data::Workspace> workspace)
        : workspace_(std::move(workspace)) {}
    data::Workspace& workspace() override { return *workspace_; }
    QString dump() const override { return QString::fromStdString(workspace_->describe()); }

  private:
    std::unique_ptr<data::Workspace> workspace_;
};

class StoreDatabase : public DatabaseHandle {
  public:
    explicit StoreDatabase(std::unique_ptr<data::Database> database)
        : database_(std::move(database)) {}

    QString comment() const override {
        // A failed read gives an empty string, which the caller sees just like a database without
        // a comment.
        auto result = database_->comment();
        return result ? QString::fromStdString(*result) : QString();
    }

    QStringList existingTables(const QStringList& names) const override {
        QStringList found;
        for (const QString& name : names) {
            // Adds the caller's own spelling, so the result keeps the order and case of the names
            // asked for.
            if (database_->hasTable(name.toStdString())) {
                found << name;
            }
        }
        return found;
    }

    bool isView(const QString& name) const override {
        return database_->view(name.toStdString()) != nullptr;
    }

    // Opens the cursors in the order of the environment and stops at the first that fails. Until
    // the last line the local result owns the workspace, so an early return destroys it together
    // with the cursors opened so far.
    std::unique_ptr<WorkspaceHandle> openWorkspace(const DataEnvironment& environment,
                                                   DataError& error) override {
        auto workspace = data::Workspace::open(database_->directory(), database_->cipher());
        if (!workspace) {
            error = toDataError(workspace.error());
            return nullptr;
        }
        for (const CursorUse& use : environment) {
            data::CursorOptions options;
            options.buffering = use.buffering;
            options.order = use.order.toStdString();
            auto cursor =
                (*workspace)->use(use.source.toStdString(), use.alias.toStdString(), options);
            if (!cursor) {
                error = toDataError(cursor.error());
                return nullptr;
            }
        }
        return std::make_unique<StoreWorkspace>(std::move(*workspace));
    }

  private:
    std::unique_ptr<data::Database> database_;
};

}  // namespace

DataError toDataError(const data::Error& error) {
    // The store's messages name the file and the cause in full.
    return {errorNumber(error),
            QString::fromStdString(error.message.empty() ? error.describe() : error.message)};
}

// StoreDatabase is local to this file, so code elsewhere that holds an open database gets its
// handle through here.
std::unique_ptr<DatabaseHandle> makeDatabaseHandle(std::unique_ptr<data::Database> database) {
    return std::make_unique<StoreDatabase>(std::move(database));
}

// The engine counts as present when it reports a version text.
bool StoreGateway::cipherEnginePresent() const {
    return !data::cipherEngineVersion().empty();
}

void StoreGateway::registerPattern(const QString& pattern, const QString& passPhrase) {
    data::EncryptionRegistry::global().registerPattern(toPath(pattern), passPhrase.toStdString());
}

void StoreGateway::unregisterPattern(const QString& pattern) {
    data::EncryptionRegistry::global().unregisterPattern(toPath(pattern));
}

std::unique_ptr<DatabaseHandle> StoreGateway::openDatabase(const QString& directory,
                                                           DataError& error) {
    const std::filesystem::path folder = toPath(directory);
    // The registry is asked for the folder's cipher here, so the matching pattern has to be
    // registered before this call.
    auto database = data::Database::open(
        folder, data::registeredCipher(folder, data::EncryptionRegistry::global()));
    if (!database) {
        error = toDataError(database.error());
        return nullptr;
    }
    return makeDatabaseHandle(std::move(*database));
}

}  // namespace almanor::app
