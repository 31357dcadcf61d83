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
    // Translated under its scope, then filled by the core's own rule (one
    // pass, so an argument holding "%2" is not filled again).
    const QString text = QCoreApplication::translate(message.source.scope, message.source.text);
    return QString::fromStdString(data::fillPlaces(text.toStdString(), message.arguments));
}

// An error's message: its translatable wording where it has one, else the
// English text it carries.
inline QString wording(const data::Error& error) {
    return error.wording.empty() ? QString::fromStdString(error.message) : wording(error.wording);
}

}  // namespace almanor::app
