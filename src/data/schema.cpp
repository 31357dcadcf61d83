/*
 * Builds the descriptions of the tables, fields, index tags and views of the two kinds of
 * database, and finds entries in them by name. Small helper functions make the single entries,
 * makeSchema() assembles the main schema, and makeReferenceSchema() derives the second one by
 * copying tables from the first. Each schema is built once, on first request, and is handed out as
 * a constant reference. Lookups ignore the case of ASCII letters and return pointers into the
 * schema's own vectors, or null or -1 when nothing matches.
 */
#include "data/schema.h"

#include <algorithm>
#include <cctype>

#include "data/nutrients.h"

namespace almanor::data {

namespace {

// ASCII letters folded to lower case; names of tables and fields are ASCII,
// and the comparison must not follow the user's locale.
constexpr char foldedAscii(char c) {
    // Characters outside A to Z come back unchanged, including the bytes of non-ASCII text, so
    // accented letters match only when their bytes are identical.
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

// The sizes are compared first because std::equal is given no end for `b` and would read past a
// shorter one. "Name" equals "NAME", but "name" and "name " differ.
bool sameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return x == y || foldedAscii(x) == foldedAscii(y);
           });
}

std::string toUpper(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        // The cast to unsigned char is required: std::toupper is undefined for the negative values
        // a plain char can hold. It works byte by byte and follows the C locale, unlike
        // sameName().
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return out;
}

std::string toLower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

// The pointer leads into `fields` and becomes invalid when a field is added to this definition.
// Null means that there is no such field.
const FieldDef* TableDef::field(std::string_view fieldName) const {
    int index = fieldIndex(fieldName);
    return index < 0 ? nullptr : &fields[static_cast<std::size_t>(index)];
}

// The position counts from 0 in the order of declaration: in foodgroups, "PARENTID" gives 1. Were
// a name listed twice, the first would be found.
int TableDef::fieldIndex(std::string_view fieldName) const {
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (sameName(fields[i].name, fieldName)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Searches by the tag's own name, not by the field it indexes. In allergenlookup "words" is found,
// while "in", the field behind it, gives null.
const TagDef* TableDef::tag(std::string_view tagName) const {
    for (const auto& t : tags) {
        if (sameName(t.name, tagName)) {
            return &t;
        }
    }
    return nullptr;
}

const FieldDef* ViewDef::column(std::string_view columnName) const {
    int index = columnIndex(columnName);
    return index < 0 ? nullptr : &columns[static_cast<std::size_t>(index)];
}

// Positions follow the view's own column list, not its base table: "quan" is 2 in recipeedit but 4
// in recipelist.
int ViewDef::columnIndex(std::string_view columnName) const {
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (sameName(columns[i].name, columnName)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Also false for a column the view does not have, so false alone does not prove that the column
// exists.
bool ViewDef::isUpdatable(std::string_view columnName) const {
    return std::any_of(updatable.begin(), updatable.end(),
                       [&](const std::string& each) { return sameName(each, columnName); });
}

// Null for an unknown name. makeReferenceSchema() dereferences the result directly and therefore
// depends on the names it asks for being present.
const TableDef* SchemaDef::table(std::string_view tableName) const {
    for (const auto& t : tables) {
        if (sameName(t.name, tableName)) {
            return &t;
        }
    }
    return nullptr;
}

// Null for every name in the reference schema, to which no views are added.
const ViewDef* SchemaDef::view(std::string_view viewName) const {
    for (const auto& v : views) {
        if (sameName(v.name, viewName)) {
            return &v;
        }
    }
    return nullptr;
}

namespace {

// The width is the limit in characters of the stored text. The strings are taken by value and
// moved on, so temporaries are not copied.
FieldDef textField(std::string name, int width, std::string caption, std::string comment = {}) {
    return {std::move(name),    FieldType::Character, width, 0,
            std::move(caption), std::move(comment)};
}
FieldDef numberField(std::string name, int width, int decimals, std::string caption) {
    return {std::move(name), FieldType::Numeric, width, decimals, std::move(caption), {}};
}
// Width and decimals are 0 here and for logical and memo fields, since only character and numeric
// fields declare a size.
FieldDef integerField(std::string name, std::string caption) {
    return {std::move(name), FieldType::Integer, 0, 0, std::move(caption), {}};
}
FieldDef logicalField(std::string name, std::string caption) {
    return {std::move(name), FieldType::Logical, 0, 0, std::move(caption), {}};
}
FieldDef memoField(std::string name, std::string caption) {
    return {std::move(name), FieldType::Memo, 0, 0, std::move(caption), {}};
}
TagDef tag(std::string name, std::string field = {}, bool descending = false) {
    // The field has to be settled before `name` is moved into the result, as it may be a copy of
    // it. tag("id") gives a tag "id" on the field "id"; tag("words", "in") gives a tag "words" on
    // the field "in".
    std::string f = field.empty() ? name : std::move(field);
    return {std::move(name), std::move(f), descending};
}
// Each table defined here ends its tag list with this one. The column behind it is not among the
// declared fields, so field() is no way to reach the deletion mark.
TagDef deletedTag() {
    return {std::string(kDeletedTag), std::string(kDeletedColumn), false};
}

TableDef nutridat() {
    TableDef t{"nutridat", {}, {}, false};
    // The nutrients come first and their number is set by kNutrientFields, so the positions of
    // "id" and the fields after it shift when a nutrient is added. They are stored as texts of one
    // common width. A unit "g" becomes the comment "UNIT=g"; a nutrient without a unit gets an
    // empty comment.
    for (const auto& nutrient : kNutrientFields) {
        std::string comment;
        if (!nutrient.unit.empty()) {
            comment = "UNIT=" + std::string(nutrient.unit);
        }
        t.fields.push_back(textField(std::string(nutrient.name), kNutrientValueWidth,
                                     std::string(nutrient.caption), comment));
    }
    t.fields.push_back(integerField("id", "Id"));
    // Numeric here and in foodgroups, but Integer in recipegroup; code that writes these fields
    // has to pass a matching kind of value.
    t.fields.push_back(numberField("parentid", 10, 0, "Food Group"));
    t.fields.push_back(textField("name", 70, "Name"));
    t.fields.push_back(numberField("image", 2, 0, "Image"));
    t.fields.push_back(memoField("shortdec", "Short Declaration"));
    t.fields.push_back(memoField("fulldec", "Full Declaration"));
    t.fields.push_back(logicalField("expandthis", "Expand"));
    t.tags = {tag("id"), tag("parentid"), tag("name"), deletedTag()};
    return t;
}

SchemaDef makeSchema() {
    SchemaDef s;
    s.version = std::string(kFilesVersion);
    s.tables.push_back(nutridat());
    s.tables.push_back({"foodgroups",
                        {integerField("id", "Id"), numberField("parentid", 10, 0, "Parent Group"),
                         textField("name", 40, "Name"), numberField("image", 2, 0, "Image")},
                        {tag("id"), tag("parentid"), tag("name"), deletedTag()}});
    // Holds headings and recipes alike; `parentid` refers to another row of this same table, the
    // heading.
    s.tables.push_back(
        {"recipegroup",
         {integerField("id", "Id"), integerField("parentid", "Heading"),
          textField("name", 70, "Name"), numberField("image", 2, 0, "Image"),
          textField("prefs", 3, "Print Options"), memoField("shortdec", "Short Declaration"),
          memoField("fulldec", "Full Declaration"), numberField("servings", 8, 2, "Servings"),
          textField("servtext", 40, "Serving Description"),
          numberField("prodtype", 1, 0, "Product Type")},
         {tag("id"), tag("parentid"), tag("name"), deletedTag()}});
    // `itemid` means a row of nutridat when `itemisrecipe` is false and a row of recipegroup when
    // it is true. The recipeedit view below depends on this to find the item's name.
    s.tables.push_back(
        {"recipelist",
         {integerField("id", "Id"), integerField("recipeid", "Recipe"),
          integerField("itemid", "Item"), logicalField("itemisrecipe", "Item Is Recipe"),
          numberField("quan", 8, 2, "Quantity"), logicalField("portion", "Portions"),
          logicalField("expandthis", "Expand")},
         {tag("id"), tag("recipeid"), deletedTag()}});
    s.tables.push_back({"keys",
                        {textField("table", 20, "Table"), integerField("nextkey", "Next Key")},
                        {tag("table"), deletedTag()}});
    s.tables.push_back({"allergens",
                        {integerField("id", "Id"), textField("name", 40, "Allergen"),
                         logicalField("mandated", "Mandated"), textField("usname", 40, "US Name")},
                        {tag("name"), tag("id"), deletedTag()}});
    // One row links one allergen with one item. As in recipelist, `itemid` has to be read together
    // with `itemisrecipe`.
    s.tables.push_back(
        {"alookup",
         {integerField("id", "Id"), integerField("allergen", "Allergen"),
          integerField("itemid", "Item"), logicalField("itemisrecipe", "Item Is Recipe")},
         {tag("id"), tag("itemid"), deletedTag()}});
    s.tables.push_back({"repparams",
                        {integerField("id", "Id"), memoField("codetail", "Code Detail"),
                         memoField("disclaimer", "Disclaimer")},
                        {tag("id"), deletedTag()}});
    s.tables.push_back({"pfields",
                        {integerField("id", "Id"), textField("code", 10, "Code")},
                        {tag("id"), tag("code"), deletedTag()}});
    s.tables.push_back({"nlookup",
                        {integerField("id", "Id"), textField("acro", 10, "Code"),
                         textField("name", 60, "Name"), textField("unit", 10, "Unit")},
                        {tag("acro"), tag("id"), deletedTag()}});
    // The one table here with a tag named differently from its field.
    s.tables.push_back(
        {"allergenlookup",
         {integerField("id", "Id"), textField("in", 40, "Word"),
          numberField("action", 1, 0, "Action"), textField("out", 60, "Replacement")},
         {tag("words", "in"), tag("id"), deletedTag()},
         true});

    // The stable keys of exported items: `table` the item's table, `itemid`
    // its id there, `xkey` the key the item keeps in every database it moves to.
    s.tables.push_back({"exchkeys",
                        {textField("table", 20, "Table"), integerField("itemid", "Item"),
                         textField("xkey", 36, "Exchange Key")},
                        {tag("itemid"), tag("xkey"), deletedTag()}});
    // The loaded recipe's lines with each item's name: ingredient lines take it
    // from nutridat, sub-recipe lines from recipegroup. Deleted rows of any of
    // the joined tables are left out. Lines are in ascending line id. The views
    // test the deletion mark row by row ("+"): its index would otherwise be
    // taken for the search and every live row of the table read.
    ViewDef recipeedit;
    recipeedit.name = "recipeedit";
    recipeedit.baseTable = "recipelist";
    recipeedit.keyField = "id";
    // The columns are listed in the same order as in both SELECT lists below; a change to one
    // needs the same change in the other two.
    recipeedit.columns = {integerField("id", "Id"),
                          integerField("recipeid", "Recipe"),
                          numberField("quan", 8, 2, "Quantity"),
                          logicalField("portion", "Portions"),
                          integerField("itemid", "Item"),
                          logicalField("itemisrecipe", "Item Is Recipe"),
                          logicalField("expandthis", "Expand"),
                          textField("name", 70, "Name")};
    // "name" is left out because it comes from the joined item, while writes go to recipelist. The
    // order differs from the columns without harm, since isUpdatable() searches by name.
    recipeedit.updatable = {"id",   "itemid",   "itemisrecipe", "portion",
                            "quan", "recipeid", "expandthis"};
    // The halves exclude each other through `itemisrecipe`, so UNION ALL repeats no line and needs
    // no search for duplicates. A line with itemid 7 takes its name from nutridat row 7 when the
    // flag is 0, otherwise from recipegroup row 7. The joins are inner, so a line whose item does
    // not exist is left out as well. Both halves use the same named parameter, the recipe's id.
    recipeedit.selectSql =
        "SELECT l.id, l.recipeid, l.quan, l.portion, l.itemid, l.itemisrecipe, l.expandthis, n.name"
        " FROM recipelist l"
        " JOIN recipegroup g ON g.id = l.recipeid AND +g._deleted = 0"
        " JOIN nutridat n ON n.id = l.itemid AND +n._deleted = 0"
        " WHERE +l._deleted = 0 AND l.itemisrecipe = 0 AND l.recipeid = :theid"
        " UNION ALL"
        " SELECT l.id, l.recipeid, l.quan, l.portion, l.itemid, l.itemisrecipe, l.expandthis, "
        "r.name"
        " FROM recipelist l"
        " JOIN recipegroup g ON g.id = l.recipeid AND +g._deleted = 0"
        " JOIN recipegroup r ON r.id = l.itemid AND +r._deleted = 0"
        " WHERE +l._deleted = 0 AND l.itemisrecipe <> 0 AND l.recipeid = :theid"
        " ORDER BY 1";
    s.views.push_back(recipeedit);

    // The declarations of one ingredient. The key column stands third, at index 2, so it must be
    // found by name and not assumed to come first. Name and id are read for use but are not
    // updatable.
    ViewDef ndecview;
    ndecview.name = "ndecview";
    ndecview.baseTable = "nutridat";
    ndecview.keyField = "id";
    ndecview.columns = {memoField("shortdec", "Short Declaration"),
                        memoField("fulldec", "Full Declaration"), integerField("id", "Id"),
                        textField("name", 70, "Name")};
    ndecview.updatable = {"shortdec", "fulldec"};
    ndecview.selectSql =
        "SELECT shortdec, fulldec, id, name FROM nutridat WHERE +_deleted = 0 AND id = :theid";
    s.views.push_back(ndecview);

    // The counterpart for recipegroup, where the name can be changed too. The query does not tell
    // headings from recipes: the id of a heading selects that heading.
    ViewDef rdecview;
    rdecview.name = "rdecview";
    rdecview.baseTable = "recipegroup";
    rdecview.keyField = "id";
    rdecview.columns = {integerField("id", "Id"), memoField("shortdec", "Short Declaration"),
                        memoField("fulldec", "Full Declaration"), textField("name", 70, "Name")};
    rdecview.updatable = {"shortdec", "fulldec", "name"};
    rdecview.selectSql =
        "SELECT id, shortdec, fulldec, name FROM recipegroup WHERE +_deleted = 0 AND id = :theid";
    s.views.push_back(rdecview);
    return s;
}

SchemaDef makeReferenceSchema() {
    // Builds the main schema first if nobody has asked for it yet. makeSchema() must never ask for
    // the reference schema in turn, or the two initializations would wait on each other.
    const SchemaDef& data = currentSchema();
    SchemaDef s;
    s.version = data.version;
    s.kind = std::string(kReferenceKind);
    // nutridat must stay first, because the food code below is added to the front table. The
    // tables are copied, so that addition does not reach the main schema.
    for (const char* name : {"nutridat", "foodgroups", "keys", "nlookup"}) {
        s.tables.push_back(*data.table(name));
    }
    // A reference food keeps the code its table gives it.
    s.tables.front().fields.push_back(
        textField("foodcode", kReferenceFoodCodeWidth, "Food Code", "the code in its table"));
    // Notes on foods: `ndid` the food's id, `ndacro` "DESC" (description),
    // "COMM" (comments) or the code of the nutrient the note is about.
    s.tables.push_back({"ndnotes",
                        {integerField("id", "Id"), integerField("ndid", "Food"),
                         textField("ndacro", 10, "Note Code"), memoField("content", "Note")},
                        {tag("ndid"), tag("id"), deletedTag()}});
    return s;
}

}  // namespace

// The static is initialized once, even when several threads call at the same time, and lives until
// the program ends. Callers may therefore keep pointers to its tables and views, as RowStore does
// with its view.
const SchemaDef& currentSchema() {
    static const SchemaDef schema = makeSchema();
    return schema;
}

// Kept apart from the main schema, so a program that never asks for it never builds it.
const SchemaDef& referenceSchema() {
    static const SchemaDef schema = makeReferenceSchema();
    return schema;
}

}  // namespace almanor::data
