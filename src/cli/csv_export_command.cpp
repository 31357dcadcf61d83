/*
 * Writes a book, or chosen items of it, as CSV files. The run opens the data directory, builds the
 * whole book in memory and only then writes it, so a refusal while opening or building comes
 * before the target folder is used at all.
 */
#include "cli/csv_export_command.h"

#include "cli/commands.h"
#include "data/workspace.h"
#include "exchange/csv_book.h"

namespace almanor::cli {

// Binds only the folder; the request's directory and id lists are not filled here. CLI11 writes
// through the reference during parsing, so the request must still exist then.
CLI::Option* addCsvOption(CLI::App& exportCommand, CsvExportRequest& request) {
    return exportCommand.add_option(
        "--csv", request.folder,
        "Write ingredients.csv, recipes.csv and recipe-lines.csv into this folder");
}

int runCsvExport(const CsvExportRequest& request, const data::CipherSettings& cipher,
                 std::ostream& out, std::ostream& err) {
    auto workspace = openDataDirectory(request.directory, cipher);
    if (!workspace) {
        err << "almanor-cli: " << refusalText(workspace.error(), request.directory) << "\n";
        return exitCodeFor(workspace.error());
    }
    exchange::CsvSelection selection;
    // One chosen id in either list turns the whole book off: recipes {3} with no ingredients gives
    // false, and just the two lists decide.
    selection.wholeBook = request.recipes.empty() && request.ingredients.empty();
    selection.recipes = request.recipes;
    selection.ingredients = request.ingredients;
    auto book = exchange::buildCsvBook(**workspace, selection);
    if (!book) {
        err << "almanor-cli: " << refusalText(book.error(), request.directory) << "\n";
        return exitCodeFor(book.error());
    }
    if (auto written = exchange::writeCsvBook(*book, request.folder, {request.directory});
        !written) {
        // This failure concerns writing the output, so its message is printed as it is, not
        // reworded with the data directory's name as the store's refusals above are.
        err << "almanor-cli: " << written.error().message << "\n";
        return exitCodeFor(written.error());
    }
    out << "Wrote " << book->ingredientCount << " ingredients, " << book->recipeCount
        << " recipes and " << book->lineCount << " recipe lines to " << request.folder << "\n";
    return kExitOk;
}

}  // namespace almanor::cli
