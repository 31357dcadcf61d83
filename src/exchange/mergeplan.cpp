/*
 * Compares the book of a document with the stored one and works out for each document item whether
 * a row is left alone, inserted or replaced, and under which id and key. MergePlan::make goes
 * through fixed stages: match the items, compare contents, settle conflicts, refuse recipes that
 * would include themselves, draw ids and list the keys to store. Each stage reads what earlier
 * ones left in the KindPlan vectors, which run parallel to the lists of the document. Ids are
 * drawn after the last refusal of the document, so a refused plan uses up none.
 */
#include "exchange/mergeplan.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>

namespace almanor::exchange {

namespace {

using data::Result;

// Document and stored paths are both built through shownName, so they can be compared as plain
// strings. The parent path "Soups" and the name "Stock" give "Soups/Stock" if shownName leaves the
// name unchanged.
std::string joinedPath(const std::string& parent, const std::string& name) {
    return parent.empty() ? shownName(name) : parent + "/" + shownName(name);
}

const char* resolutionOf(ConflictChoice choice) {
    switch (choice) {
        case ConflictChoice::Keep:
            return "kept";
        case ConflictChoice::Replace:
            return "replaced";
        case ConflictChoice::Copy:
            return "copied";
    }
    return "kept";
}

// Finds stored items for document items: by key first, else by path; a stored
// item is found for one document item only.
class Matcher {
  public:
    // storedPaths must run parallel to stored. If a key occurs twice, emplace keeps the first
    // item; paths go into a multimap because two items may have the same one.
    template <typename Items>
    Matcher(const Items& stored, const std::vector<std::string>& storedPaths) {
        for (std::size_t i = 0; i < stored.size(); ++i) {
            byKey_.emplace(stored[i].key, i);
            byPath_.emplace(storedPaths[i], i);
        }
    }

    // The stored item's position, and whether the key found it.
    std::optional<std::pair<std::size_t, bool>> find(const std::string& key,
                                                     const std::string& path) {
        auto keyed = byKey_.find(key);
        // A key match holds even if the item was renamed or moved, since the path is not looked
        // at. The insert into taken_ both tests and claims the stored item; when it was claimed
        // before, the search goes on by path.
        if (keyed != byKey_.end() && taken_.insert(keyed->second).second) {
            return std::make_pair(keyed->second, true);
        }
        auto [first, last] = byPath_.equal_range(path);
        // Items with equal paths are handed out in stored order. With two stored items at
        // "Soups/Stock", the first document item with that path and no key match gets the earlier
        // one, the second gets the other, and a third finds nothing and counts as new.
        for (auto it = first; it != last; ++it) {
            if (taken_.insert(it->second).second) {
                return std::make_pair(it->second, false);
            }
        }
        return std::nullopt;
    }

  private:
    std::map<std::string, std::size_t> byKey_;
    std::multimap<std::string, std::size_t> byPath_;
    std::set<std::size_t> taken_;
};

std::vector<std::string> nodePaths(const std::vector<TreeNode>& nodes) {
    // The index covers the whole list before the first path is built, so a parent may stand after
    // its children.
    std::map<std::int64_t, std::size_t> index;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        index.emplace(nodes[i].id, i);
    }
    std::vector<std::string> paths;
    for (const auto& node : nodes) {
        paths.push_back(joinedPath(treePath(nodes, index, node.parentId), node.name));
    }
    return paths;
}

// Like nodePaths, except that the parents are in another list: the parentId of an ingredient names
// a group, that of a recipe a heading.
template <typename Items>
std::vector<std::string> itemPaths(const Items& items, const std::vector<TreeNode>& tree) {
    std::map<std::int64_t, std::size_t> index;
    for (std::size_t i = 0; i < tree.size(); ++i) {
        index.emplace(tree[i].id, i);
    }
    std::vector<std::string> paths;
    for (const auto& item : items) {
        paths.push_back(joinedPath(treePath(tree, index, item.parentId), item.name));
    }
    return paths;
}

// Allergens have no tree above them, so the shown name alone serves as the path.
std::vector<std::string> allergenPaths(const std::vector<Allergen>& allergens) {
    std::vector<std::string> paths;
    for (const auto& allergen : allergens) {
        paths.push_back(shownName(allergen.name));
    }
    return paths;
}

// The state of one kind while it is decided.
struct Decision {
    std::vector<std::optional<std::size_t>> stored;  // the stored item found
    std::vector<bool> byKey;
};

template <typename DocItems, typename StoredItems>
Decision match(const DocItems& doc, const std::vector<std::string>& docPaths,
               const StoredItems& stored, const std::vector<std::string>& storedPaths) {
    Matcher matcher(stored, storedPaths);
    Decision decision;
    for (std::size_t i = 0; i < doc.size(); ++i) {
        auto found = matcher.find(doc[i].key, docPaths[i]);
        decision.stored.push_back(found ? std::optional<std::size_t>(found->first) : std::nullopt);
        decision.byKey.push_back(found && found->second);
    }
    return decision;
}

// Takes a copy, so the list of the caller keeps its order.
std::vector<std::int64_t> sortedIds(std::vector<std::int64_t> ids) {
    std::sort(ids.begin(), ids.end());
    return ids;
}

}  // namespace

// Counts the writes as they stand at the time of the call. It must wait until conflicts are
// decided, because a copied conflict turns from None into Insert.
std::int64_t KindPlan::inserts() const {
    return std::count(writes.begin(), writes.end(), Write::Insert);
}

Result<MergePlan> MergePlan::make(
    const Book& doc, const Book& stored, const std::vector<StoredKey>& unstoredKeys,
    const ImportOptions& options,
    const std::function<Result<std::int64_t>(const std::string&, std::int64_t)>& firstNewId) {
    MergePlan plan;
    // Without a book to merge into, the document's allergens are the book's.
    const ConflictChoice choice = options.merge ? options.onConflict : ConflictChoice::Replace;

    const auto docGroupPaths = nodePaths(doc.groups);
    const auto docIngredientPaths = itemPaths(doc.ingredients, doc.groups);
    const auto docHeadingPaths = nodePaths(doc.headings);
    const auto docRecipePaths = itemPaths(doc.recipes, doc.headings);
    const auto docAllergenPaths = allergenPaths(doc.allergens);

    Decision allergens =
        match(doc.allergens, docAllergenPaths, stored.allergens, allergenPaths(stored.allergens));
    Decision groups = match(doc.groups, docGroupPaths, stored.groups, nodePaths(stored.groups));
    Decision ingredients = match(doc.ingredients, docIngredientPaths, stored.ingredients,
                                 itemPaths(stored.ingredients, stored.groups));
    Decision headings =
        match(doc.headings, docHeadingPaths, stored.headings, nodePaths(stored.headings));
    Decision recipes = match(doc.recipes, docRecipePaths, stored.recipes,
                             itemPaths(stored.recipes, stored.headings));

    // First pass: every item found is the stored one (for comparing
    // references); a conflict copied gets a new id below.
    auto initial = [](KindPlan& kind, const Decision& decision, const auto& storedItems,
                      const auto& docItems) {
        for (std::size_t i = 0; i < decision.stored.size(); ++i) {
            kind.writes.push_back(decision.stored[i] ? Write::None : Write::Insert);
            kind.targetIds.push_back(decision.stored[i] ? storedItems[*decision.stored[i]].id : 0);
            kind.targetKeys.push_back(decision.stored[i] ? storedItems[*decision.stored[i]].key
                                                         : docItems[i].key);
        }
    };
    initial(plan.allergens, allergens, stored.allergens, doc.allergens);
    initial(plan.groups, groups, stored.groups, doc.groups);
    initial(plan.ingredients, ingredients, stored.ingredients, doc.ingredients);
    initial(plan.headings, headings, stored.headings, doc.headings);
    initial(plan.recipes, recipes, stored.recipes, doc.recipes);

    // The ids of a document item are its position plus one, so id 3 is looked up at index 2. An id
    // of 0 means no reference and stays 0. As a new item also maps to 0 at this stage, a caller
    // that must tell the two apart has to look at docId too.
    auto mapped = [](const KindPlan& kind, std::int64_t docId) -> std::int64_t {
        return docId == 0 ? 0 : kind.targetIds[static_cast<std::size_t>(docId - 1)];
    };
    // Sorting makes the comparison independent of the order in which allergens were assigned.
    auto mappedAll = [&](const KindPlan& kind, const std::vector<std::int64_t>& ids) {
        std::vector<std::int64_t> out;
        for (auto id : ids) {
            out.push_back(mapped(kind, id));
        }
        return sortedIds(out);
    };
    // A new item's references may name another new item, whose id is not
    // known yet; such an item differs from any stored one anyway. Items whose
    // references are not all stored ones compare unequal.
    auto sameNode = [&](const KindPlan& kind, const TreeNode& d, const TreeNode& s) {
        const std::int64_t parent = mapped(kind, d.parentId);
        // The last condition separates "no parent" from "new parent". If the document puts a node
        // under group 3 and that group is new, parent is 0, which would equal the parentId of a
        // stored node at the top level; the condition makes the two differ.
        return d.name == s.name && d.image == s.image && parent == s.parentId &&
               (d.parentId == 0 || parent != 0);
    };

    std::vector<bool> allergenSame, groupSame, ingredientSame, headingSame, recipeSame;
    for (std::size_t i = 0; i < doc.allergens.size(); ++i) {
        const auto& d = doc.allergens[i];
        // The && ends the expression for a new allergen, so the empty optional is not dereferenced
        // to call the lambda.
        allergenSame.push_back(allergens.stored[i] && [&](const Allergen& s) {
            return d.name == s.name && d.usname == s.usname && d.mandated == s.mandated;
        }(stored.allergens[*allergens.stored[i]]));
    }
    for (std::size_t i = 0; i < doc.groups.size(); ++i) {
        groupSame.push_back(groups.stored[i] &&
                            sameNode(plan.groups, doc.groups[i], stored.groups[*groups.stored[i]]));
    }
    for (std::size_t i = 0; i < doc.headings.size(); ++i) {
        headingSame.push_back(headings.stored[i] && sameNode(plan.headings, doc.headings[i],
                                                             stored.headings[*headings.stored[i]]));
    }
    for (std::size_t i = 0; i < doc.ingredients.size(); ++i) {
        const auto& d = doc.ingredients[i];
        if (!ingredients.stored[i]) {
            ingredientSame.push_back(false);
            continue;
        }
        const auto& s = stored.ingredients[*ingredients.stored[i]];
        const std::int64_t parent = mapped(plan.groups, d.parentId);
        // A found ingredient counts as the same only if every field here agrees. An assigned
        // allergen that is new maps to 0, so it does not equal the id of a stored allergen.
        ingredientSame.push_back(
            d.name == s.name && parent == s.parentId && (d.parentId == 0 || parent != 0) &&
            d.image == s.image && d.expand == s.expand && d.values == s.values &&
            d.shortdec == s.shortdec && d.fulldec == s.fulldec &&
            mappedAll(plan.allergens, d.allergenIds) == sortedIds(s.allergenIds));
    }
    for (std::size_t i = 0; i < doc.recipes.size(); ++i) {
        const auto& d = doc.recipes[i];
        if (!recipes.stored[i]) {
            recipeSame.push_back(false);
            continue;
        }
        const auto& s = stored.recipes[*recipes.stored[i]];
        const std::int64_t parent = mapped(plan.headings, d.parentId);
        bool same = d.name == s.name && parent == s.parentId && (d.parentId == 0 || parent != 0) &&
                    d.image == s.image && d.prefs == s.prefs && d.shortdec == s.shortdec &&
                    d.fulldec == s.fulldec && d.servings == s.servings &&
                    d.servtext == s.servtext && d.prodtype == s.prodtype &&
                    mappedAll(plan.allergens, d.allergenIds) == sortedIds(s.allergenIds) &&
                    d.lines.size() == s.lines.size();
        // Lines are compared in order, so the same lines in another order are a conflict. A line
        // that names a new item has item 0 and makes the recipe differ.
        for (std::size_t j = 0; same && j < d.lines.size(); ++j) {
            const Line& a = d.lines[j];
            const Line& b = s.lines[j];
            const std::int64_t item =
                mapped(a.itemIsRecipe ? plan.recipes : plan.ingredients, a.itemId);
            same = a.itemIsRecipe == b.itemIsRecipe && item == b.itemId && item != 0 &&
                   a.quan == b.quan && a.portion == b.portion && a.expand == b.expand;
        }
        recipeSame.push_back(same);
    }

    // Decide the conflicts and report every item.
    auto decide = [&](KindPlan& kind, const Decision& decision, const std::vector<bool>& same,
                      ItemKind itemKind, const char* member, const auto& docItems,
                      const std::vector<std::string>& paths) {
        for (std::size_t i = 0; i < decision.stored.size(); ++i) {
            ImportItem item;
            item.kind = itemKind;
            item.key = docItems[i].key;
            item.path = paths[i];
            item.jsonPath = std::string("$.") + member + "[" + std::to_string(i) + "]";
            item.matchedByKey = decision.byKey[i];
            if (!decision.stored[i]) {
                item.outcome = Outcome::New;
            } else if (same[i]) {
                item.outcome = Outcome::Matched;
            } else {
                item.outcome = Outcome::Conflict;
                item.resolution = resolutionOf(choice);
                if (choice == ConflictChoice::Replace) {
                    kind.writes[i] = Write::Replace;
                } else if (choice == ConflictChoice::Copy) {
                    kind.writes[i] = Write::Insert;
                    // targetKeys still holds the key of the stored item, which stays in the book
                    // beside the copy, so the copy needs its own. Once targetIds gets a new id
                    // too, references mapped through it lead to the copy.
                    kind.targetKeys[i] = newKey();
                }
            }
            plan.report.push_back(std::move(item));
        }
    };
    decide(plan.groups, groups, groupSame, ItemKind::Group, "groups", doc.groups, docGroupPaths);
    decide(plan.ingredients, ingredients, ingredientSame, ItemKind::Ingredient, "ingredients",
           doc.ingredients, docIngredientPaths);
    decide(plan.headings, headings, headingSame, ItemKind::Heading, "headings", doc.headings,
           docHeadingPaths);
    decide(plan.recipes, recipes, recipeSame, ItemKind::Recipe, "recipes", doc.recipes,
           docRecipePaths);
    decide(plan.allergens, allergens, allergenSame, ItemKind::Allergen, "allergens", doc.allergens,
           docAllergenPaths);

    // The formatting words, by word.
    plan.replaceAllWords = !options.merge;
    // The pointers lead into stored.formatting, which outlives the map. If a word is stored twice,
    // the first one is compared.
    std::map<std::string, const FormattingWord*> storedWords;
    for (const auto& word : stored.formatting) {
        storedWords.emplace(word.in, &word);
    }
    for (std::size_t i = 0; i < doc.formatting.size(); ++i) {
        const auto& word = doc.formatting[i];
        ImportItem item;
        item.kind = ItemKind::FormattingWord;
        item.path = word.in;
        item.jsonPath = "$.formatting[" + std::to_string(i) + "]";
        auto it = storedWords.find(word.in);
        Write write = Write::None;
        if (it == storedWords.end()) {
            item.outcome = Outcome::New;
            write = Write::Insert;
        } else if (it->second->action == word.action && it->second->out == word.out) {
            item.outcome = Outcome::Matched;
        } else {
            item.outcome = Outcome::Conflict;
            // A word is in the table once: a copy keeps the stored one.
            const bool replace = choice == ConflictChoice::Replace;
            item.resolution = replace ? "replaced" : "kept";
            write = replace ? Write::Replace : Write::None;
        }
        plan.words.push_back(write);
        plan.report.push_back(std::move(item));
    }

    // Until the ids are drawn, an inserted recipe has a number no stored
    // one has, for the check below: nothing is drawn for a refused plan.
    for (std::size_t i = 0; i < plan.recipes.writes.size(); ++i) {
        if (plan.recipes.writes[i] == Write::Insert) {
            // Index 0 becomes -1 and index 3 becomes -4. This must come after the comparisons,
            // which take 0 for a new item, and before the loops below, which map recipe lines
            // through targetIds.
            plan.recipes.targetIds[i] = -static_cast<std::int64_t>(i) - 1;
        }
    }
    // The recipes as they would be: a written one with the document's lines,
    // the others as stored. No written recipe may reach itself.
    std::map<std::int64_t, std::vector<std::int64_t>> children;
    for (const auto& recipe : stored.recipes) {
        auto& list = children[recipe.id];
        for (const auto& line : recipe.lines) {
            if (line.itemIsRecipe) {
                list.push_back(line.itemId);
            }
        }
    }
    std::vector<std::size_t> written;
    for (std::size_t i = 0; i < doc.recipes.size(); ++i) {
        if (plan.recipes.writes[i] == Write::None) {
            continue;
        }
        written.push_back(i);
        auto& list = children[plan.recipes.targetIds[i]];
        // A replaced recipe has the id of the stored one, whose lines are already in the list;
        // they must go, as the lines of the document take their place. For an inserted recipe the
        // list is new and empty.
        list.clear();
        for (const auto& line : doc.recipes[i].lines) {
            if (line.itemIsRecipe) {
                list.push_back(mapped(plan.recipes, line.itemId));
            }
        }
    }
    // Starting from the written recipes is enough to find new loops: the other lists are as
    // stored, so a loop that was not there before must pass through a written one.
    for (std::size_t i : written) {
        const std::int64_t start = plan.recipes.targetIds[i];
        const auto& lines = doc.recipes[i].lines;
        for (std::size_t j = 0; j < lines.size(); ++j) {
            if (!lines[j].itemIsRecipe) {
                continue;
            }
            // The search starts anew for each line, so that the error can name the line that leads
            // back. If new recipes 0 and 1 include each other, they are -1 and -2: the first
            // search starts at -2, finds its child -1, which equals start, and the plan is refused
            // at the line of recipe 0.
            std::vector<std::int64_t> pending = {mapped(plan.recipes, lines[j].itemId)};
            std::set<std::int64_t> seen;
            bool loops = false;
            while (!pending.empty() && !loops) {
                const std::int64_t id = pending.back();
                pending.pop_back();
                loops = id == start;
                // seen ends the search in loops that do not pass through start, and keeps a
                // sub-recipe reached by several ways from being expanded again.
                if (loops || !seen.insert(id).second) {
                    continue;
                }
                for (std::int64_t child : children[id]) {
                    pending.push_back(child);
                }
            }
            if (loops) {
                return data::makeError(
                    data::ErrorCode::InvalidArgument,
                    data::message(ALMANOR_TEXT("almanor::exchange",
                                               "the document is refused at %1: the recipe %2 would "
                                               "include itself"),
                                  {"$.recipes[" + std::to_string(i) + "].lines[" +
                                       std::to_string(j) + "].item",
                                   docRecipePaths[i]}));
            }
        }
    }
    // Ids for the inserted rows, one block per table.
    auto allocate = [&](const std::string& table,
                        std::initializer_list<KindPlan*> kinds) -> data::Status {
        std::int64_t count = 0;
        for (KindPlan* kind : kinds) {
            count += kind->inserts();
        }
        if (count == 0) {
            return {};
        }
        auto first = firstNewId(table, count);
        if (!first) {
            return first.error();
        }
        // The kinds are numbered in the order given. With two new headings, three new recipes and
        // a first id of 41, the headings get 41 and 42 and the recipes 43 to 45.
        std::int64_t next = *first;
        for (KindPlan* kind : kinds) {
            for (std::size_t i = 0; i < kind->writes.size(); ++i) {
                if (kind->writes[i] == Write::Insert) {
                    kind->targetIds[i] = next++;
                }
            }
        }
        return {};
    };
    ALMANOR_TRY(allocate("foodgroups", {&plan.groups}));
    ALMANOR_TRY(allocate("nutridat", {&plan.ingredients}));
    // Both kinds go into one call because they share a table. A dry run answers each request with
    // the same first number, so separate calls would give headings and recipes the same ids.
    ALMANOR_TRY(allocate("recipegroup", {&plan.headings, &plan.recipes}));
    ALMANOR_TRY(allocate("allergens", {&plan.allergens}));

    // Keys to store: every inserted item's, and a stored item's found by path
    // that had none stored yet (it takes the document's).
    auto keysOf = [&](const KindPlan& kind, const Decision& decision, const auto& docItems,
                      const auto& storedItems, const std::vector<StoredKey>& unstored,
                      const char* table) {
        std::set<std::int64_t> withoutKey;
        for (const auto& key : unstored) {
            // For "recipegroup" the set holds headings and recipes together. That does no harm, as
            // ids are unique within the table.
            if (key.table == table) {
                withoutKey.insert(key.itemId);
            }
        }
        for (std::size_t i = 0; i < kind.writes.size(); ++i) {
            if (kind.writes[i] == Write::Insert) {
                // This needs the final ids, so keysOf must run after allocate.
                plan.keys.push_back({table, kind.targetIds[i], kind.targetKeys[i]});
            } else if (decision.stored[i]) {
                const auto& item = storedItems[*decision.stored[i]];
                if (withoutKey.count(item.id) != 0) {
                    // readStoredBook gave this item a key that is not stored yet. If the item was
                    // found by path, the key of the document is stored instead, so that the next
                    // import finds it by key. An item that already has a stored key keeps it and
                    // adds nothing here.
                    const std::string key = decision.byKey[i] ? item.key : docItems[i].key;
                    plan.keys.push_back({table, item.id, key});
                }
            }
        }
    };
    keysOf(plan.groups, groups, doc.groups, stored.groups, unstoredKeys, "foodgroups");
    keysOf(plan.ingredients, ingredients, doc.ingredients, stored.ingredients, unstoredKeys,
           "nutridat");
    keysOf(plan.headings, headings, doc.headings, stored.headings, unstoredKeys, "recipegroup");
    keysOf(plan.recipes, recipes, doc.recipes, stored.recipes, unstoredKeys, "recipegroup");
    keysOf(plan.allergens, allergens, doc.allergens, stored.allergens, unstoredKeys, "allergens");

    return plan;
}

}  // namespace almanor::exchange
