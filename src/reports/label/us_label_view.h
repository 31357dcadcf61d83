// The US label as the label window shows it, without widgets: the serving
// (the recipe's or typed in grams), the label it gives and its HTML, or the
// message why there is none.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/message.h"
#include "reports/core/templateerror.h"
#include "reports/label/us_label.h"
#include "reports/label/us_stored_label.h"

namespace almanor::reports::label {

inline constexpr data::TextSource kTypeAServing = ALMANOR_TEXT(
    "almanor::reports", "Type the serving size in grams (a number such as 55 or 42.5).");

class UsLabelView {
  public:
    UsLabelView(std::unique_ptr<UsLabelSource> source, std::vector<std::filesystem::path> folders);

    const LabelRecipe& recipe() const { return source_->recipe(); }
    // What the label rests on, for the user ("" for the stored recipe).
    std::string note() const { return source_->note(); }
    // Makes the label again: `typedServing` none for the recipe's serving
    // size, else the grams as typed.
    void choose(const std::optional<std::string>& typedServing);

    const std::optional<UsLabel>& label() const { return label_; }
    const std::string& html() const { return html_; }
    const std::string& message() const { return message_; }
    const data::Message& messageWording() const { return messageWording_; }
    const std::optional<TemplateError>& layoutFault() const { return layoutFault_; }
    bool canExport() const { return label_.has_value() && !html_.empty(); }
    std::string title() const;

  private:
    std::unique_ptr<UsLabelSource> source_;
    std::vector<std::filesystem::path> folders_;
    std::optional<UsLabel> label_;
    std::string html_;
    std::string message_;
    data::Message messageWording_;
    std::optional<TemplateError> layoutFault_;
};

}  // namespace almanor::reports::label
