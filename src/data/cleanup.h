// The data cleanup: finds orphans in the tree tables (rows whose parent or
// referenced row is missing), moves orphaned groups, ingredients and recipes
// under a root node "Orphans", deletes orphaned recipe lines and physically
// removes the deleted rows of the six tables it holds, in one transaction;
// then compacts the file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/database.h"
#include "data/message.h"
#include "data/result.h"
#include "data/uselock.h"
#include "data/wording.h"

namespace almanor::data {

// The six tables of the cleanup, held exclusively while it is open.
inline constexpr std::string_view kCleanupTables[] = {"foodgroups", "nutridat",  "recipegroup",
                                                      "recipelist", "allergens", "alookup"};
inline constexpr std::string_view kOrphansName = "Orphans";

struct OrphanReport {
    std::vector<std::string> foodGroups;  // names, trailing blanks removed, in id order
    std::vector<std::string> ingredients;
    std::vector<std::string> recipes;
    int missingRecipes = 0;      // lines whose recipe is missing
    int missingSubRecipes = 0;   // lines naming a missing sub-recipe
    int missingIngredients = 0;  // lines naming a missing ingredient

    bool ingredientOrphans() const { return !foodGroups.empty() || !ingredients.empty(); }
    bool recipeOrphans() const { return !recipes.empty(); }
    bool lineOrphans() const { return missingRecipes + missingSubRecipes + missingIngredients > 0; }
    // The report, every line ending with carriage return and line feed; its
    // texts worded by `wording` (English unless told otherwise).
    std::string text(const MessageWording& wording = englishWording) const;
};

// What the cleanup screen and command tell the user at the end of a run.
namespace texts {

constexpr TextSource cleanupSucceeded() {
    return ALMANOR_TEXT("almanor::data", "Cleanup completed successfully");
}
constexpr TextSource cleanupFailed() {
    return ALMANOR_TEXT("almanor::data", "Could not complete cleanup");
}
constexpr TextSource cleanupSaveFailed() {
    return ALMANOR_TEXT("almanor::data", "Could not update the Tables");
}

}  // namespace texts

struct CleanupResult {
    OrphanReport found;            // what the cleanup repaired
    std::int64_t removedRows = 0;  // deleted rows physically removed
    bool compacted = false;        // the file was compacted
};

class Cleanup {
  public:
    // Opens the database and takes exclusive use of the six tables; another
    // holder of any of them gives ErrorCode::InUse.
    static Result<std::unique_ptr<Cleanup>> open(const std::filesystem::path& directory,
                                                 const std::optional<CipherSettings>& cipher);

    ~Cleanup();
    Cleanup(const Cleanup&) = delete;
    Cleanup& operator=(const Cleanup&) = delete;

    // The check; changes nothing. What it found is kept for run().
    Result<OrphanReport> findOrphans();
    // "Clean Up": all repairs in one transaction (nothing stored on failure),
    // then compacts the file so that it shrinks. It repairs what the last
    // findOrphans() found when the database has not changed since (the six
    // tables are held, so nobody else can change them); otherwise, and when
    // there was no search, it searches first.
    Result<CleanupResult> run();

    Database& database() { return *db_; }

  private:
    struct Found;
    Cleanup();
    Result<Found> find();
    // The kept search when it still holds, else a new one.
    Result<std::unique_ptr<Found>> takeFound();

    std::vector<UseLock> locks_;
    std::unique_ptr<Database> db_;
    std::unique_ptr<Found> kept_;
};

}  // namespace almanor::data
