/*
 * Calculates every listed recipe and writes the results as one CSV file. runTable opens the data
 * directory, has the output target checked, lets recipeTableCsv build the whole text in memory,
 * writes that to a temporary file and only then puts it in place, so a failure on the way leaves
 * no half-written table under the requested name. recipeTableCsv goes through the recipes one at a
 * time over a single workspace alias, which is opened and closed again for each of them.
 */
#include "cli/table_command.h"

#include <cmath>
#include <fstream>
#include <optional>

#include "calc/recipe.h"
#include "calc/value_text.h"
#include "calc/workspace_data_source.h"
#include "cli/commands.h"
#include "data/nutrients.h"
#include "data/output_target.h"
#include "data/workspace.h"
#include "exchange/csv_book.h"
#include "exchange/csv_writer.h"
#include "reports/core/reportdata.h"

namespace almanor::cli {

namespace {

constexpr const char* kLinesAlias = "recipeedit";

// The portions of a recipe as stored (a numeric field of two decimals), or
// none when it has none.
std::optional<calc::Decimal> portionsOf(double servings) {
    // Written as a negated comparison so that a NaN is refused along with zero and negative
    // numbers. The upper limit keeps the product below at 1e11 or less, which llround can return
    // without overflow.
    if (!(servings > 0) || servings > 1e9) {
        return std::nullopt;
    }
    // Rounding to whole hundredths removes the binary error of the stored double: 1.15 * 100 comes
    // out slightly under 115, and llround still gives 115, that is 1.15.
    return calc::Decimal::fromHundredths(std::llround(servings * 100));
}

// A total divided by the portions, rounded as the totals are for the unit,
// written without the unit as the calculation writes its texts.
std::string perPortion(const std::string& total, const std::string& unit, calc::Decimal portions) {
    std::string text = reports::perPortionText(total, unit, portions);
    if (unit.empty()) {
        return text;
    }
    // Only a unit standing directly after a digit is removed, and only the first such one: with
    // the unit "g", "12.5g" becomes "12.5". An occurrence at the start or after another character
    // is skipped, and a text without a match is returned unchanged.
    for (std::size_t at = text.find(unit); at != std::string::npos; at = text.find(unit, at + 1)) {
        if (at > 0 && text[at - 1] >= '0' && text[at - 1] <= '9') {
            text.erase(at, unit.size());
            break;
        }
    }
    return text;
}

// The overflow flag has to be asked first: an overflowed weight is shown by the calculation's
// overflow text in place of a number.
std::string weightText(const calc::Recipe& recipe) {
    return recipe.weightOverflow() ? std::string(calc::kOverflowText)
                                   : recipe.totalWeight().toString();
}

}  // namespace

CLI::App* addTableCommand(CLI::App& app, TableRequest& request) {
    auto* table = app.add_subcommand(
        "table", "Write every recipe's calculated values as one CSV table for a spreadsheet");
    table->add_option("DIR", request.directory, "The data directory")->required();
    table->add_option("OUT", request.output, "The CSV file to write")->required();
    auto* per100 =
        table->add_flag("--per-100g", request.per100g, "Values per 100 g (default: totals)");
    // Naming both flags is refused while parsing, so the choice of the basis in runTable meets at
    // most one of them.
    table->add_flag("--per-portion", request.perPortion, "Values per portion")->excludes(per100);
    return table;
}

// Builds the table in memory and returns either all of it or the first error; no partial text
// comes back. Rows are collected apart from the heading, whose captions and units become known
// only once a recipe's source is open.
data::Result<std::string> recipeTableCsv(data::Workspace& workspace, TableBasis basis) {
    auto recipes = exchange::listRecipes(workspace);
    if (!recipes) {
        return recipes.error();
    }
    std::vector<std::string> fieldNames;
    std::vector<std::string> units;
    std::vector<std::string> heading{"Id", "Heading", "Recipe", "Weight (g)", "Portions"};
    bool headingDone = false;
    exchange::CsvWriter sheet;
    std::vector<std::vector<std::string>> rows;
    for (const exchange::RecipeEntry& entry : *recipes) {
        // The parameter is set before the alias is opened, and the alias is opened anew for each
        // recipe. Once use() has succeeded, every way out of this pass must close the alias again,
        // the error returns included.
        workspace.setParameter("theid", data::Value(entry.id));
        auto lines = workspace.use(kLinesAlias);
        if (!lines) {
            return lines.error();
        }
        auto source = calc::WorkspaceDataSource::open(workspace, kLinesAlias);
        if (!source) {
            workspace.close(kLinesAlias);
            return source.error();
        }
        calc::Recipe recipe(**source);
        std::vector<calc::CalcWarning> warnings = recipe.calcValues(entry.id, true);
        // Captions and units are taken from the first recipe's source and kept for the whole
        // table. units[i] belongs to kNutrientFields[i], which the per-portion column below relies
        // on.
        if (!headingDone) {
            for (const data::NutrientField& field : data::kNutrientFields) {
                const std::string unit = (*source)->unitText(field.name);
                std::string caption = (*source)->fieldCaption(field.name);
                if (caption.empty()) {
                    caption = std::string(field.caption);
                }
                heading.push_back(exchange::columnHeading(caption, unit));
                units.push_back(unit);
            }
            heading.emplace_back("Warnings");
            headingDone = true;
        }
        // calcValues hands back only warnings, so a failed read has to be asked for separately.
        // Asking before the row is built keeps figures from an incomplete read out of the table.
        auto status = (*source)->readStatus();
        if (!status) {
            workspace.close(kLinesAlias);
            return status.error();
        }
        // Without usable portions the "Portions" cell is empty, and on the per-portion basis the
        // value cells are too; the row keeps its full number of columns.
        const std::optional<calc::Decimal> portions = portionsOf(entry.servings);
        std::vector<std::string> row{std::to_string(entry.id), entry.path, entry.name,
                                     weightText(recipe),
                                     portions ? portions->toString() : std::string()};
        const std::vector<std::string>& totals = recipe.fieldTotals();
        const std::vector<std::string>& per100 = recipe.per100Totals();
        // Both lists of totals are read by the position of the field in kNutrientFields, the order
        // in which the heading was built. A change to one order must be made in the others, or
        // values land under the wrong caption.
        for (std::size_t i = 0; i < data::kNutrientFields.size(); ++i) {
            switch (basis) {
                case TableBasis::Totals:
                    row.push_back(totals[i]);
                    break;
                case TableBasis::Per100g:
                    row.push_back(per100[i]);
                    break;
                case TableBasis::PerPortion:
                    row.push_back(portions ? perPortion(totals[i], units[i], *portions)
                                           : std::string());
                    break;
            }
        }
        // Warnings share one cell, parted by "; ", each with its field in brackets when it has
        // one: "first message (field); second message".
        std::string notes;
        for (const calc::CalcWarning& warning : warnings) {
            if (!notes.empty()) {
                notes += "; ";
            }
            notes += warning.message;
            if (!warning.field.empty()) {
                notes += " (" + warning.field + ")";
            }
        }
        row.push_back(std::move(notes));
        rows.push_back(std::move(row));
        workspace.close(kLinesAlias);
    }
    // With no recipe there was no source to ask, so the heading is made from the built-in captions
    // and units, and the file still gets its heading row.
    if (!headingDone) {
        for (const data::NutrientField& field : data::kNutrientFields) {
            heading.push_back(exchange::columnHeading(field.caption, field.unit));
        }
        heading.emplace_back("Warnings");
    }
    sheet.addRow(heading);
    for (const auto& row : rows) {
        sheet.addRow(row);
    }
    return sheet.text();
}

int runTable(const TableRequest& request, const data::CipherSettings& cipher, std::ostream& out,
             std::ostream& err) {
    auto workspace = openDataDirectory(request.directory, cipher);
    if (!workspace) {
        err << "almanor-cli: " << refusalText(workspace.error(), request.directory) << "\n";
        return exitCodeFor(workspace.error());
    }
    const TableBasis basis = request.per100g      ? TableBasis::Per100g
                             : request.perPortion ? TableBasis::PerPortion
                                                  : TableBasis::Totals;
    // The target is checked before the calculation, so a refused file name is reported without
    // working through all recipes. The data directory is handed over as a folder the output must
    // stay out of.
    auto output = data::OutputFile::begin(request.output, {request.directory});
    if (!output) {
        err << "almanor-cli: " << output.error().message << "\n";
        return exitCodeFor(output.error());
    }
    auto text = recipeTableCsv(**workspace, basis);
    if (!text) {
        err << "almanor-cli: " << refusalText(text.error(), request.directory) << "\n";
        return exitCodeFor(text.error());
    }
    {
        // Binary mode keeps the line ends as the CSV writer made them on every platform.
        std::ofstream file(output->temporary(), std::ios::binary | std::ios::trunc);
        file.write(text->data(), static_cast<std::streamsize>(text->size()));
        // Closing flushes the buffer, so the stream is tested only afterwards; a full disk may
        // show no sooner than here.
        file.close();
        if (!file) {
            err << "almanor-cli: \"" << output->temporary().string() << "\" could not be written; "
                << request.output << " was not written\n";
            return kExitFailed;
        }
    }
    if (auto placed = output->commit(); !placed) {
        err << "almanor-cli: " << placed.error().message << "\n";
        return exitCodeFor(placed.error());
    }
    out << "Wrote " << request.output << "\n";
    return kExitOk;
}

}  // namespace almanor::cli
