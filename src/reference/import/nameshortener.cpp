#include "reference/import/nameshortener.h"

#include "data/value.h"
#include "reference/import/import_text.h"

namespace almanor::reference {

namespace {

constexpr std::size_t kShownWidth = 80;  // characters of a long name the report shows

}  // namespace

std::string NameShortener::shorten(std::string text, std::size_t width, const std::string& where) {
    if (data::utf8Length(text) <= width) {
        return text;
    }
    std::string cut = trim(data::utf8Left(text, width));
    if (reported_.insert(text).second) {
        std::string shown = data::utf8Length(text) > kShownWidth
                                ? data::utf8Left(text, kShownWidth - 3) + "..."
                                : text;
        summary_.shortened.push_back(
            cellReport(where, std::move(shown),
                       data::message(ALMANOR_TEXT("almanor::reference", "cut to %1 characters"),
                                     {std::to_string(width)})));
    }
    return cut;
}

}  // namespace almanor::reference
