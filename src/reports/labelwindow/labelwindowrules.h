// The rules of the label window, without widgets: the choices (per 100 g
// only, or with a portion from the portions per recipe or typed in grams; a
// column of reference intakes per 100 g; the label's language), the label
// they give and its HTML,
// or the message why there is none. The window shows what this holds.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/message.h"
#include "reports/label/label_html.h"
#include "reports/label/stored_label.h"

namespace almanor::reports::label {

struct LabelChoices {
    bool withPortion = true;
    bool typedPortion = false;  // else recipe weight / portions per recipe
    std::string portionGrams;   // as typed
    bool riPer100 = false;
    std::string language = "en";  // a code of label_terms.h; an unknown one is English
    Exact shortDeclarationBelow = Exact(kLabelShortDecPercentDefault);  // the label setting
};

class LabelWindowRules {
  public:
    LabelWindowRules(std::unique_ptr<LabelSource> source,
                     std::vector<std::filesystem::path> folders);

    const LabelRecipe& recipe() const { return source_->recipe(); }
    // What the label rests on, when the source has something to say.
    std::string note() const { return source_->note(); }
    const LabelChoices& choices() const { return choices_; }
    // Makes the label again for these choices (and the data as the source
    // has it now).
    void choose(const LabelChoices& choices);
    void refresh() { choose(choices_); }

    // The label and its HTML; none when refused or the layout is faulty.
    const std::optional<Label>& label() const { return label_; }
    const std::string& html() const { return html_; }
    // Why there is no label ("" when there is one), in English.
    const std::string& message() const { return message_; }
    // The same as a translatable text; empty where the calculation or the
    // store worded it, or where the layout is at fault.
    const data::Message& messageWording() const { return messageWording_; }
    // The fault of the label's layout, when that is why there is none.
    const std::optional<TemplateError>& layoutFault() const { return layoutFault_; }
    bool canExport() const { return label_.has_value() && !html_.empty(); }
    std::string title() const;

  private:
    std::unique_ptr<LabelSource> source_;
    std::vector<std::filesystem::path> folders_;
    LabelChoices choices_;
    std::optional<Label> label_;
    std::string html_;
    std::string message_;
    data::Message messageWording_;
    std::optional<TemplateError> layoutFault_;
};

}  // namespace almanor::reports::label
