/*
 * Builds a reference folder from imported rows in a randomly named work folder beside the target
 * and renames it into place at the end. chooseTarget has to succeed before build, because build
 * takes the parent folder and the final name from the target it stored. Each work folder carries a
 * lock file that its run keeps locked, which lets other runs tell a folder in use from a leftover.
 * The rows reach the database through callbacks that fill one record at a time.
 */
#include "reference/import/referencebuilder.h"

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <system_error>
#include <variant>

#include "data/database.h"
#include "data/datadir.h"
#include "data/filelock.h"
#include "data/nutrients.h"
#include "data/schema.h"
#include "data/store_reads.h"
#include "data/value.h"
#include "data/workspace.h"
#include "reference/import/import_text.h"

#include "platform/file_system.h"

namespace almanor::reference {

namespace fs = std::filesystem;
using data::ErrorCode;
using data::makeError;

namespace {

constexpr double kFoodImage = 1;   // a reference food, as it is taken over
constexpr double kGroupImage = 4;  // a group of the reference tree
constexpr std::string_view kOwnerLockName = "owner.lck";
constexpr int kWorkFolderAttempts = 16;
constexpr std::size_t kFirstValue = 4;  // a food's values follow id, parentid, name, image

// The field is dereferenced without a check, so `field` has to be one that the table's definition
// has.
data::Result<data::Value> conform(const data::TableDef& table, const char* field,
                                  data::Value value) {
    return data::conformValue(*table.field(field), std::move(value));
}

// Puts a text into a value, reusing the text it holds.
void setText(data::Value& value, std::string_view text) {
    if (auto* held = std::get_if<std::string>(&value)) {
        held->assign(text);
    } else {
        value = std::string(text);
    }
}

// The callback refers to the table definition and the list instead of copying them, so both must
// outlive the use of the returned rows. A name that does not conform makes the callback return
// that error.
data::NewRows groupRows(const data::TableDef& groupTable, const std::vector<GroupRow>& groups) {
    return {"foodgroups",
            {"id", "parentid", "name", "image"},
            groups.size(),
            [&table = groupTable, &list = groups](
                std::size_t row, std::vector<data::Value>& values) -> data::Status {
                const GroupRow& g = list[row];
                auto name = conform(table, "name", g.name);
                if (!name) {
                    return name.error();
                }
                values[0] = g.id;
                values[1] = static_cast<double>(g.parentId);
                values[2] = std::move(*name);
                values[3] = kGroupImage;
                return {};
            }};
}

// The order of the fields fixes the index of each value: four leading fields, the nutrients in the
// order of kNutrientFields, and the food's code last. A field added to the list has to be matched
// in the callback and in kFirstValue.
data::NewRows foodRows(const data::TableDef& foodTable, const std::vector<FoodRow>& foods) {
    std::vector<std::string> fields = {"id", "parentid", "name", "image"};
    for (const auto& field : data::kNutrientFields) {
        fields.emplace_back(field.name);
    }
    fields.emplace_back("foodcode");
    return {"nutridat", std::move(fields), foods.size(),
            [&table = foodTable, &list = foods](std::size_t row,
                                                std::vector<data::Value>& values) -> data::Status {
                const FoodRow& f = list[row];
                auto name = conform(table, "name", f.name);
                if (!name) {
                    return name.error();
                }
                values[0] = f.id;
                values[1] = static_cast<double>(f.groupId);
                values[2] = std::move(*name);
                values[3] = kFoodImage;
                // The values may still hold the texts of another row, and a food lists only the
                // nutrients it has, so every nutrient is emptied before the food's own are put in.
                // The loop stops one short of the end because the last value is the code.
                for (std::size_t i = kFirstValue; i + 1 < values.size(); ++i) {
                    setText(values[i], {});
                }
                setText(values.back(), data::utf8Left(f.code, static_cast<std::size_t>(
                                                                  data::kReferenceFoodCodeWidth)));
                for (const auto& [position, text] : f.values) {
                    // Positions count from the first nutrient: position 0 goes to values[4],
                    // position 3 to values[7].
                    setText(values[kFirstValue + static_cast<std::size_t>(position)], text);
                }
                return {};
            }};
}

data::NewRows noteRows(const std::vector<NoteRow>& notes) {
    return {"ndnotes",
            {"id", "ndid", "ndacro", "content"},
            notes.size(),
            [&list = notes](std::size_t row, std::vector<data::Value>& values) -> data::Status {
                const NoteRow& n = list[row];
                // Ids count from 1 in list order, so the note at row 0 gets id 1.
                values[0] = static_cast<std::int64_t>(row) + 1;
                values[1] = n.foodId;
                setText(values[2], n.acronym);
                setText(values[3], n.content);
                return {};
            }};
}

data::Status writeRows(data::Workspace& ws, const ImportRows& rows) {
    data::Database& db = ws.database();
    const data::TableDef* foodTable = db.table("nutridat");
    const data::TableDef* groupTable = db.table("foodgroups");
    const data::TableDef* noteTable = db.table("ndnotes");
    // All three tables are looked up before the first row is appended, so a missing one is refused
    // with nothing written.
    if (foodTable == nullptr || groupTable == nullptr || noteTable == nullptr) {
        return makeError(ErrorCode::NotFound,
                         data::message(ALMANOR_TEXT("almanor::reference",
                                                    "the reference database lacks a table")));
    }
    return data::appendRows(db, {groupRows(*groupTable, rows.groups),
                                 foodRows(*foodTable, rows.foods), noteRows(rows.notes)});
}

// Removes work folders of earlier runs that ended without finishing.
void removeStaleWorkFolders(const fs::path& parent) {
    std::error_code ec;
    // Cleaning is done as far as it goes: a parent that cannot be listed ends the loop, and no
    // error reaches the caller.
    for (fs::directory_iterator it(parent, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // A search backwards from position 0 can match only at the very start, so this tests for
        // the prefix.
        if (name.rfind(kImportWorkPrefix, 0) != 0 || !it->is_directory(ec)) {
            continue;
        }
        auto lock = data::FileLock::open(it->path() / kOwnerLockName);
        if (lock) {
            // build holds this same range locked while it works. A lock that is refused and an
            // attempt that fails both count as a folder in use, which is left alone.
            auto taken = lock->tryLock(0, 1, data::LockKind::Exclusive);
            if (!taken || !*taken) {
                continue;  // a run that is still going
            }
            // The lock file lies inside the folder to be removed, and on Windows an open file can
            // keep its folder from going.
            lock->close();
        }
        std::error_code removeError;
        fs::remove_all(it->path(), removeError);
    }
}

// A missing target and an empty folder both pass. It is asked twice, when the target is chosen and
// again just before the rename, because the folder can change in between.
data::Status checkTarget(const fs::path& directory) {
    std::error_code ec;
    auto status = fs::status(directory, ec);
    if (!fs::exists(status)) {
        return {};
    }
    if (!fs::is_directory(status)) {
        return makeError(ErrorCode::AlreadyExists,
                         data::message(ALMANOR_TEXT("almanor::reference",
                                                    "\"%1\" is a file, not a folder; name a new "
                                                    "folder for the reference data"),
                                       {directory.string()}));
    }
    if (!fs::is_empty(directory, ec)) {
        return makeError(ErrorCode::AlreadyExists,
                         data::message(ALMANOR_TEXT("almanor::reference",
                                                    "the folder \"%1\" is not empty; name a new "
                                                    "folder for the reference data"),
                                       {directory.string()}));
    }
    return {};
}

}  // namespace

// Reports progress to the caller if a callback is set: "built" comes before the move into place,
// "placed" after it.
void ReferenceBuilder::step(std::string_view name) const {
    if (options_.onStep) {
        options_.onStep(name);
    }
}

// The target is stored only once it has passed the checks, so a refusal leaves an earlier choice
// as it was.
data::Status ReferenceBuilder::chooseTarget(const fs::path& directory) {
    std::error_code ec;
    // Normalizing resolves dots first, so "/a/.." becomes "/". A root has no file name and is
    // refused, since the finished folder must be renamed to a name within a parent.
    const fs::path target = fs::absolute(directory, ec).lexically_normal();
    if (ec || target.filename().empty()) {
        return makeError(
            ErrorCode::InvalidArgument,
            data::message(ALMANOR_TEXT("almanor::reference", "cannot use \"%1\" as a folder name"),
                          {directory.string()}));
    }
    ALMANOR_TRY(checkTarget(target));
    target_ = target;
    // Work folders that runs stopped by force left beside it go, whatever this run does.
    removeStaleWorkFolders(target_.parent_path());
    return {};
}

data::Result<fs::path> ReferenceBuilder::makeWorkFolder(const fs::path& parent) const {
    std::error_code ec;
    std::random_device random;
    for (int attempt = 0; attempt < kWorkFolderAttempts; ++attempt) {
        fs::path candidate = parent / (std::string(kImportWorkPrefix) + std::to_string(random()) +
                                       "-" + std::to_string(random()));
        // A false result without an error means that a folder of this name exists already, so
        // another random name is tried. A real error, such as a parent that cannot be written,
        // would recur and ends the attempts at once.
        if (fs::create_directory(candidate, ec)) {
            return candidate;
        }
        if (ec) {
            return makeError(ErrorCode::Io,
                             data::message(ALMANOR_TEXT("almanor::reference",
                                                        "cannot write in the folder \"%1\": %2"),
                                           {parent.string(), ec.message()}));
        }
    }
    return makeError(
        ErrorCode::Io,
        data::message(ALMANOR_TEXT("almanor::reference", "cannot make a work folder in \"%1\""),
                      {parent.string()}));
}

// Whatever buildIn returns, the lock is closed, the work folder removed and the callback told, and
// only then is the status handed back. An early return put between these steps would leave the
// work folder behind.
data::Status ReferenceBuilder::build(const ImportRows& rows) {
    std::error_code ec;
    const fs::path parent = target_.parent_path();
    fs::create_directories(parent, ec);
    if (ec) {
        return makeError(
            ErrorCode::Io,
            data::message(ALMANOR_TEXT("almanor::reference", "cannot make the folder \"%1\": %2"),
                          {parent.string(), ec.message()}));
    }
    // This comes before the run makes its own work folder, which therefore cannot be among those
    // removed.
    removeStaleWorkFolders(parent);
    auto work = makeWorkFolder(parent);
    if (!work) {
        return work.error();
    }
    if (options_.onWorkFolder) {
        options_.onWorkFolder(*work);
    }
    // Marks the folder as in use for the cleaning done by other runs. The lock has to be held
    // until buildIn is through.
    auto owner = data::FileLock::open(*work / kOwnerLockName);
    if (owner) {
        (void)owner->tryLock(0, 1, data::LockKind::Exclusive);
    }
    auto status = buildIn(*work, rows);
    // Closed before the removal, since the lock file is part of what is removed.
    if (owner) {
        owner->close();
    }
    // After a success the finished folder has already been renamed out of here, so only the
    // remains go. After a failure this discards the partly built database. An error of the removal
    // does not change the result.
    fs::remove_all(*work, ec);
    if (options_.onWorkFolder) {
        // An empty path tells the caller that there is no work folder any more.
        options_.onWorkFolder({});
    }
    return status;
}

// Creates the database with its rows, checks the target again and moves the folder. Every failure
// up to the rename leaves the target untouched, and the caller clears the work folder.
data::Status ReferenceBuilder::buildIn(const fs::path& work, const ImportRows& rows) const {
    data::InitOptions init;
    init.cipher = options_.cipher;
    init.schema = &data::referenceSchema();
    init.addRows = [&rows](data::Workspace& ws) { return writeRows(ws, rows); };
    // A folder of its own inside the work folder, so that the rename moves the reference data
    // alone and the owner's lock file stays behind.
    const fs::path folder = work / "reference";
    ALMANOR_TRY(data::initDirectory(folder, init));
    step("built");
    std::error_code ec;
    // Leftovers of the creation that a reference folder does not need.
    fs::remove(folder / data::kLockFileName, ec);
    // Building takes time in which something else may have filled the target.
    ALMANOR_TRY(checkTarget(target_));
    // On POSIX systems a rename replaces an empty folder but fails on a filled one, which covers
    // the moment between the check and the move. Work folder and target share a parent, so the
    // data is normally renamed and not copied.
    fs::rename(folder, target_, ec);
    if (ec) {
        // Systems differ in which of the two codes they give for a filled folder, so both lead to
        // the same message.
        if (ec == std::errc::directory_not_empty || ec == std::errc::file_exists) {
            return makeError(ErrorCode::AlreadyExists,
                             data::message(ALMANOR_TEXT("almanor::reference",
                                                        "the folder \"%1\" was filled while the "
                                                        "reference data was built; nothing was "
                                                        "changed"),
                                           {target_.string()}));
        }
        return makeError(ErrorCode::Io,
                         data::message(ALMANOR_TEXT("almanor::reference",
                                                    "cannot move the reference data into \"%1\": "
                                                    "%2"),
                                       {target_.string(), ec.message()}));
    }
    // The rename changed an entry of the parent, so the parent is what gets synced.
    platform::syncFolder(target_.parent_path());
    step("placed");
    return {};
}

}  // namespace almanor::reference
