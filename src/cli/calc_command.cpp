/*
 * Calculates one stored recipe and returns the result as JSON text. The id is checked first, then
 * set as a workspace parameter before the recipeedit cursor is opened, and that cursor supplies
 * the lines to the data source. calcValues() runs before calcPercents(), and their warnings are
 * joined in that order. An error on the way returns in place of the document, so no partial
 * figures are printed.
 */
#include "cli/calc_command.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <optional>

#include "calc/recipe.h"
#include "calc/value_text.h"
#include "calc/workspace_data_source.h"
#include "cli/commands.h"
#include "data/database.h"
#include "data/nutrients.h"
#include "data/recipeclosurereads.h"
#include "data/workspace.h"

namespace almanor::cli {

using data::ErrorCode;

namespace {

// Weights and percents are exact decimals; JSON carries them as numbers.
nlohmann::ordered_json number(calc::Decimal value) {
    // The value's own text decides the JSON type: one without a point, such as 250, is written as
    // an integer, while 12.5 is written as a floating-point number.
    auto text = value.toString();
    if (text.find('.') == std::string::npos) {
        return static_cast<std::int64_t>(value.roundedInteger());
    }
    return value.toDouble();
}

// A figure the calculation could not hold is printed as the program shows it.
nlohmann::ordered_json figure(calc::Decimal value, bool overflow) {
    return overflow ? nlohmann::ordered_json(std::string(calc::kOverflowText)) : number(value);
}

}  // namespace

data::Result<std::string> calculateRecipeJson(const std::filesystem::path& directory,
                                              const std::optional<data::CipherSettings>& cipher,
                                              const CalcRequest& request) {
    auto ws = openDataDirectory(directory, cipher);
    if (!ws) {
        return ws.error();
    }
    data::Workspace& workspace = **ws;

    // Only a live recipe (not a heading) can be calculated.
    std::string name;
    {
        data::RecipeClosureReads reads(workspace.database());
        std::vector<data::Value> row;
        auto found = reads.recipe(request.recipeId, row);
        if (!found) {
            return found.error();
        }
        // The row is looked at only when one was found. An unused id and a row that is not a live
        // recipe get the same refusal.
        if (!*found || data::valueNumber(row[data::RecipeClosureReads::Image]) != 2.0) {
            return data::makeError(ErrorCode::NotFound, "there is no recipe with id " +
                                                            std::to_string(request.recipeId));
        }
        name = data::valueText(row[data::RecipeClosureReads::Name]);
    }

    // Has to be set before use() opens the view, which picks its lines by this parameter.
    workspace.setParameter("theid", data::Value(request.recipeId));
    auto lines = workspace.use("recipeedit");
    if (!lines) {
        return lines.error();
    }
    auto source = calc::WorkspaceDataSource::open(workspace, "recipeedit");
    if (!source) {
        return source.error();
    }
    calc::Recipe recipe(**source);
    recipe.setShowUnits(request.units);
    std::vector<calc::CalcWarning> warnings = recipe.calcValues(request.recipeId, true);
    const auto& percentWarnings = recipe.calcPercents(request.recipeId, request.expand);
    warnings.insert(warnings.end(), percentWarnings.begin(), percentWarnings.end());
    // Rows that could not be read looked absent to the calculation, so its totals may be too low
    // without any warning. This check has to come after both calculations and before the document
    // is built.
    ALMANOR_TRY((*source)->readStatus());

    nlohmann::ordered_json doc;
    doc["recipe"] = request.recipeId;
    doc["name"] = name;
    doc["weight"] = figure(recipe.totalWeight(), recipe.weightOverflow());
    nlohmann::ordered_json totals = nlohmann::ordered_json::object();
    nlohmann::ordered_json per100 = nlohmann::ordered_json::object();
    // The totals carry no names; they are matched by position, entry i belonging to nutrient field
    // i.
    for (std::size_t i = 0; i < data::kNutrientFields.size(); ++i) {
        std::string field(data::kNutrientFields[i].name);
        totals[field] = recipe.fieldTotals()[i];
        per100[field] = recipe.per100Totals()[i];
    }
    doc["totals"] = std::move(totals);
    doc["per100"] = std::move(per100);
    doc["allergens"] = recipe.allergenText();
    doc["unquantified"] = recipe.unquantifiedList();
    nlohmann::ordered_json percentages = nlohmann::ordered_json::array();
    for (const auto& row : recipe.tempWeights()) {
        nlohmann::ordered_json item;
        item["id"] = row.id;
        item["is_recipe"] = row.itemIsRecipe;
        item["name"] = row.name;
        // One overflow flag serves the row's weight and percent, so both are replaced by the
        // overflow text together.
        item["weight"] = figure(row.weight, row.overflow);
        item["percent"] = figure(row.percent, row.overflow);
        item["declaration"] = row.declare;
        percentages.push_back(std::move(item));
    }
    doc["percentages"] = std::move(percentages);
    // The key is left out altogether when there is nothing to warn about.
    if (!warnings.empty()) {
        // A number too large is reported once, naming every figure it touches.
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        // Holds a position, not a reference, because later additions can move the list's items. If
        // an ordinary warning comes first, the shared item lands at 1, and each further number
        // that is too large adds its field to list[1], unless that field is already named there.
        std::optional<std::size_t> tooLarge;
        for (const auto& warning : warnings) {
            if (warning.code == calc::CalcWarningCode::NumberTooLarge) {
                if (!tooLarge) {
                    tooLarge = list.size();
                    nlohmann::ordered_json item;
                    item["message"] = std::string(warning.message);
                    item["fields"] = nlohmann::ordered_json::array();
                    list.push_back(std::move(item));
                }
                nlohmann::ordered_json& fields = list[*tooLarge]["fields"];
                if (std::find(fields.begin(), fields.end(), warning.field) == fields.end()) {
                    fields.push_back(warning.field);
                }
                continue;
            }
            nlohmann::ordered_json item;
            item["message"] = std::string(warning.message);
            item["recipe"] = warning.recipeId;
            // A warning that concerns the whole recipe line has no field, and then the key is not
            // written.
            if (!warning.field.empty()) {
                item["field"] = warning.field;
            }
            list.push_back(std::move(item));
        }
        doc["warnings"] = std::move(list);
    }
    // Invalid UTF-8 in stored texts is replaced rather than aborting the output.
    return doc.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

}  // namespace almanor::cli
