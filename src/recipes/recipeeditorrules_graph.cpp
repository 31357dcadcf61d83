// The recipe editor's rules, the recipe graph: the recipes that use the
// loaded one, the cycle test and the test for a line already present, and
// the refresh after another window saved.
#include "recipes/recipeeditorrules.h"

#include <algorithm>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>

#include "data/database.h"
#include "data/store_reads.h"
#include "recipes/cursor_place.h"
#include "recipes/texts.h"
#include "ui/interaction.h"

namespace almanor::recipes {

namespace {

bool contains(const std::vector<std::int64_t>& ids, std::int64_t id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

}  // namespace

// A failed read is reported here and gives an empty list, so callers only have a list to walk.
std::vector<std::int64_t> RecipeEditorRules::storedParents(std::int64_t id) const {
    auto parents = data::recipeUsers(workspace_.database(), id);
    if (!parents) {
        fail(parents.error(), "storedParents");
        return {};
    }
    return std::move(*parents);
}

std::vector<std::int64_t> RecipeEditorRules::storedChildren(std::int64_t id, bool recipes) const {
    data::Database& database = workspace_.database();
    auto children =
        recipes ? data::childRecipes(database, id) : data::childIngredients(database, id);
    if (!children) {
        fail(children.error(), "storedChildren");
        return {};
    }
    return std::move(*children);
}

// Walks upwards, depth first, and adds to users_ without emptying it; fillUsers does that. A
// parent is stored before its own users are looked up, so even a loop in the stored recipes ends.
// If 1 is used by 2 and 2 by 3, starting at 1 gives 2, 3.
void RecipeEditorRules::collectUsers(std::int64_t id) {
    for (std::int64_t parent : storedParents(id)) {
        if (!contains(users_, parent)) {
            users_.push_back(parent);
            collectUsers(parent);
        }
    }
}

// The same walk downwards, into inNewItem_. The caller puts the starting recipe into the list
// first, since only its sub-recipes are added here.
void RecipeEditorRules::collectSubRecipes(std::int64_t id) {
    for (std::int64_t child : storedChildren(id, true)) {
        if (!contains(inNewItem_, child)) {
            inNewItem_.push_back(child);
            collectSubRecipes(child);
        }
    }
}

// Searches downwards with a list of open recipes instead of recursion. An id enters seen when it
// is put on the list, so each recipe is read at most once and loops end. When both ids are equal
// the answer is true without any read.
bool RecipeEditorRules::storedPathExists(std::int64_t from, std::int64_t to) {
    std::unordered_set<std::int64_t> seen{from};
    std::vector<std::int64_t> open{from};
    while (!open.empty()) {
        const std::int64_t id = open.back();
        open.pop_back();
        if (id == to) {
            return true;
        }
        for (std::int64_t child : storedChildren(id, true)) {
            if (seen.insert(child).second) {
                open.push_back(child);
            }
        }
    }
    return false;
}

// An empty result stands for a read that failed and has already been reported.
std::optional<std::string> RecipeEditorRules::storedName(bool isRecipe, std::int64_t id) const {
    auto name = isRecipe ? data::recipeName(workspace_.database(), id)
                         : data::ingredientName(workspace_.database(), id);
    if (!name) {
        fail(name.error(), "storedName");
        return std::nullopt;
    }
    return std::move(*name);
}

// Gives an empty text when the name cannot be read; suggestUpdate takes that as a sign to leave
// the old name on the line.
QString RecipeEditorRules::storedRecipeName(std::int64_t id) const {
    const std::optional<std::string> name = storedName(true, id);
    return name ? QString::fromStdString(*name).trimmed() : QString();
}

bool RecipeEditorRules::recipeExists(std::int64_t id) const {
    return storedName(true, id).has_value();
}

// A recipe may not be added when it, or anything inside it, uses the loaded recipe. That shows as
// an overlap between users_, which must be up to date, and the new item with its sub-recipes. Say
// 5 is loaded, 8 contains 5 and 9 contains 8: dropping 9 compares the users 8 and 9 with 9, 8 and
// 5. Both match, so two warnings appear, one naming the way through 8 and one for 9 itself.
bool RecipeEditorRules::checkConflict(std::int64_t recipeId, const QString& name) {
    if (recipeId == loadedId_) {
        app::ui().warning(texts::invalidAddition(), texts::cannotAddToItself(name));
        return true;
    }
    inNewItem_ = {recipeId};
    collectSubRecipes(recipeId);
    bool refused = false;
    const QString trimmedName = name.trimmed();
    for (std::int64_t x : users_) {
        if (!contains(inNewItem_, x)) {
            continue;
        }
        const QString text =
            x != recipeId ? texts::componentOfThrough(recipeName_, storedRecipeName(x), trimmedName)
                          : texts::componentOf(recipeName_, storedRecipeName(x));
        app::ui().beep();
        app::ui().warning(texts::cannotAdd(trimmedName), text);
        refused = true;
    }
    return refused;
}

// Recipe and ingredient ids are compared together with their kind, so recipe 7 and ingredient 7
// are different items. A line marked as deleted does not count. The inner block ends the cursor
// guard before the message opens.
bool RecipeEditorRules::isAlreadyHere(bool isRecipe, std::int64_t itemId, const QString& text) {
    bool here = false;
    {
        data::CursorGuard keep(*lines_, kWholePlace);
        forEachRow(*lines_, [&](const data::Cursor& c) {
            here = here || (!c.deleted() && c.integer("itemid") == itemId &&
                            c.logical("itemisrecipe") == isRecipe);
        });
    }
    if (here) {
        app::ui().ask({app::MessageIcon::Information, app::MessageButtons::Ok,
                       texts::informationTitle(), texts::alreadyInRecipe(text)});
    }
    return here;
}

// The signal is sent even when no recipe is loaded, so that the listeners see the emptied list.
void RecipeEditorRules::fillUsers() {
    users_.clear();
    if (loadedId_ != 0) {
        collectUsers(loadedId_);
    }
    emit usersChanged();
}

std::vector<std::pair<std::int64_t, QString>> RecipeEditorRules::usersByName() {
    std::vector<std::pair<std::int64_t, QString>> rows;
    for (std::int64_t id : users_) {
        rows.emplace_back(id, storedRecipeName(id));
    }
    // Names that differ only in case keep the order in which they were collected.
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
        return QString::compare(a.second, b.second, Qt::CaseInsensitive) < 0;
    });
    return rows;
}

// The way back is cleared only after the load has succeeded; a refused load leaves the stack as it
// was.
bool RecipeEditorRules::loadUser(std::int64_t id) {
    if (id == 0 || !loadRecipe(id)) {
        return false;
    }
    clearStack();
    return true;
}

// With an ingredient id, this recipe is updated only if that ingredient is used somewhere in it.
// Without one, lines, recipe data and results are brought up to date, while edits not yet saved
// are kept.
void RecipeEditorRules::suggestUpdate(std::optional<std::int64_t> ingredientId) {
    if (loadedId_ == 0) {
        return;
    }
    if (ingredientId) {
        // The ingredient counts wherever it is used: on a line of this recipe
        // or inside any of its sub-recipes.
        bool used = false;
        std::vector<std::int64_t> subRecipes;
        {
            data::CursorGuard keep(*lines_, kWholePlace);
            std::int64_t found = 0;
            forEachRow(*lines_, [&](const data::Cursor& c) {
                if (c.deleted()) {
                    return;
                }
                // Sub-recipes are gathered in the same pass as the search, as starting points for
                // the deeper search below.
                if (c.logical("itemisrecipe")) {
                    subRecipes.push_back(c.integer("itemid"));
                } else if (c.integer("itemid") == *ingredientId && found == 0) {
                    found = c.recno();
                }
            });
            used = found != 0;
        }
        // Seeded with the direct sub-recipes, so one that also turns up deeper down is not queued
        // again. The search ends as soon as the ingredient is found or no recipe is left.
        std::unordered_set<std::int64_t> seen(subRecipes.begin(), subRecipes.end());
        while (!used && !subRecipes.empty()) {
            const std::int64_t id = subRecipes.back();
            subRecipes.pop_back();
            used = contains(storedChildren(id, false), *ingredientId);
            for (std::int64_t child : storedChildren(id, true)) {
                if (seen.insert(child).second) {
                    subRecipes.push_back(child);
                }
            }
        }
        if (used) {
            updateThisRecipe();
        }
        return;
    }
    // Only what the store changed is read again: when nothing was written
    // since the editor last read it, its cursors and the recipe's users stand
    // as they are, and only the results are worked out again.
    auto mark = workspace_.database().connection().changeMark();
    if (!mark) {
        return fail(mark.error(), "SuggestUpdate");
    }
    const bool storeChanged = *mark != readMark_;
    // The mark is kept before anything is read again, so a write that arrives during the reading
    // still differs from it at the next call.
    readMark_ = *mark;
    // A requery is made only when the lines hold no pending changes; otherwise the edited rows
    // stay and just their names are renewed.
    if (!lines_->hasPendingChanges()) {
        if (storeChanged) {
            if (auto status = lines_->requery(); !status) {
                return fail(status.error(), "SuggestUpdate");
            }
        }
    } else {
        // Names only: a name refresh is never a change to be saved.
        data::CursorGuard keep(*lines_, kWholePlace);
        forEachRow(*lines_, [&](data::Cursor& c) {
            const std::int64_t item = c.integer("itemid");
            QString name;
            if (c.logical("itemisrecipe")) {
                name = storedRecipeName(item);
            } else {
                if (auto stored = storedName(false, item)) {
                    name = withoutTrailingBlanks(*stored);
                }
            }
            // An unreadable name is empty and is skipped. Trailing blanks are left out of the
            // comparison, so padding alone does not cause a write.
            if (!name.isEmpty() && withoutTrailingBlanks(c.text("name")) != name) {
                (void)c.replace("name", data::Value(name.toStdString()));
            }
        });
    }
    if (!recipes_->hasPendingChanges()) {
        if (storeChanged) {
            if (auto status = recipes_->requery(); !status) {
                return fail(status.error(), "SuggestUpdate");
            }
        }
        // The requery can move the cursor, so it is put back on the loaded recipe.
        positionRecipe();
    }
    if (storeChanged) {
        updateThisRecipe();
        return;
    }
    // The store is unchanged here, so the lines are only announced again. Clearing the flag makes
    // refreshOpenResults calculate, which it would otherwise skip.
    announceLines();
    clearStack();
    calcIsValid = false;
    refreshOpenResults();
}

}  // namespace almanor::recipes
