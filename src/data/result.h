// Typed results for expected failures of the data store.
#pragma once

#include <cassert>
#include <string>
#include <utility>
#include <variant>

#include "data/message.h"

namespace almanor::data {

enum class ErrorCode {
    NotFound,         // a file, table, field or row that is not there
    AlreadyExists,    // creating something that exists
    NotADatabase,     // the file is not a database, or is damaged
    WrongKey,         // encrypted and the pass phrase does not open it
    CipherMissing,    // the cipher engine is not available
    Io,               // the operating system refused a file operation
    Busy,             // another user holds a lock; try again later
    InUse,            // exclusive use refused: the resource is open elsewhere
    Conflict,         // another user changed the row since it was read
    FieldWidth,       // a value does not fit its field
    InvalidArgument,  // a caller passed something that cannot be right
    Constraint,       // the database refused a change
    Sql,              // any other database error
};

const char* errorCodeName(ErrorCode code);

struct Error {
    ErrorCode code = ErrorCode::Sql;
    std::string message;
    int engineCode = 0;  // sqlite result code or errno, when there is one
    // The message as a translatable text with its arguments; `message` is its
    // English wording. Empty for messages not (yet) given as a text.
    Message wording;

    std::string describe() const;
};

template <typename T>
class [[nodiscard]] Result {
  public:
    Result(T value) : state_(std::move(value)) {}      // NOLINT(google-explicit-constructor)
    Result(Error error) : state_(std::move(error)) {}  // NOLINT(google-explicit-constructor)

    bool ok() const { return std::holds_alternative<T>(state_); }
    explicit operator bool() const { return ok(); }

    T& value() & {
        assert(ok());
        return std::get<T>(state_);
    }
    const T& value() const& {
        assert(ok());
        return std::get<T>(state_);
    }
    T&& value() && {
        assert(ok());
        return std::get<T>(std::move(state_));
    }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T&& operator*() && { return std::move(*this).value(); }

    const Error& error() const {
        assert(!ok());
        return std::get<Error>(state_);
    }

  private:
    std::variant<T, Error> state_;
};

template <>
class [[nodiscard]] Result<void> {
  public:
    Result() = default;
    Result(Error error) : error_(std::move(error)), failed_(true) {}  // NOLINT

    bool ok() const { return !failed_; }
    explicit operator bool() const { return ok(); }
    const Error& error() const {
        assert(failed_);
        return error_;
    }

  private:
    Error error_;
    bool failed_ = false;
};

using Status = Result<void>;

inline Error makeError(ErrorCode code, std::string message, int engineCode = 0) {
    return Error{code, std::move(message), engineCode, {}};
}

// An error whose message is a translatable text (see data/message.h).
inline Error makeError(ErrorCode code, Message wording, int engineCode = 0) {
    std::string english = wording.english();
    return Error{code, std::move(english), engineCode, std::move(wording)};
}

}  // namespace almanor::data

// Propagates a failed Status/Result from an expression to the caller.
#define ALMANOR_TRY(expr)                       \
    do {                                        \
        auto almanor_try_result_ = (expr);      \
        if (!almanor_try_result_) {             \
            return almanor_try_result_.error(); \
        }                                       \
    } while (false)
