/*
 * Puts arguments into the numbered places of a text in a single pass from left to right, so a "%1"
 * inside an argument is copied as it is and not replaced again.
 */
#include "data/message.h"

namespace almanor::data {

std::string fillPlaces(std::string_view text, const std::vector<std::string>& arguments) {
    std::size_t size = text.size();
    for (const std::string& argument : arguments) {
        size += argument.size();
    }
    std::string out;
    out.reserve(size);
    // The text between places in one piece each.
    std::size_t start = 0;
    for (std::size_t i = text.find('%'); i != std::string_view::npos; i = text.find('%', i + 1)) {
        if (i + 1 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9') {
            const auto index = static_cast<std::size_t>(text[i + 1] - '1');
            // A place without an argument leaves start alone, so it is copied with the text around
            // it. Only one digit counts: "%10" is the first argument followed by 0.
            if (index < arguments.size()) {
                out.append(text.substr(start, i - start)).append(arguments[index]);
                start = i + 2;
                ++i;
            }
        }
    }
    out.append(text.substr(start));
    return out;
}

std::string Message::english() const {
    // Constructing a string_view from a null pointer is undefined, hence the empty text instead.
    return fillPlaces(source.text != nullptr ? source.text : "", arguments);
}

Message message(TextSource source, std::initializer_list<std::string> arguments) {
    return Message{source, std::vector<std::string>(arguments)};
}

}  // namespace almanor::data
