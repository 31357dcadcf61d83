#include "reference/import/importsummary.h"

#include <utility>

#include "reference/import/import_text.h"

namespace almanor::reference {

namespace {

// "  ... and 3 more" under a list cut at `maxListed`.
void printMore(std::ostream& out, std::size_t count, std::size_t maxListed) {
    if (count > maxListed) {
        out << "  "
            << english(ALMANOR_TEXT("almanor::reference", "... and %1 more"),
                       {std::to_string(count - maxListed)})
            << "\n";
    }
}

void printCells(std::ostream& out, const std::string& heading, const std::vector<CellReport>& cells,
                std::size_t maxListed) {
    out << heading << "\n";
    for (std::size_t i = 0; i < cells.size() && i < maxListed; ++i) {
        out << "  " << cells[i].where;
        if (!cells[i].text.empty()) {
            out << ": " << inQuotes(cells[i].text);
        }
        out << ": " << cells[i].reason << "\n";
    }
    printMore(out, cells.size(), maxListed);
}

}  // namespace

CellReport cellReport(std::string where, std::string text, data::Message reason) {
    std::string english = reason.english();
    return CellReport{std::move(where), std::move(text), std::move(english), std::move(reason)};
}

void printSummary(std::ostream& out, const ImportSummary& s, std::size_t maxListed) {
    auto count = [](std::size_t n) { return std::to_string(n); };
    out << english(ALMANOR_TEXT("almanor::reference", "Foods: %1"), {count(s.foods)}) << "\n";
    out << english(ALMANOR_TEXT("almanor::reference", "Groups: %1"), {count(s.groups)}) << "\n";
    out << english(ALMANOR_TEXT("almanor::reference", "Notes: %1"), {count(s.notes)}) << "\n";
    out << english(ALMANOR_TEXT("almanor::reference", "Fields mapped: %1"),
                   {count(s.fields.size())})
        << "\n";
    for (const auto& f : s.fields) {
        out << "  " << f.field << " <- " << inQuotes(f.column);
        if (!f.unit.empty()) {
            out << " (" << f.unit << ")";
        }
        if (f.fromHeading) {
            out << " " << english(ALMANOR_TEXT("almanor::reference", "by its heading"));
        }
        out << "\n";
    }
    out << english(ALMANOR_TEXT("almanor::reference", "Columns skipped: %1"),
                   {count(s.skippedColumns.size())})
        << "\n";
    for (std::size_t i = 0; i < s.skippedColumns.size() && i < maxListed; ++i) {
        out << "  " << s.skippedColumns[i] << "\n";
    }
    printMore(out, s.skippedColumns.size(), maxListed);
    if (s.rowsWithoutCode > 0) {
        out << english(ALMANOR_TEXT("almanor::reference", "Rows without a food code, left out: %1"),
                       {count(s.rowsWithoutCode)})
            << "\n";
    }
    if (!s.unnamedGroupCodes.empty()) {
        out << english(ALMANOR_TEXT("almanor::reference",
                                    "Group codes without a name in the map (their foods are in "
                                    "the nearest named group): "));
        for (std::size_t i = 0; i < s.unnamedGroupCodes.size() && i < maxListed; ++i) {
            out << (i == 0 ? "" : ", ") << s.unnamedGroupCodes[i];
        }
        out << (s.unnamedGroupCodes.size() > maxListed ? ", ..." : "") << "\n";
    }
    printCells(out,
               english(ALMANOR_TEXT("almanor::reference", "Cells rejected: %1"),
                       {count(s.rejected.size())}),
               s.rejected, maxListed);
    if (!s.shortened.empty()) {
        printCells(out,
                   english(ALMANOR_TEXT("almanor::reference", "Names shortened: %1"),
                           {count(s.shortened.size())}),
                   s.shortened, maxListed);
    }
}

}  // namespace almanor::reference
