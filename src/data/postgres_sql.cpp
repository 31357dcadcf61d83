/*
 * Scans SQL text from left to right without parsing it, either to renumber its placeholders or to
 * find out whether it writes. Both scans first let skipQuoted() jump over quoted text and
 * comments, so a "?" or "DELETE" inside them has no effect. The functions keep no state between
 * calls.
 */
#include "data/postgres_sql.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace almanor::data {

namespace {

// The cast matters: passing a negative char, such as a UTF-8 byte where char is signed, to the
// cctype functions is undefined behaviour.
bool isNameStart(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) != 0 || c == '_';
}

bool isNameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

// The end of the quoted text, name or comment that starts at `at` (one past
// it), or `at` when none starts there.
std::size_t skipQuoted(std::string_view sql, std::size_t at) {
    const char c = sql[at];
    if (c == '\'' || c == '"') {
        std::size_t i = at + 1;
        while (i < sql.size()) {
            if (sql[i] == c) {
                if (i + 1 < sql.size() && sql[i + 1] == c) {
                    i += 2;  // a doubled quote stands for itself
                    continue;
                }
                return i + 1;
            }
            ++i;
        }
        return sql.size();
    }
    if (c == '-' && at + 1 < sql.size() && sql[at + 1] == '-') {
        auto end = sql.find('\n', at);
        return end == std::string_view::npos ? sql.size() : end + 1;
    }
    if (c == '/' && at + 1 < sql.size() && sql[at + 1] == '*') {
        auto end = sql.find("*/", at + 2);
        return end == std::string_view::npos ? sql.size() : end + 2;
    }
    return at;
}

// Moves `at` past the word, so the caller's loop continues behind it without stepping itself.
std::string upperWord(std::string_view sql, std::size_t& at) {
    std::string word;
    while (at < sql.size() && isNameChar(sql[at])) {
        word += static_cast<char>(std::toupper(static_cast<unsigned char>(sql[at])));
        ++at;
    }
    return word;
}

bool isWriteWord(std::string_view word) {
    static constexpr std::array<std::string_view, 12> kWrites{
        "INSERT",   "UPDATE", "DELETE", "CREATE",  "ALTER",   "DROP",
        "TRUNCATE", "GRANT",  "REVOKE", "COMMENT", "REINDEX", "REPLACE"};
    return std::find(kWrites.begin(), kWrites.end(), word) != kWrites.end();
}

}  // namespace

ServerSql serverSql(std::string_view sql) {
    ServerSql out;
    out.text.reserve(sql.size() + 8);
    std::size_t i = 0;
    while (i < sql.size()) {
        std::size_t skipped = skipQuoted(sql, i);
        if (skipped != i) {
            out.text.append(sql.substr(i, skipped - i));
            i = skipped;
            continue;
        }
        const char c = sql[i];
        if (c == '?') {
            std::size_t j = i + 1;
            int number = 0;
            while (j < sql.size() && std::isdigit(static_cast<unsigned char>(sql[j])) != 0) {
                number = number * 10 + (sql[j] - '0');
                ++j;
            }
            // No digits followed, so this is a plain "?": in "?3, ?" the first becomes $3 and the
            // second $4.
            if (j == i + 1) {
                number = out.parameterCount + 1;
            }
            // Takes the maximum because explicit numbers may come in any order: "?5, ?2" leaves
            // the count at 5.
            out.parameterCount = std::max(out.parameterCount, number);
            out.text += '$' + std::to_string(number);
            i = j;
            continue;
        }
        // Both colons of a cast such as "x::int" are left alone: the first is not followed by a
        // name, and the second has a colon before it.
        if (c == ':' && i + 1 < sql.size() && isNameStart(sql[i + 1]) &&
            (i == 0 || sql[i - 1] != ':')) {
            std::size_t j = i + 1;
            while (j < sql.size() && isNameChar(sql[j])) {
                ++j;
            }
            std::string name(sql.substr(i, j - i));
            // The name is stored with its colon. A repeated name reuses its number, so ":a, :b,
            // :a" becomes "$1, $2, $1" with two entries.
            auto found = std::find_if(out.names.begin(), out.names.end(),
                                      [&](const auto& each) { return each.first == name; });
            int number = 0;
            if (found != out.names.end()) {
                number = found->second;
            } else {
                number = ++out.parameterCount;
                out.names.emplace_back(std::move(name), number);
            }
            out.text += '$' + std::to_string(number);
            i = j;
            continue;
        }
        out.text += c;
        ++i;
    }
    return out;
}

// Only the first word of a statement decides, so a column called "comment" in a SELECT does not
// count. After WITH the verb comes later, so the remaining words are checked until the next
// semicolon: "WITH t AS (SELECT 1) INSERT ..." is a write.
bool writesData(std::string_view sql) {
    std::size_t i = 0;
    bool statementStart = true;
    bool withClause = false;
    while (i < sql.size()) {
        std::size_t skipped = skipQuoted(sql, i);
        if (skipped != i) {
            i = skipped;
            continue;
        }
        const char c = sql[i];
        if (c == ';') {
            statementStart = true;
            withClause = false;
            ++i;
            continue;
        }
        // Digits count as word characters here, so "1a" is consumed as one word. Other characters,
        // such as an opening parenthesis, leave statementStart set for the word that follows.
        if (isNameChar(c)) {
            std::string word = upperWord(sql, i);
            if (statementStart) {
                statementStart = false;
                if (word == "WITH") {
                    withClause = true;
                    continue;
                }
                if (isWriteWord(word)) {
                    return true;
                }
            } else if (withClause && (word == "INSERT" || word == "UPDATE" || word == "DELETE")) {
                return true;
            }
            continue;
        }
        ++i;
    }
    return false;
}

}  // namespace almanor::data
