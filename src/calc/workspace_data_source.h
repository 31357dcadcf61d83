// The calculation's data source over a data workspace: the editor's line set
// is a cursor of the workspace (the `recipeedit` view of the loaded recipe,
// unsaved changes included); everything else is read from the stored tables
// through cursors of this source's own, found by index seeks.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "calc/data_source.h"
#include "data/result.h"
#include "data/workspace.h"

namespace almanor::calc {

class WorkspaceDataSource final : public CalcDataSource {
  public:
    // Opens the stored tables under aliases of its own (`NutriSource`,
    // `RecipeList`, ...) in the workspace. The line set is read from the cursor
    // open under `editorAlias` when calculating.
    static data::Result<std::unique_ptr<WorkspaceDataSource>> open(
        data::Workspace& workspace, std::string editorAlias = "recipeedit");
    ~WorkspaceDataSource() override;

    // Re-reads the stored tables when the database changed since the last
    // read, so that every calculation sees the data as it stands.
    data::Status refresh();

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
    explicit WorkspaceDataSource(data::Workspace& workspace, std::string editorAlias);
    data::Status openCursors();

    data::Workspace& workspace_;
    std::string editorAlias_;
    data::Cursor* ingredients_ = nullptr;
    data::Cursor* lines_ = nullptr;
    data::Cursor* recipes_ = nullptr;
    data::Cursor* links_ = nullptr;
    data::Cursor* allergens_ = nullptr;
    data::Cursor* units_ = nullptr;
    std::array<int, kFieldCount> valueColumns_{};
    int nameColumn_ = -1;
    int shortdecColumn_ = -1;
    int fulldecColumn_ = -1;
    IngredientRecord ingredient_;
    RecipeRecord recipe_;
    std::int64_t seenChanges_ = -1;
};

}  // namespace almanor::calc
