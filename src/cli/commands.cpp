/*
 * Runs the command-line tool: run() declares the subcommands, parses the arguments, then tests the
 * subcommands in turn and hands over to the code of the one that was given. Options are bound to
 * local variables and request objects, which have to stay in place until the parse has filled
 * them. The helpers before it open a data directory, choose the pass phrase, check ids and turn a
 * store error into a message and an exit code. Results are written to `out`, refusals to `err`.
 */
#include "cli/commands.h"

#include <CLI/CLI.hpp>

#include <cstdint>
#include <cstdlib>
#include <iomanip>
#include <limits>
#include <optional>
#include <tuple>

#include "cli/calc_command.h"
#include "cli/copy_command.h"
#include "cli/csv_export_command.h"
#include "cli/declaration_command.h"
#include "cli/exchange_command.h"
#include "cli/label_command.h"
#include "cli/maintenancecommands.h"
#include "cli/reference_command.h"
#include "cli/report_command.h"
#include "cli/server_command.h"
#include "cli/setup.h"
#include "cli/table_command.h"
#include "cli/upgrade_command.h"
#include "data/database.h"
#include "data/passphrase.h"
#include "data/workspace.h"

namespace almanor::cli {

// A wrong key and a missing cipher share one exit code. Codes without a case of their own end as
// kExitFailed, so a new ErrorCode needs a case here only when callers must be able to tell it
// apart.
int exitCodeFor(const data::Error& error) {
    switch (error.code) {
        case data::ErrorCode::NotFound:
            return kExitNotFound;
        case data::ErrorCode::AlreadyExists:
            return kExitExists;
        case data::ErrorCode::WrongKey:
        case data::ErrorCode::CipherMissing:
            return kExitWrongKey;
        case data::ErrorCode::NotADatabase:
            return kExitDamaged;
        case data::ErrorCode::InUse:
            return kExitInUse;
        default:
            return kExitFailed;
    }
}

// Prints the error's message as it stands. fail() below does the same job when the folder is known
// and can be named in the text.
int refuse(std::ostream& err, const data::Error& error) {
    err << "almanor-cli: " << error.message << "\n";
    return exitCodeFor(error);
}

data::CipherSettings cipherSettings() {
    data::CipherSettings cipher;
    const char* fromEnvironment = std::getenv("ALMANOR_PASS_PHRASE");
    // A variable that is set but empty counts as not set, and the default pass phrase is used.
    cipher.passPhrase = fromEnvironment != nullptr && *fromEnvironment != '\0'
                            ? std::string(fromEnvironment)
                            : std::string(data::kDefaultPassPhrase);
    return cipher;
}

std::string inUseMessage(const std::filesystem::path& directory) {
    return "the data directory \"" + directory.string() +
           "\" is in use by another user or program; close it there and try again";
}

// The error_code forms are used so that a path that cannot be examined does not throw; it is
// refused like one that is not a folder. The second lookup only chooses between the two messages.
data::Status requireFolder(const std::filesystem::path& directory) {
    std::error_code ec;
    if (std::filesystem::is_directory(directory, ec)) {
        return {};
    }
    const std::string quoted = "\"" + directory.string() + "\"";
    return data::makeError(data::ErrorCode::NotFound,
                           std::filesystem::exists(directory, ec)
                               ? quoted + " is a file, not a folder"
                               : "the folder " + quoted + " does not exist");
}

data::Result<std::unique_ptr<data::Workspace>> openDataDirectory(
    const std::filesystem::path& directory, const std::optional<data::CipherSettings>& cipher) {
    // Checked before the store is opened, so a mistyped path is refused with a plain message about
    // the folder.
    ALMANOR_TRY(requireFolder(directory));
    auto workspace = data::Workspace::open(directory, cipher);
    if (!workspace) {
        return workspace.error();
    }
    // The database opened, but it must also pass as a data directory. If it does not, the
    // workspace is destroyed on return and the caller gets only the error.
    ALMANOR_TRY(data::requireDataDirectory((*workspace)->database()));
    return std::move(*workspace);
}

std::string refusalText(const data::Error& error, const std::filesystem::path& directory) {
    // The store's refusals name their file and cause in full; a use by
    // another program that names only a table it holds names the folder.
    if (error.code == data::ErrorCode::InUse &&
        error.message.find("\"" + directory.string() + "\"") == std::string::npos) {
        return inUseMessage(directory);
    }
    // An error without a message falls back to its general description, so the user does not get
    // an empty line.
    return error.message.empty() ? error.describe() : error.message;
}

namespace {

int fail(std::ostream& err, const data::Error& error, const std::filesystem::path& directory) {
    err << "almanor-cli: " << refusalText(error, directory) << "\n";
    return exitCodeFor(error);
}

// An id as the user typed it: a positive decimal integer that fits an
// integer field; anything else (signs, blanks, hexadecimal, too many digits)
// is none.
std::optional<std::int64_t> parseId(const std::string& text) {
    // At most ten digits are let through, which keeps the sum far below the limit of 64 bits, so
    // the loop cannot overflow. "2147483648" passes the loop and is refused by the range test
    // after it. Leading zeros count as digits: "007" gives 7, but eleven characters are refused
    // whatever their value.
    constexpr std::int64_t kMaxId = std::numeric_limits<std::int32_t>::max();
    if (text.empty() || text.size() > 10) {
        return std::nullopt;
    }
    std::int64_t id = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        id = id * 10 + (c - '0');
    }
    if (id < 1 || id > kMaxId) {
        return std::nullopt;
    }
    return id;
}

// The id argument of a command, or none after saying on `err` what it must be
// (`what` names the kind of row: "recipe", "ingredient").
std::optional<std::int64_t> idArgument(const std::string& text, const char* what,
                                       std::ostream& err) {
    auto id = parseId(text);
    if (!id) {
        err << "almanor-cli: the " << what << " id must be a whole number from 1 to "
            << std::numeric_limits<std::int32_t>::max() << ", not \"" << text << "\"\n";
    }
    return id;
}

}  // namespace

int run(int argc, char** argv, std::ostream& out, std::ostream& err) {
    CLI::App app{"Almanor data directory tool"};
    // The parse fails unless exactly one subcommand is given.
    app.require_subcommand(1);

    std::string initDir;
    bool sample = false;
    bool noEncrypt = false;
    auto* init = app.add_subcommand("init", "Create a new data directory");
    init->add_option("DIR", initDir, "Folder for the new data directory")->required();
    init->add_flag("--sample", sample, "Add the sample data set");
    init->add_flag("--no-encrypt", noEncrypt, "Create an unencrypted database");

    std::string infoDir;
    auto* info = app.add_subcommand("info", "Describe a data directory");
    info->add_option("DIR", infoDir, "The data directory")->required();

    std::string calcDir;
    CalcRequest calcRequest;
    auto* calc = app.add_subcommand("calc", "Calculate a stored recipe and print JSON");
    calc->add_option("DIR", calcDir, "The data directory")->required();
    // Ids are taken as text and converted after the parse by idArgument(), so its stricter rules
    // and its own message apply instead of the parser's number conversion.
    std::string recipeIdText;
    calc->add_option("RECIPE_ID", recipeIdText, "The recipe's id")->required();
    calc->add_flag("--units", calcRequest.units, "Write unit texts into the values");
    calc->add_flag("--expand", calcRequest.expand, "Expand every sub-recipe for the percentages");

    std::string upgradeDir;
    auto* upgrade =
        app.add_subcommand("upgrade", "Verify a data directory and bring it up to date");
    upgrade->add_option("DIR", upgradeDir, "The data directory")->required();

    LabelCommandRequest labelRequest;
    std::string labelIdText;
    std::string labelPortion;
    std::string labelPdf;
    auto* labelCommand =
        app.add_subcommand("label", "Print a recipe's pack label (nutrition declaration) as JSON");
    labelCommand->add_option("DIR", labelRequest.directory, "The data directory")->required();
    labelCommand->add_option("RECIPE_ID", labelIdText, "The recipe's id")->required();
    // The option's handle is kept for two uses: --per-100g excludes it, and after the parse its
    // count tells whether a portion was given at all.
    auto* portionOption = labelCommand->add_option(
        "--portion", labelPortion, "Portion weight in grams (default: recipe weight / servings)");
    // Giving --per-100g together with --portion fails in the parser, so no later code has to
    // settle which of them wins.
    labelCommand
        ->add_flag("--per-100g", labelRequest.per100Only, "Per 100 g only, without a portion")
        ->excludes(portionOption);
    labelCommand->add_option("--pdf", labelPdf, "Also write the label as a PDF");
    labelCommand->add_option("--language", labelRequest.language,
                             "The label's language: en (default), de, fr, it, es, pt, nl, pl, "
                             "da, sv");
    std::string labelServing;
    labelCommand->add_option("--market", labelRequest.market,
                             "eu (the pack label) or us (Nutrition Facts); default by --country");
    labelCommand->add_option("--country", labelRequest.country,
                             "UK (default: the EU label) or USA (the US label)");
    auto* servingOption = labelCommand->add_option(
        "--serving", labelServing, "US serving size in grams (default: the recipe's)");

    ReferenceImportRequest referenceImport;
    auto* referenceImportCommand = addReferenceCommand(app, referenceImport);
    // Adds its subcommands to `app` when constructed, so it has to be created before the parse;
    // its run() is asked afterwards whether one of them was given.
    MaintenanceCommands maintenance(app);
    CopyRequest copyRequest;
    auto* copyCommand = addCopyCommand(app, copyRequest);
    ServerInitRequest serverInit;
    auto* serverInitCommand = addServerCommand(app, serverInit);
    ExportRequest exportRequest;
    auto* exportCommand = addExportCommand(app, exportRequest);
    ImportRequest importRequest;
    auto* importCommand = addImportCommand(app, importRequest);

    CsvExportRequest csvExport;
    // Attached to the export command, not to the app. Whether it was given decides later between
    // the JSON export and the CSV files.
    auto* csvOption = addCsvOption(*exportCommand, csvExport);
    TableRequest tableRequest;
    auto* tableCommand = addTableCommand(app, tableRequest);

    std::string declarationDir;
    std::string declarationText;
    auto* declaration = app.add_subcommand(
        "declaration", "Print a declaration text with the allergen formatting table applied");
    declaration->add_option("DIR", declarationDir, "The data directory")->required();
    declaration->add_option("TEXT", declarationText, "The declaration text")->required();

    std::string reportDir;
    std::string reportRecipe;
    std::string reportIngredient;
    bool reportFull = false;
    std::string reportPdf;
    std::string reportTemplates;
    std::string reportPageSize = "A4";
    auto* report = app.add_subcommand(
        "report", "Write a recipe's standard or full report, or an ingredient's report, as a PDF");
    report->add_option("DIR", reportDir, "The data directory")->required();
    report->add_option("RECIPE_ID", reportRecipe, "The recipe's id");
    report->add_option("--ingredient", reportIngredient, "The ingredient report of this id");
    report->add_flag("--full", reportFull, "The full report (ingredient list, allergens)");
    report->add_option("--pdf", reportPdf, "The PDF file to write")->required();
    report->add_option("--templates", reportTemplates,
                       "A folder of report layouts to use instead of the shipped ones");
    // The letter case is ignored. Another page size fails the parse and so ends with the usage
    // exit code.
    report->add_option("--page-size", reportPageSize, "A4 (default) or Letter")
        ->check(CLI::IsMember({"A4", "Letter"}, CLI::ignore_case));

    // A mistyped command is named (the parser would only ask for a command).
    if (argc > 1 && argv[1][0] != '-') {
        const std::string name = argv[1];
        // With a filter, get_subcommands() looks through all declared subcommands. Without one it
        // would list those already parsed, and at this point nothing has been parsed. First
        // arguments that start with a dash, such as --help, skip this test and go to the parser.
        auto known = app.get_subcommands(
            [&name](const CLI::App* command) { return command->check_name(name); });
        if (known.empty()) {
            err << "almanor-cli: there is no command \"" << name << "\"\n"
                << "Run with --help for the commands.\n";
            return kExitUsage;
        }
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // A request for help also arrives as a ParseError. app.exit() prints the help or the error
        // and returns 0 for help; the parser's other codes are folded into kExitUsage.
        int code = app.exit(e, out, err);
        return code == 0 ? kExitOk : kExitUsage;
    }

    warnAboutServerOfCommand(app, err);
    if (serverInitCommand->parsed()) {
        return runServerInit(serverInit, out, err);
    }
    // The test is whether a code came back, not its value, so a maintenance command that ends with
    // 0 also returns here. No code means that none of its commands was given, and the search goes
    // on.
    if (auto code = maintenance.run(out, err)) {
        return *code;
    }
    if (copyCommand->parsed()) {
        return runCopy(copyRequest, cipherSettings(), out, err);
    }
    if (exportCommand->parsed()) {
        if (csvOption->count() == 0) {
            return runExport(exportRequest, cipherSettings(), out, err);
        }
        // An output file and --csv name two different results, so giving both is refused before
        // anything is written.
        if (!exportRequest.output.empty()) {
            err << "almanor-cli: export writes either OUT.json or the CSV files of --csv FOLDER\n";
            return kExitUsage;
        }
        csvExport.directory = exportRequest.directory;
        // The same steps serve recipes and ingredients. The tuples hold pointers so that the ids
        // land in csvExport itself and not in a copy. With the texts "12" and "x", 12 is added,
        // then "x" is reported and the command ends before the export starts.
        for (const auto& [texts, ids, what] :
             {std::tuple{&exportRequest.recipes, &csvExport.recipes, "recipe"},
              std::tuple{&exportRequest.ingredients, &csvExport.ingredients, "ingredient"}}) {
            for (const std::string& text : *texts) {
                auto id = idArgument(text, what, err);
                if (!id) {
                    // A malformed id gives the exit code of an id that does not exist, here and in
                    // the calc, label and report commands.
                    return kExitNotFound;
                }
                ids->push_back(*id);
            }
        }
        return runCsvExport(csvExport, cipherSettings(), out, err);
    }
    if (importCommand->parsed()) {
        return runImport(importRequest, cipherSettings(), out, err);
    }
    if (tableCommand->parsed()) {
        return runTable(tableRequest, cipherSettings(), out, err);
    }
    if (init->parsed()) {
        InitOptions options;
        options.sample = sample;
        // With --no-encrypt the cipher is left unset, which asks for a plain database.
        if (!noEncrypt) {
            options.cipher = cipherSettings();
        }
        auto status = initDirectory(initDir, options);
        if (!status) {
            return fail(err, status.error(), initDir);
        }
        out << "Created " << (noEncrypt ? "plain" : "encrypted") << " data directory " << initDir
            << (sample ? " with sample data" : "") << "\n";
        return kExitOk;
    }
    if (info->parsed()) {
        auto described = describeDirectory(infoDir, cipherSettings());
        if (!described) {
            return fail(err, described.error(), infoDir);
        }
        const DirectoryInfo& d = *described;
        out << "Database version: " << (d.version.empty() ? "0.0" : d.version) << "\n";
        if (d.kind == data::kReferenceKind) {
            out << "Contents: reference folder (food composition data)\n";
        }
        // A directory with a server shows that line in place of the encryption line.
        if (!d.server.empty()) {
            out << "Server: " << d.server << "\n";
        } else {
            out << "Encryption: " << (d.encrypted ? "encrypted" : "plain")
                << (d.cipherVersion.empty() ? "" : " (cipher engine " + d.cipherVersion + ")")
                << "\n";
        }
        out << "Tables:\n";
        for (const auto& t : d.tables) {
            // A width applies only to the next item written, while left and right alignment stay
            // in force. Both are therefore set again for each row: names are padded to 16 on the
            // right, counts to 8 on the left.
            out << "  " << std::left << std::setw(16) << t.table << std::right << std::setw(8)
                << t.live << " rows";
            if (t.deleted > 0) {
                out << ", " << t.deleted << " deleted";
            }
            out << "\n";
        }
        return kExitOk;
    }
    if (calc->parsed()) {
        // The id is checked before the directory is opened, so a mistyped id is reported even when
        // the folder is wrong too.
        auto id = idArgument(recipeIdText, "recipe", err);
        if (!id) {
            return kExitNotFound;
        }
        calcRequest.recipeId = *id;
        auto json = calculateRecipeJson(calcDir, cipherSettings(), calcRequest);
        if (!json) {
            return fail(err, json.error(), calcDir);
        }
        out << *json;
        return kExitOk;
    }
    if (labelCommand->parsed()) {
        auto id = idArgument(labelIdText, "recipe", err);
        if (!id) {
            return kExitNotFound;
        }
        labelRequest.recipeId = *id;
        // The request's portion and serving are touched only when their options were given.
        // Testing for empty text instead would treat an explicit empty value like a missing
        // option.
        if (portionOption->count() > 0) {
            labelRequest.portion = labelPortion;
        }
        if (servingOption->count() > 0) {
            labelRequest.serving = labelServing;
        }
        labelRequest.pdf = labelPdf;
        return runLabel(labelRequest, cipherSettings(), out, err);
    }
    if (upgrade->parsed()) {
        return upgradeDirectory(upgradeDir, cipherSettings(), out, err);
    }
    if (referenceImportCommand->parsed()) {
        return runReferenceImport(referenceImport, out, err);
    }
    if (declaration->parsed()) {
        auto marked = markDeclaration(declarationDir, cipherSettings(), declarationText);
        if (!marked) {
            return fail(err, marked.error(), declarationDir);
        }
        out << *marked << "\n";
        return kExitOk;
    }
    if (report->parsed()) {
        ReportRequest request;
        request.directory = reportDir;
        request.pdf = reportPdf;
        request.templates = reportTemplates;
        request.pageSize = reportPageSize;
        const bool ingredient = !reportIngredient.empty();
        // The first comparison is true when both ids or neither were given. With only RECIPE_ID it
        // compares false with true and passes; with both it compares true with true and is
        // refused. The second part refuses --full with an ingredient, so the choice of kind below
        // can test for the ingredient first.
        if (ingredient == !reportRecipe.empty() || (ingredient && reportFull)) {
            err << "almanor-cli: report takes either RECIPE_ID (with --full for the full report) "
                   "or --ingredient ID\n";
            return kExitUsage;
        }
        const std::string& idText = ingredient ? reportIngredient : reportRecipe;
        auto id = idArgument(idText, ingredient ? "ingredient" : "recipe", err);
        if (!id) {
            return kExitNotFound;
        }
        request.id = *id;
        request.kind = ingredient   ? reports::ReportKind::Ingredient
                       : reportFull ? reports::ReportKind::Full
                                    : reports::ReportKind::Standard;
        return runReport(request, cipherSettings(), out, err);
    }
    // Reached when the parsed subcommand has no branch above. A newly added command needs its own
    // branch, or it ends here with the usage code and no message.
    return kExitUsage;
}

}  // namespace almanor::cli
