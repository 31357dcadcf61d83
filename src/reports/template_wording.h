// A fault of a report layout as the windows show it: "The report layout
// RECIPEEDIT.html, line 12: ..." in the user's language (the English words
// as TemplateError::describe gives them).
#pragma once

#include <QString>

#include "reports/core/templateerror.h"
#include "ui/wording.h"

namespace almanor::reports {

inline QString layoutFaultText(const TemplateError& fault) {
    const QString what =
        fault.wording.empty() ? QString::fromStdString(fault.message) : app::wording(fault.wording);
    return app::wording(fault.heading()) + QStringLiteral(": ") + what;
}

}  // namespace almanor::reports
