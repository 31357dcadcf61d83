// A fault of a report layout: its file, the line it is on, and what is wrong,
// as a translatable text (data/message.h) with its English wording.
#pragma once

#include <string>

#include "data/message.h"

namespace almanor::reports {

struct TemplateError {
    std::string templateName;  // file name, e.g. "RECIPEEDIT.html"
    int line = 0;              // 1-based; 0 when the fault is not on a line
    std::string message;       // the English wording of `wording`
    // The fault as a translatable text; empty for a fault the template
    // library words itself (then `message` holds its text).
    data::Message wording;

    // "The report layout RECIPEEDIT.html, line 12" (without a line when there is none).
    data::Message heading() const;
    // "The report layout RECIPEEDIT.html, line 12: ..."
    std::string describe() const;
};

// A fault worded by a translatable text.
TemplateError templateError(std::string templateName, int line, data::Message wording);

}  // namespace almanor::reports
