// Writes small XLSX workbooks and raw zip archives for tests and benchmarks:
// only the parts a reader needs (content types, workbook, its relations, the
// sheets, the shared strings).
#pragma once

#include <zip.h>

#include <cstddef>
#include <deque>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace almanor::testing {

// The kind decides how the text reaches the sheet: Shared puts it in the workbook's string table
// and leaves an index in the cell, while the others write it into the cell itself. Only Number
// cells write their style.
struct XlsxCell {
    enum Kind { Shared, Inline, Number, Formula } kind = Shared;
    std::string text;  // empty: no cell written
    int style = 0;     // 1: format "0.0", 2: "0.00", 3: built-in "0.00", 4: a date
};

inline XlsxCell shared(std::string t) {
    return {XlsxCell::Shared, std::move(t)};
}
inline XlsxCell inlineText(std::string t) {
    return {XlsxCell::Inline, std::move(t)};
}
inline XlsxCell number(std::string t, int style = 0) {
    return {XlsxCell::Number, std::move(t), style};
}

// The position of a sheet in the list passed to writeXlsx, not its name, gives its part name and
// relation id.
struct XlsxSheet {
    std::string name;
    // Rows may differ in length. An empty row still takes up its number, so it serves to leave a
    // gap.
    std::vector<std::vector<XlsxCell>> rows;  // row 1 first
};

// Texts that read as plain numbers become number cells, others shared strings.
inline std::vector<XlsxCell> cells(const std::vector<std::string>& texts) {
    std::vector<XlsxCell> out;
    for (const auto& t : texts) {
        // With no dot, find and rfind both return npos and so agree; with two dots they differ.
        // Thus 12 and 1.5 become numbers, while 1.2.3, -3 and 1e3 stay strings. An empty text
        // becomes a shared cell that writeXlsx then skips.
        bool numeric = !t.empty() && t.find_first_not_of("0123456789.") == std::string::npos &&
                       t.find('.') == t.rfind('.') && t != ".";
        out.push_back(numeric ? number(t) : shared(t));
    }
    return out;
}

// Serves both element text and attribute values. Apostrophes can stay because the attributes are
// written in double quotes, and UTF-8 bytes pass through unchanged.
inline std::string xmlEscape(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// Turns a column index counted from 0 into its letters: 0 is A, 25 is Z, 26 is AA.
inline std::string columnName(std::size_t index) {
    std::string letters;
    std::size_t n = index + 1;
    while (n > 0) {
        // Column letters have no zero digit, hence the n - 1 in both steps. For index 26, n is 27:
        // 26 % 26 gives A and 26 / 26 leaves 1, which gives the second A. Letters come out last
        // first, so each goes in at the front.
        letters.insert(letters.begin(), static_cast<char>('A' + (n - 1) % 26));
        n = (n - 1) / 26;
    }
    return letters;
}

// A zip archive of the given entries (name, bytes).
inline void writeZip(const std::filesystem::path& file,
                     const std::vector<std::pair<std::string, std::string>>& entries) {
    int error = 0;
    // Truncating discards what an existing file of that name held, so old entries do not mix with
    // the new ones.
    zip_t* archive = zip_open(file.string().c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (archive == nullptr) {
        throw std::runtime_error("cannot create " + file.string());
    }
    // libzip does not copy the buffers and reads them only in zip_close, so the bytes must live
    // until then. A deque keeps its elements in place as it grows; a vector would move the strings
    // and leave dangling pointers to short ones.
    std::deque<std::string> keep;
    for (const auto& [name, bytes] : entries) {
        keep.push_back(bytes);
        zip_source_t* source =
            zip_source_buffer(archive, keep.back().data(), keep.back().size(), 0);
        // The archive takes over the source only when the add succeeds, so after a failure it has
        // to be freed here. The overwrite flag lets a repeated name replace the earlier entry.
        if (source == nullptr ||
            zip_file_add(archive, name.c_str(), source, ZIP_FL_OVERWRITE) < 0) {
            zip_source_free(source);
            zip_discard(archive);
            throw std::runtime_error("cannot add " + name);
        }
    }
    // The file is written here, not while entries are added. A failed close leaves the archive
    // open, so it is discarded to release it.
    if (zip_close(archive) != 0) {
        zip_discard(archive);
        throw std::runtime_error("cannot write " + file.string());
    }
}

// Builds the parts as strings and hands them to writeZip. One pass over the sheets fills the
// workbook, its relations, the content types and the string table together; the table is written
// out only after the last sheet, because all sheets share it.
inline void writeXlsx(const std::filesystem::path& file, const std::vector<XlsxSheet>& sheets) {
    std::vector<std::string> strings;
    std::vector<std::pair<std::string, std::string>> entries;
    std::string types =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" "
        "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>";
    std::string book =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>";
    std::string rels =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    for (std::size_t s = 0; s < sheets.size(); ++s) {
        // This number ties a sheet together: sheetId, rIdN in the workbook and its relation, and
        // the part name sheetN.xml must agree, or the reader cannot find the sheet.
        const std::string n = std::to_string(s + 1);
        book += "<sheet name=\"" + xmlEscape(sheets[s].name) + "\" sheetId=\"" + n +
                "\" r:id=\"rId" + n + "\"/>";
        rels += "<Relationship Id=\"rId" + n +
                "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
                "worksheet\" Target=\"worksheets/sheet" +
                n + ".xml\"/>";
        types += "<Override PartName=\"/xl/worksheets/sheet" + n +
                 ".xml\" ContentType=\"application/"
                 "vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>";
        std::string xml =
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
            "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
            "<sheetData>";
        for (std::size_t r = 0; r < sheets[s].rows.size(); ++r) {
            const auto& row = sheets[s].rows[r];
            const std::string rn = std::to_string(r + 1);
            xml += "<row r=\"" + rn + "\">";
            for (std::size_t c = 0; c < row.size(); ++c) {
                const XlsxCell& cell = row[c];
                // Skipping the cell does not shift the ones after it, because the reference is
                // made from the index c: with B empty, the third cell is still C.
                if (cell.text.empty()) {
                    continue;
                }
                const std::string ref = columnName(c) + rn;
                switch (cell.kind) {
                    case XlsxCell::Shared:
                        // Equal texts are not merged. In a book whose two sheets both begin with
                        // Code, the second one gets an entry and index of its own.
                        strings.push_back(cell.text);
                        xml += "<c r=\"" + ref + "\" t=\"s\"><v>" +
                               std::to_string(strings.size() - 1) + "</v></c>";
                        break;
                    case XlsxCell::Inline:
                        xml += "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t>" +
                               xmlEscape(cell.text) + "</t></is></c>";
                        break;
                    case XlsxCell::Number:
                        // The text goes in as given, neither parsed nor escaped, so a test can
                        // store exact digits such as 2.0000000000000001E-2. The caller must pass a
                        // valid number.
                        xml += "<c r=\"" + ref + "\" s=\"" + std::to_string(cell.style) + "\"><v>" +
                               cell.text + "</v></c>";
                        break;
                    case XlsxCell::Formula:
                        // The type str marks a text result of a formula. The formula is always A1;
                        // the cell's text is the saved result.
                        xml += "<c r=\"" + ref + "\" t=\"str\"><f>A1</f><v>" +
                               xmlEscape(cell.text) + "</v></c>";
                        break;
                }
            }
            xml += "</row>";
        }
        xml += "</sheetData></worksheet>";
        entries.emplace_back("xl/worksheets/sheet" + n + ".xml", std::move(xml));
    }
    book += "</sheets></workbook>";
    rels += "</Relationships>";
    // Since repeats are kept as separate entries, the count of uses and the count of entries are
    // the same number.
    std::string sst =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\"" +
        std::to_string(strings.size()) + "\" uniqueCount=\"" + std::to_string(strings.size()) +
        "\">";
    for (const auto& t : strings) {
        // Without the preserve attribute, blanks at the ends of a text could be lost in reading.
        sst += "<si><t xml:space=\"preserve\">" + xmlEscape(t) + "</t></si>";
    }
    sst += "</sst>";
    types +=
        "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/"
        "vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/></Types>";
    entries.emplace_back("[Content_Types].xml", types);
    entries.emplace_back("xl/workbook.xml", book);
    entries.emplace_back("xl/_rels/workbook.xml.rels", rels);
    entries.emplace_back("xl/sharedStrings.xml", sst);
    // A cell's style is a position in cellXfs, not a format id: style 1 leads to format 164, 2 to
    // 165, 3 to the built-in 2 and 4 to 166. New formats should be appended, since inserting one
    // would shift the styles that the tests use.
    entries.emplace_back(
        "xl/styles.xml",
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
        "<numFmts count=\"3\"><numFmt numFmtId=\"164\" formatCode=\"0.0\"/>"
        "<numFmt numFmtId=\"165\" formatCode=\"#,##0.00;[Red]-#,##0.00\"/>"
        "<numFmt numFmtId=\"166\" formatCode=\"yyyy-mm-dd\"/></numFmts>"
        "<cellXfs count=\"5\"><xf numFmtId=\"0\"/><xf numFmtId=\"164\"/><xf numFmtId=\"165\"/>"
        "<xf numFmtId=\"2\"/><xf numFmtId=\"166\"/></cellXfs></styleSheet>");
    writeZip(file, entries);
}

}  // namespace almanor::testing
