/*
 * Builds CSV text in memory, one row at a time, from a string that starts out holding the byte
 * order mark. Both addRow forms hand each field to addField, which puts a comma before all but the
 * first and appends what csvField returns. csvField guards against formulas before it quotes, so
 * the added single quote sits inside the double quotes.
 */
#include "exchange/csv_writer.h"

namespace almanor::exchange {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

// One point at most and at least one digit: "." and "-" give false, as do "1e5" and "1.2.3".
bool isSignedNumber(std::string_view text) {
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        text.remove_prefix(1);
    }
    bool digits = false;
    bool point = false;
    for (char c : text) {
        if (isDigit(c)) {
            digits = true;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    return digits;
}

std::string guardFormula(std::string_view text) {
    if (text.empty()) {
        return {};
    }
    switch (text.front()) {
        case '=':
        case '+':
        case '-':
        case '@':
        case '\t':
        case '\r':
            // -5 stays a number, while -5+A1 becomes '-5+A1 and is read as text.
            if (!isSignedNumber(text)) {
                return "'" + std::string(text);
            }
            break;
        default:
            break;
    }
    return std::string(text);
}

// The text =A1,"x" is first guarded to '=A1,"x" and then written as "'=A1,""x""".
std::string csvField(std::string_view text) {
    std::string guarded = guardFormula(text);
    const bool quote = guarded.find_first_of(",\"\r\n") != std::string::npos ||
                       (!guarded.empty() && (guarded.front() == ' ' || guarded.back() == ' '));
    if (!quote) {
        return guarded;
    }
    std::string out;
    out.reserve(guarded.size() + 2);
    out.push_back('"');
    for (char c : guarded) {
        if (c == '"') {
            out.push_back('"');
        }
        out.push_back(c);
    }
    out.push_back('"');
    return out;
}

std::string columnHeading(std::string_view caption, std::string_view unit) {
    if (unit.empty() || caption == unit) {
        return std::string(caption);
    }
    return std::string(caption) + " (" + std::string(unit) + ")";
}

CsvWriter::CsvWriter() : text_(kCsvByteOrderMark) {}

void CsvWriter::addField(std::string_view field, bool first) {
    if (!first) {
        text_.push_back(',');
    }
    text_ += csvField(field);
}

void CsvWriter::addRow(const std::vector<std::string>& fields) {
    bool first = true;
    for (const std::string& field : fields) {
        addField(field, first);
        first = false;
    }
    text_ += "\r\n";
    // Counts each row added, a heading row included.
    ++rows_;
}

void CsvWriter::addRow(std::initializer_list<std::string_view> fields) {
    bool first = true;
    for (std::string_view field : fields) {
        addField(field, first);
        first = false;
    }
    text_ += "\r\n";
    ++rows_;
}

}  // namespace almanor::exchange
