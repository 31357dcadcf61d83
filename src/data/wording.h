// How a text built of several messages (a report of lines) is worded: the
// caller passes the wording, the windows a translating one, the command line
// the English one.
#pragma once

#include <functional>
#include <string>

#include "data/message.h"

namespace almanor::data {

using MessageWording = std::function<std::string(const Message&)>;

inline std::string englishWording(const Message& text) {
    return text.english();
}

}  // namespace almanor::data
