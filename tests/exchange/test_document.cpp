// Reading exchange documents: what is refused, and where the refusal points.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <functional>
#include <string>

#include "exchange/document.h"
#include "exchange/exchange.h"

namespace almanor::exchange {
namespace {

using Json = nlohmann::ordered_json;

// A document with one of everything.
Json smallDocument() {
    // The entries refer to each other across the lists: Cheddar stands in g2, whose parent is g1,
    // and the second recipe has the first as a line. The cases below break one of these links at a
    // time. ordered_json keeps the members in the order written here, so a dump can be compared
    // with writeDocument's output byte for byte.
    return Json::parse(R"({
  "format": "almanor-exchange", "version": 1, "structure": "4.4",
  "allergens": [{"key": "a1", "name": "Milk", "usname": "milk", "mandated": true}],
  "formatting": [{"in": "milk", "action": 1, "out": ""}],
  "groups": [{"key": "g1", "name": "Dairy", "path": "Dairy", "parent": null, "image": 5},
             {"key": "g2", "name": "Cheese", "path": "Dairy/Cheese", "parent": "g1", "image": 5}],
  "ingredients": [{"key": "i1", "name": "Cheddar", "path": "Dairy/Cheese/Cheddar", "group": "g2",
                   "image": 3, "expand": false, "values": {"prot": "25.4", "fat": "Tr"},
                   "shortdec": "cheese", "fulldec": "^milk^", "allergens": ["a1"]}],
  "headings": [{"key": "h1", "name": " Sauces", "path": "Sauces", "parent": null, "image": 1}],
  "recipes": [{"key": "r1", "name": "Cheese sauce", "path": "Sauces/Cheese sauce", "heading": "h1",
               "image": 2, "prefs": "", "servings": 4.0, "servtext": "portion", "prodtype": 1,
               "shortdec": "", "fulldec": "", "allergens": [],
               "lines": [{"item": "i1", "name": "Cheddar", "recipe": false, "quan": 120.5,
                          "portion": false, "expand": false}]},
              {"key": "r2", "name": "Cauliflower cheese", "path": "Sauces/Cauliflower cheese",
               "heading": "h1", "image": 2, "prefs": "", "servings": 2.0, "servtext": "",
               "prodtype": 1, "shortdec": "", "fulldec": "", "allergens": ["a1"],
               "lines": [{"item": "r1", "name": "Cheese sauce", "recipe": true, "quan": 1.0,
                          "portion": true, "expand": true}]}]
})");
}

TEST(ExchangeDocument, SmallDocumentReadsAndWritesBackTheSame) {
    const Json doc = smallDocument();
    auto book = readDocument(doc.dump(2) + "\n", kMaxDocumentBytes);
    ASSERT_TRUE(book) << book.error().describe();
    ASSERT_EQ(book->recipes.size(), 2u);
    // Keys become ids on reading: the line that names r1 must carry the id given to the first
    // recipe, and Cheddar's group key g2 the id of the second group.
    EXPECT_EQ(book->recipes[1].lines[0].itemId, book->recipes[0].id);
    EXPECT_EQ(book->ingredients[0].parentId, book->groups[1].id);
    auto text = writeDocument(*book);
    ASSERT_TRUE(text);
    // The whole text must match, including the order of members, the indent of two, number forms
    // such as 4.0 and the line feed at the end.
    EXPECT_EQ(*text, doc.dump(2) + "\n");
}

struct RefusalCase {
    const char* name;
    // A function, so each case builds its own document when its turn comes and no change carries
    // over to the next.
    std::function<std::string()> document;
    const char* path;    // the JSON path the refusal names
    const char* phrase;  // a part of what it says
};

// Applies one change to a fresh copy of the small document, so a refusal can have no other cause.
std::string changed(const std::function<void(Json&)>& change) {
    Json doc = smallDocument();
    change(doc);
    return doc.dump(2);
}

TEST(ExchangeDocument, RefusalsNameTheJsonPath) {
    // Keys are unique over the whole document, not just within a list: a recipe with the key i1
    // clashes with the ingredient. A line's recipe flag decides where its item is looked up, so i1
    // is not found for a line marked as a recipe although an ingredient has that key. The looping
    // tree makes g2 the parent of g1, whose child it already is.
    const RefusalCase cases[] = {
        {"not JSON", [] { return std::string("{\"format\": "); }, "$", "not JSON"},
        {"other format", [] { return changed([](Json& d) { d["format"] = "recipes"; }); },
         "$.format", "almanor-exchange"},
        {"newer structure", [] { return changed([](Json& d) { d["structure"] = "9.9"; }); },
         "$.structure", "newer structure 9.9"},
        {"member named twice",
         [] {
             // A Json object holds each name once, so the repeated member has to be put into the
             // text. Position 1 is just after the opening brace, and replacing 0 characters
             // inserts.
             std::string text = smallDocument().dump();
             return text.replace(1, 0, "\"structure\": \"4.4\", ");
         },
         "$.structure", "given twice"},
        {"value named twice inside a list",
         [] {
             std::string text = smallDocument().dump();
             // The search text is 10 characters long, so the index lands on the first character
             // inside the object. It matches because dump() without an indent puts no space after
             // the colon.
             const std::size_t at = text.find("\"values\":{") + 10;
             // An object that has members needs a comma after the inserted pair, an empty one must
             // not have it.
             const bool empty = text[at] == '}';
             return text.replace(
                 at, 0, empty ? "\"fat\":\"1\",\"fat\":\"2\"" : "\"fat\":\"1\",\"fat\":\"2\",");
         },
         "$.ingredients[0].values.fat", "given twice"},
        {"key held twice", [] { return changed([](Json& d) { d["recipes"][1]["key"] = "i1"; }); },
         "$.recipes[1].key", "held by $.ingredients[0].key"},
        {"line naming no item",
         [] { return changed([](Json& d) { d["recipes"][1]["lines"][0]["item"] = "r9"; }); },
         "$.recipes[1].lines[0].item", "no recipe has the key r9"},
        {"line naming an ingredient as a recipe",
         [] { return changed([](Json& d) { d["recipes"][1]["lines"][0]["item"] = "i1"; }); },
         "$.recipes[1].lines[0].item", "no recipe has the key i1"},
        {"allergen not in the list",
         [] { return changed([](Json& d) { d["ingredients"][0]["allergens"][0] = "a7"; }); },
         "$.ingredients[0].allergens[0]", "no allergen has the key a7"},
        {"group not in the tree",
         [] { return changed([](Json& d) { d["ingredients"][0]["group"] = "g7"; }); },
         "$.ingredients[0].group", "no group has the key g7"},
        {"tree that loops",
         [] { return changed([](Json& d) { d["groups"][0]["parent"] = "g2"; }); },
         "$.groups[0].parent", "lead back"},
        {"name longer than its field",
         [] {
             // One character more than the 70 the field holds.
             return changed([](Json& d) { d["ingredients"][0]["name"] = std::string(71, 'x'); });
         },
         "$.ingredients[0].name", "70 characters"},
        {"value text longer than its field",
         [] {
             // Eleven characters, one more than fits.
             return changed([](Json& d) { d["ingredients"][0]["values"]["prot"] = "12345678901"; });
         },
         "$.ingredients[0].values.prot", "10 characters"},
        {"quantity too large",
         [] { return changed([](Json& d) { d["recipes"][0]["lines"][0]["quan"] = 1.0e9; }); },
         "$.recipes[0].lines[0].quan", "does not fit"},
        {"quantity with more decimals than kept",
         [] { return changed([](Json& d) { d["recipes"][0]["lines"][0]["quan"] = 1.125; }); },
         "$.recipes[0].lines[0].quan", "more than field quan holds"},
        {"quantity as text",
         [] { return changed([](Json& d) { d["recipes"][0]["lines"][0]["quan"] = "12"; }); },
         "$.recipes[0].lines[0].quan", "not a number"},
        {"unknown value field",
         [] { return changed([](Json& d) { d["ingredients"][0]["values"]["colour"] = "red"; }); },
         "$.ingredients[0].values.colour", "not a value field"},
        {"unknown member",
         [] { return changed([](Json& d) { d["groups"][1]["colour"] = "red"; }); },
         "$.groups[1].colour", "not a member"},
        {"missing member", [] { return changed([](Json& d) { d["recipes"][0].erase("lines"); }); },
         "$.recipes[0]", "\"lines\" is missing"},
        {"recipe whose image is not a recipe's",
         [] { return changed([](Json& d) { d["recipes"][0]["image"] = 1; }); },
         "$.recipes[0].image", "image is 2"},
        {"bad key", [] { return changed([](Json& d) { d["groups"][0]["key"] = "a b"; }); },
         "$.groups[0].key", "not a key"},
    };
    for (const auto& c : cases) {
        // Adds the case's name to any failure below, as the cases share the same assertions.
        SCOPED_TRACE(c.name);
        auto book = readDocument(c.document(), kMaxDocumentBytes);
        // Fatal, because there is no error to look at when a document is accepted.
        ASSERT_FALSE(book);
        EXPECT_EQ(book.error().code, data::ErrorCode::InvalidArgument);
        // The colon after the path is part of the search, so a refusal that points deeper, at
        // $.recipes[0].lines for instance, does not pass for $.recipes[0].
        EXPECT_NE(book.error().message.find(std::string("at ") + c.path + ": "), std::string::npos)
            << book.error().message;
        EXPECT_NE(book.error().message.find(c.phrase), std::string::npos) << book.error().message;
    }
}

TEST(ExchangeDocument, StoredTextThatIsNotUtf8IsRefusedOnExport) {
    Book book;
    // The byte E9 is an e with an acute accent in Latin-1, but in UTF-8 it opens a sequence of
    // three bytes and nothing follows it here.
    book.groups.push_back({1, "g1", 0, "Caf\xe9", 5});
    auto text = writeDocument(book);
    ASSERT_FALSE(text);
    EXPECT_NE(text.error().message.find("not UTF-8"), std::string::npos);
    book.groups[0].name = "Caf\xc3\xa9 \"quoted\" \x01";
    auto written = writeDocument(book);
    ASSERT_TRUE(written);
    EXPECT_NE(written->find("\"Caf\xc3\xa9 \\\"quoted\\\" \\u0001\""), std::string::npos)
        << *written;
}

TEST(ExchangeDocument, DocumentOverTheSizeLimitIsRefused) {
    const std::string text = smallDocument().dump();
    // One byte below the document's size is refused, while the last check accepts a limit equal to
    // the size, so the limit itself is still allowed.
    auto book = readDocument(text, text.size() - 1);
    ASSERT_FALSE(book);
    EXPECT_NE(book.error().message.find("larger than"), std::string::npos);
    EXPECT_TRUE(readDocument(text, text.size()));
}

}  // namespace
}  // namespace almanor::exchange
