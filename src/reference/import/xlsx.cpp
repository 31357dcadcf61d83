/*
 * Opens an XLSX workbook as a zip archive and turns a sheet of it into a Table that holds the
 * cells with text. Workbook::open reads the list of sheets with its relations, then the shared
 * strings and the number formats, because the cells refer to both by position; Workbook::sheet
 * then reads one sheet at a time. Small parts are read whole and parsed by pugixml, while the
 * shared strings and the sheets run through expat into a PartHandler as they unpack. Both ways go
 * through Impl::unpack, which counts the bytes against limits shared by the whole workbook. A
 * handler turns a part down by setting `refusal`, which stops the parser and becomes the error of
 * the call.
 */
#include "reference/import/xlsx.h"

#include <expat.h>
#include <zip.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <new>
#include <optional>
#include <pugixml.hpp>
#include <string_view>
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

// Gives an empty node when there is no such child. pugixml lets an empty node be searched and
// looped over without effect, so calls can be nested without a check in between.
pugi::xml_node child(const pugi::xml_node& node, std::string_view name) {
    for (auto c = node.first_child(); c; c = c.next_sibling()) {
        if (c.type() == pugi::node_element && localName(c.name()) == name) {
            return c;
        }
    }
    return {};
}

constexpr int kMaxDepth = 64;  // elements in elements; a sheet needs five

// An attribute of an element as expat gives them (name, value, ..., null).
const char* attribute(const char** attributes, std::string_view name) {
    // The list ends at a null in the place of a name. A null result means that the attribute is
    // absent, which differs from one with an empty value.
    for (const char** a = attributes; *a != nullptr; a += 2) {
        if (localName(a[0]) == name) {
            return a[1];
        }
    }
    return nullptr;
}

// What a streamed part's elements are given to. A handler that refuses the
// part sets `refusal`; the stream stops there.
class PartHandler {
  public:
    virtual ~PartHandler() = default;
    virtual void start(std::string_view name, const char** attributes) = 0;
    virtual void end(std::string_view name) = 0;
    virtual void text(std::string_view text) = 0;
    std::optional<data::Error> refusal;
};

// The text of a shared or inline string: its <t> elements, leaving out
// phonetic runs, gathered as the elements come (no recursion).
class StringText {
  public:
    // A <t> inside a phonetic run is passed over because the counter is above zero there. In rich
    // text the <t> of each run is taken, so the pieces join into one string.
    void start(std::string_view name) {
        if (name == "rPh" || name == "phoneticPr") {
            ++phonetic_;
        } else if (name == "t" && phonetic_ == 0) {
            inText_ = true;
        }
    }
    void end(std::string_view name) {
        if (name == "rPh" || name == "phoneticPr") {
            --phonetic_;
        } else if (name == "t") {
            inText_ = false;
        }
    }
    // Whether `text` belongs to the string.
    bool takes() const { return inText_; }

  private:
    int phonetic_ = 0;
    bool inText_ = false;
};

// Column index from a cell reference ("AB12" -> 27); nullopt when malformed.
std::optional<std::size_t> columnOf(std::string_view ref) {
    // Letters are digits in base 26 with A as 1: "AB" gives 1 * 26 + 2 = 28, less 1 for an index
    // from zero. The fourth letter ends the loop before the sum can grow large. "XFD" gives 16384
    // and is the last column accepted.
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
    // Only the section before the first semicolon is judged. "#,##0.00" has the whole part "#,##0"
    // and two zeros after the point, so 2. "0%" and "0.0#" contain other characters in one of the
    // two parts and give -1.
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
    // A text that is not a plain number, such as one that plainNumber handed back unread, is left
    // as it is.
    if (digits.empty() || digits.find_first_not_of("0123456789.") != std::string::npos) {
        return text;
    }
    auto point = digits.find('.');
    std::string whole = digits.substr(0, point);
    std::string fraction = point == std::string::npos ? "" : digits.substr(point + 1);
    const auto places = static_cast<std::size_t>(decimals);
    // The first digit to be cut decides the rounding, and it has to be looked at before resize
    // cuts it off. When the fraction is too short, resize pads it with zeros: "14" with one
    // decimal becomes "14.0".
    bool up = fraction.size() > places && fraction[places] >= '5';
    fraction.resize(places, '0');
    std::string all = whole + fraction;
    // Whole part and fraction are joined so that a carry can cross the point: "9.96" with one
    // decimal leaves 99, which turns into 00, and the 1 put in front makes "10.0".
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
    // A number stored as ".5" has no whole part; it gets its zero here.
    if (whole.empty()) {
        whole = "0";
    }
    return sign + whole + (places > 0 ? "." + fraction : "");
}

}  // namespace

// Rewrites a stored number without an exponent and without the noise of binary floating point. A
// text that is not entirely a finite number comes back unchanged, so nothing is lost by passing it
// through.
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
    // Returning the stored text keeps decimals such as the last zero of "0.10", which a round trip
    // through double would drop.
    if (plain && digits <= 15) {
        return std::string(stored);
    }
    char buffer[64];
    // Fifteen significant digits are as many as a double holds reliably: "0.30000000000000004"
    // comes out as "0.3". With this format an exponent appears only for very small or very large
    // values.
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
    // "6.4e-07" has one decimal in its mantissa, and subtracting -7 makes 8 for the digits 64.
    // Zeros in front then give "0.00000064". A count of zero or less means a whole number with
    // that many zeros to add: "1e+20" gets twenty.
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

// The state of an open workbook, which open() fills and sheet() reads. It owns the archive handle
// and is what the handlers refer to for the limits and the wording of refusals.
struct Workbook::Impl {
    std::string file;
    XlsxLimits limits;
    zip_t* archive = nullptr;
    // Bytes unpacked from all parts so far. It is not set back between parts, so a sheet that is
    // read twice counts twice towards maxTotalBytes.
    std::size_t totalRead = 0;
    // In the order of the part, because a cell of type "s" names its string by position. Filled
    // before the first sheet is read.
    std::vector<std::string> sharedStrings;
    // By cell style: the decimals of a fixed-decimal number format ("0.0"), or -1.
    std::vector<int> styleDecimals;
    std::map<std::string, std::string, std::less<>> sheetParts;  // sheet name -> part name

    ~Impl() {
        // The archive is only read, so it is discarded, not closed with a write. This also covers
        // the early returns of open(), where the handle is still null if zip_open failed.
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

    // Unpacks a part chunk by chunk into `take`; false when the archive has no
    // such part. The sizes an archive states are not trusted: what comes out
    // is counted against the limits.
    template <typename Take>
    data::Result<bool> unpack(const std::string& part, Take&& take) {
        // The letter case of part names is ignored, so an archive that spells a part differently
        // from its relations is still read.
        zip_int64_t index = zip_name_locate(archive, part.c_str(), ZIP_FL_NOCASE);
        if (index < 0) {
            return false;
        }
        const std::size_t limit = limits.maxPartBytes;
        auto tooLarge = [&] {
            return bad(ALMANOR_TEXT("almanor::reference",
                                    "the workbook %1 is refused: its part %2 unpacks to more "
                                    "than %3 MiB"),
                       {part, std::to_string(limit >> 20)});
        };
        zip_file_t* f = zip_fopen_index(archive, static_cast<zip_uint64_t>(index), 0);
        if (f == nullptr) {
            return bad(
                ALMANOR_TEXT("almanor::reference", "the workbook %1 cannot be read (part %2): %3"),
                {part, zip_strerror(archive)});
        }
        // One buffer of 256 KiB serves all chunks. The view given to `take` is therefore valid
        // during that call only, and `take` has to copy what it wants to keep.
        std::vector<char> buffer(std::size_t{1} << 18);
        std::size_t partBytes = 0;
        while (true) {
            zip_int64_t got = zip_fread(f, buffer.data(), buffer.size());
            if (got < 0) {
                std::string why = zip_error_strerror(zip_file_get_error(f));
                zip_fclose(f);
                return bad(
                    ALMANOR_TEXT("almanor::reference", "the workbook %1 is damaged (part %2): %3"),
                    {part, why});
            }
            const auto n = static_cast<std::size_t>(got);
            // The counts are checked before the chunk is passed on, so no more than one buffer is
            // unpacked beyond a limit, and `take` does not see that chunk.
            partBytes += n;
            totalRead += n;
            if (partBytes > limit) {
                zip_fclose(f);
                return tooLarge();
            }
            if (totalRead > limits.maxTotalBytes) {
                zip_fclose(f);
                return bad(ALMANOR_TEXT("almanor::reference",
                                        "the workbook %1 is refused: its parts unpack to more "
                                        "than %2 MiB"),
                           {std::to_string(limits.maxTotalBytes >> 20)});
            }
            // The end of the part is passed on too, as an empty chunk with the flag set. expat
            // needs that last call to notice a document that breaks off in the middle.
            data::Status taken = take(std::string_view(buffer.data(), n), got == 0);
            if (!taken) {
                zip_fclose(f);
                return taken.error();
            }
            if (got == 0) {
                break;
            }
        }
        zip_fclose(f);
        return true;
    }

    // A small part's bytes (the list of sheets, its relations, the styles);
    // nullopt when the archive has no such part.
    data::Result<std::optional<std::string>> read(const std::string& part) {
        std::string bytes;
        auto found = unpack(part, [&](std::string_view chunk, bool) -> data::Status {
            // Parts read whole have a limit of their own, because they are held in memory at once.
            // It is checked before appending, so `bytes` does not grow past it.
            if (bytes.size() + chunk.size() > limits.maxWholePartBytes) {
                return bad(ALMANOR_TEXT("almanor::reference",
                                        "the workbook %1 is refused: its part %2 unpacks to more "
                                        "than %3 MiB"),
                           {part, std::to_string(limits.maxWholePartBytes >> 20)});
            }
            bytes.append(chunk);
            return {};
        });
        if (!found) {
            return found.error();
        }
        // A part that is not there is no error at this point: the styles may be missing, and
        // readRequired refuses the others.
        if (!*found) {
            return std::optional<std::string>();
        }
        return std::optional<std::string>(std::move(bytes));
    }

    // A part every workbook has; refused as no workbook when it is missing.
    data::Result<std::string> readRequired(const std::string& part) {
        auto bytes = read(part);
        if (!bytes) {
            return bytes.error();
        }
        if (!*bytes) {
            return missing(part);
        }
        return std::move(**bytes);
    }

    data::Error missing(const std::string& part) const {
        return bad(ALMANOR_TEXT("almanor::reference",
                                "the workbook %1 is not an XLSX workbook: the zip archive has "
                                "no %2"),
                   {part});
    }

    data::Status parse(const std::string& part, const std::string& bytes, pugi::xml_document& doc) {
        auto result = doc.load_buffer(bytes.data(), bytes.size(),
                                      pugi::parse_default | pugi::parse_ws_pcdata_single);
        if (!result) {
            return notWellFormed(part, result.description(),
                                 static_cast<std::size_t>(result.offset));
        }
        return {};
    }

    // Used for both parsers: pugixml and expat each report a reason and a byte offset into the
    // unpacked part.
    data::Error notWellFormed(const std::string& part, const std::string& why,
                              std::size_t offset) const {
        return bad(ALMANOR_TEXT("almanor::reference",
                                "the workbook %1 is damaged: its part %2 is not well-formed "
                                "XML (%3 at byte %4)"),
                   {part, why, std::to_string(offset)});
    }

    // Parses a part as it unpacks, giving its elements to `handler`; false
    // when the archive has no such part. A document type declaration is
    // refused (a workbook never has one): no entity is declared, expanded or
    // fetched.
    data::Result<bool> stream(const std::string& part, PartHandler& handler);
};

namespace {

// What expat's callbacks need, reached through the user data pointer. It lives on the stack of
// stream() and is filled by position there, so the order of the members matters.
struct StreamState {
    XML_Parser parser = nullptr;
    PartHandler* handler = nullptr;
    const Workbook::Impl* book = nullptr;
    const std::string* part = nullptr;
    int depth = 0;
};

// The first refusal is kept, since expat may still deliver a callback after it has been told to
// stop. XML_FALSE makes the stop final, and the running XML_Parse then reports an error.
void stopWith(StreamState& s, data::Error error) {
    if (!s.handler->refusal) {
        s.handler->refusal = std::move(error);
    }
    XML_StopParser(s.parser, XML_FALSE);
}

}  // namespace

data::Result<bool> Workbook::Impl::stream(const std::string& part, PartHandler& handler) {
    XML_Parser parser = XML_ParserCreate(nullptr);
    if (parser == nullptr) {
        // The only reason for expat to return no parser is a lack of memory.
        throw std::bad_alloc();
    }
    StreamState state{parser, &handler, this, &part, 0};
    XML_SetUserData(parser, &state);
    // Lambdas without captures can serve as C function pointers, which is why each of them fetches
    // its state from `data`.
    XML_SetElementHandler(
        parser,
        [](void* data, const XML_Char* name, const XML_Char** attributes) {
            auto& s = *static_cast<StreamState*>(data);
            // The depth is raised before the test, so 64 levels pass and the 65th is refused
            // before the handler hears of it.
            if (++s.depth > kMaxDepth) {
                stopWith(s, s.book->bad(ALMANOR_TEXT("almanor::reference",
                                                     "the workbook %1 is refused: its part %2 "
                                                     "nests elements more than %3 deep (at byte "
                                                     "%4)"),
                                        {*s.part, std::to_string(kMaxDepth),
                                         std::to_string(XML_GetCurrentByteIndex(s.parser))}));
                return;
            }
            s.handler->start(localName(name), attributes);
            if (s.handler->refusal) {
                XML_StopParser(s.parser, XML_FALSE);
            }
        },
        [](void* data, const XML_Char* name) {
            auto& s = *static_cast<StreamState*>(data);
            --s.depth;
            s.handler->end(localName(name));
            if (s.handler->refusal) {
                XML_StopParser(s.parser, XML_FALSE);
            }
        });
    // expat may deliver one text in several pieces, for instance where a chunk ends. Handlers
    // therefore append and must not take a call for a whole text.
    XML_SetCharacterDataHandler(parser, [](void* data, const XML_Char* text, int length) {
        auto& s = *static_cast<StreamState*>(data);
        s.handler->text(std::string_view(text, static_cast<std::size_t>(length)));
        if (s.handler->refusal) {
            XML_StopParser(s.parser, XML_FALSE);
        }
    });
    // expat calls this where the declaration starts, before the entities declared inside it, so
    // the stop comes ahead of them.
    XML_SetStartDoctypeDeclHandler(
        parser, [](void* data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
            auto& s = *static_cast<StreamState*>(data);
            stopWith(s, s.book->bad(ALMANOR_TEXT("almanor::reference",
                                                 "the workbook %1 is refused: its part %2 has a "
                                                 "document type declaration, which a workbook "
                                                 "never has"),
                                    {*s.part}));
        });
    auto found = unpack(part, [&](std::string_view chunk, bool last) -> data::Status {
        if (XML_Parse(parser, chunk.data(), static_cast<int>(chunk.size()),
                      last ? XML_TRUE : XML_FALSE) == XML_STATUS_OK) {
            return {};
        }
        // A stop by a handler also makes XML_Parse fail. Its refusal has to be looked at first, or
        // the user would read that the XML is not well-formed instead of the actual reason.
        if (handler.refusal) {
            return *handler.refusal;
        }
        return notWellFormed(part, XML_ErrorString(XML_GetErrorCode(parser)),
                             static_cast<std::size_t>(XML_GetCurrentByteIndex(parser)));
    });
    // `found` already holds the outcome, good or bad, so the parser is freed after a refusal as
    // well as after a full read.
    XML_ParserFree(parser);
    return found;
}

namespace {

// The shared strings, each collected as its elements unpack.
class SharedStringsHandler : public PartHandler {
  public:
    SharedStringsHandler(const Workbook::Impl& book, std::vector<std::string>& strings)
        : book_(book), strings_(strings) {}

    void start(std::string_view name, const char**) override {
        if (name == "si") {
            inString_ = true;
            current_.clear();
            // A fresh StringText for each string, so that nothing of the one before carries over.
            text_ = StringText{};
        } else if (inString_) {
            text_.start(name);
        }
    }
    void end(std::string_view name) override {
        if (name == "si") {
            inString_ = false;
            // Empty strings are kept as well: leaving one out would shift the position of each
            // string after it, and cells would show the wrong text. The move leaves current_ in an
            // unspecified state, hence the clear.
            strings_.push_back(std::move(current_));
            current_.clear();
        } else if (inString_) {
            text_.end(name);
        }
    }
    void text(std::string_view t) override {
        if (!inString_ || !text_.takes()) {
            return;
        }
        current_.append(t);
        // Checked after each piece, so an oversized string is stopped while it is still arriving.
        // The message counts strings from 1.
        if (current_.size() > book_.limits.maxCellBytes) {
            refusal = book_.bad(
                ALMANOR_TEXT("almanor::reference",
                             "the workbook %1 is refused: its shared string "
                             "number %2 holds more than %3 of text; a cell may "
                             "hold at most %3"),
                {std::to_string(strings_.size() + 1), sizeInWords(book_.limits.maxCellBytes)});
        }
    }

  private:
    const Workbook::Impl& book_;
    std::vector<std::string>& strings_;
    std::string current_;
    StringText text_;
    bool inString_ = false;
};

// A sheet's rows, each kept as its cells unpack.
class SheetHandler : public PartHandler {
  public:
    // Elements arrive in the order row, cell, content. startRow and startCell check the position
    // and reset the state, text() gathers value_, endCell decides what it means, and endRow hands
    // the row to the table.
    SheetHandler(const Workbook::Impl& book, std::string sheet, Table& table)
        : book_(book), sheet_(std::move(sheet)), table_(table) {}

    void start(std::string_view name, const char** attributes) override {
        // Elements outside <sheetData> are ignored, whatever their names are.
        if (name == "sheetData") {
            inData_ = true;
        } else if (!inData_) {
            return;
        } else if (name == "row") {
            startRow(attribute(attributes, "r"));
        } else if (name == "c") {
            startCell(attributes);
        } else if (inCell_) {
            if (name == "v") {
                inValue_ = true;
                // Set by the element, not by its text, so that endCell can tell a formula with an
                // empty result from one without a result.
                hasValue_ = true;
            } else if (name == "f") {
                // Only the presence of a formula is noted. Its text is dropped, because text()
                // takes nothing outside <v> and the <t> of an inline string.
                hasFormula_ = true;
            } else if (name == "is") {
                inInline_ = true;
            } else if (inInline_) {
                text_.start(name);
            }
        }
    }

    void end(std::string_view name) override {
        if (name == "sheetData") {
            inData_ = false;
        } else if (!inData_) {
            return;
        } else if (name == "row") {
            endRow();
        } else if (name == "c") {
            endCell();
        } else if (name == "v") {
            inValue_ = false;
        } else if (name == "is") {
            inInline_ = false;
        } else if (inInline_) {
            text_.end(name);
        }
    }

    void text(std::string_view t) override {
        if (!inCell_ || !(inValue_ || (inInline_ && text_.takes()))) {
            return;
        }
        value_.append(t);
        if (value_.size() > book_.limits.maxCellBytes) {
            refusal = book_.bad(ALMANOR_TEXT("almanor::reference",
                                             "the workbook %1 is refused: the sheet \"%2\", row "
                                             "%3, column %4 holds more than %5 of text; a cell "
                                             "may hold at most %5"),
                                {sheet_, std::to_string(row_.number), columnLetters(column_),
                                 sizeInWords(book_.limits.maxCellBytes)});
        }
    }

  private:
    void startRow(const char* number) {
        row_ = TableRow{};
        // A row without a number follows the one before it. A number that cannot be read comes out
        // of strtoull as 0 and is refused with the test below.
        row_.number = number != nullptr
                          ? static_cast<std::size_t>(std::strtoull(number, nullptr, 10))
                          : nextRow_;
        // Row numbers may leave gaps but must rise. After row 5, nextRow_ is 6: a 9 is accepted,
        // while a second 5 is refused.
        if (row_.number == 0 || row_.number > kMaxRows || row_.number < nextRow_) {
            refusal = book_.bad(ALMANOR_TEXT("almanor::reference",
                                             "the workbook %1 is damaged: the sheet \"%2\" has a "
                                             "row numbered %3 out of order"),
                                {sheet_, std::to_string(row_.number)});
            return;
        }
        nextRow_ = row_.number + 1;
        nextColumn_ = 0;
    }

    void startCell(const char** attributes) {
        // A cell without a reference stands right after the one before it. With a reference,
        // columns may be skipped but not repeated: after C the next index is 3, so "E7" is
        // accepted and "B7" is refused.
        std::size_t column = nextColumn_;
        if (const char* ref = attribute(attributes, "r")) {
            auto parsed = columnOf(ref);
            if (!parsed || *parsed < nextColumn_) {
                refusal = book_.bad(ALMANOR_TEXT("almanor::reference",
                                                 "the workbook %1 is damaged: the sheet \"%2\" "
                                                 "has a cell \"%3\" out of order"),
                                    {sheet_, ref});
                return;
            }
            column = *parsed;
        }
        // columnOf already stops at the last column, so this catches a cell without a reference
        // that follows XFD.
        if (column >= kMaxColumns) {
            refusal = book_.bad(ALMANOR_TEXT("almanor::reference",
                                             "the workbook %1 is damaged: the sheet \"%2\" has "
                                             "a cell beyond the last column"),
                                {sheet_});
            return;
        }
        nextColumn_ = column + 1;
        column_ = column;
        const char* type = attribute(attributes, "t");
        type_ = type != nullptr ? type : "";
        const char* style = attribute(attributes, "s");
        // A cell that names no style uses the first one, number 0.
        style_ = style != nullptr ? static_cast<std::size_t>(std::strtoull(style, nullptr, 10)) : 0;
        // The members are shared by all cells, so whatever the last cell left has to go before
        // this one's content arrives.
        value_.clear();
        text_ = StringText{};
        inCell_ = true;
        inValue_ = inInline_ = hasValue_ = hasFormula_ = false;
    }

    // Turns the gathered text into the cell's value according to its type. A type without a branch
    // of its own goes the way of numbers, where plainNumber leaves a text such as a date
    // unchanged.
    void endCell() {
        inCell_ = false;
        std::string text;
        if (type_ == "inlineStr") {
            text = std::move(value_);
        } else if (type_ == "s") {
            std::size_t index = 0;
            auto [p, ec] = std::from_chars(value_.data(), value_.data() + value_.size(), index);
            // The whole text must be a number within the list, because the string is fetched below
            // without another check.
            if (ec != std::errc() || p != value_.data() + value_.size() ||
                index >= book_.sharedStrings.size()) {
                refusal =
                    book_.bad(ALMANOR_TEXT("almanor::reference",
                                           "the workbook %1 is damaged: the sheet \"%2\", row %3, "
                                           "column %4 names a shared string that does not exist"),
                              {sheet_, std::to_string(row_.number), columnLetters(column_)});
                return;
            }
            text = book_.sharedStrings[index];
        } else if (type_ == "str" || type_ == "e") {
            text = std::move(value_);
        } else if (type_ == "b") {
            text = value_ == "1" ? "TRUE" : "FALSE";
        } else if (!value_.empty()) {
            text = plainNumber(value_);
            // As the sheet shows it: a fixed number of decimals keeps "14.0".
            if (style_ < book_.styleDecimals.size() && book_.styleDecimals[style_] >= 0) {
                text = withDecimals(text, book_.styleDecimals[style_]);
            }
        }
        // A formula without <v> was saved without its result, and formulas are not calculated
        // here. It is listed with its place instead of refusing the workbook.
        if (hasFormula_ && !hasValue_) {
            table_.formulasWithoutResult.push_back(
                data::message(ALMANOR_TEXT("almanor::reference", "%1, row %2, column %3"),
                              {table_.name, std::to_string(row_.number), columnLetters(column_)})
                    .english());
        }
        // Cells that only carry a style end here: they are neither stored nor counted towards
        // maxCells.
        if (text.empty()) {
            return;
        }
        // Counted per sheet, since each sheet has a handler of its own. Exactly maxCells cells are
        // accepted, and the next one is refused.
        if (++cells_ > book_.limits.maxCells) {
            refusal = book_.bad(ALMANOR_TEXT("almanor::reference",
                                             "the workbook %1 is refused: the sheet \"%2\" holds "
                                             "more than %3 cells (at row %4, column %5)"),
                                {sheet_, std::to_string(book_.limits.maxCells),
                                 std::to_string(row_.number), columnLetters(column_)});
            return;
        }
        row_.cells.add(column_, text);
    }

    void endRow() {
        // Rows without a cell are left out. The others keep the number from the sheet, so messages
        // can name the right row although the position in `rows` differs.
        if (!row_.cells.empty()) {
            row_.cells.shrink();
            table_.rows.push_back(std::move(row_));
        }
        row_ = TableRow{};
    }

    const Workbook::Impl& book_;
    std::string sheet_;
    Table& table_;
    TableRow row_;
    // The lowest number that the next row may have, counted from 1. Columns are counted from 0.
    std::size_t nextRow_ = 1;
    std::size_t nextColumn_ = 0;
    std::size_t column_ = 0;
    std::size_t cells_ = 0;
    std::string type_;
    std::size_t style_ = 0;
    std::string value_;
    StringText text_;
    bool inData_ = false;
    bool inCell_ = false;
    bool inValue_ = false;
    bool inInline_ = false;
    bool hasValue_ = false;
    bool hasFormula_ = false;
};

}  // namespace

Workbook::Workbook(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here because the unique_ptr can delete an Impl only where that type is complete.
Workbook::~Workbook() = default;

// Checks the file, then reads all that the sheets depend on. A failure at any step returns at
// once, and the Impl closes the archive as it goes.
data::Result<std::unique_ptr<Workbook>> Workbook::open(const std::filesystem::path& file,
                                                       const XlsxLimits& limits) {
    std::error_code ec;
    // With an error code, this call does not throw. A directory, or a path that cannot be
    // examined, is reported as not existing too.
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
        // A file that is no proper zip archive is a fault of the input; other failures to open it,
        // such as missing permission, are reported as Io.
        if (error == ZIP_ER_NOZIP || error == ZIP_ER_INCONS) {
            return impl->bad(ALMANOR_TEXT("almanor::reference",
                                          "the workbook %1 is not an XLSX workbook: it is not a "
                                          "zip archive"));
        }
        zip_error_t why;
        zip_error_init_with_code(&why, error);
        // The text belongs to the error object, so it is copied before zip_error_fini releases it.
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
        // A target is relative to the folder of workbook.xml unless it starts with a slash, and
        // names in the archive have no leading slash. "worksheets/sheet1.xml" and
        // "/xl/worksheets/sheet1.xml" both become "xl/worksheets/sheet1.xml".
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
        // The relation is in an attribute such as "r:id", whose prefix the file may choose, so the
        // local names are compared. "sheetId" is a different name and does not match.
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
        // The list keeps the order of the workbook, which the map, sorted by name, does not.
        names.push_back(name);
        impl->sheetParts[name] = target->second;
    }

    // Whether the part exists is not asked: a workbook without shared strings leaves the list
    // empty, and a cell that refers to one is refused in endCell.
    SharedStringsHandler strings(*impl, impl->sharedStrings);
    auto stringsFound = impl->stream("xl/sharedStrings.xml", strings);
    if (!stringsFound) {
        return stringsFound.error();
    }
    auto stylesXml = impl->read("xl/styles.xml");
    if (!stylesXml) {
        return stylesXml.error();
    }
    if (*stylesXml) {
        pugi::xml_document styles;
        ALMANOR_TRY(impl->parse("xl/styles.xml", **stylesXml, styles));
        // The format's built-in codes 1 to 4 ("0", "0.00", "#,##0" and "#,##0.00"), which a
        // workbook uses by number without spelling them out. Formats that it declares itself are
        // added to them below.
        std::map<unsigned, int> formats = {{1, 0}, {2, 2}, {3, 0}, {4, 2}};
        for (auto f = child(child(styles.document_element(), "numFmts"), "numFmt"); f;
             f = f.next_sibling()) {
            if (localName(f.name()) == "numFmt") {
                formats[f.attribute("numFmtId").as_uint()] =
                    fixedDecimals(f.attribute("formatCode").as_string());
            }
        }
        // A cell's style is a position in this list, so each <xf> must add exactly one entry, with
        // -1 where the format is unknown or has no fixed decimals.
        for (auto xf = child(child(styles.document_element(), "cellXfs"), "xf"); xf;
             xf = xf.next_sibling()) {
            if (localName(xf.name()) != "xf") {
                continue;
            }
            auto format = formats.find(xf.attribute("numFmtId").as_uint());
            impl->styleDecimals.push_back(format == formats.end() ? -1 : format->second);
        }
    }
    // The Impl changes owner only now, when nothing above needs `impl` any more.
    std::unique_ptr<Workbook> book(new Workbook(std::move(impl)));
    book->sheetNames_ = std::move(names);
    return book;
}

// Unpacks and parses the sheet anew on each call; the result is not kept. An unknown name is
// NotFound, while a sheet that is listed but whose part is absent means a damaged workbook.
data::Result<Table> Workbook::sheet(std::string_view name) {
    auto part = impl_->sheetParts.find(name);
    if (part == impl_->sheetParts.end()) {
        return makeError(
            ErrorCode::NotFound,
            data::message(ALMANOR_TEXT("almanor::reference", "the workbook %1 has no sheet \"%2\""),
                          {impl_->file, std::string(name)}));
    }
    Table table;
    table.name = data::message(ALMANOR_TEXT("almanor::reference", "%1, sheet \"%2\""),
                               {impl_->file, std::string(name)})
                     .english();
    table.lettered = true;
    SheetHandler handler(*impl_, std::string(name), table);
    auto found = impl_->stream(part->second, handler);
    // On a refusal the rows gathered so far are dropped with `table`, so the caller does not get
    // half a sheet.
    if (!found) {
        return found.error();
    }
    if (!*found) {
        return impl_->bad(ALMANOR_TEXT("almanor::reference",
                                       "the workbook %1 is damaged: the part %2 of the sheet "
                                       "\"%3\" is missing"),
                          {part->second, std::string(name)});
    }
    return table;
}

}  // namespace almanor::reference
