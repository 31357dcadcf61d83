/*
 * Turns an error into display text: the code picks a fixed phrase, and describe() adds the message
 * when there is one. The numeric engineCode stays out of the text.
 */
#include "data/result.h"

namespace almanor::data {

const char* errorCodeName(ErrorCode code) {
    switch (code) {
        case ErrorCode::NotFound:
            return "not found";
        case ErrorCode::AlreadyExists:
            return "already exists";
        case ErrorCode::NotADatabase:
            return "not a database";
        case ErrorCode::WrongKey:
            return "wrong pass phrase";
        case ErrorCode::CipherMissing:
            return "cipher engine missing";
        case ErrorCode::Io:
            return "file error";
        case ErrorCode::Busy:
            return "busy";
        case ErrorCode::InUse:
            return "in use";
        case ErrorCode::Conflict:
            return "update conflict";
        case ErrorCode::FieldWidth:
            return "value does not fit";
        case ErrorCode::InvalidArgument:
            return "invalid argument";
        case ErrorCode::Constraint:
            return "constraint";
        case ErrorCode::Sql:
            return "database error";
    }
    // Reached only by a value that is no enumerator. Leaving out a default case lets compilers
    // warn about an unhandled code.
    return "error";
}

// InUse with the message "stock" gives "in use: stock", and with an empty message just "in use".
std::string Error::describe() const {
    std::string text = errorCodeName(code);
    if (!message.empty()) {
        text += ": ";
        text += message;
    }
    return text;
}

}  // namespace almanor::data
