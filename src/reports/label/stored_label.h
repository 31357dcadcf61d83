// The label of a stored recipe, over a data workspace: the recipe's row
// (name, portions per recipe, product type) and its saved lines, calculated
// as the recipe editor would. almanor-cli and the label window use it alike.
#pragma once

#include <cstdint>
#include <memory>

#include "calc/recipe.h"
#include "calc/workspace_data_source.h"
#include "data/result.h"
#include "data/workspace.h"
#include "reports/label/recipe_label.h"

namespace almanor::reports::label {

class StoredLabel {
  public:
    // Opens the recipe's row and lines in `workspace` (which must outlive
    // this); NotFound when there is no recipe (or only a heading) of that id.
    static data::Result<std::unique_ptr<StoredLabel>> open(data::Workspace& workspace,
                                                           std::int64_t recipeId);
    StoredLabel(const StoredLabel&) = delete;
    StoredLabel& operator=(const StoredLabel&) = delete;
    ~StoredLabel();

    const LabelRecipe& recipe() const { return row_; }
    // The label of the lines as they are stored now.
    LabelOutcome make(const LabelRequest& request);

  private:
    StoredLabel(data::Workspace& workspace, LabelRecipe row,
                std::unique_ptr<calc::WorkspaceDataSource> source);

    data::Workspace& workspace_;
    LabelRecipe row_;
    std::unique_ptr<calc::WorkspaceDataSource> source_;
    std::unique_ptr<calc::Recipe> recipe_;
};

}  // namespace almanor::reports::label
