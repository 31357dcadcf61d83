/*
 * Turns a choice of serving into finished Nutrition Facts HTML, or into the reason why there is
 * none. A call of choose clears the last result, reads the typed grams, asks the source for a
 * label, loads the layout from the folders and renders it; the first step that fails leaves its
 * message and ends the run. Label and HTML are stored together at the end, so a failed run leaves
 * neither.
 */
#include "reports/label/us_label_view.h"

#include <variant>

#include "reports/label/us_label_html.h"

namespace almanor::reports::label {

UsLabelView::UsLabelView(std::unique_ptr<UsLabelSource> source,
                         std::vector<std::filesystem::path> folders)
    : source_(std::move(source)), folders_(std::move(folders)) {}

void UsLabelView::choose(const std::optional<std::string>& typedServing) {
    label_.reset();
    html_.clear();
    message_.clear();
    messageWording_ = {};
    layoutFault_.reset();
    std::optional<Exact> grams;
    if (typedServing) {
        grams = parseExact(*typedServing);
        if (!grams) {
            messageWording_ = data::message(kTypeAServing);
            message_ = messageWording_.english();
            return;
        }
    }
    UsLabelOutcome outcome = source_->make(grams, false);
    if (!outcome.label) {
        message_ = outcome.refusal;
        messageWording_ = outcome.wording;
        return;
    }
    auto layout = loadUsLabelTemplate(folders_);
    if (auto* fault = std::get_if<TemplateError>(&layout)) {
        message_ = fault->describe();
        layoutFault_ = *fault;
        return;
    }
    auto html = renderUsLabel(std::get<std::string>(layout), *outcome.label);
    if (auto* fault = std::get_if<TemplateError>(&html)) {
        message_ = fault->describe();
        layoutFault_ = *fault;
        return;
    }
    html_ = std::move(std::get<std::string>(html));
    label_ = std::move(outcome.label);
}

std::string UsLabelView::title() const {
    if (label_) {
        return usLabelTitle(*label_);
    }
    // With no label the title comes from the recipe's name without its '^' marks: "Beef^Stew"
    // gives "BeefStew - Nutrition Facts".
    std::string name = recipe().name;
    std::erase(name, '^');
    return name + " - Nutrition Facts";
}

}  // namespace almanor::reports::label
