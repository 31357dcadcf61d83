// The US label of a stored recipe, over a data workspace: the recipe's row
// (name, serving size weight, household measure), its saved lines and the
// allergen list's US names, calculated as the recipe editor would.
// almanor-cli and the label window use it alike.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "calc/recipe.h"
#include "calc/workspace_data_source.h"
#include "data/result.h"
#include "data/workspace.h"
#include "reports/label/us_label.h"

namespace almanor::reports::label {

// Where the label window's US label comes from: the stored recipe, or the
// recipe as an editor holds it.
class UsLabelSource {
  public:
    virtual ~UsLabelSource() = default;
    virtual const LabelRecipe& recipe() const = 0;
    // The label; `servingGrams` none: the recipe's serving size weight.
    virtual UsLabelOutcome make(const std::optional<Exact>& servingGrams, bool exactValues) = 0;
    // A sentence for the user about what the label rests on ("" for none).
    virtual std::string note() const { return {}; }
};

class UsStoredLabel final : public UsLabelSource {
  public:
    // Opens the recipe's row and lines in `workspace` (which must outlive
    // this); NotFound when there is no recipe (or only a heading) of that id.
    static data::Result<std::unique_ptr<UsStoredLabel>> open(data::Workspace& workspace,
                                                             std::int64_t recipeId);
    UsStoredLabel(const UsStoredLabel&) = delete;
    UsStoredLabel& operator=(const UsStoredLabel&) = delete;
    ~UsStoredLabel();

    const LabelRecipe& recipe() const override { return row_; }
    const std::string& servingText() const { return servingText_; }
    // The label of the lines as they are stored now; `servingGrams` none:
    // the recipe's serving size weight.
    UsLabelOutcome make(const std::optional<Exact>& servingGrams, bool exactValues) override;
    UsLabelOutcome make(const std::optional<Exact>& servingGrams) {
        return make(servingGrams, false);
    }
    // The label of `source`'s editor lines as `recipe` calculates them, for
    // `row` with the household measure `servingText` (a recipe editor's),
    // with the allergen list's US names of this workspace.
    UsLabelOutcome makeOf(calc::CalcDataSource& source, calc::Recipe& recipe,
                          const LabelRecipe& row, const std::string& servingText,
                          const std::optional<Exact>& servingGrams, bool exactValues);

  private:
    UsStoredLabel(data::Workspace& workspace, LabelRecipe row, std::string servingText,
                  std::unique_ptr<calc::WorkspaceDataSource> source);

    data::Workspace& workspace_;
    LabelRecipe row_;
    std::string servingText_;
    std::unique_ptr<calc::WorkspaceDataSource> source_;
    std::unique_ptr<calc::Recipe> recipe_;
};

}  // namespace almanor::reports::label
