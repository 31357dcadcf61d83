/*
 * Connects the screens' data interface to the store in the data namespace, converting Qt strings
 * and paths on the way in and store errors to DataError on the way out. StoreGateway opens,
 * creates and checks data directories; opening one yields a database handle, which in turn opens
 * workspaces. Pass phrases do not travel with the open call: they are registered by path pattern
 * beforehand and looked up in the global registry. Failures are reported through return values and
 * an error argument that is written only when something failed.
 */
#include "ui/storegateway.h"

#include <filesystem>
#include <optional>

#include "data/database.h"
#include "data/datadir.h"
#include "data/encryption.h"
#include "data/samplebook.h"
#include "data/server_config.h"
#include "data/sql.h"
#include "data/sqlcipher_keys.h"
#include "data/upgrade.h"
#include "data/uselock.h"
#include "data/workspace.h"
#include "platform/qt_path.h"
#include "ui/folders.h"
#include "ui/wording.h"

namespace almanor::app {

namespace {

// An engine code where there is one, else a small number for the kind.
int errorNumber(const data::Error& error) {
    // The + 1 keeps an error code whose value is 0 from being reported as number 0.
    return error.engineCode != 0 ? error.engineCode : static_cast<int>(error.code) + 1;
}

// Owns the workspace, so the reference from workspace() is valid only as long as this handle
// lives.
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

    // A comment that cannot be read comes back as an empty string, just like an empty one.
    QString comment() const override {
        auto result = database_->comment();
        return result ? QString::fromStdString(*result) : QString();
    }

    // The result keeps the order and the spelling of the names asked for.
    QStringList existingTables(const QStringList& names) const override {
        QStringList found;
        for (const QString& name : names) {
            if (database_->hasTable(name.toStdString())) {
                found << name;
            }
        }
        return found;
    }

    bool isView(const QString& name) const override {
        return database_->view(name.toStdString()) != nullptr;
    }

    // Opens a workspace of its own on the database's directory with the same cipher, then one
    // cursor for each entry of the environment, in order. The first cursor that fails ends the
    // work: error is filled, null is returned and the half-filled workspace is destroyed with its
    // cursors.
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
            options.fields = use.fields;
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

namespace {

// Sorts a store error into the few causes the screens tell apart. The store's own code is tried
// first and the engine's number only when that code has no case here, so an Io error stays
// AccessDenied whatever the engine number is.
DataCause causeOf(const data::Error& error) {
    // Keeps the low byte, so that extended engine codes count as their basic one: 261 & 0xFF is 5,
    // which ends as InUse, and 267 & 0xFF is 11, which ends as Damaged.
    const int primary = error.engineCode & 0xFF;
    switch (error.code) {
        case data::ErrorCode::NotFound:
            return DataCause::NotFound;
        case data::ErrorCode::WrongKey:
            return DataCause::WrongPassPhrase;
        case data::ErrorCode::InUse:
        case data::ErrorCode::Busy:
            return DataCause::InUse;
        case data::ErrorCode::Io:
            return DataCause::AccessDenied;
        // The message text takes part in this choice: rewording "lacks its table" in the store
        // would turn Damaged into NotDatabase here.
        case data::ErrorCode::NotADatabase:
            // A database of ours that lost a table, or that the engine finds
            // malformed, is damaged; anything else is not one of ours.
            return primary == 11 || error.message.find("lacks its table") != std::string::npos
                       ? DataCause::Damaged
                       : DataCause::NotDatabase;
        default:
            break;
    }
    if (primary == 11) {
        return DataCause::Damaged;
    }
    if (primary == 5 || primary == 6) {
        return DataCause::InUse;
    }
    return DataCause::Other;
}

}  // namespace

DataError toDataError(const data::Error& error) {
    // The store's messages name the file and the cause in full.
    return {errorNumber(error),
            QString::fromStdString(error.message.empty() ? error.describe() : error.message),
            causeOf(error)};
}

std::unique_ptr<DatabaseHandle> makeDatabaseHandle(std::unique_ptr<data::Database> database) {
    return std::make_unique<StoreDatabase>(std::move(database));
}

bool StoreGateway::cipherEnginePresent() const {
    return !data::cipherEngineVersion().empty();
}

// Goes into the registry that openDatabase() and verifyDirectoryStructures() pass to
// registeredCipher(), so it has to be called before them to have an effect.
void StoreGateway::registerPattern(const QString& pattern, const QString& passPhrase) {
    data::EncryptionRegistry::global().registerPattern(platform::toPath(pattern),
                                                       passPhrase.toStdString());
}

void StoreGateway::unregisterPattern(const QString& pattern) {
    data::EncryptionRegistry::global().unregisterPattern(platform::toPath(pattern));
}

// Does the key work for a directory ahead of its use. It returns nothing, so a caller cannot learn
// the outcome here.
void StoreGateway::prepareKey(const QString& directory, const QString& passPhrase) {
    // A server keeps its data itself: there is no key to derive.
    if (passPhrase.isEmpty() || namesServer(directory)) {
        return;
    }
    data::CipherSettings cipher;
    cipher.passPhrase = passPhrase.toStdString();
    // The path is that of the database file itself, not of its folder.
    data::prepareRawKey(platform::toPath(directory) / data::kDatabaseFileName, cipher);
}

std::unique_ptr<DatabaseHandle> StoreGateway::openDatabase(const QString& directory,
                                                           DataError& error) {
    const std::filesystem::path folder = platform::toPath(directory);
    auto database = data::Database::open(
        folder, data::registeredCipher(folder, data::EncryptionRegistry::global()));
    if (!database) {
        error = toDataError(database.error());
        return nullptr;
    }
    // A database that another program holds to itself (a restore, a
    // cleanup) is not opened beside it.
    auto probe = data::UseLock::acquire(folder, "", data::UseMode::Shared);
    // The opened database is still a local here, so returning null also lets go of it. The probe
    // is not handed to the handle either; it only serves this check.
    if (!probe) {
        error = toDataError(probe.error());
        return nullptr;
    }
    return makeDatabaseHandle(std::move(*database));
}

bool StoreGateway::createDataDirectory(const QString& directory, const QString& passPhrase,
                                       bool sample, DataError& error) {
    // Stays empty without a pass phrase, which tells the store "no cipher" rather than a cipher
    // with an empty phrase.
    std::optional<data::CipherSettings> cipher;
    if (!passPhrase.isEmpty()) {
        cipher = data::CipherSettings{};
        cipher->passPhrase = passPhrase.toStdString();
    }
    // The lambda is called on the spot, so both ways of creating the directory end in one status
    // and share the error handling below.
    data::Status created = [&]() -> data::Status {
        if (sample) {
            // The sample book found beside the program (or in its share folder).
            return data::initSampleDirectory(platform::toPath(directory), cipher);
        }
        data::InitOptions init;
        init.cipher = cipher;
        return data::initDirectory(platform::toPath(directory), init);
    }();
    if (!created) {
        error = toDataError(created.error());
        return false;
    }
    return true;
}

// Gives an empty list for a directory that names no server and for one whose configuration cannot
// be read.
QStringList StoreGateway::connectionWarnings(const QString& directory) {
    QStringList warnings;
    if (!namesServer(directory)) {
        return warnings;
    }
    // A refused "server.conf" is said when the directory is opened.
    if (auto config = data::readServerConfig(platform::toPath(directory))) {
        for (const auto& warning : config->warnings) {
            warnings << wording(warning);
        }
    }
    return warnings;
}

StructureCheck StoreGateway::verifyStructures(const QString& directory) {
    return verifyDirectoryStructures(directory, {});
}

// Runs the store's structure check and turns its report into texts. The result has three outcomes:
// opened false with an error when no report came back, opened true with ok false and the failed
// step when a step failed, and both true on success.
StructureCheck verifyDirectoryStructures(const QString& directory,
                                         const data::UpgradeOptions& given) {
    StructureCheck check;
    const std::filesystem::path folder = platform::toPath(directory);
    data::UpgradeOptions options = given;
    // Replaces a progress callback the caller may have set, in the copy only. It holds a reference
    // to the local check, so it must not be run after this function has returned.
    options.progress = [&check](const data::UpgradeEvent& event) {
        const QString what = QString::fromStdString(event.description);
        QString line =
            event.kind == data::UpgradeEvent::Kind::Utility
                ? QStringLiteral("utility: %1").arg(what)
                : QStringLiteral("step %1: %2")
                      .arg(QString::fromStdString(data::versionText(event.version)), what);
        // A failed step gives one line with its cause, in the form "step <version>: <description>
        // failed: <error>".
        if (!event.ok && event.error) {
            line += QStringLiteral(" failed: ") + QString::fromStdString(event.error->describe());
        }
        check.steps << line;
    };
    auto report = data::verifyStructures(
        folder, data::registeredCipher(folder, data::EncryptionRegistry::global()), options);
    // Steps noted before the failure stay in check.steps.
    if (!report) {
        check.error = toDataError(report.error());
        return check;
    }
    check.opened = true;
    check.ok = report->ok;
    check.newer = report->newer;
    check.versionBefore = QString::fromStdString(data::versionText(report->versionBefore));
    check.versionAfter = QString::fromStdString(data::versionText(report->versionAfter));
    if (!report->ok) {
        check.failedStep = QString::fromStdString(data::versionText(report->failedVersion));
        // The report may name a failed version without an error; check.error then keeps its
        // initial value.
        if (report->failure) {
            check.error = toDataError(*report->failure);
        }
    }
    return check;
}

}  // namespace almanor::app
