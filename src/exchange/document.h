// The exchange document's text: a book written as JSON, and JSON read back
// into a book after every check (docs/exchange.md).
#pragma once

#include <cstdint>
#include <string>

#include "data/result.h"
#include "exchange/book.h"

namespace almanor::exchange {

inline constexpr const char* kFormatName = "almanor-exchange";
inline constexpr int kFormatVersion = 1;

// The document of `book` (every item it holds; references by key), indented,
// ending with a line break. InvalidArgument when a stored text is not UTF-8.
data::Result<std::string> writeDocument(const Book& book);

// The book a document holds, its items numbered from 1 per kind and the
// references turned into those numbers. A refusal (InvalidArgument) names the
// JSON path of the first fault: the text is not JSON or longer than
// `maxBytes`, a member is missing, of the wrong kind or unknown, an object
// names a member twice, the format or the structure is newer than this
// program's, a key is held twice, a reference names a key the document does
// not hold, a value does not fit its field.
data::Result<Book> readDocument(const std::string& text, std::uint64_t maxBytes);

}  // namespace almanor::exchange
