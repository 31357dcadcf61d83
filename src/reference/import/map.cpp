/*
 * Reads an import map, a JSON object, into an ImportMap and checks it on the way. readMapFile
 * loads the bytes and passes them to parseMap, which hands them to parseMapDocument and turns the
 * JSON library's exceptions into errors. parseMapDocument stops at the first fault and returns it
 * with the map's source named. Keys that are absent leave the defaults of ImportMap alone. The
 * order of the checks matters where one key limits another: heading rows come before firstDataRow,
 * and that before unitRow.
 */
#include "reference/import/map.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <utility>
#include <vector>

#include "data/schema.h"
#include "reference/import/import_text.h"
#include "reference/import/map_json.h"

namespace almanor::reference {

using data::ErrorCode;
using data::makeError;
using nlohmann::json;
using namespace map_json;

data::Result<ImportMap> parseMapDocument(std::string_view jsonText, const std::string& source);

data::Result<ImportMap> parseMap(std::string_view jsonText, const std::string& source) {
    // The library throws when a value is read as the wrong type, for example. Catching its base
    // class here means that a case the checks below do not foresee still ends as a refusal of the
    // map and not as an exception in the caller.
    try {
        return parseMapDocument(jsonText, source);
    } catch (const json::exception& e) {
        return bad(source, ALMANOR_TEXT("almanor::reference", "the map %1: %2"), {e.what()});
    }
}

data::Result<ImportMap> parseMapDocument(std::string_view jsonText, const std::string& source) {
    json doc;
    try {
        // Caught apart from the other exceptions so that broken JSON gets its own wording. After
        // this the document is known to be well formed, though it can still be a list or a bare
        // number.
        doc = json::parse(jsonText.begin(), jsonText.end());
    } catch (const json::parse_error& e) {
        return bad(source, ALMANOR_TEXT("almanor::reference", "the map %1: not valid JSON: %2"),
                   {e.what()});
    }
    if (!doc.is_object()) {
        return bad(source, ALMANOR_TEXT("almanor::reference", "the map %1: not a JSON object"));
    }
    ImportMap map;
    map.source = source;
    // Every key accepted at the top level. A key read below must be listed here too, or maps that
    // use it are refused. "title" and "about" are let through but not read by this function.
    static const std::set<std::string> known = {
        "sheets",      "headerRow", "firstDataRow", "delimiter", "code",     "name",  "group",
        "description", "comments",  "fields",       "notes",     "tagnames", "title", "about",
        "files",       "only",      "unitRow",      "values",    "long"};
    // An unknown key is an error and not skipped: a misspelt "headerrow" would otherwise leave the
    // default row in force without a word.
    for (const auto& [key, value] : doc.items()) {
        if (known.count(key) == 0) {
            return bad(source, ALMANOR_TEXT("almanor::reference", "the map %1: unknown key \"%2\""),
                       {key});
        }
    }
    // doc is not const, so doc["x"] for an absent key would add a null to it. That is why each key
    // is looked for with contains before it is read.
    if (doc.contains("sheets")) {
        const json& sheets = doc["sheets"];
        if (!sheets.is_array() || sheets.empty()) {
            return bad(source,
                       ALMANOR_TEXT("almanor::reference",
                                    "the map %1: \"sheets\" must be a list of sheet names"));
        }
        for (const auto& s : sheets) {
            auto name = text(s, source, "sheets");
            if (!name) {
                return name.error();
            }
            map.sheets.push_back(*name);
        }
    }
    if (doc.contains("headerRow")) {
        const json& rows = doc["headerRow"];
        // The rows given replace the default; without this they would be added to it.
        map.headerRows.clear();
        // One row number or a list of them. An empty list takes the other branch, where row gets
        // the list itself as its value.
        if (rows.is_array() && !rows.empty()) {
            for (const auto& each : rows) {
                auto r = row(each, source, "headerRow");
                if (!r) {
                    return r.error();
                }
                map.headerRows.push_back(*r);
            }
        } else {
            auto r = row(rows, source, "headerRow");
            if (!r) {
                return r.error();
            }
            map.headerRows.push_back(*r);
        }
    }
    // max_element gives the end iterator for an empty list, which must not be dereferenced. Both
    // branches above add a row or return, so without the key it is the default of ImportMap that
    // must hold at least one row.
    const std::size_t lastHeading = *std::max_element(map.headerRows.begin(), map.headerRows.end());
    if (doc.contains("firstDataRow")) {
        auto r = row(doc["firstDataRow"], source, "firstDataRow");
        if (!r) {
            return r.error();
        }
        // With heading rows 2 and 4, a firstDataRow of 4 is refused and 5 is accepted. The largest
        // heading row counts, not the last one listed.
        if (*r <= lastHeading) {
            return bad(
                source,
                ALMANOR_TEXT("almanor::reference",
                             "the map %1: \"firstDataRow\" must come after the heading rows"));
        }
        map.firstDataRow = *r;
    }
    if (doc.contains("delimiter")) {
        auto d = text(doc["delimiter"], source, "delimiter");
        if (!d) {
            return d.error();
        }
        // The size is in bytes, so a character outside ASCII is refused as well, being two bytes
        // or more in UTF-8. A tab passes; line breaks do not, since they end the rows.
        if (d->size() != 1 || (*d)[0] == '"' || (*d)[0] == '\r' || (*d)[0] == '\n') {
            return bad(
                source,
                ALMANOR_TEXT("almanor::reference",
                             "the map %1: \"delimiter\" must be one character other than a quote"));
        }
        map.delimiter = (*d)[0];
    }
    // "code" and "name" are the two keys a map cannot do without.
    if (!doc.contains("code")) {
        return bad(source, ALMANOR_TEXT(
                               "almanor::reference",
                               "the map %1: \"code\" (the column of the food\'s code) is missing"));
    }
    if (!doc.contains("name")) {
        return bad(source, ALMANOR_TEXT(
                               "almanor::reference",
                               "the map %1: \"name\" (the column of the food\'s name) is missing"));
    }
    auto code = text(doc["code"], source, "code");
    auto name = text(doc["name"], source, "name");
    if (!code) {
        return code.error();
    }
    if (!name) {
        return name.error();
    }
    map.code = *code;
    map.name = *name;
    // Pairs each key with the member it fills, so both optional keys share one check. The pointers
    // lead into map, which outlives the loop.
    for (auto [key, target] :
         {std::pair{"description", &map.description}, std::pair{"comments", &map.comments}}) {
        if (doc.contains(key)) {
            auto t = headings(doc[key], source, key);
            if (!t) {
                return t.error();
            }
            *target = *t;
        }
    }
    if (doc.contains("files")) {
        auto files = headings(doc["files"], source, "files");
        if (!files) {
            return files.error();
        }
        map.files = *files;
    }
    if (doc.contains("only")) {
        const json& only = doc["only"];
        if (!only.is_object()) {
            return bad(source, ALMANOR_TEXT("almanor::reference",
                                            "the map %1: \"only\" must map columns to lists of "
                                            "the texts whose rows are taken"));
        }
        // The library keeps object keys sorted, so map.only is in the order of the column names
        // and not in that of the file.
        for (const auto& [column, values] : only.items()) {
            auto wanted = headings(values, source, "only." + column);
            if (!wanted) {
                return wanted.error();
            }
            map.only.emplace_back(column, *wanted);
        }
    }
    if (doc.contains("unitRow")) {
        auto r = row(doc["unitRow"], source, "unitRow");
        if (!r) {
            return r.error();
        }
        // A firstDataRow of 0 means that the map gave none, and then there is nothing to compare
        // with. This check needs firstDataRow to be parsed already.
        if (map.firstDataRow != 0 && *r >= map.firstDataRow) {
            return bad(source, ALMANOR_TEXT("almanor::reference",
                                            "the map %1: \"unitRow\" must come before "
                                            "\"firstDataRow\""));
        }
        map.unitRow = *r;
    }
    // "values" and "long" are parsed with map as filled so far; what "group", "fields" and "notes"
    // say is not in it yet.
    if (doc.contains("values")) {
        ALMANOR_TRY(parseValues(doc["values"], source, map));
    }
    if (doc.contains("long")) {
        ALMANOR_TRY(parseLong(doc["long"], source, map));
    }
    if (doc.contains("group")) {
        const json& g = doc["group"];
        // The short form, just a heading, sets the column and leaves kind, separator and names at
        // their defaults.
        if (g.is_string()) {
            map.groupColumn = g.get<std::string>();
        } else if (g.is_object()) {
            for (const auto& [key, value] : g.items()) {
                if (key != "column" && key != "kind" && key != "separator" && key != "names") {
                    return bad(
                        source,
                        ALMANOR_TEXT("almanor::reference", "the map %1: unknown key \"group.%2\""),
                        {key});
                }
            }
            // g is const, and reading an absent key of a const object is undefined in this
            // library, so the check must come before the read.
            if (!g.contains("column")) {
                return bad(source, ALMANOR_TEXT("almanor::reference",
                                                "the map %1: \"group.column\" is missing"));
            }
            auto column = text(g["column"], source, "group.column");
            if (!column) {
                return column.error();
            }
            map.groupColumn = *column;
            if (g.contains("kind")) {
                auto kind = text(g["kind"], source, "group.kind");
                if (!kind) {
                    return kind.error();
                }
                if (*kind == "name") {
                    map.groupKind = GroupKind::Name;
                } else if (*kind == "path") {
                    map.groupKind = GroupKind::Path;
                } else if (*kind == "code") {
                    map.groupKind = GroupKind::Code;
                } else {
                    return bad(
                        source,
                        ALMANOR_TEXT(
                            "almanor::reference",
                            "the map %1: \"group.kind\" must be \"name\", \"path\" or \"code\""));
                }
            }
            if (g.contains("separator")) {
                auto sep = text(g["separator"], source, "group.separator");
                if (!sep) {
                    return sep.error();
                }
                // GroupTree::byPath steps forward by the separator's length, so an empty one would
                // keep it in place for ever.
                if (sep->empty()) {
                    return bad(source,
                               ALMANOR_TEXT("almanor::reference",
                                            "the map %1: \"group.separator\" must not be empty"));
                }
                map.separator = *sep;
            }
            if (g.contains("names")) {
                if (!g["names"].is_object()) {
                    return bad(
                        source,
                        ALMANOR_TEXT("almanor::reference",
                                     "the map %1: \"group.names\" must map group codes to names"));
                }
                for (const auto& [groupCode, groupName] : g["names"].items()) {
                    auto n = text(groupName, source, "group.names." + groupCode);
                    if (!n) {
                        return n.error();
                    }
                    // The code is stored exactly as written, since GroupTree compares it character
                    // by character: "a" does not name the prefix "A".
                    map.groupNames[groupCode] = *n;
                }
            }
        } else {
            return bad(source,
                       ALMANOR_TEXT("almanor::reference",
                                    "the map %1: \"group\" must be a column heading or an object"));
        }
    }
    if (doc.contains("fields")) {
        const json& fields = doc["fields"];
        if (!fields.is_object()) {
            return bad(source,
                       ALMANOR_TEXT("almanor::reference",
                                    "the map %1: \"fields\" must map field names to columns"));
        }
        // Catches different keys that fieldNamed turns into the same field. A key repeated letter
        // for letter does not get this far, because the parser keeps only the last of them.
        std::set<std::string> seen;
        for (const auto& [key, value] : fields.items()) {
            auto named = fieldNamed(key, source, "fields." + key);
            if (!named) {
                return named.error();
            }
            FieldColumn f = std::move(*named);
            if (!seen.insert(f.field).second) {
                return bad(
                    source,
                    ALMANOR_TEXT("almanor::reference", "the map %1: \"fields.%2\" is given twice"),
                    {key});
            }
            // A bare heading sets the column alone. An object without "column" falls to the last
            // branch with numbers and lists, so its message shows both forms allowed.
            if (value.is_string()) {
                f.column = value.get<std::string>();
            } else if (value.is_object() && value.contains("column")) {
                // Unknown keys are refused before any is used, so a misspelt "scale" cannot leave
                // the values unscaled unnoticed.
                for (const auto& [k, v] : value.items()) {
                    if (k != "column" && k != "unit" && k != "scale") {
                        return bad(source,
                                   ALMANOR_TEXT("almanor::reference",
                                                "the map %1: unknown key \"fields.%2.%3\""),
                                   {key, k});
                    }
                }
                auto column = text(value["column"], source, "fields." + key + ".column");
                if (!column) {
                    return column.error();
                }
                f.column = *column;
                ALMANOR_TRY(unitAndScale(value, source, "fields." + key, f));
            } else {
                return bad(source,
                           ALMANOR_TEXT("almanor::reference",
                                        "the map %1: \"fields.%2\" must be a column heading or "
                                        "{\"column\", \"unit\"}"),
                           {key});
            }
            map.fields.push_back(std::move(f));
        }
    }
    if (doc.contains("notes")) {
        const json& notes = doc["notes"];
        if (!notes.is_object()) {
            return bad(source,
                       ALMANOR_TEXT("almanor::reference",
                                    "the map %1: \"notes\" must map field names to columns"));
        }
        for (const auto& [key, value] : notes.items()) {
            NoteColumn n;
            // Lowercased first, so "PROCNT" and "procnt" mean the same field; the message still
            // shows the key as the map has it.
            n.field = data::toLower(key);
            if (!fieldUnit(n.field)) {
                return bad(source,
                           ALMANOR_TEXT("almanor::reference",
                                        "the map %1: \"notes.%2\": %2 is not a nutrient field of "
                                        "the reference table"),
                           {key});
            }
            auto column = text(value, source, "notes." + key);
            if (!column) {
                return column.error();
            }
            n.column = *column;
            map.notes.push_back(std::move(n));
        }
    }
    if (doc.contains("tagnames")) {
        // Numbers and texts are refused, so 1 or "true" does not count as true.
        if (!doc["tagnames"].is_boolean()) {
            return bad(source, ALMANOR_TEXT("almanor::reference",
                                            "the map %1: \"tagnames\" must be true or false"));
        }
        map.tagnames = doc["tagnames"].get<bool>();
    }
    return map;
}

data::Result<ImportMap> readMapFile(const std::filesystem::path& file) {
    // Binary, so the parser gets the bytes as they are on disk on each platform.
    std::ifstream in(file, std::ios::binary);
    // Whatever keeps the file from being opened, missing rights included, is reported as NotFound.
    if (!in) {
        return makeError(
            ErrorCode::NotFound,
            data::message(ALMANOR_TEXT("almanor::reference", "the map %1 cannot be read"),
                          {file.string()}));
    }
    std::ostringstream text;
    text << in.rdbuf();
    // The limit is 16 * 1,048,576 = 16,777,216 bytes, and a file of exactly that size passes. The
    // size is known only once the text is in memory, so this spares the parser and not the read.
    if (text.str().size() > (std::size_t{16} << 20)) {
        return bad(file.string(),
                   ALMANOR_TEXT("almanor::reference", "the map %1: larger than 16 MiB"));
    }
    // The path serves as the source, so each refusal names the file the user has to mend.
    return parseMap(text.str(), file.string());
}

}  // namespace almanor::reference
