/*
 * Builds the values for report layouts and fills a layout with them through the mustache library.
 * Texts become HTML markup on the way in, so the library's own escaping is switched off for
 * rendering. A raw string put into Values without text() would therefore reach the page unescaped.
 */
#include "reports/core/layout_render.h"

#include "reports/core/markup.h"

namespace almanor::reports::layout {

namespace mustache = kainjow::mustache;

Values text(std::string_view value) {
    return Values(markupHtml(value));
}

Values flag(bool on) {
    return on ? Values(Values::type::bool_true) : Values(Values::type::bool_false);
}

Values list() {
    return Values(Values::type::list);
}

Values item(std::initializer_list<std::pair<const char*, Values>> entries) {
    Values out;
    for (const auto& [name, value] : entries) {
        out.set(name, value);
    }
    return out;
}

std::variant<std::string, TemplateError> render(const std::string& templateName,
                                                std::string_view templateText,
                                                const Values& values) {
    mustache::mustache layout{std::string(templateText)};
    if (!layout.is_valid()) {
        return TemplateError{templateName, 0, layout.error_message(), {}};
    }
    // Values are markup already.
    layout.set_custom_escape([](const std::string& s) { return s; });
    std::string html = layout.render(values);
    // Checked again because rendering can raise an error of its own after a clean parse; the
    // output so far is then dropped.
    if (!layout.is_valid()) {
        return TemplateError{templateName, 0, layout.error_message(), {}};
    }
    return html;
}

}  // namespace almanor::reports::layout
