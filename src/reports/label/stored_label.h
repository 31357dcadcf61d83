// The label of a stored recipe, over a data workspace: the recipe's row
// (name, portions per recipe, product type) and its saved lines, calculated
// as the recipe editor would. almanor-cli and the label window use it alike.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "calc/recipe.h"
#include "calc/workspace_data_source.h"
#include "data/result.h"
#include "data/workspace.h"
#include "reports/label/recipe_label.h"

namespace almanor::reports::label {

class UsLabelSource;
class UsStoredLabel;

// Where a label window's label comes from: the stored recipe, or the recipe
// as an editor holds it.
class LabelSource {
  public:
    virtual ~LabelSource() = default;
    virtual const LabelRecipe& recipe() const = 0;
    virtual LabelOutcome make(const LabelRequest& request) = 0;
    // A sentence for the user about what the label rests on ("" for none).
    virtual std::string note() const { return {}; }
    // The US label's source to go with this one, given the stored recipe's:
    // that one, or one that rests on the same lines as this.
    virtual std::unique_ptr<UsLabelSource> usSource(std::unique_ptr<UsStoredLabel> stored);
};

// A stored amount (hundredths) as an exact number.
Exact exactFromStored(double value);

// The stored recipe `recipeId` as a label reads it: its name, portions per
// recipe and product type; NotFound when there is no such recipe.
data::Result<LabelRecipe> readLabelRecipe(data::Workspace& workspace, std::int64_t recipeId);

class StoredLabel final : public LabelSource {
  public:
    // Opens the recipe's row and lines in `workspace` (which must outlive
    // this); NotFound when there is no recipe (or only a heading) of that id.
    static data::Result<std::unique_ptr<StoredLabel>> open(data::Workspace& workspace,
                                                           std::int64_t recipeId);
    StoredLabel(const StoredLabel&) = delete;
    StoredLabel& operator=(const StoredLabel&) = delete;
    ~StoredLabel() override;

    const LabelRecipe& recipe() const override { return row_; }
    // The label of the lines as they are stored now.
    LabelOutcome make(const LabelRequest& request) override;

  private:
    StoredLabel(data::Workspace& workspace, LabelRecipe row,
                std::unique_ptr<calc::WorkspaceDataSource> source);

    data::Workspace& workspace_;
    LabelRecipe row_;
    std::unique_ptr<calc::WorkspaceDataSource> source_;
    std::unique_ptr<calc::Recipe> recipe_;
};

}  // namespace almanor::reports::label
