#include <charconv>
#include <cmath>
#include <system_error>

#include "data/nutrients.h"
#include "exchange/document.h"

namespace almanor::exchange {

namespace {

// A text that is not UTF-8: the document cannot hold it.
struct NotUtf8 {
    std::string text;
};

// The length of the UTF-8 sequence at `at` (1 to 4), or 0 when it is not one
// (a stray continuation byte, an overlong form, a surrogate, past U+10FFFF).
std::size_t sequenceLength(const std::string& text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char first = byte(at);
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xbf;
    if (first < 0x80) {
        return 1;
    } else if (first >= 0xc2 && first <= 0xdf) {
        length = 2;
    } else if (first >= 0xe0 && first <= 0xef) {
        length = 3;
        low = first == 0xe0 ? 0xa0 : 0x80;
        high = first == 0xed ? 0x9f : 0xbf;
    } else if (first >= 0xf0 && first <= 0xf4) {
        length = 4;
        low = first == 0xf0 ? 0x90 : 0x80;
        high = first == 0xf4 ? 0x8f : 0xbf;
    } else {
        return 0;
    }
    if (at + length > text.size()) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const unsigned char next = byte(at + i);
        if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xbf)) {
            return 0;
        }
    }
    return length;
}

// Writes JSON as the document's form has it: members one a line, indented by
// two blanks a level, "key": value; an empty list or object as [] or {}.
class Writer {
  public:
    explicit Writer(std::size_t expected) { out_.reserve(expected); }

    void beginObject() { open('{'); }
    void endObject() { close('}'); }
    void beginList() { open('['); }
    void endList() { close(']'); }

    // The next member of the open object; its value follows.
    Writer& key(const char* name) {
        element();
        out_ += '"';
        out_ += name;
        out_ += "\": ";
        pendingValue_ = true;
        return *this;
    }
    Writer& key(std::string_view name) {
        element();
        quoted(name);
        out_ += ": ";
        pendingValue_ = true;
        return *this;
    }

    void text(std::string_view value) {
        element();
        quoted(value);
    }
    void whole(std::int64_t value) {
        element();
        char digits[24];
        auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
        out_.append(digits, end);
    }
    void number(double value) {
        element();
        if (!std::isfinite(value)) {
            out_ += "null";
            return;
        }
        char digits[40];
        auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
        const std::string_view shown(digits, static_cast<std::size_t>(end - digits));
        out_ += shown;
        if (shown.find_first_of(".e") == std::string_view::npos) {
            out_ += ".0";
        }
    }
    void flag(bool value) {
        element();
        out_ += value ? "true" : "false";
    }
    void null() {
        element();
        out_ += "null";
    }
    // A key or null.
    void reference(const std::string& key) {
        if (key.empty()) {
            null();
        } else {
            text(key);
        }
    }

    std::string finish() {
        out_ += '\n';
        return std::move(out_);
    }

  private:
    struct Level {
        bool empty = true;
    };

    // Before a value: the separator and the indent of a list's element (an
    // object's member value follows its key on the same line).
    void element() {
        if (pendingValue_) {
            pendingValue_ = false;
            return;
        }
        if (levels_.empty()) {
            return;
        }
        out_ += levels_.back().empty ? "\n" : ",\n";
        levels_.back().empty = false;
        out_.append(2 * levels_.size(), ' ');
    }

    void open(char bracket) {
        element();
        out_ += bracket;
        levels_.push_back({});
    }

    void close(char bracket) {
        const bool empty = levels_.back().empty;
        levels_.pop_back();
        if (!empty) {
            out_ += '\n';
            out_.append(2 * levels_.size(), ' ');
        }
        out_ += bracket;
    }

    void quoted(std::string_view value) {
        static constexpr char kHex[] = "0123456789abcdef";
        out_ += '"';
        const std::string text(value);
        for (std::size_t i = 0; i < text.size();) {
            const auto c = static_cast<unsigned char>(text[i]);
            if (c >= 0x80) {
                const std::size_t length = sequenceLength(text, i);
                if (length == 0) {
                    throw NotUtf8{text};
                }
                out_.append(text, i, length);
                i += length;
                continue;
            }
            switch (c) {
                case '"':
                    out_ += "\\\"";
                    break;
                case '\\':
                    out_ += "\\\\";
                    break;
                case '\b':
                    out_ += "\\b";
                    break;
                case '\f':
                    out_ += "\\f";
                    break;
                case '\n':
                    out_ += "\\n";
                    break;
                case '\r':
                    out_ += "\\r";
                    break;
                case '\t':
                    out_ += "\\t";
                    break;
                default:
                    if (c < 0x20) {
                        out_ += "\\u00";
                        out_ += kHex[c >> 4];
                        out_ += kHex[c & 15];
                    } else {
                        out_ += static_cast<char>(c);
                    }
            }
            ++i;
        }
        out_ += '"';
    }

    std::string out_;
    std::vector<Level> levels_;
    bool pendingValue_ = false;
};

template <typename Items>
std::string keyOf(const Items& items, const std::map<std::int64_t, std::size_t>& index,
                  std::int64_t id) {
    auto it = index.find(id);
    return it == index.end() ? std::string() : items[it->second].key;
}

std::string joined(const std::string& path, const std::string& name) {
    return path.empty() ? shownName(name) : path + "/" + shownName(name);
}

void allergenKeys(Writer& out, const Book& book, const BookIndex& index,
                  const std::vector<std::int64_t>& ids) {
    out.key("allergens").beginList();
    for (std::int64_t id : ids) {
        out.text(keyOf(book.allergens, index.allergens, id));
    }
    out.endList();
}

void treeNodes(Writer& out, const char* member, const std::vector<TreeNode>& nodes,
               const std::map<std::int64_t, std::size_t>& index) {
    out.key(member).beginList();
    for (const auto& node : nodes) {
        out.beginObject();
        out.key("key").text(node.key);
        out.key("name").text(node.name);
        out.key("path").text(joined(treePath(nodes, index, node.parentId), node.name));
        out.key("parent").reference(keyOf(nodes, index, node.parentId));
        out.key("image").whole(node.image);
        out.endObject();
    }
    out.endList();
}

}  // namespace

data::Result<std::string> writeDocument(const Book& book) {
    const BookIndex index(book);
    Writer out(1024 + book.ingredients.size() * 2048 + book.recipes.size() * 1024);
    try {
        out.beginObject();
        out.key("format").text(kFormatName);
        out.key("version").whole(kFormatVersion);
        out.key("structure").text(book.structure);
        out.key("allergens").beginList();
        for (const auto& allergen : book.allergens) {
            out.beginObject();
            out.key("key").text(allergen.key);
            out.key("name").text(allergen.name);
            out.key("usname").text(allergen.usname);
            out.key("mandated").flag(allergen.mandated);
            out.endObject();
        }
        out.endList();
        out.key("formatting").beginList();
        for (const auto& word : book.formatting) {
            out.beginObject();
            out.key("in").text(word.in);
            out.key("action").whole(word.action);
            out.key("out").text(word.out);
            out.endObject();
        }
        out.endList();
        treeNodes(out, "groups", book.groups, index.groups);
        out.key("ingredients").beginList();
        for (const auto& item : book.ingredients) {
            out.beginObject();
            out.key("key").text(item.key);
            out.key("name").text(item.name);
            out.key("path").text(
                joined(treePath(book.groups, index.groups, item.parentId), item.name));
            out.key("group").reference(keyOf(book.groups, index.groups, item.parentId));
            out.key("image").whole(item.image);
            out.key("expand").flag(item.expand);
            out.key("values").beginObject();
            for (std::size_t i = 0; i < item.values.size() && i < data::kNutrientFields.size();
                 ++i) {
                if (!item.values[i].empty()) {
                    out.key(data::kNutrientFields[i].name).text(item.values[i]);
                }
            }
            out.endObject();
            out.key("shortdec").text(item.shortdec);
            out.key("fulldec").text(item.fulldec);
            allergenKeys(out, book, index, item.allergenIds);
            out.endObject();
        }
        out.endList();
        treeNodes(out, "headings", book.headings, index.headings);
        out.key("recipes").beginList();
        for (const auto& recipe : book.recipes) {
            out.beginObject();
            out.key("key").text(recipe.key);
            out.key("name").text(recipe.name);
            out.key("path").text(
                joined(treePath(book.headings, index.headings, recipe.parentId), recipe.name));
            out.key("heading").reference(keyOf(book.headings, index.headings, recipe.parentId));
            out.key("image").whole(recipe.image);
            out.key("prefs").text(recipe.prefs);
            out.key("servings").number(recipe.servings);
            out.key("servtext").text(recipe.servtext);
            out.key("prodtype").whole(recipe.prodtype);
            out.key("shortdec").text(recipe.shortdec);
            out.key("fulldec").text(recipe.fulldec);
            allergenKeys(out, book, index, recipe.allergenIds);
            out.key("lines").beginList();
            for (const auto& line : recipe.lines) {
                const auto& items = line.itemIsRecipe ? index.recipes : index.ingredients;
                auto it = items.find(line.itemId);
                std::string key, name;
                if (it != items.end()) {
                    key = line.itemIsRecipe ? book.recipes[it->second].key
                                            : book.ingredients[it->second].key;
                    name = line.itemIsRecipe ? book.recipes[it->second].name
                                             : book.ingredients[it->second].name;
                }
                out.beginObject();
                out.key("item").text(key);
                out.key("name").text(name);
                out.key("recipe").flag(line.itemIsRecipe);
                out.key("quan").number(line.quan);
                out.key("portion").flag(line.portion);
                out.key("expand").flag(line.expand);
                out.endObject();
            }
            out.endList();
            out.endObject();
        }
        out.endList();
        out.endObject();
    } catch (const NotUtf8& fault) {
        return data::makeError(
            data::ErrorCode::InvalidArgument,
            data::message(ALMANOR_TEXT("almanor::exchange", "a text of the book is not UTF-8: %1"),
                          {fault.text.substr(0, 80)}));
    }
    return out.finish();
}

}  // namespace almanor::exchange
