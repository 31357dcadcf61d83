/*
 * Sets up and runs the export and import of exchange documents. The add functions bind command
 * words to a request that must outlive the parse; the run functions check that request, call the
 * exchange layer and print the outcome. Export takes its ids as text and checks them here before
 * it opens the data directory. Store and exchange refusals in both directions go through one
 * helper, which adds that nothing was written.
 */
#include "cli/exchange_command.h"

#include <optional>

#include "cli/commands.h"
#include "data/workspace.h"
#include "exchange/exchange.h"

namespace almanor::cli {

namespace {

// Ids as the user typed them; none after naming the first that is not one.
std::optional<std::vector<std::int64_t>> idList(const std::vector<std::string>& texts,
                                                const char* what, std::ostream& err) {
    std::vector<std::int64_t> ids;
    for (const auto& text : texts) {
        std::int64_t id = 0;
        // Ten characters are enough for the largest id, 2147483647, and keep the sum far inside 64
        // bits, so it cannot overflow before the range check. A longer or empty text is refused
        // whatever it holds.
        bool digits = !text.empty() && text.size() <= 10;
        for (char c : text) {
            digits = digits && c >= '0' && c <= '9';
            // Once a character fails, digits stays false and id stops growing: "12a" leaves 12 but
            // is refused. "007" passes as 7, while "0", "-5" and "9999999999" are refused, the
            // last by the range check.
            id = digits ? id * 10 + (c - '0') : id;
        }
        if (!digits || id < 1 || id > std::numeric_limits<std::int32_t>::max()) {
            err << "almanor-cli: the " << what << " id must be a whole number from 1 to "
                << std::numeric_limits<std::int32_t>::max() << ", not \"" << text << "\"\n";
            return std::nullopt;
        }
        ids.push_back(id);
    }
    return ids;
}

// The last argument is the closing clause, such as "nothing was written", so call this only where
// that is true. InvalidArgument is given kExitFailed here whatever exitCodeFor would return for
// it; the other codes keep their usual mapping.
int refused(std::ostream& err, const data::Error& error, const std::string& directory,
            const char* nothing) {
    err << "almanor-cli: " << refusalText(error, directory) << "; " << nothing << "\n";
    return error.code == data::ErrorCode::InvalidArgument ? kExitFailed : exitCodeFor(error);
}

}  // namespace

CLI::App* addExportCommand(CLI::App& app, ExportRequest& request) {
    auto* command = app.add_subcommand(
        "export", "Write the book, or some recipes and ingredients, as an exchange document");
    command->add_option("DIR", request.directory, "The data directory")->required();
    // Not marked required, so the parser accepts the command without it; runExport refuses an
    // empty name itself.
    command->add_option("OUT", request.output, "The JSON file to write");
    command->add_option("--recipes", request.recipes,
                        "Only these recipes (by id), with their sub-recipes and ingredients");
    command->add_option("--ingredients", request.ingredients, "Only these ingredients (by id)");
    return command;
}

CLI::App* addImportCommand(CLI::App& app, ImportRequest& request) {
    auto* command = app.add_subcommand(
        "import", "Read an exchange document into a new data directory, or merge it into one");
    command->add_option("IN", request.input, "The JSON file to read")->required();
    command
        ->add_option("DIR", request.directory,
                     "The data directory (an empty or new folder without --merge)")
        ->required();
    command->add_flag("--merge", request.merge, "Merge the document into the book there");
    command->add_flag("--dry-run", request.dryRun, "Say what would change; write nothing");
    command->add_flag("--no-encrypt", request.noEncrypt,
                      "Leave the database of a new data directory unencrypted");
    // The parser lets through just these three words, spelled in lower case; runImport relies on
    // that when it maps them.
    command
        ->add_option("--on-conflict", request.onConflict,
                     "For an item stored with other contents: keep (default), replace or copy")
        ->check(CLI::IsMember({"keep", "replace", "copy"}));
    return command;
}

int runExport(const ExportRequest& request, const data::CipherSettings& cipher, std::ostream& out,
              std::ostream& err) {
    if (request.output.empty()) {
        err << "almanor-cli: name the JSON file to write (almanor-cli export DIR OUT.json)\n";
        return kExitUsage;
    }
    exchange::ExportSelection selection;
    auto recipes = idList(request.recipes, "recipe", err);
    auto ingredients = idList(request.ingredients, "ingredient", err);
    // Both lists are read before this test, so a bad recipe id and a bad ingredient id are
    // reported in the same run. Each list stops at its first bad id.
    if (!recipes || !ingredients) {
        return kExitNotFound;
    }
    selection.recipeIds = *recipes;
    selection.ingredientIds = *ingredients;
    auto ws = openDataDirectory(request.directory, cipher);
    if (!ws) {
        return refused(err, ws.error(), request.directory, "nothing was written");
    }
    auto status = exchange::exportToFile(**ws, selection, request.output);
    if (!status) {
        return refused(err, status.error(), request.directory, "nothing was written");
    }
    out << "Exported " << (selection.whole() ? "the book" : "the selected items") << " of "
        << request.directory << " to " << request.output << "\n";
    return kExitOk;
}

int runImport(const ImportRequest& request, const data::CipherSettings& cipher, std::ostream& out,
              std::ostream& err) {
    exchange::ImportOptions options;
    options.merge = request.merge;
    options.dryRun = request.dryRun;
    // Whatever is neither "replace" nor "copy" becomes Keep, so a new choice must be added both
    // here and in the parser's list.
    options.onConflict = request.onConflict == "replace" ? exchange::ConflictChoice::Replace
                         : request.onConflict == "copy"  ? exchange::ConflictChoice::Copy
                                                         : exchange::ConflictChoice::Keep;
    if (!request.noEncrypt) {
        options.cipher = cipher;
    }
    // A missing folder is refused here only for a merge, which needs a book to merge into. Without
    // --merge the folder may be new, so the failed check is passed over and the import goes on.
    if (auto folder = requireFolder(request.directory); !folder && request.merge) {
        return refused(err, folder.error(), request.directory, "nothing was written");
    }
    auto report = exchange::importFile(request.input, request.directory, options);
    if (!report) {
        return refused(err, report.error(), request.directory, "nothing was written");
    }
    // Matched items are left out of the list but still counted in the totals below, so a repeat
    // import in which everything matches prints no item lines, just the counts.
    for (const auto& item : report->items) {
        if (item.outcome == exchange::Outcome::Matched) {
            continue;
        }
        out << exchange::outcomeName(item.outcome) << " " << exchange::kindName(item.kind) << " \""
            << item.path << "\" " << item.jsonPath;
        if (!item.resolution.empty()) {
            out << ": " << item.resolution;
        }
        out << "\n";
    }
    out << report->count(exchange::Outcome::New) << " new, "
        << report->count(exchange::Outcome::Matched) << " matched, "
        << report->count(exchange::Outcome::Conflict) << " in conflict\n";
    // The closing line follows what the report says was written, not the --dry-run flag.
    out << (report->written ? "Imported " + request.input + " into " + request.directory
                            : std::string("Dry run: nothing was written"))
        << "\n";
    return kExitOk;
}

}  // namespace almanor::cli
