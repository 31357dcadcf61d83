// The reports' inputs read from a data directory's workspace, without Qt: the
// footer texts of `repparams`, and the data of a stored recipe's or an
// ingredient's report (almanor-cli and the companion's callers use these).
#pragma once

#include <cstdint>
#include <string>

#include "data/result.h"
#include "data/workspace.h"
#include "reports/core/reportdata.h"

namespace almanor::reports {

// The captions of a workspace's database and the units of its `nlookup`;
// where either is missing (a reference folder), those the program knows.
class WorkspaceCatalogue final : public FieldCatalogue {
  public:
    explicit WorkspaceCatalogue(data::Workspace& workspace);
    ~WorkspaceCatalogue() override;
    std::string caption(std::string_view field) override;
    std::string unit(std::string_view field) override;

  private:
    data::Workspace& workspace_;
    data::Cursor* units_ = nullptr;
};

// The footer texts of the first live `repparams` row; empty texts when there
// is none.
data::Result<FooterTexts> readFooterTexts(data::Workspace& workspace);

// An ingredient's allergen names (`alookup` of the ingredient, named from
// `allergens`), trimmed and joined by "," without a blank.
data::Result<std::string> ingredientAllergens(data::Workspace& workspace, std::int64_t id);

// A stored recipe's report as the recipe editor prints it from its saved
// lines (NotFound for an id that is not a recipe).
data::Result<RecipeReportData> storedRecipeReport(data::Workspace& workspace, std::int64_t recipeId,
                                                  ReportKind kind);

// An ingredient's report from its stored row (NotFound for an id that is not
// an ingredient).
data::Result<IngredientReportData> storedIngredientReport(data::Workspace& workspace,
                                                          std::int64_t ingredientId);

}  // namespace almanor::reports
