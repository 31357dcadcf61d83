// Structure verification and upgrade of a data directory's database: the
// update steps and utility operations compiled into the program, the in-line
// structure checks, and the structures of earlier versions.
//
// Versions are compared as integer tenths ("4.2" is 42, "10.5" is 105). Each
// update step runs in one transaction together with the raising of the
// version mark, so a database is always at the last step that succeeded.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/ciphersettings.h"
#include "data/database.h"
#include "data/result.h"
#include "data/schema.h"

namespace almanor::data {

// The numeric value of a version text in tenths, as the database comment is
// read: leading blanks skipped, digits, an optional point and digits; whatever
// follows is ignored; "" or text without a number counts as 0. Rounded half up
// to the tenth.
int versionTenths(std::string_view text);
// The version mark for a number of tenths, with its decimal at any size:
// 0 "0.0", 42 "4.2", 105 "10.5".
std::string versionText(int tenths);
// The build's expected version (kFilesVersion) in tenths; 0 switches the
// upgrade off.
int expectedVersionTenths();

// One update step: brings a database to `version`. It runs against the open
// database inside the runner's transaction and must not commit.
struct UpdateStep {
    int version = 0;  // tenths
    std::string description;
    std::function<Status(Database&)> run;
};

// A utility operation: runs at every verification, without a version.
struct UtilityOperation {
    std::string description;
    std::function<Status(Database&)> run;
};

// The update steps of this build, ascending by version; and its utilities.
const std::vector<UpdateStep>& shippedUpdateSteps();
const std::vector<UtilityOperation>& shippedUtilityOperations();

// The structure of the database at an earlier version (tenths): what this
// build's steps start from. Versions of this build: 0, 10, 20, 30, 40, 41, 42, 43.
// The schema's version is the comment such a database carries ("" for 0).
SchemaDef structureAtVersion(int tenths);

// What happened during a verification, as it happens.
struct UpgradeEvent {
    enum class Kind { Utility, Step };
    Kind kind = Kind::Step;
    int version = 0;  // the step's version (tenths); 0 for utilities
    std::string description;
    bool ok = true;
    std::optional<Error> error;
};

struct UpgradeOptions {
    // nullptr: the shipped steps and utilities.
    const std::vector<UpdateStep>* steps = nullptr;
    const std::vector<UtilityOperation>* utilities = nullptr;
    // The version to bring the database to; nullopt: the build's.
    std::optional<int> expectedVersion;
    // Told of each utility and step as it ends.
    std::function<void(const UpgradeEvent&)> progress;
    // Test points: "before 4.1" (the step's transaction has begun), "inside 4.1"
    // (the step and its mark are written, not committed), "after 4.1" (committed).
    std::function<void(std::string_view point)> testPoint;
};

struct UpgradeReport {
    int versionBefore = 0;
    int versionAfter = 0;
    int expected = 0;
    bool newer = false;  // the database is newer than this build: left as it is
    bool ok = true;      // usable at the expected version (or newer)
    std::vector<UpgradeEvent> events;
    // The failure that made `ok` false (a step, or the structure check).
    std::optional<Error> failure;
    int failedVersion = 0;  // the step that failed (tenths), 0 when none
    bool utilitiesFailed = false;
};

// Runs the utility operations (each in its own transaction) and, when the
// database is older than expected, the due update steps; each step takes the
// database exclusively and fails while another user has it open. A database
// newer than this build is left exactly as it is: no utility, no step. Expected failures
// are in the report; the Result fails only when the database cannot be read.
Result<UpgradeReport> verifyStructures(Database& database, const UpgradeOptions& options = {});
// Opens the directory's database on a connection of its own, verifies it and
// closes it. Failing to open is the Result's error.
Result<UpgradeReport> verifyStructures(const std::filesystem::path& directory,
                                       const std::optional<CipherSettings>& cipher,
                                       const UpgradeOptions& options = {});

// The due steps (version above `version`, tenths) in order, stopping at the
// first that fails; the mark is raised with each. Adds to `report`.
void runUpdates(Database& database, int version, const std::vector<UpdateStep>& steps,
                const UpgradeOptions& options, UpgradeReport& report);
// Every utility in order, stopping at the first that fails; true when all succeeded.
bool runUtilities(Database& database, const std::vector<UtilityOperation>& utilities,
                  const UpgradeOptions& options, UpgradeReport& report);

// The in-line structure checks, each field checked and added on its own:
// declaration fields and `expandthis` of nutridat, `prefs` and declarations
// of recipegroup, `expandthis` of recipelist, the view recipeedit made anew,
// ndecview and rdecview where absent, the "NUTRIINGR" print field undeleted,
// and `quan` of recipelist widened from N(7,2) to N(8,2). Runs inside the
// caller's transaction.
Status verifyOldStructures(Database& database);

}  // namespace almanor::data
