#include "reports/core/reportinputs.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "calc/workspace_data_source.h"
#include "data/nutrients.h"
#include "data/text.h"

namespace almanor::reports {

using data::ErrorCode;
using data::Value;

namespace {

data::CursorOptions readOnly(std::string order = {}) {
    return data::CursorOptions{false, data::Buffering::None, std::move(order)};
}

// A cursor of this module's own, closed when the reading is done.
class Opened {
  public:
    Opened(data::Workspace& workspace, std::string alias)
        : workspace_(workspace), alias_(std::move(alias)) {}
    Opened(const Opened&) = delete;
    Opened& operator=(const Opened&) = delete;
    ~Opened() {
        if (open_) {
            workspace_.close(alias_);
        }
    }
    data::Result<data::Cursor*> use(std::string_view source, data::CursorOptions options) {
        auto cursor = workspace_.use(source, alias_, std::move(options));
        open_ = cursor.ok();
        return cursor;
    }

  private:
    data::Workspace& workspace_;
    std::string alias_;
    bool open_ = false;
};

const data::NutrientField* knownField(std::string_view field) {
    for (const auto& f : data::kNutrientFields) {
        if (f.name == field) {
            return &f;
        }
    }
    return nullptr;
}

constexpr const char* kUnitsAlias = "reportunits";

}  // namespace

WorkspaceCatalogue::WorkspaceCatalogue(data::Workspace& workspace) : workspace_(workspace) {
    auto units = workspace_.use("nlookup", kUnitsAlias, readOnly("acro"));
    units_ = units ? *units : nullptr;
}

WorkspaceCatalogue::~WorkspaceCatalogue() {
    if (units_ != nullptr) {
        workspace_.close(kUnitsAlias);
    }
}

std::string WorkspaceCatalogue::caption(std::string_view field) {
    std::string text(data::trimBlanks(workspace_.database().fieldCaption("nutridat", field)));
    if (text.empty()) {
        if (const auto* known = knownField(field)) {
            text = std::string(known->caption);
        }
    }
    return text;
}

std::string WorkspaceCatalogue::unit(std::string_view field) {
    if (units_ != nullptr && units_->seek(Value(std::string(field)))) {
        return std::string(data::trimBlanks(units_->text("unit")));
    }
    const auto* known = knownField(field);
    return known != nullptr ? std::string(known->unit) : std::string();
}

data::Result<FooterTexts> readFooterTexts(data::Workspace& workspace) {
    Opened opened(workspace, "reportfooter");
    auto params = opened.use("repparams", readOnly());
    if (!params) {
        return params.error();
    }
    FooterTexts footer;
    if ((*params)->goTop() && !(*params)->eof()) {
        footer.codetail = (*params)->text("codetail");
        footer.disclaimer = (*params)->text("disclaimer");
    }
    return footer;
}

data::Result<std::string> ingredientAllergens(data::Workspace& workspace, std::int64_t id) {
    Opened links(workspace, "reportlinks");
    auto alookup = links.use("alookup", readOnly());
    if (!alookup) {
        return alookup.error();
    }
    Opened names(workspace, "reportallergens");
    auto allergens = names.use("allergens", readOnly("id"));
    if (!allergens) {
        return allergens.error();
    }
    std::string text;
    for (std::int64_t recno : (*alookup)->visibleRecords()) {
        const auto row = (*alookup)->row(recno);
        if (!row || data::valueInteger(row->value("itemid")) != id ||
            data::valueLogical(row->value("itemisrecipe"))) {
            continue;
        }
        if (!(*allergens)->seek(row->value("allergen"))) {
            continue;
        }
        if (!text.empty()) {
            text += ",";
        }
        text += std::string(data::trimBlanks((*allergens)->text("name")));
    }
    return text;
}

data::Result<RecipeReportData> storedRecipeReport(data::Workspace& workspace, std::int64_t recipeId,
                                                  ReportKind kind) {
    std::string name;
    {
        Opened opened(workspace, "reportrecipe");
        auto recipes = opened.use("recipegroup", readOnly("id"));
        if (!recipes) {
            return recipes.error();
        }
        if (!(*recipes)->seek(Value(recipeId)) || (*recipes)->number("image") != 2.0) {
            return data::makeError(
                ErrorCode::NotFound,
                data::message(ALMANOR_TEXT("almanor::reports", "there is no recipe with id %1"),
                              {std::to_string(recipeId)}));
        }
        name = (*recipes)->text("name");
    }
    auto footer = readFooterTexts(workspace);
    if (!footer) {
        return footer.error();
    }
    workspace.setParameter("theid", Value(recipeId));
    Opened lines(workspace, "reportlines");
    auto editor = lines.use("recipeedit", readOnly());
    if (!editor) {
        return editor.error();
    }
    auto source = calc::WorkspaceDataSource::open(workspace, "reportlines");
    if (!source) {
        return source.error();
    }
    calc::Recipe recipe(**source);
    return buildRecipeReport(recipe, **source, recipeId, name, kind, std::move(*footer));
}

data::Result<IngredientReportData> storedIngredientReport(data::Workspace& workspace,
                                                          std::int64_t ingredientId) {
    IngredientInput input;
    {
        Opened opened(workspace, "reportingredient");
        auto ingredients = opened.use("nutridat", readOnly("id"));
        if (!ingredients) {
            return ingredients.error();
        }
        if (!(*ingredients)->seek(Value(ingredientId))) {
            return data::makeError(
                ErrorCode::NotFound,
                data::message(ALMANOR_TEXT("almanor::reports", "there is no ingredient with id %1"),
                              {std::to_string(ingredientId)}));
        }
        for (const auto& field : data::kNutrientFields) {
            input.values.push_back((*ingredients)->text(field.name));
        }
        input.name = (*ingredients)->text("name");
        input.shortDeclaration = (*ingredients)->text("shortdec");
        input.fullDeclaration = (*ingredients)->text("fulldec");
    }
    auto allergens = ingredientAllergens(workspace, ingredientId);
    if (!allergens) {
        return allergens.error();
    }
    input.allergens = std::move(*allergens);
    auto footer = readFooterTexts(workspace);
    if (!footer) {
        return footer.error();
    }
    WorkspaceCatalogue catalogue(workspace);
    return buildIngredientReport(input, catalogue, std::move(*footer));
}

}  // namespace almanor::reports
