/*
 * Turns the choices of the label window into label HTML or a reason why there is none. A call of
 * choose drops the last result, turns the choices into a request, has the source make the label,
 * then loads the layout and renders it in the chosen language. Each step that fails leaves a
 * message and stops there, so HTML and label are present only after a full run.
 */
#include "reports/labelwindow/labelwindowrules.h"

#include <variant>

namespace almanor::reports::label {

namespace {
constexpr data::TextSource kTypeAPortion = ALMANOR_TEXT(
    "almanor::reports", "Type the portion's weight in grams (a number such as 30 or 42.5).");
}

LabelWindowRules::LabelWindowRules(std::unique_ptr<LabelSource> source,
                                   std::vector<std::filesystem::path> folders)
    : source_(std::move(source)), folders_(std::move(folders)) {}

void LabelWindowRules::choose(const LabelChoices& choices) {
    choices_ = choices;
    label_.reset();
    html_.clear();
    message_.clear();
    messageWording_ = {};
    layoutFault_.reset();
    LabelRequest request;
    request.shortDeclarationBelow = choices.shortDeclarationBelow;
    if (!choices.withPortion) {
        // A typed weight counts only together with withPortion. With the portion off, text such as
        // "abc" in the field is not even parsed and cannot cause a refusal.
        request.portion = PortionChoice::None;
    } else if (choices.typedPortion) {
        const std::optional<Exact> grams = parseExact(choices.portionGrams);
        if (!grams) {
            messageWording_ = data::message(kTypeAPortion);
            message_ = messageWording_.english();
            return;
        }
        request.portion = PortionChoice::Grams;
        request.portionGrams = *grams;
    } else {
        request.portion = PortionChoice::Servings;
    }
    LabelOutcome outcome = source_->make(request);
    if (!outcome.label) {
        message_ = outcome.refusal;
        messageWording_ = outcome.wording;
        return;
    }
    auto layout = loadLabelTemplate(folders_);
    if (auto* fault = std::get_if<TemplateError>(&layout)) {
        message_ = fault->describe();
        layoutFault_ = *fault;
        return;
    }
    const LabelTerms* terms = labelTerms(choices.language);
    auto html = renderLabel(std::get<std::string>(layout), *outcome.label,
                            LabelLayoutOptions{choices.riPer100, terms});
    if (auto* fault = std::get_if<TemplateError>(&html)) {
        message_ = fault->describe();
        layoutFault_ = *fault;
        return;
    }
    // Stored last and together, so that label_ being set also means the HTML was rendered; title
    // relies on label_ to choose its wording.
    html_ = std::move(std::get<std::string>(html));
    label_ = std::move(outcome.label);
}

std::string LabelWindowRules::title() const {
    if (label_) {
        return labelTitle(*label_);
    }
    std::string name = recipe().name;
    std::erase(name, '^');
    return name + " - Label";
}

}  // namespace almanor::reports::label
