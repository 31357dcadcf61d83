// The core's messages in the user's language: a data::Message (see
// data/message.h) is translated under its scope, then its arguments fill the
// places %1..%9, exactly as the core's English wording does.
#pragma once

#include <QCoreApplication>
#include <QString>

#include <string>

#include "data/message.h"
#include "data/result.h"

namespace almanor::app {

inline QString wording(const data::Message& message) {
    if (message.empty()) {
        return {};
    }
    QString text = QCoreApplication::translate(message.source.scope, message.source.text);
    // One pass over the text, as data::fillPlaces goes, so that an argument
    // holding "%2" is not filled again.
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('%') && i + 1 < text.size() && text.at(i + 1) >= QLatin1Char('1') &&
            text.at(i + 1) <= QLatin1Char('9')) {
            const auto index = static_cast<std::size_t>(text.at(i + 1).unicode() - u'1');
            if (index < message.arguments.size()) {
                out += QString::fromStdString(message.arguments[index]);
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

// An error's message: its translatable wording where it has one, else the
// English text it carries.
inline QString wording(const data::Error& error) {
    return error.wording.empty() ? QString::fromStdString(error.message) : wording(error.wording);
}

}  // namespace almanor::app
