// User-facing texts of the core, kept translatable without Qt.
//
// The core words its messages in English and never loads a translation. A
// text the user may read is written as ALMANOR_TEXT("scope", "English text
// with %1 and %2"): the translation tools extract it under that scope (the
// build runs lupdate with ALMANOR_TEXT as an alias of QT_TRANSLATE_NOOP), a
// `Message` carries it with its arguments, and whoever shows it words it: the
// command line in English (`Message::english`), the windows through Qt's
// translation of the same scope and text (app::wording in src/ui).
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#define ALMANOR_TEXT(scope, text) (::almanor::data::TextSource{scope, text})

namespace almanor::data {

// A text as written in the source: where the translation tools file it, and
// its English wording with the places %1..%9 for arguments.
struct TextSource {
    const char* scope = "";
    const char* text = "";
};

struct Message {
    TextSource source;
    std::vector<std::string> arguments;

    bool empty() const { return source.text == nullptr || *source.text == '\0'; }
    // The text with each %n replaced by the n-th argument (a %n without an
    // argument stays as written, as Qt's arg() leaves it).
    std::string english() const;
};

Message message(TextSource source, std::initializer_list<std::string> arguments = {});

// Replaces %1..%9 in `text` by `arguments` (the wording rule of Message).
std::string fillPlaces(std::string_view text, const std::vector<std::string>& arguments);

}  // namespace almanor::data
