#include "reference/import/referencebuilder.h"

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <system_error>

#include "data/database.h"
#include "data/datadir.h"
#include "data/filelock.h"
#include "data/nutrients.h"
#include "data/schema.h"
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

data::Result<data::Value> conform(const data::TableDef& table, const char* field,
                                  data::Value value) {
    return data::conformValue(*table.field(field), std::move(value));
}

data::Status writeGroups(data::Connection& c, const data::TableDef& groupTable,
                         const std::vector<GroupRow>& groups) {
    auto insert =
        c.prepare("INSERT INTO foodgroups (id, parentid, name, image) VALUES (?, ?, ?, ?)");
    if (!insert) {
        return insert.error();
    }
    for (const auto& g : groups) {
        auto name = conform(groupTable, "name", g.name);
        if (!name) {
            return name.error();
        }
        ALMANOR_TRY(insert->reset());
        ALMANOR_TRY(insert->bind(1, g.id));
        ALMANOR_TRY(insert->bind(2, static_cast<double>(g.parentId)));
        ALMANOR_TRY(insert->bind(3, *name));
        ALMANOR_TRY(insert->bind(4, kGroupImage));
        ALMANOR_TRY(insert->run());
    }
    return {};
}

data::Status writeFoods(data::Connection& c, const data::TableDef& foodTable,
                        const std::vector<FoodRow>& foods) {
    std::string sql = "INSERT INTO nutridat (id, parentid, name, image";
    std::string marks = "?, ?, ?, ?";
    for (const auto& field : data::kNutrientFields) {
        auto q = data::quoteIdentifier(field.name);
        if (!q) {
            return q.error();
        }
        sql += ", " + *q;
        marks += ", ?";
    }
    sql += ") VALUES (" + marks + ")";
    auto insert = c.prepare(sql);
    if (!insert) {
        return insert.error();
    }
    std::vector<std::string> values(data::kNutrientFields.size());
    for (const auto& f : foods) {
        auto name = conform(foodTable, "name", f.name);
        if (!name) {
            return name.error();
        }
        std::fill(values.begin(), values.end(), std::string());
        for (const auto& [position, text] : f.values) {
            values[static_cast<std::size_t>(position)] = text;
        }
        ALMANOR_TRY(insert->reset());
        ALMANOR_TRY(insert->bind(1, f.id));
        ALMANOR_TRY(insert->bind(2, static_cast<double>(f.groupId)));
        ALMANOR_TRY(insert->bind(3, *name));
        ALMANOR_TRY(insert->bind(4, kFoodImage));
        for (std::size_t i = 0; i < values.size(); ++i) {
            ALMANOR_TRY(insert->bind(static_cast<int>(i) + 5, std::string_view(values[i])));
        }
        ALMANOR_TRY(insert->run());
    }
    return {};
}

data::Status writeNotes(data::Connection& c, const std::vector<NoteRow>& notes) {
    auto insert = c.prepare("INSERT INTO ndnotes (id, ndid, ndacro, content) VALUES (?, ?, ?, ?)");
    if (!insert) {
        return insert.error();
    }
    std::int64_t noteId = 0;
    for (const auto& n : notes) {
        ALMANOR_TRY(insert->reset());
        ALMANOR_TRY(insert->bind(1, ++noteId));
        ALMANOR_TRY(insert->bind(2, n.foodId));
        ALMANOR_TRY(insert->bind(3, std::string_view(n.acronym)));
        ALMANOR_TRY(insert->bind(4, std::string_view(n.content)));
        ALMANOR_TRY(insert->run());
    }
    return {};
}

data::Status writeRows(data::Workspace& ws, const ImportRows& rows) {
    data::Database& db = ws.database();
    data::Connection& c = db.connection();
    std::optional<data::Result<data::Transaction>> tx;
    if (!c.inTransaction()) {
        tx.emplace(data::Transaction::begin(c));
        if (!*tx) {
            return tx->error();
        }
    }
    const data::TableDef* foodTable = db.table("nutridat");
    const data::TableDef* groupTable = db.table("foodgroups");
    const data::TableDef* noteTable = db.table("ndnotes");
    if (foodTable == nullptr || groupTable == nullptr || noteTable == nullptr) {
        return makeError(ErrorCode::NotFound,
                         data::message(ALMANOR_TEXT("almanor::reference",
                                                    "the reference database lacks a table")));
    }
    ALMANOR_TRY(writeGroups(c, *groupTable, rows.groups));
    ALMANOR_TRY(writeFoods(c, *foodTable, rows.foods));
    ALMANOR_TRY(writeNotes(c, rows.notes));
    if (tx) {
        ALMANOR_TRY((*tx)->commit());
    }
    return {};
}

// Removes work folders of earlier runs that ended without finishing.
void removeStaleWorkFolders(const fs::path& parent) {
    std::error_code ec;
    for (fs::directory_iterator it(parent, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind(kImportWorkPrefix, 0) != 0 || !it->is_directory(ec)) {
            continue;
        }
        auto lock = data::FileLock::open(it->path() / kOwnerLockName);
        if (lock) {
            auto taken = lock->tryLock(0, 1, data::LockKind::Exclusive);
            if (!taken || !*taken) {
                continue;  // a run that is still going
            }
            lock->close();
        }
        std::error_code removeError;
        fs::remove_all(it->path(), removeError);
    }
}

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

void ReferenceBuilder::step(std::string_view name) const {
    if (options_.onStep) {
        options_.onStep(name);
    }
}

data::Status ReferenceBuilder::chooseTarget(const fs::path& directory) {
    std::error_code ec;
    const fs::path target = fs::absolute(directory, ec).lexically_normal();
    if (ec || target.filename().empty()) {
        return makeError(
            ErrorCode::InvalidArgument,
            data::message(ALMANOR_TEXT("almanor::reference", "cannot use \"%1\" as a folder name"),
                          {directory.string()}));
    }
    ALMANOR_TRY(checkTarget(target));
    target_ = target;
    return {};
}

data::Result<fs::path> ReferenceBuilder::makeWorkFolder(const fs::path& parent) const {
    std::error_code ec;
    std::random_device random;
    for (int attempt = 0; attempt < kWorkFolderAttempts; ++attempt) {
        fs::path candidate = parent / (std::string(kImportWorkPrefix) + std::to_string(random()) +
                                       "-" + std::to_string(random()));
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
    removeStaleWorkFolders(parent);
    auto work = makeWorkFolder(parent);
    if (!work) {
        return work.error();
    }
    auto owner = data::FileLock::open(*work / kOwnerLockName);
    if (owner) {
        (void)owner->tryLock(0, 1, data::LockKind::Exclusive);
    }
    auto status = buildIn(*work, rows);
    if (owner) {
        owner->close();
    }
    fs::remove_all(*work, ec);
    return status;
}

data::Status ReferenceBuilder::buildIn(const fs::path& work, const ImportRows& rows) const {
    data::InitOptions init;
    init.cipher = options_.cipher;
    init.schema = &data::referenceSchema();
    init.addRows = [&rows](data::Workspace& ws) { return writeRows(ws, rows); };
    const fs::path folder = work / "reference";
    ALMANOR_TRY(data::initDirectory(folder, init));
    step("built");
    std::error_code ec;
    // Leftovers of the creation that a reference folder does not need.
    fs::remove(folder / data::kLockFileName, ec);
    ALMANOR_TRY(checkTarget(target_));
    fs::rename(folder, target_, ec);
    if (ec) {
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
    platform::syncFolder(target_.parent_path());
    step("placed");
    return {};
}

}  // namespace almanor::reference
