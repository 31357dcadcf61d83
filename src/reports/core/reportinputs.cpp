/*
 * Reads stored rows from a workspace and turns them into finished report data. Both report
 * functions first read the recipe or ingredient row and end with NotFound when it does not fit,
 * then read the footer texts, and last hand everything to the builders of reportdata.h. A recipe
 * also needs its saved lines opened as a cursor, over which the calculation runs. The first failed
 * read ends the work and is returned as the error. Cursors opened here by alias are closed by
 * destructors, so early returns need no clean-up of their own.
 */
#include "reports/core/reportinputs.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "calc/workspace_data_source.h"
#include "data/nutrients.h"
#include "data/recipeclosurereads.h"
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
    // A copy would close the same alias a second time.
    Opened(const Opened&) = delete;
    Opened& operator=(const Opened&) = delete;
    // Closes only after a successful open, so a failed one does not touch the alias.
    ~Opened() {
        if (open_) {
            workspace_.close(alias_);
        }
    }
    // The cursor returned is usable only while this object lives, because the destructor closes
    // its alias.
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

// Returns a pointer into the constant table, or nullptr for a name it does not hold, which callers
// must test.
const data::NutrientField* knownField(std::string_view field) {
    for (const auto& f : data::kNutrientFields) {
        if (f.name == field) {
            return &f;
        }
    }
    return nullptr;
}

// Constructor and destructor both go by this fixed name, so two catalogues alive on one workspace
// would share the alias.
constexpr const char* kUnitsAlias = "reportunits";

}  // namespace

WorkspaceCatalogue::WorkspaceCatalogue(data::Workspace& workspace) : workspace_(workspace) {
    auto units = workspace_.use("nlookup", kUnitsAlias, readOnly("acro"));
    // A failed open is no error here: units_ stays null and unit() answers from the built-in
    // table.
    units_ = units ? *units : nullptr;
}

WorkspaceCatalogue::~WorkspaceCatalogue() {
    if (units_ != nullptr) {
        workspace_.close(kUnitsAlias);
    }
}

std::string WorkspaceCatalogue::caption(std::string_view field) {
    std::string text(data::trimBlanks(workspace_.database().fieldCaption("nutridat", field)));
    // A caption of blanks counts as missing. A field unknown to the table as well gives an empty
    // text.
    if (text.empty()) {
        if (const auto* known = knownField(field)) {
            text = std::string(known->caption);
        }
    }
    return text;
}

std::string WorkspaceCatalogue::unit(std::string_view field) {
    // Once a row is found its unit is final, even when blank; the built-in table serves only
    // fields without a row.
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
    // An empty table is a success with both texts empty; only a failed open gives an error.
    if ((*params)->goTop() && !(*params)->eof()) {
        footer.codetail = (*params)->text("codetail");
        footer.disclaimer = (*params)->text("disclaimer");
    }
    return footer;
}

data::Result<std::string> ingredientAllergens(data::Workspace& workspace, std::int64_t id) {
    data::RecipeClosureReads reads(workspace.database());
    std::vector<data::RecipeClosureReads::Link> links;
    ALMANOR_TRY(reads.links(id, links));
    std::string text;
    for (const auto& link : links) {
        // Links are asked for by id alone, so those belonging to a recipe with this number must be
        // passed over.
        if (link.itemIsRecipe) {
            continue;
        }
        auto name = reads.allergenName(link.allergen);
        if (!name) {
            return name.error();
        }
        // An allergen without a name is skipped before the comma is added, so no empty entry
        // appears between two names.
        if (!*name) {
            continue;
        }
        // "Milk" and "Eggs" become "Milk,Eggs"; a second link to the same allergen would repeat
        // its name.
        if (!text.empty()) {
            text += ",";
        }
        text += std::string(data::trimBlanks(**name));
    }
    return text;
}

data::Result<RecipeReportData> storedRecipeReport(data::Workspace& workspace, std::int64_t recipeId,
                                                  ReportKind kind) {
    std::string name;
    ServingData serving;
    {
        data::RecipeClosureReads reads(workspace.database());
        std::vector<Value> values;
        auto found = reads.recipe(recipeId, values);
        if (!found) {
            return found.error();
        }
        // A row that exists but whose Image is not 2 is no recipe and is reported just like a
        // missing one.
        if (!*found || data::valueNumber(values[data::RecipeClosureReads::Image]) != 2.0) {
            return data::makeError(
                ErrorCode::NotFound,
                data::message(ALMANOR_TEXT("almanor::reports", "there is no recipe with id %1"),
                              {std::to_string(recipeId)}));
        }
        name = data::valueText(values[data::RecipeClosureReads::Name]);
        serving.portions = data::valueNumber(values[data::RecipeClosureReads::Servings]);
    }
    auto footer = readFooterTexts(workspace);
    if (!footer) {
        return footer.error();
    }
    // Must come before "recipeedit" is opened below, so that the open already finds this recipe's
    // id.
    workspace.setParameter("theid", Value(recipeId));
    // Declared before the data source that reads through the same alias: locals are destroyed in
    // reverse order, so the cursor is closed last.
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
    RecipeReportData report =
        buildRecipeReport(recipe, **source, recipeId, name, kind, std::move(*footer), serving);
    // buildRecipeReport returns no error of its own, so a read that failed during the calculation
    // shows only here, and the report is then dropped.
    ALMANOR_TRY((*source)->readStatus());
    return report;
}

data::Result<IngredientReportData> storedIngredientReport(data::Workspace& workspace,
                                                          std::int64_t ingredientId) {
    IngredientInput input;
    {
        data::RecipeClosureReads reads(workspace.database());
        std::vector<Value> values;
        auto found = reads.ingredient(ingredientId, values);
        if (!found) {
            return found.error();
        }
        if (!*found) {
            return data::makeError(
                ErrorCode::NotFound,
                data::message(ALMANOR_TEXT("almanor::reports", "there is no ingredient with id %1"),
                              {std::to_string(ingredientId)}));
        }
        // The row's values start with the nutrients in table order, the order IngredientInput
        // requires.
        for (std::size_t i = 0; i < data::kNutrientFields.size(); ++i) {
            input.values.push_back(data::valueText(values[i]));
        }
        // The two declarations follow the name directly, hence the offsets 1 and 2.
        const std::size_t name = data::RecipeClosureReads::kIngredientName;
        input.name = data::valueText(values[name]);
        input.shortDeclaration = data::valueText(values[name + 1]);
        input.fullDeclaration = data::valueText(values[name + 2]);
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
