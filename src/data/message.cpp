#include "data/message.h"

namespace almanor::data {

std::string fillPlaces(std::string_view text, const std::vector<std::string>& arguments) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '%' && i + 1 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9') {
            const auto index = static_cast<std::size_t>(text[i + 1] - '1');
            if (index < arguments.size()) {
                out += arguments[index];
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

std::string Message::english() const {
    return fillPlaces(source.text != nullptr ? source.text : "", arguments);
}

Message message(TextSource source, std::initializer_list<std::string> arguments) {
    return Message{source, std::vector<std::string>(arguments)};
}

}  // namespace almanor::data
