/*
 * Words what an import found as English text, for the screen or for a report file. printSummary
 * does all the printing, and its maxListed decides how much: a caller at the screen gets cut
 * lists, while writeReport passes the largest possible number and gets everything. The helpers cut
 * their lists by the same limit, and printMore says how many entries were left out. writeReport
 * prints into a work file and renames it, so the report's own name never holds half a report.
 */
#include "reference/import/importsummary.h"

#include <algorithm>
#include <fstream>
#include <limits>
#include <system_error>
#include <utility>

#include "reference/import/import_text.h"

namespace almanor::reference {

namespace {

// "  ... and 3 more (every one is in <report>)" under a list cut at `maxListed`.
void printMore(std::ostream& out, std::size_t count, std::size_t maxListed,
               const std::string& report) {
    // A list of exactly maxListed entries is complete and gets no line; 53 entries with a limit of
    // 50 give "... and 3 more".
    if (count > maxListed) {
        out << "  "
            << english(ALMANOR_TEXT("almanor::reference", "... and %1 more"),
                       {std::to_string(count - maxListed)});
        // The name is empty when no report was made, and then there is nothing to point to.
        if (!report.empty()) {
            out << " "
                << english(ALMANOR_TEXT("almanor::reference", "(every one is in %1)"), {report});
        }
        out << "\n";
    }
}

// A list of codes on one line, cut at `maxListed`.
void printCodes(std::ostream& out, const std::string& heading,
                const std::vector<std::string>& codes, std::size_t maxListed) {
    // The codes follow on the same line, so the heading must bring its own colon and blank at the
    // end.
    out << heading;
    for (std::size_t i = 0; i < codes.size() && i < maxListed; ++i) {
        out << (i == 0 ? "" : ", ") << codes[i];
    }
    // The dots are the only sign of a cut here; the number left out is not given.
    out << (codes.size() > maxListed ? ", ..." : "") << "\n";
}

void printCells(std::ostream& out, const std::string& heading, const std::vector<CellReport>& cells,
                std::size_t maxListed, const std::string& report) {
    out << heading << "\n";
    for (std::size_t i = 0; i < cells.size() && i < maxListed; ++i) {
        out << "  " << cells[i].where;
        // Without a text the quotes would stand empty, so the line goes straight from the place to
        // the reason.
        if (!cells[i].text.empty()) {
            out << ": " << inQuotes(cells[i].text);
        }
        out << ": " << cells[i].reason << "\n";
    }
    printMore(out, cells.size(), maxListed, report);
}

}  // namespace

CellReport cellReport(std::string where, std::string text, data::Message reason) {
    // Worded before reason is moved into the result on the next line; the two fields of the report
    // thus say the same thing.
    std::string english = reason.english();
    return CellReport{std::move(where), std::move(text), std::move(english), std::move(reason)};
}

// The counts, the mapped fields, the skipped columns and the rejected cells are printed even when
// there are none, so that a zero can be seen. The other sections appear only when they have
// something to tell.
void printSummary(std::ostream& out, const ImportSummary& s, std::size_t maxListed) {
    auto count = [](std::size_t n) { return std::to_string(n); };
    out << english(ALMANOR_TEXT("almanor::reference", "Foods: %1"), {count(s.foods)}) << "\n";
    out << english(ALMANOR_TEXT("almanor::reference", "Groups: %1"), {count(s.groups)}) << "\n";
    out << english(ALMANOR_TEXT("almanor::reference", "Notes: %1"), {count(s.notes)}) << "\n";
    out << english(ALMANOR_TEXT("almanor::reference", "Fields mapped: %1"),
                   {count(s.fields.size())})
        << "\n";
    // Mapped fields are listed in full, whatever maxListed says.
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
    printMore(out, s.skippedColumns.size(), maxListed, s.reportFile);
    if (s.rowsWithoutCode > 0) {
        out << english(ALMANOR_TEXT("almanor::reference", "Rows without a food code, left out: %1"),
                       {count(s.rowsWithoutCode)})
            << "\n";
    }
    // Codes with a named prefix are in the nearest named group; the others
    // are top-level groups of their own, named by the code.
    std::vector<std::string> nearest;
    // Takes the top-level codes out of the unnamed ones and keeps the order. With "AAR" and "X9"
    // unnamed and "X9" top-level, nearest holds just "AAR", so no code is printed under both
    // headings.
    for (const auto& code : s.unnamedGroupCodes) {
        if (std::find(s.topLevelGroupCodes.begin(), s.topLevelGroupCodes.end(), code) ==
            s.topLevelGroupCodes.end()) {
            nearest.push_back(code);
        }
    }
    if (!nearest.empty()) {
        printCodes(out,
                   english(ALMANOR_TEXT("almanor::reference",
                                        "Group codes without a name in the map (their foods are "
                                        "in the nearest named group): ")),
                   nearest, maxListed);
    }
    if (!s.topLevelGroupCodes.empty()) {
        printCodes(out,
                   english(ALMANOR_TEXT("almanor::reference",
                                        "Group codes without a named group above them in the map "
                                        "(their foods are in new top-level groups named by "
                                        "their codes): ")),
                   s.topLevelGroupCodes, maxListed);
    }
    printCells(out,
               english(ALMANOR_TEXT("almanor::reference", "Cells rejected: %1"),
                       {count(s.rejected.size())}),
               s.rejected, maxListed, s.reportFile);
    if (!s.formulasWithoutResult.empty()) {
        out << english(ALMANOR_TEXT("almanor::reference",
                                    "Formula cells without a stored result, left empty: %1"),
                       {count(s.formulasWithoutResult.size())})
            << "\n";
        for (std::size_t i = 0; i < s.formulasWithoutResult.size() && i < maxListed; ++i) {
            out << "  " << s.formulasWithoutResult[i] << "\n";
        }
        printMore(out, s.formulasWithoutResult.size(), maxListed, s.reportFile);
    }
    if (!s.shortened.empty()) {
        printCells(out,
                   english(ALMANOR_TEXT("almanor::reference", "Names shortened: %1"),
                           {count(s.shortened.size())}),
                   s.shortened, maxListed, s.reportFile);
    }
    if (!s.shortenedCodes.empty()) {
        printCells(out,
                   english(ALMANOR_TEXT("almanor::reference", "Food codes shortened: %1"),
                           {count(s.shortenedCodes.size())}),
                   s.shortenedCodes, maxListed, s.reportFile);
    }
    if (!s.cleaned.empty()) {
        printCells(out,
                   english(ALMANOR_TEXT("almanor::reference", "Names with control characters: %1"),
                           {count(s.cleaned.size())}),
                   s.cleaned, maxListed, s.reportFile);
    }
    if (!s.reportFile.empty()) {
        out << english(ALMANOR_TEXT("almanor::reference", "Full report: %1"), {s.reportFile})
            << "\n";
    }
}

data::Status writeReport(const std::filesystem::path& file, const ImportSummary& summary) {
    namespace fs = std::filesystem;
    // Beside the final file, thus in the same folder, which lets the rename below put it in place
    // without copying: "import-report.txt" is written as "import-report.txt.new".
    const fs::path work = fs::path(file).concat(".new");
    auto failed = [&](const std::string& why) -> data::Status {
        // The error code keeps remove from throwing, and a failed removal does not hide the reason
        // being reported.
        std::error_code ignored;
        fs::remove(work, ignored);
        return data::makeError(
            data::ErrorCode::Io,
            data::message(ALMANOR_TEXT("almanor::reference", "cannot write the report %1: %2"),
                          {file.string(), why}));
    };
    {
        // The inner block closes the stream before the rename. Binary keeps line ends as "\n" on
        // each platform, and trunc drops what an earlier run left in the work file.
        std::ofstream out(work, std::ios::binary | std::ios::trunc);
        ImportSummary whole = summary;
        // Cleared in a copy, so the report does not name itself as the place of the full list.
        whole.reportFile.clear();
        printSummary(out, whole, std::numeric_limits<std::size_t>::max());
        // Pushes out buffered text so that a late failure, such as a full disk, shows in the
        // stream's state; the destructor would swallow it. A file that could not be opened is
        // caught by the same check.
        out.flush();
        if (!out) {
            return failed(english(ALMANOR_TEXT("almanor::reference", "the write failed")));
        }
    }
    std::error_code ec;
    // Replaces an earlier report, which stays as it was if any step before this one fails.
    fs::rename(work, file, ec);
    if (ec) {
        return failed(ec.message());
    }
    return {};
}

}  // namespace almanor::reference
