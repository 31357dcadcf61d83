/*
 * Puts a layout fault into words, as a heading alone or as one English line that joins the heading
 * and the message.
 */
#include "reports/core/templateerror.h"

#include <utility>

namespace almanor::reports {

data::Message TemplateError::heading() const {
    if (line > 0) {
        return data::message(ALMANOR_TEXT("almanor::reports", "The report layout %1, line %2"),
                             {templateName, std::to_string(line)});
    }
    return data::message(ALMANOR_TEXT("almanor::reports", "The report layout %1"), {templateName});
}

std::string TemplateError::describe() const {
    return heading().english() + ": " + message;
}

TemplateError templateError(std::string templateName, int line, data::Message wording) {
    // Taken before `wording` is moved into the result, since a moved-from message can no longer be
    // relied on.
    std::string english = wording.english();
    return TemplateError{std::move(templateName), line, std::move(english), std::move(wording)};
}

}  // namespace almanor::reports
