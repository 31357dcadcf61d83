// The text work of the PostgreSQL engine: the store's placeholders ("?",
// "?N", ":name") written as the server's ("$n"), and which statements write.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace almanor::data {

struct ServerSql {
    std::string text;        // with "$n" in place of every placeholder
    int parameterCount = 0;  // the highest n
    // Each named parameter (":name", as the store binds it) and its n.
    std::vector<std::pair<std::string, int>> names;
};

// Rewrites the placeholders outside quoted texts, quoted names and comments.
// Numbers follow the embedded engine's rule: "?" takes one more than the
// highest so far, "?N" takes N, a name its first number.
ServerSql serverSql(std::string_view sql);

// Whether any statement of the text changes data or structure (INSERT,
// UPDATE, DELETE, DDL), so that it needs the writer lock.
bool writesData(std::string_view sql);

}  // namespace almanor::data
