/*
 * Produces the nutrition label of one recipe as JSON and, when asked, as a PDF too. The run
 * settles the market first and hands the US label to its own command; for the EU it checks the
 * options, opens the data directory, makes the label from the stored recipe and prints the PDF
 * before the JSON. All usage checks of the EU path come before the directory is opened. The JSON
 * writer works from the finished label alone and needs no workspace.
 */
#include "cli/label_command.h"
#include "data/program_folder.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <variant>

#include "cli/commands.h"
#include "cli/label_json.h"
#include "cli/report_program.h"
#include "cli/us_label_command.h"
#include "data/workspace.h"
#include "reports/core/template_files.h"
#include "reports/label/label_html.h"
#include "reports/label/label_warnings.h"
#include "reports/label/stored_label.h"

namespace almanor::cli {

namespace label = reports::label;
using nlohmann::ordered_json;

namespace {

// These words are the "kind" values in the JSON, so renaming one changes the output for whoever
// reads it. The switch has no default, which lets a compiler warn when a new kind lacks a case; a
// value outside the list falls through to the empty string.
std::string_view warningKey(label::WarningKind kind) {
    switch (kind) {
        case label::WarningKind::NoValue:
            return "no_value";
        case label::WarningKind::NotDetermined:
            return "not_determined";
        case label::WarningKind::Estimate:
            return "estimate";
        case label::WarningKind::Bracketed:
            return "bracketed";
        case label::WarningKind::Trace:
            return "trace";
        case label::WarningKind::CompositionUsed:
            return "composition_used";
        case label::WarningKind::MissingIngredient:
            return "missing_ingredient";
        case label::WarningKind::Unquantified:
            return "unquantified";
        case label::WarningKind::AllergensAdded:
            return "allergens_added";
        case label::WarningKind::UnnamedCompound:
            return "unnamed_compound";
    }
    return "";
}

}  // namespace

// A null terms pointer means English. The ordered JSON type keeps keys in the order they are
// assigned, so moving an assignment moves the key in the output. The terms reach the nutrient
// names, the reference intake statement, the ingredients and the allergens; the recipe's name and
// the warning texts go out as the label holds them.
std::string labelJson(const label::Label& l, const label::LabelTerms* terms) {
    const label::LabelTerms& words = terms != nullptr ? *terms : label::englishTerms();
    ordered_json doc;
    doc["recipe"] = l.recipeId;
    doc["name"] = l.name;
    doc["product_type"] = std::string(label::productKindName(l.kind));
    doc["weight"] = exactValue(l.weight);
    // The "portion" key is written in both cases, as null when the label has no portion. The
    // per-portion and reference intake figures below are instead left out when absent, so a reader
    // must test for those keys.
    if (l.portionGrams) {
        ordered_json p = exactValue(*l.portionGrams);
        p["from"] = l.portionChoice == label::PortionChoice::Servings ? "servings" : "typed";
        if (l.portionChoice == label::PortionChoice::Servings) {
            p["servings"] = label::decimalText(l.servings, 2);
        }
        doc["portion"] = std::move(p);
    } else {
        doc["portion"] = nullptr;
    }
    ordered_json lines = ordered_json::array();
    for (const label::DeclarationLine& d : l.lines) {
        ordered_json line;
        line["key"] = std::string(label::nutrientKey(d.nutrient));
        line["name"] = std::string(label::termName(words, d.nutrient));
        line["unit"] = std::string(label::nutrientUnit(d.nutrient));
        line["per_100g"] = figureJson(d.per100);
        if (d.perPortion) {
            line["per_portion"] = figureJson(*d.perPortion);
        }
        if (d.riPer100) {
            line["ri_per_100g"] = figureJson(*d.riPer100);
        }
        if (d.riPerPortion) {
            line["ri_per_portion"] = figureJson(*d.riPerPortion);
        }
        lines.push_back(std::move(line));
    }
    doc["declaration"] = std::move(lines);
    doc["reference_intake_statement"] = std::string(words.referenceIntake);
    ordered_json fop = ordered_json::array();
    for (const label::FrontOfPackEntry& e : l.frontOfPack) {
        ordered_json item;
        item["key"] = std::string(label::nutrientKey(e.nutrient));
        item["level"] = std::string(label::levelWord(e.level.level));
        item["colour"] = std::string(label::levelColour(e.level.level));
        item["by_portion_rule"] = e.level.byPortion;
        item["per_100g"] = figureJson(e.per100);
        if (e.perPortion) {
            item["per_portion"] = figureJson(*e.perPortion);
        }
        fop.push_back(std::move(item));
    }
    doc["front_of_pack"] = std::move(fop);
    doc["ingredients"] = label::inLanguage(l.ingredients, words);
    doc["allergens"] = label::inLanguage(l.allergens, words);
    ordered_json warnings = ordered_json::array();
    // Goes through the warnings chosen by shownWarnings rather than a list taken straight from the
    // label. Nutrient, ingredients and component appear only where the warning has them; kind and
    // text are always there.
    for (const label::LabelWarning& w : label::shownWarnings(l)) {
        ordered_json item;
        item["kind"] = std::string(warningKey(w.kind));
        if (w.nutrient) {
            item["nutrient"] = std::string(label::nutrientKey(*w.nutrient));
        }
        if (!w.ingredients.empty()) {
            item["ingredients"] = l.namesOf(w);
        }
        if (!w.component.empty()) {
            item["component"] = w.component;
        }
        item["text"] = w.text;
        warnings.push_back(std::move(item));
    }
    doc["warnings"] = std::move(warnings);
    // Indents by two spaces and keeps non-ASCII letters as they are. With the replace handler,
    // bytes that are not valid UTF-8 become the replacement character; the default handler would
    // throw and lose the whole label.
    return doc.dump(2, ' ', false, ordered_json::error_handler_t::replace) + "\n";
}

int runLabel(const LabelCommandRequest& request, const std::optional<data::CipherSettings>& cipher,
             std::ostream& out, std::ostream& err) {
    // An empty country is accepted and leads to the EU market unless a market is named. The check
    // comes before the market is read, so an unknown country is refused even beside a valid
    // --market.
    if (!request.country.empty() && request.country != "UK" && request.country != "USA") {
        err << "almanor-cli: there is no country \"" << request.country
            << "\"; the countries are UK and USA\n";
        return kExitUsage;
    }
    // A named market wins over the country: USA with "eu" gives the EU label, and the country
    // decides only when the market is empty.
    std::string market = request.market;
    if (market.empty()) {
        market = request.country == "USA" ? "us" : "eu";
    }
    if (market != "eu" && market != "us") {
        err << "almanor-cli: there is no market \"" << market << "\"; the markets are eu and us\n";
        return kExitUsage;
    }
    // Leaves before the checks below, so the serving, language and portion rules that follow hold
    // for the EU label alone.
    if (market == "us") {
        return runUsLabel(request, cipher, out, err);
    }
    if (request.serving) {
        err << "almanor-cli: --serving is for the US label (--market us); the EU label takes "
               "--portion\n";
        return kExitUsage;
    }
    const label::LabelTerms* terms = label::labelTerms(request.language);
    if (terms == nullptr) {
        err << "almanor-cli: there is no label language \"" << request.language
            << "\"; the languages are " << label::labelLanguageCodes() << "\n";
        return kExitUsage;
    }
    label::LabelRequest ask;
    ask.exactValues = true;
    // The per-100 g choice comes first, so a portion given with it is ignored and not even parsed.
    // With neither option the request keeps its own default portion choice.
    if (request.per100Only) {
        ask.portion = label::PortionChoice::None;
    } else if (request.portion) {
        const std::optional<label::Exact> grams = label::parseExact(*request.portion);
        if (!grams) {
            err << "almanor-cli: the portion must be a weight in grams such as 30 or 42.5, not \""
                << *request.portion << "\"\n";
            return kExitUsage;
        }
        ask.portion = label::PortionChoice::Grams;
        ask.portionGrams = *grams;
    }
    // Called even when no PDF is wanted, since the workspace comes from here too. The exit code
    // must be tested before the workspace is used, and start must stay alive for as long as the
    // reference taken from it.
    PrintingStart start = startPrinting(request.directory, cipher, request.pdf, err);
    if (start.exitCode != kExitOk) {
        return start.exitCode;
    }
    data::Workspace& workspace = *start.workspace;

    auto stored = label::StoredLabel::open(workspace, request.recipeId);
    if (!stored) {
        return refuse(err, stored.error());
    }
    const label::LabelOutcome outcome = (*stored)->make(ask);
    // A recipe can be opened and still give no label; the outcome then carries the reason as text,
    // and the exit code is kExitFailed.
    if (!outcome.label) {
        err << "almanor-cli: no label for recipe " << request.recipeId << ": " << outcome.refusal
            << "\n";
        return kExitFailed;
    }
    if (!request.pdf.empty()) {
        const auto folders = reports::templateFolders({}, data::runningProgramFolder());
        auto layout = label::loadLabelTemplate(folders);
        // Loading and rendering each return either text or a template error. The error is tested
        // first because std::get for the text would throw if the error were held.
        if (auto* fault = std::get_if<reports::TemplateError>(&layout)) {
            return layoutRefused(err, *fault);
        }
        auto html = label::renderLabel(std::get<std::string>(layout), *outcome.label,
                                       label::LabelLayoutOptions{false, terms});
        if (auto* fault = std::get_if<reports::TemplateError>(&html)) {
            return layoutRefused(err, *fault);
        }
        // The job takes the program that startPrinting found, the data directory as a kept folder,
        // and the folder that holds the label template, looked up in the same list the template
        // was loaded from.
        CompanionJob job;
        job.program = start.program;
        job.pdf = request.pdf;
        job.keptFolders = {request.directory};
        job.layoutFolder = reports::folderHolding(std::string(label::kLabelTemplateFile), folders);
        job.arguments = {"--title", label::labelTitle(*outcome.label)};
        const int code = runCompanion(job, std::get<std::string>(html), err);
        if (code != kExitOk) {
            return code;
        }
    }
    // Comes last, so when the template, the rendering or the PDF fails the command returns without
    // having written any JSON to out.
    out << labelJson(*outcome.label, terms);
    return kExitOk;
}

}  // namespace almanor::cli
