// `almanor-cli label --market us`: a stored recipe's US Nutrition Facts
// label as JSON, and with --pdf as a PDF through the report companion.
#include <nlohmann/json.hpp>

#include <variant>

#include "cli/commands.h"
#include "cli/label_command.h"
#include "cli/label_json.h"
#include "cli/report_program.h"
#include "cli/us_label_command.h"
#include "data/program_folder.h"
#include "reports/core/template_files.h"
#include "reports/label/us_label_html.h"
#include "reports/label/us_stored_label.h"

namespace almanor::cli {

namespace label = reports::label;
using nlohmann::ordered_json;

namespace {

// These keys are part of the JSON output, so renaming one changes what its readers see. The switch
// has no default, which lets the compiler point out a kind added without a key.
std::string_view warningKey(label::UsWarningKind kind) {
    switch (kind) {
        case label::UsWarningKind::NoValue:
            return "no_value";
        case label::UsWarningKind::NotDetermined:
            return "not_determined";
        case label::UsWarningKind::Estimate:
            return "estimate";
        case label::UsWarningKind::Bracketed:
            return "bracketed";
        case label::UsWarningKind::Trace:
            return "trace";
        case label::UsWarningKind::NoFigure:
            return "no_figure";
        case label::UsWarningKind::MissingIngredient:
            return "missing_ingredient";
        case label::UsWarningKind::WheatUnnamed:
            return "wheat_unnamed";
    }
    return "";
}

}  // namespace

// ordered_json keeps keys in the order they are first assigned, so the order of the statements
// here is the order of the output.
std::string usLabelJson(const label::UsLabel& l) {
    ordered_json doc;
    doc["recipe"] = l.recipeId;
    doc["name"] = l.name;
    doc["market"] = "us";
    doc["weight"] = exactValue(l.weight);
    ordered_json serving = exactValue(l.servingGrams);
    serving["from"] = l.servingTyped ? "typed" : "recipe";
    serving["shown"] = l.servingSize;
    doc["serving"] = std::move(serving);
    ordered_json per = figureJson(l.servingsPerContainer);
    per["about"] = l.servingsPerContainer.below;
    per["text"] = l.servingsText;
    doc["servings_per_container"] = std::move(per);
    ordered_json lines = ordered_json::array();
    for (const label::UsLine& line : l.lines) {
        const label::UsNutrientRule& r = label::usRule(line.nutrient);
        ordered_json item;
        item["key"] = std::string(r.key);
        item["name"] = std::string(r.name);
        item["unit"] = std::string(r.unit);
        // An amount that is not there is written as null, so that each nutrient has the key; a
        // missing daily value leaves its key out altogether.
        item["amount"] = line.amount ? figureJson(*line.amount) : ordered_json(nullptr);
        if (line.dailyValue) {
            item["daily_value"] = figureJson(*line.dailyValue);
        }
        lines.push_back(std::move(item));
    }
    doc["nutrients"] = std::move(lines);
    doc["footnote"] = std::string(label::kUsFootnote);
    doc["ingredients"] = l.ingredients;
    doc["allergens"] = l.allergens;
    ordered_json warnings = ordered_json::array();
    for (const label::UsWarning& w : l.warnings) {
        ordered_json item;
        item["kind"] = std::string(warningKey(w.kind));
        // "nutrient" and "ingredients" appear only on warnings that concern them; "kind" and
        // "text" are on each one.
        if (w.nutrient) {
            item["nutrient"] = std::string(label::usRule(*w.nutrient).key);
        }
        if (!w.ingredients.empty()) {
            item["ingredients"] = w.ingredients;
        }
        item["text"] = w.text;
        warnings.push_back(std::move(item));
    }
    doc["warnings"] = std::move(warnings);
    // Indents by two blanks and leaves non-ASCII letters as UTF-8. With the replace handler a
    // broken byte sequence in a stored name becomes the replacement character; the default handler
    // would throw and lose the whole label.
    return doc.dump(2, ' ', false, ordered_json::error_handler_t::replace) + "\n";
}

// Checks the typed serving, opens the data, makes the label, writes the PDF if one is named, and
// prints the JSON last. Each stage returns its own exit code on failure, so JSON on `out` means
// that everything asked for before it went well.
int runUsLabel(const LabelCommandRequest& request,
               const std::optional<data::CipherSettings>& cipher, std::ostream& out,
               std::ostream& err) {
    std::optional<label::Exact> serving;
    if (request.serving) {
        // The serving is checked before the data directory is opened, so a typing mistake is
        // answered at once as a usage error. A text that cannot be read and a weight of 0 or less
        // get different messages. Without a typed serving the value stays empty and is passed on
        // that way.
        serving = label::parseExact(*request.serving);
        if (!serving) {
            err << "almanor-cli: the serving size must be a weight in grams such as 55 or 42.5, "
                   "not \""
                << *request.serving << "\"\n";
            return kExitUsage;
        }
        if (sgn(*serving) <= 0) {
            err << "almanor-cli: the serving size must be a weight in grams above 0, not \""
                << *request.serving << "\"\n";
            return kExitUsage;
        }
    }
    // An empty `pdf` makes the start skip the checks of the report program and the target, so the
    // JSON alone needs no companion.
    PrintingStart start = startPrinting(request.directory, cipher, request.pdf, err);
    if (start.exitCode != kExitOk) {
        return start.exitCode;
    }
    auto stored = label::UsStoredLabel::open(*start.workspace, request.recipeId);
    if (!stored) {
        return refuse(err, stored.error());
    }
    const label::UsLabelOutcome outcome = (*stored)->make(serving, true);
    // An outcome without a label carries the reason in `refusal`; the label may be dereferenced
    // only after this test.
    if (!outcome.label) {
        err << "almanor-cli: no label for recipe " << request.recipeId << ": " << outcome.refusal
            << "\n";
        return kExitFailed;
    }
    if (!request.pdf.empty()) {
        const auto folders = reports::templateFolders({}, data::runningProgramFolder());
        auto layout = label::loadUsLabelTemplate(folders);
        // Loading and rendering both return either the text or a fault. The fault must be ruled
        // out first, because std::get on the string throws when the variant holds the other type.
        if (auto* fault = std::get_if<reports::TemplateError>(&layout)) {
            return layoutRefused(err, *fault);
        }
        auto html = label::renderUsLabel(std::get<std::string>(layout), *outcome.label);
        if (auto* fault = std::get_if<reports::TemplateError>(&html)) {
            return layoutRefused(err, *fault);
        }
        CompanionJob job;
        job.program = start.program;
        job.pdf = request.pdf;
        job.keptFolders = {request.directory};
        // Looked up in the same folder list the layout was loaded from, so that the files the
        // layout names are taken from the folder that holds it.
        job.layoutFolder =
            reports::folderHolding(std::string(label::kUsLabelTemplateFile), folders);
        job.arguments = {"--title", label::usLabelTitle(*outcome.label), "--page-size", "Letter"};
        const int code = runCompanion(job, std::get<std::string>(html), err);
        // A failed PDF ends the command before the JSON is printed.
        if (code != kExitOk) {
            return code;
        }
    }
    out << usLabelJson(*outcome.label);
    return kExitOk;
}

}  // namespace almanor::cli
