#include "data/datadir.h"

#include <fstream>
#include <random>
#include <system_error>

#include "data/database.h"
#include "data/filelock.h"
#include "data/nutrients.h"
#include "data/reference_lists.h"
#include "data/server_config.h"
#include "data/workspace.h"
#include "platform/file_system.h"

namespace almanor::data {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kOwnerLockName = "owner.lck";

Status writeNutrientNames(Workspace& ws) {
    auto units = ws.use("nlookup", "", CursorOptions::unbuffered());
    if (!units) {
        return units.error();
    }
    for (const auto& field : kNutrientFields) {
        ALMANOR_TRY(appendRow(**units, {{"acro", std::string(field.name)},
                                        {"name", std::string(field.caption)},
                                        {"unit", std::string(field.unit)}}));
    }
    return {};
}

// The rows a new database starts with, for the tables it has.
Status writeReferenceRows(Workspace& ws) {
    if (!ws.database().hasTable("allergens")) {
        return writeNutrientNames(ws);
    }
    ALMANOR_TRY(writeNutrientNames(ws));
    auto params = ws.use("repparams", "", CursorOptions::unbuffered());
    if (!params) {
        return params.error();
    }
    ALMANOR_TRY(appendRow(**params, {}));
    auto printFields = ws.use("pfields", "", CursorOptions::unbuffered());
    if (!printFields) {
        return printFields.error();
    }
    ALMANOR_TRY(appendRow(**printFields, {{"code", std::string("NUTRIINGR")}}));

    auto allergens = ws.use("allergens", "", CursorOptions::unbuffered());
    if (!allergens) {
        return allergens.error();
    }
    for (const auto& name : mandatedAllergens()) {
        ALMANOR_TRY(appendRow(
            **allergens,
            {{"name", name}, {"mandated", true}, {"usname", std::string(usAllergenName(name))}}));
    }
    auto words = ws.use("allergenlookup", "", CursorOptions::unbuffered());
    if (!words) {
        return words.error();
    }
    for (const auto& word : allergenWords()) {
        ALMANOR_TRY(appendRow(
            **words,
            {{"in", word.in}, {"action", static_cast<double>(word.action)}, {"out", word.out}}));
    }
    return {};
}

std::string quoted(const fs::path& path) {
    return "\"" + path.string() + "\"";
}

// A refusal of the operating system: `text` names what was tried with %1
// (the path) and ends with ": %2", the system's reason.
Error ioError(TextSource text, const std::string& path, const std::error_code& ec) {
    return makeError(ErrorCode::Io, message(text, {path, ec.message()}), ec.value());
}

Error cannotPlaceDatabase(const std::error_code& ec) {
    return makeError(
        ErrorCode::Io,
        message(ALMANOR_TEXT("almanor::data", "cannot move the new database into place: %1"),
                {ec.message()}),
        ec.value());
}

Error cannotRemoveLeftover(const fs::path& path, const std::error_code& ec) {
    return ioError(ALMANOR_TEXT("almanor::data",
                                "cannot remove %1, left by an interrupted creation of a data "
                                "directory: %2"),
                   path.string(), ec);
}

Error justTaken(const fs::path& directory) {
    return makeError(ErrorCode::AlreadyExists,
                     message(ALMANOR_TEXT("almanor::data",
                                          "the folder %1 was just made a data directory by "
                                          "another run; nothing was changed"),
                             {quoted(directory)}));
}

// Whether the work folder `folder` belongs to a run that is still going.
// Holders keep an exclusive lock on its owner file for as long as they run.
bool workFolderInUse(const fs::path& folder) {
    // Tests for a live owner by trying to take its lock. Only a lock that is refused because
    // someone holds it counts as in use; an error while trying does not.
    auto lock = FileLock::open(folder / kOwnerLockName);
    if (!lock) {
        return false;  // cannot even be opened: no live run can hold it either
    }
    auto taken = lock->tryLock(0, 1, LockKind::Exclusive);
    return taken && !*taken;
}

// Moves `from` to `to` when `to` does not exist, in one step; false when it
// exists (nothing moved).
Result<bool> placeWithoutReplacing(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    const bool moved = platform::placeWithoutReplacing(from, to, ec);
    if (ec) {
        return cannotPlaceDatabase(ec);
    }
    return moved;
}

Status checkFolderIsFree(const fs::path& directory, std::vector<fs::path>& leftovers) {
    std::error_code ec;
    fs::directory_iterator it(directory, ec);
    if (ec) {
        return ioError(ALMANOR_TEXT("almanor::data", "cannot read the folder %1: %2"),
                       quoted(directory), ec);
    }
    bool holdsDatabase = false;
    bool namesServer = false;
    std::vector<fs::path> others;
    std::vector<fs::path> ownFiles;
    std::vector<fs::path> journals;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        const fs::path entry = it->path();
        const std::string name = entry.filename().string();
        if (name == kDatabaseFileName) {
            // An empty file holds nothing: what a creation by an earlier
            // build left when it was cut short.
            auto size = fs::file_size(entry, ec);
            if (!ec && size == 0 && it->is_regular_file(ec)) {
                ownFiles.push_back(entry);
            } else {
                holdsDatabase = true;
            }
        } else if (name == std::string(kDatabaseFileName) + "-journal") {
            journals.push_back(entry);
        } else if (name.rfind(kInitWorkPrefix, 0) == 0 && it->is_directory(ec)) {
            if (workFolderInUse(entry)) {
                return makeError(ErrorCode::AlreadyExists,
                                 message(ALMANOR_TEXT("almanor::data",
                                                      "another run is making the folder %1 a data "
                                                      "directory just now; nothing was changed"),
                                         {quoted(directory)}));
            }
            // A work folder of a run that ended without finishing.
            fs::remove_all(entry, ec);
            if (ec) {
                return cannotRemoveLeftover(entry, ec);
            }
        } else if (name == kServerConfigFileName) {
            namesServer = true;
        } else if (name == kLockFileName || name == kSampleMarkerFileName ||
                   name.rfind(kServerConfigWorkPrefix, 0) == 0) {
            ownFiles.push_back(entry);
        } else {
            others.push_back(entry);
        }
    }
    if (ec) {
        return ioError(ALMANOR_TEXT("almanor::data", "cannot read the folder %1: %2"),
                       quoted(directory), ec);
    }
    if (holdsDatabase) {
        return makeError(ErrorCode::AlreadyExists,
                         message(ALMANOR_TEXT("almanor::data",
                                              "%1 already exists: the folder already holds a "
                                              "database; choose an empty folder or a new one"),
                                 {(directory / kDatabaseFileName).string()}));
    }
    if (namesServer) {
        return makeError(ErrorCode::AlreadyExists,
                         message(ALMANOR_TEXT("almanor::data",
                                              "the folder %1 already names a server database (it "
                                              "holds %2); choose an empty folder or a new one"),
                                 {quoted(directory), quoted(fs::path(kServerConfigFileName))}));
    }
    if (!others.empty()) {
        return makeError(ErrorCode::AlreadyExists,
                         message(ALMANOR_TEXT("almanor::data",
                                              "the folder %1 is not empty (it holds %2); choose "
                                              "an empty folder or a new one"),
                                 {quoted(directory), quoted(others.front().filename())}));
    }
    // Without a database, a lock file, a sample marker and a journal of an
    // empty file are what an interrupted creation left.
    leftovers.insert(leftovers.end(), ownFiles.begin(), ownFiles.end());
    leftovers.insert(leftovers.end(), journals.begin(), journals.end());
    return {};
}

Status writeFile(const fs::path& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) {
        return makeError(ErrorCode::Io, message(ALMANOR_TEXT("almanor::data", "cannot write %1"),
                                                {file.string()}));
    }
    return {};
}

using StepCall = std::function<void(std::string_view)>;

// Writes the rows every data directory starts with, and the caller's, into a
// database just made, in one transaction of its own connection: the one that
// made its tables when that is still open (a server's), committed here.
Status fillDatabase(std::unique_ptr<Database> db, const InitOptions& options,
                    const StepCall& step) {
    const bool inCreation = db->inCreation();
    step("schema");
    Workspace ws(std::move(db));
    auto status = [&]() -> Status {
        ALMANOR_TRY(ws.beginTransaction());
        ALMANOR_TRY(writeReferenceRows(ws));
        step("rows");
        if (options.addRows) {
            ALMANOR_TRY(options.addRows(ws));
        }
        ALMANOR_TRY(ws.endTransaction());
        return inCreation ? ws.database().commitCreation() : Status{};
    }();
    if (!status) {
        ws.rollback();
        ws.closeAll();
        return status;
    }
    step("committed");
    ws.closeAll();
    return {};
}

const SchemaDef& schemaOf(const InitOptions& options) {
    return options.schema != nullptr ? *options.schema : currentSchema();
}

// Builds the complete database in `work`.
Status buildDatabase(const fs::path& work, const InitOptions& options, const StepCall& step) {
    auto db = Database::create(work, options.cipher, schemaOf(options));
    if (!db) {
        return db.error();
    }
    return fillDatabase(std::move(*db), options, step);
}

// Makes the folder when missing and checks that it is free; removes what an
// interrupted creation left in it.
Status prepareFolder(const fs::path& directory, const StepCall& step) {
    std::error_code ec;
    if (fs::exists(directory, ec) && !fs::is_directory(directory, ec)) {
        return makeError(ErrorCode::AlreadyExists,
                         message(ALMANOR_TEXT("almanor::data",
                                              "%1 is a file, not a folder; choose an empty folder "
                                              "or a new one"),
                                 {quoted(directory)}));
    }
    fs::create_directories(directory, ec);
    if (ec) {
        return ioError(ALMANOR_TEXT("almanor::data", "cannot make the folder %1: %2"),
                       quoted(directory), ec);
    }
    step("folder");

    std::vector<fs::path> leftovers;
    ALMANOR_TRY(checkFolderIsFree(directory, leftovers));
    for (const auto& leftover : leftovers) {
        fs::remove_all(leftover, ec);
        if (ec) {
            return cannotRemoveLeftover(leftover, ec);
        }
    }
    return {};
}

// The work folder of one creation, held by its owner lock for as long as the
// creation runs, removed when it ends.
class WorkFolder {
  public:
    static Result<WorkFolder> make(const fs::path& directory) {
        auto folder = makeWorkFolder(directory, kInitWorkPrefix);
        if (!folder) {
            return folder.error();
        }
        WorkFolder work(directory, *folder);
        auto owner = FileLock::open(*folder / kOwnerLockName);
        if (owner) {
            (void)owner->tryLock(0, 1, LockKind::Exclusive);
            work.owner_ = std::move(*owner);
        }
        return work;
    }

    const fs::path& path() const { return path_; }

    // Moves the file `name` of the work folder into the directory without
    // replacing anything; false when the directory has one.
    Result<bool> place(std::string_view name) const {
        return placeWithoutReplacing(path_ / name, directory_ / name);
    }

    // Writes the small files that go beside the database, all of them before
    // any is placed, so that a full disk leaves nothing in the directory.
    Status writeFiles(const InitOptions& options) const {
        for (const auto& [name, text] : options.files) {
            ALMANOR_TRY(writeFile(path_ / name, text));
        }
        return {};
    }

    // Places the written files; `placed` gets those that this run put there.
    Status placeFiles(const InitOptions& options, std::vector<fs::path>& placed) const {
        for (const auto& [name, text] : options.files) {
            auto file = place(name);
            if (!file) {
                return file.error();
            }
            if (*file) {
                placed.push_back(directory_ / name);
            }
        }
        return {};
    }

    void remove() {
        if (owner_) {
            owner_->close();
        }
        std::error_code ec;
        fs::remove_all(path_, ec);
        platform::syncFolder(directory_);
    }

  private:
    WorkFolder(fs::path directory, fs::path path)
        : directory_(std::move(directory)), path_(std::move(path)) {}

    fs::path directory_;
    fs::path path_;
    std::optional<FileLock> owner_;
};

StepCall stepCall(const InitOptions& options) {
    return [&options](std::string_view name) {
        if (options.onStep) {
            options.onStep(name);
        }
    };
}

// Makes `directory` a data directory through a work folder in it: `build`
// makes the store there, leaving the file `placed` (the database, or the
// server's configuration), which moves into the directory without replacing
// anything, then the small files of `options`. `holds` tells whether a
// directory has such a file.
Status initThroughWorkFolder(const fs::path& directory, const InitOptions& options,
                             std::string_view placed,
                             const std::function<Status(const fs::path&, const StepCall&)>& build,
                             const std::function<bool(const fs::path&)>& holds) {
    const StepCall step = stepCall(options);
    ALMANOR_TRY(prepareFolder(directory, step));
    auto work = WorkFolder::make(directory);
    if (!work) {
        return work.error();
    }
    step("work");

    // The small files (the sample marker) go in before the store, so that a
    // run killed between the two leaves them without a store, which the next
    // creation takes for leftovers, and never a store without them.
    bool moved = false;
    std::vector<fs::path> placedFiles;
    auto status = [&]() -> Status {
        ALMANOR_TRY(build(work->path(), step));
        ALMANOR_TRY(work->writeFiles(options));
        ALMANOR_TRY(work->placeFiles(options, placedFiles));
        platform::syncFolder(directory);
        step("files");
        auto place = work->place(placed);
        if (!place) {
            return place.error();
        }
        if (!*place) {
            return justTaken(directory);
        }
        moved = true;
        platform::syncFolder(directory);
        step("placed");
        return {};
    }();

    if (!moved) {
        for (const auto& file : placedFiles) {
            std::error_code ec;
            fs::remove(file, ec);
        }
    }
    work->remove();
    if (!status && !moved && holds(directory)) {
        // Another run placed its store while this one was building.
        return justTaken(directory);
    }
    if (status) {
        step("done");
    }
    return status;
}

}  // namespace

Result<fs::path> makeWorkFolder(const fs::path& directory, std::string_view prefix) {
    std::random_device random;
    std::error_code ec;
    for (int attempt = 0; attempt < 16; ++attempt) {
        fs::path folder = directory / (std::string(prefix) + std::to_string(random()) + "-" +
                                       std::to_string(random()));
        if (fs::create_directory(folder, ec)) {
            return folder;
        }
        if (ec) {
            return ioError(ALMANOR_TEXT("almanor::data", "cannot write in the folder %1: %2"),
                           quoted(directory), ec);
        }
    }
    return makeError(ErrorCode::Io,
                     message(ALMANOR_TEXT("almanor::data", "cannot make a work folder in %1"),
                             {quoted(directory)}));
}

Status initDirectory(const fs::path& directory, const InitOptions& options) {
    return initThroughWorkFolder(
        directory, options, kDatabaseFileName,
        [&](const fs::path& work, const StepCall& step) -> Status {
            ALMANOR_TRY(buildDatabase(work, options, step));
            step("closed");
            return {};
        },
        [](const fs::path& dir) {
            std::error_code ec;
            return fs::exists(dir / kDatabaseFileName, ec);
        });
}

Status initServerDirectory(const fs::path& directory, std::string_view connection,
                           const InitOptions& options) {
    auto config = checkServerConnection(connection);
    if (!config) {
        return config.error();
    }
    return initThroughWorkFolder(
        directory, options, kServerConfigFileName,
        [&](const fs::path& work, const StepCall& step) -> Status {
            // The tables and the rows in one transaction, made as the work
            // folder's, so that nothing of the filling (its use locks) lands
            // in the directory before it is complete.
            auto db = Database::beginOnServer(work, *config, schemaOf(options));
            if (!db) {
                return db.error();
            }
            ALMANOR_TRY(fillDatabase(std::move(*db), options, step));
            step("closed");
            return writeServerConfig(work, connection);
        },
        [](const fs::path& dir) { return namesServer(dir); });
}

}  // namespace almanor::data
