// CSV text for spreadsheets: UTF-8 with a byte order mark (so spreadsheets on
// Windows read it as UTF-8), RFC 4180 quoting (a field holding a comma, a
// quote, CR or LF is quoted, its quotes doubled; rows end in CR LF), and texts
// that a spreadsheet would take for a formula prefixed with a single quote.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace almanor::exchange {

// The UTF-8 byte order mark that starts every CSV file written here.
inline constexpr std::string_view kCsvByteOrderMark = "\xEF\xBB\xBF";

// Whether a text is a plain number with an optional sign ("-1.5", "+2",
// "12", ".5"): a spreadsheet reads it as that number, never as a formula.
bool isSignedNumber(std::string_view text);

// The text as it is safe to give a spreadsheet: one that begins with "=",
// "+", "-", "@", a tab or a CR gets a single quote in front, unless it is a
// plain signed number (isSignedNumber), which is kept as it is.
std::string guardFormula(std::string_view text);

// One field as written in a row: guarded (guardFormula), then quoted when
// it holds a comma, a double quote, CR or LF, or begins or ends with a blank.
std::string csvField(std::string_view text);

// A value column's heading: the caption and its unit in brackets ("Protein
// (g)"); the caption alone when there is no unit or the caption is the unit
// ("kJ").
std::string columnHeading(std::string_view caption, std::string_view unit);

// A CSV document built row by row; text() starts with the byte order mark.
class CsvWriter {
  public:
    CsvWriter();

    void addRow(const std::vector<std::string>& fields);
    void addRow(std::initializer_list<std::string_view> fields);

    const std::string& text() const { return text_; }
    std::size_t rowCount() const { return rows_; }

  private:
    void addField(std::string_view field, bool first);

    std::string text_;
    std::size_t rows_ = 0;
};

}  // namespace almanor::exchange
