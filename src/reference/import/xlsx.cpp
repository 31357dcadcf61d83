#include "reference/import/xlsx.h"

#include <zip.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <pugixml.hpp>
#include <system_error>
#include <utility>

namespace almanor::reference {

using data::ErrorCode;
using data::makeError;

namespace {

constexpr std::size_t kMaxColumns = 16384;  // XFD
constexpr std::size_t kMaxRows = 1048576;   // the format's last row

// The local name of an element or attribute ("x:sheet" -> "sheet").
std::string_view localName(const char* name) {
    std::string_view n(name);
    auto colon = n.find(':');
    return colon == std::string_view::npos ? n : n.substr(colon + 1);
}

pugi::xml_node child(const pugi::xml_node& node, std::string_view name) {
    for (auto c = node.first_child(); c; c = c.next_sibling()) {
        if (c.type() == pugi::node_element && localName(c.name()) == name) {
            return c;
        }
    }
    return {};
}

// All text of <t> elements below a node, leaving out phonetic runs.
void collectText(const pugi::xml_node& node, std::string& out) {
    for (auto c = node.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element) {
            continue;
        }
        auto name = localName(c.name());
        if (name == "t") {
            out += c.text().get();
        } else if (name != "rPh" && name != "phoneticPr") {
            collectText(c, out);
        }
    }
}

// Column index from a cell reference ("AB12" -> 27); nullopt when malformed.
std::optional<std::size_t> columnOf(std::string_view ref) {
    std::size_t column = 0;
    std::size_t letters = 0;
    for (char c : ref) {
        if (c >= 'A' && c <= 'Z') {
            column = column * 26 + static_cast<std::size_t>(c - 'A' + 1);
            if (++letters > 3) {
                return std::nullopt;
            }
        } else {
            break;
        }
    }
    if (letters == 0 || column > kMaxColumns) {
        return std::nullopt;
    }
    return column - 1;
}

// The decimals of a number format that shows a fixed number of them ("0",
// "0.0", "#,##0.00"); -1 for any other format (General, dates, percentages).
int fixedDecimals(std::string_view code) {
    code = code.substr(0, code.find(';'));
    auto point = code.find('.');
    std::string_view whole = code.substr(0, point);
    if (whole.empty() || whole.find_first_not_of("#,0") != std::string_view::npos ||
        whole.find('0') == std::string_view::npos) {
        return -1;
    }
    if (point == std::string_view::npos) {
        return 0;
    }
    std::string_view fraction = code.substr(point + 1);
    if (fraction.empty() || fraction.find_first_not_of('0') != std::string_view::npos) {
        return -1;
    }
    return static_cast<int>(fraction.size());
}

// A plain decimal text rounded (half away from zero) or padded to `decimals`.
std::string withDecimals(const std::string& text, int decimals) {
    std::string sign;
    std::string digits = text;
    if (!digits.empty() && digits.front() == '-') {
        sign = "-";
        digits.erase(0, 1);
    }
    if (digits.empty() || digits.find_first_not_of("0123456789.") != std::string::npos) {
        return text;
    }
    auto point = digits.find('.');
    std::string whole = digits.substr(0, point);
    std::string fraction = point == std::string::npos ? "" : digits.substr(point + 1);
    const auto places = static_cast<std::size_t>(decimals);
    bool up = fraction.size() > places && fraction[places] >= '5';
    fraction.resize(places, '0');
    std::string all = whole + fraction;
    if (up) {
        std::size_t i = all.size();
        while (i > 0) {
            --i;
            if (all[i] == '9') {
                all[i] = '0';
                continue;
            }
            ++all[i];
            up = false;
            break;
        }
        if (up) {
            all.insert(all.begin(), '1');
        }
    }
    whole = all.substr(0, all.size() - places);
    fraction = all.substr(all.size() - places);
    if (whole.empty()) {
        whole = "0";
    }
    return sign + whole + (places > 0 ? "." + fraction : "");
}

}  // namespace

std::string plainNumber(std::string_view stored) {
    double value = 0;
    const char* begin = stored.data();
    const char* end = begin + stored.size();
    auto [ptr, ec] = std::from_chars(begin, end, value);
    if (ec != std::errc() || ptr != end || !std::isfinite(value)) {
        return std::string(stored);
    }
    // Already plain and short: as stored.
    bool plain = true;
    int digits = 0;
    for (char c : stored) {
        if (c >= '0' && c <= '9') {
            ++digits;
        } else if (c != '.' && c != '-') {
            plain = false;
        }
    }
    if (plain && digits <= 15) {
        return std::string(stored);
    }
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.15g", value);
    std::string text(buffer);
    auto e = text.find('e');
    if (e == std::string::npos) {
        return text;
    }
    // Move the point of the 15-digit mantissa by the exponent.
    const int exponent = std::atoi(text.c_str() + e + 1);
    std::string mantissa = text.substr(0, e);
    std::string sign;
    if (!mantissa.empty() && mantissa.front() == '-') {
        sign = "-";
        mantissa.erase(0, 1);
    }
    auto point = mantissa.find('.');
    int decimals = 0;
    if (point != std::string::npos) {
        decimals = static_cast<int>(mantissa.size() - point - 1);
        mantissa.erase(point, 1);
    }
    decimals -= exponent;
    if (decimals <= 0) {
        mantissa.append(static_cast<std::size_t>(-decimals), '0');
        return sign + mantissa;
    }
    auto places = static_cast<std::size_t>(decimals);
    if (mantissa.size() <= places) {
        mantissa.insert(0, places - mantissa.size() + 1, '0');
    }
    std::string whole = mantissa.substr(0, mantissa.size() - places);
    std::string fraction = mantissa.substr(mantissa.size() - places);
    while (!fraction.empty() && fraction.back() == '0') {
        fraction.pop_back();
    }
    return sign + whole + (fraction.empty() ? "" : "." + fraction);
}

struct Workbook::Impl {
    std::string file;
    XlsxLimits limits;
    zip_t* archive = nullptr;
    std::size_t totalRead = 0;
    std::vector<std::string> sharedStrings;
    // By cell style: the decimals of a fixed-decimal number format ("0.0"), or -1.
    std::vector<int> styleDecimals;
    std::map<std::string, std::string, std::less<>> sheetParts;  // sheet name -> part name

    ~Impl() {
        if (archive != nullptr) {
            zip_discard(archive);
        }
    }

    // A refusal of the workbook; the text names the file as %1 and `more` as %2 onwards.
    data::Error bad(data::TextSource text, std::vector<std::string> more = {}) const {
        std::vector<std::string> arguments = {file};
        arguments.insert(arguments.end(), more.begin(), more.end());
        return makeError(ErrorCode::InvalidArgument, data::Message{text, std::move(arguments)});
    }

    // A part's bytes; nullopt when the archive has no such part.
    data::Result<std::optional<std::string>> read(const std::string& part) {
        zip_int64_t index = zip_name_locate(archive, part.c_str(), ZIP_FL_NOCASE);
        if (index < 0) {
            return std::optional<std::string>();
        }
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(archive, static_cast<zip_uint64_t>(index), 0, &stat) != 0) {
            return bad(ALMANOR_TEXT("almanor::reference", "the workbook %1 cannot be read: %2"),
                       {zip_strerror(archive)});
        }
        const std::size_t limit = limits.maxPartBytes;
        auto tooLarge = [&] {
            return bad(ALMANOR_TEXT("almanor::reference",
                                    "the workbook %1 is refused: its part %2 unpacks to more "
                                    "than %3 MiB"),
                       {part, std::to_string(limit >> 20)});
        };
        if ((stat.valid & ZIP_STAT_SIZE) != 0 && stat.size > limit) {
            return tooLarge();
        }
        zip_file_t* f = zip_fopen_index(archive, static_cast<zip_uint64_t>(index), 0);
        if (f == nullptr) {
            return bad(
                ALMANOR_TEXT("almanor::reference", "the workbook %1 cannot be read (part %2): %3"),
                {part, zip_strerror(archive)});
        }
        std::string bytes;
        if ((stat.valid & ZIP_STAT_SIZE) != 0) {
            bytes.reserve(static_cast<std::size_t>(stat.size));
        }
        char buffer[65536];
        while (true) {
            zip_int64_t got = zip_fread(f, buffer, sizeof buffer);
            if (got < 0) {
                std::string why = zip_error_strerror(zip_file_get_error(f));
                zip_fclose(f);
                return bad(
                    ALMANOR_TEXT("almanor::reference", "the workbook %1 is damaged (part %2): %3"),
                    {part, why});
            }
            if (got == 0) {
                break;
            }
            // The sizes an archive states are not trusted: count what comes out.
            bytes.append(buffer, static_cast<std::size_t>(got));
            if (bytes.size() > limit) {
                zip_fclose(f);
                return tooLarge();
            }
            if (totalRead + bytes.size() > limits.maxTotalBytes) {
                zip_fclose(f);
                return bad(ALMANOR_TEXT("almanor::reference",
                                        "the workbook %1 is refused: its parts unpack to more "
                                        "than %2 MiB"),
                           {std::to_string(limits.maxTotalBytes >> 20)});
            }
        }
        zip_fclose(f);
        totalRead += bytes.size();
        return std::optional<std::string>(std::move(bytes));
    }

    // A part every workbook has; refused as no workbook when it is missing.
    data::Result<std::string> readRequired(const std::string& part) {
        auto bytes = read(part);
        if (!bytes) {
            return bytes.error();
        }
        if (!*bytes) {
            return bad(ALMANOR_TEXT("almanor::reference",
                                    "the workbook %1 is not an XLSX workbook: the zip archive has "
                                    "no %2"),
                       {part});
        }
        return std::move(**bytes);
    }

    data::Status parse(const std::string& part, const std::string& bytes, pugi::xml_document& doc) {
        auto result = doc.load_buffer(bytes.data(), bytes.size(),
                                      pugi::parse_default | pugi::parse_ws_pcdata_single);
        if (!result) {
            return bad(ALMANOR_TEXT("almanor::reference",
                                    "the workbook %1 is damaged: its part %2 is not well-formed "
                                    "XML (%3 at byte %4)"),
                       {part, result.description(), std::to_string(result.offset)});
        }
        return {};
    }
};

Workbook::Workbook(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Workbook::~Workbook() = default;

data::Result<std::unique_ptr<Workbook>> Workbook::open(const std::filesystem::path& file,
                                                       const XlsxLimits& limits) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        return makeError(
            ErrorCode::NotFound,
            data::message(ALMANOR_TEXT("almanor::reference", "the table %1 does not exist"),
                          {file.string()}));
    }
    auto impl = std::make_unique<Impl>();
    impl->file = file.string();
    impl->limits = limits;
    int error = 0;
    impl->archive = zip_open(impl->file.c_str(), ZIP_RDONLY, &error);
    if (impl->archive == nullptr) {
        if (error == ZIP_ER_NOZIP || error == ZIP_ER_INCONS) {
            return impl->bad(ALMANOR_TEXT("almanor::reference",
                                          "the workbook %1 is not an XLSX workbook: it is not a "
                                          "zip archive"));
        }
        zip_error_t why;
        zip_error_init_with_code(&why, error);
        std::string text = zip_error_strerror(&why);
        zip_error_fini(&why);
        return makeError(
            ErrorCode::Io,
            data::message(ALMANOR_TEXT("almanor::reference", "cannot open the workbook %1: %2"),
                          {impl->file, text}));
    }

    auto workbookXml = impl->readRequired("xl/workbook.xml");
    if (!workbookXml) {
        return workbookXml.error();
    }
    auto relsXml = impl->readRequired("xl/_rels/workbook.xml.rels");
    if (!relsXml) {
        return relsXml.error();
    }
    pugi::xml_document rels;
    ALMANOR_TRY(impl->parse("xl/_rels/workbook.xml.rels", *relsXml, rels));
    std::map<std::string, std::string> targets;
    for (auto r = rels.document_element().first_child(); r; r = r.next_sibling()) {
        if (localName(r.name()) != "Relationship") {
            continue;
        }
        std::string target = r.attribute("Target").as_string();
        if (!target.empty() && target.front() == '/') {
            target.erase(0, 1);
        } else {
            target = "xl/" + target;
        }
        targets[r.attribute("Id").as_string()] = target;
    }
    pugi::xml_document workbook;
    ALMANOR_TRY(impl->parse("xl/workbook.xml", *workbookXml, workbook));
    std::vector<std::string> names;
    auto sheets = child(workbook.document_element(), "sheets");
    for (auto s = sheets.first_child(); s; s = s.next_sibling()) {
        if (localName(s.name()) != "sheet") {
            continue;
        }
        std::string relation;
        for (auto a = s.first_attribute(); a; a = a.next_attribute()) {
            if (localName(a.name()) == "id") {
                relation = a.value();
            }
        }
        std::string name = s.attribute("name").as_string();
        auto target = targets.find(relation);
        if (target == targets.end()) {
            return impl->bad(ALMANOR_TEXT("almanor::reference",
                                          "the workbook %1 is damaged: the sheet \"%2\" has no "
                                          "part"),
                             {name});
        }
        names.push_back(name);
        impl->sheetParts[name] = target->second;
    }

    auto stringsXml = impl->read("xl/sharedStrings.xml");
    if (!stringsXml) {
        return stringsXml.error();
    }
    if (*stringsXml) {
        pugi::xml_document strings;
        ALMANOR_TRY(impl->parse("xl/sharedStrings.xml", **stringsXml, strings));
        for (auto si = strings.document_element().first_child(); si; si = si.next_sibling()) {
            if (localName(si.name()) != "si") {
                continue;
            }
            std::string text;
            collectText(si, text);
            impl->sharedStrings.push_back(std::move(text));
        }
    }
    auto stylesXml = impl->read("xl/styles.xml");
    if (!stylesXml) {
        return stylesXml.error();
    }
    if (*stylesXml) {
        pugi::xml_document styles;
        ALMANOR_TRY(impl->parse("xl/styles.xml", **stylesXml, styles));
        std::map<unsigned, int> formats = {{1, 0}, {2, 2}, {3, 0}, {4, 2}};
        for (auto f = child(child(styles.document_element(), "numFmts"), "numFmt"); f;
             f = f.next_sibling()) {
            if (localName(f.name()) == "numFmt") {
                formats[f.attribute("numFmtId").as_uint()] =
                    fixedDecimals(f.attribute("formatCode").as_string());
            }
        }
        for (auto xf = child(child(styles.document_element(), "cellXfs"), "xf"); xf;
             xf = xf.next_sibling()) {
            if (localName(xf.name()) != "xf") {
                continue;
            }
            auto format = formats.find(xf.attribute("numFmtId").as_uint());
            impl->styleDecimals.push_back(format == formats.end() ? -1 : format->second);
        }
    }
    std::unique_ptr<Workbook> book(new Workbook(std::move(impl)));
    book->sheetNames_ = std::move(names);
    return book;
}

data::Result<Table> Workbook::sheet(std::string_view name) {
    auto part = impl_->sheetParts.find(name);
    if (part == impl_->sheetParts.end()) {
        return makeError(
            ErrorCode::NotFound,
            data::message(ALMANOR_TEXT("almanor::reference", "the workbook %1 has no sheet \"%2\""),
                          {impl_->file, std::string(name)}));
    }
    auto bytes = impl_->read(part->second);
    if (!bytes) {
        return bytes.error();
    }
    if (!*bytes) {
        return impl_->bad(ALMANOR_TEXT("almanor::reference",
                                       "the workbook %1 is damaged: the part %2 of the sheet "
                                       "\"%3\" is missing"),
                          {part->second, std::string(name)});
    }
    pugi::xml_document doc;
    ALMANOR_TRY(impl_->parse(part->second, **bytes, doc));
    bytes->reset();

    Table table;
    table.name = data::message(ALMANOR_TEXT("almanor::reference", "%1, sheet \"%2\""),
                               {impl_->file, std::string(name)})
                     .english();
    table.lettered = true;
    auto data = child(doc.document_element(), "sheetData");
    std::size_t nextRow = 1;
    for (auto r = data.first_child(); r; r = r.next_sibling()) {
        if (localName(r.name()) != "row") {
            continue;
        }
        TableRow row;
        auto number = r.attribute("r");
        row.number = number ? static_cast<std::size_t>(number.as_ullong()) : nextRow;
        if (row.number == 0 || row.number > kMaxRows ||
            (!table.rows.empty() && row.number <= table.rows.back().number)) {
            return impl_->bad(ALMANOR_TEXT("almanor::reference",
                                           "the workbook %1 is damaged: the sheet \"%2\" has a "
                                           "row numbered %3 out of order"),
                              {std::string(name), std::to_string(row.number)});
        }
        nextRow = row.number + 1;
        std::size_t nextColumn = 0;
        for (auto c = r.first_child(); c; c = c.next_sibling()) {
            if (localName(c.name()) != "c") {
                continue;
            }
            std::size_t column = nextColumn;
            if (auto ref = c.attribute("r")) {
                auto parsed = columnOf(ref.value());
                if (!parsed || *parsed < nextColumn) {
                    return impl_->bad(ALMANOR_TEXT("almanor::reference",
                                                   "the workbook %1 is damaged: the sheet \"%2\" "
                                                   "has a cell \"%3\" out of order"),
                                      {std::string(name), ref.value()});
                }
                column = *parsed;
            }
            if (column >= kMaxColumns) {
                return impl_->bad(ALMANOR_TEXT("almanor::reference",
                                               "the workbook %1 is damaged: the sheet \"%2\" has "
                                               "a cell beyond the last column"),
                                  {std::string(name)});
            }
            nextColumn = column + 1;
            std::string_view type = c.attribute("t").as_string();
            std::string text;
            if (type == "inlineStr") {
                collectText(child(c, "is"), text);
            } else {
                std::string_view v = child(c, "v").text().get();
                if (type == "s") {
                    std::size_t index = 0;
                    auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), index);
                    if (ec != std::errc() || p != v.data() + v.size() ||
                        index >= impl_->sharedStrings.size()) {
                        return impl_->bad(
                            ALMANOR_TEXT("almanor::reference",
                                         "the workbook %1 is damaged: the sheet \"%2\", row %3, "
                                         "column %4 names a shared string that does not exist"),
                            {std::string(name), std::to_string(row.number), columnLetters(column)});
                    }
                    text = impl_->sharedStrings[index];
                } else if (type == "str" || type == "e") {
                    text = std::string(v);
                } else if (type == "b") {
                    text = v == "1" ? "TRUE" : "FALSE";
                } else if (!v.empty()) {
                    text = plainNumber(v);
                    // As the sheet shows it: a fixed number of decimals keeps "14.0".
                    auto style = c.attribute("s").as_uint();
                    if (style < impl_->styleDecimals.size() && impl_->styleDecimals[style] >= 0) {
                        text = withDecimals(text, impl_->styleDecimals[style]);
                    }
                }
            }
            if (text.empty()) {
                continue;
            }
            if (row.cells.size() <= column) {
                row.cells.resize(column + 1);
            }
            row.cells[column] = std::move(text);
        }
        if (!row.cells.empty()) {
            table.rows.push_back(std::move(row));
        }
    }
    return table;
}

}  // namespace almanor::reference
