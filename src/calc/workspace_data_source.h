// The calculation's data source over a data workspace: the editor's line set
// is a cursor of the workspace (the `recipeedit` view of the loaded recipe,
// unsaved changes included); every stored row the calculation asks for is read
// by its id when first asked for (data::RecipeClosureReads) and kept until the
// database changes. So a calculation reads its recipe's closure only: its
// lines, its sub-recipes' lines, the ingredients they name and their allergen
// links (with the allergen names and the small table of units), never a
// whole table.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "calc/data_source.h"
#include "data/recipeclosurereads.h"
#include "data/result.h"
#include "data/workspace.h"

namespace almanor::calc {

class WorkspaceDataSource final : public CalcDataSource {
  public:
    // The line set is read from the cursor open under `editorAlias` when
    // calculating.
    static data::Result<std::unique_ptr<WorkspaceDataSource>> open(
        data::Workspace& workspace, std::string editorAlias = "recipeedit");
    ~WorkspaceDataSource() override;

    // Opening reads the closure of the line set as it stands then. When the
    // database changed since, refresh() forgets every row read and reads the
    // closure of the line set again, so that every calculation sees the data
    // as it stands; rows asked for later (a line added since) are read then.
    data::Status refresh();
    // Whether the database changed since the last read (refresh() would
    // forget what was read).
    data::Result<bool> changed();

    // The first read of the store that failed since the source was opened or
    // last refreshed; the rows it should have given read as absent. A caller
    // checks it after a calculation.
    data::Status readStatus() const;

    void editorLines(std::vector<RecipeLine>& out) override;
    void recipeLines(std::int64_t recipeId, std::vector<RecipeLine>& out) override;
    const IngredientRecord* ingredient(std::int64_t id) override;
    const RecipeRecord* recipeRow(std::int64_t id) override;
    void allergenLinks(std::int64_t itemId, bool itemIsRecipe,
                       std::vector<std::int64_t>& out) override;
    std::optional<std::string> allergenName(std::int64_t id) override;
    std::string unitText(std::string_view fieldName) override;
    std::string fieldCaption(std::string_view fieldName) override;

  private:
    struct StoredIngredient {
        std::array<std::string, kFieldCount> values;
        std::string name;
        std::string shortdec;
        std::string fulldec;
        IngredientRecord record;  // views into the strings above
    };
    struct StoredRecipe {
        std::string name;
        std::string shortdec;
        std::string fulldec;
        RecipeRecord record;
    };

    WorkspaceDataSource(data::Workspace& workspace, std::string editorAlias);
    void forget();
    // Reads the rows of the closure of the line set, in one read of the store.
    data::Status readClosure();
    data::Status readClosureRows();
    const std::vector<RecipeLine>& storedLines(std::int64_t recipeId);
    // Keeps the first failure; false when `status` failed.
    bool noteRead(const data::Status& status);
    const std::vector<data::RecipeClosureReads::Link>& linksOf(std::int64_t itemId);

    data::Workspace& workspace_;
    std::string editorAlias_;
    data::RecipeClosureReads reads_;
    // What was read, by id; null entries for ids that have no row.
    std::unordered_map<std::int64_t, std::unique_ptr<StoredIngredient>> ingredients_;
    std::unordered_map<std::int64_t, std::unique_ptr<StoredRecipe>> recipes_;
    std::unordered_map<std::int64_t, std::vector<RecipeLine>> lines_;
    std::unordered_map<std::int64_t, std::vector<data::RecipeClosureReads::Link>> links_;
    std::unordered_map<std::int64_t, std::optional<std::string>> allergenNames_;
    // Each unit's key folded as the index compares it (case, trailing blanks).
    std::optional<std::vector<std::pair<std::string, std::string>>> units_;
    std::vector<data::Value> values_;
    std::vector<std::vector<data::Value>> rows_;
    std::optional<data::Error> failure_;
    std::int64_t seenChanges_ = -1;
};

}  // namespace almanor::calc
