/*
 * Gives the lookups and names that work on a book in memory: positions by id, the path of a tree
 * node built by following parent ids through such an index, and fresh random keys.
 */
#include "exchange/book.h"

#include <openssl/rand.h>

#include <array>
#include <stdexcept>

#include "data/text.h"

namespace almanor::exchange {

namespace {

// When an id occurs twice, emplace keeps the first position. The positions hold only while the
// items are neither reordered nor removed.
template <typename Items>
void indexById(const Items& items, std::map<std::int64_t, std::size_t>& index) {
    for (std::size_t i = 0; i < items.size(); ++i) {
        index.emplace(items[i].id, i);
    }
}

}  // namespace

BookIndex::BookIndex(const Book& book) {
    indexById(book.groups, groups);
    indexById(book.ingredients, ingredients);
    indexById(book.headings, headings);
    indexById(book.recipes, recipes);
    indexById(book.allergens, allergens);
}

std::string shownName(const std::string& name) {
    return std::string(data::trimBlanks(name));
}

std::string treePath(const std::vector<TreeNode>& nodes,
                     const std::map<std::int64_t, std::size_t>& index, std::int64_t id) {
    // Collected from the node upwards and joined in reverse: node 7 "Hard" under node 3 "Cheese"
    // at the top gives "Cheese/Hard". An id missing from the index ends the climb, and the path
    // starts at the last node found.
    std::vector<const TreeNode*> chain;
    // A damaged tree may hold a loop: a path is never longer than the tree.
    while (id != 0 && chain.size() <= nodes.size()) {
        auto it = index.find(id);
        if (it == index.end()) {
            break;
        }
        chain.push_back(&nodes[it->second]);
        id = chain.back()->parentId;
    }
    std::string path;
    for (auto node = chain.rbegin(); node != chain.rend(); ++node) {
        path += (path.empty() ? "" : "/") + shownName((*node)->name);
    }
    return path;
}

std::string newKey() {
    std::array<unsigned char, 16> bytes{};
    if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
        throw std::runtime_error("the system's random source gave no bytes");
    }
    // These two lines set the UUID's version and variant bits: 0xff becomes 0x4f in byte 6 and
    // 0xbf in byte 8.
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0f) | 0x40);
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3f) | 0x80);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string key;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) {
            key += '-';
        }
        key += kHex[bytes[i] >> 4];
        key += kHex[bytes[i] & 0x0f];
    }
    return key;
}

}  // namespace almanor::exchange
