/*
 * Turns an item's assignment rows into ticks over the allergen list, and changed ticks back into
 * appended or deleted rows. The list is filled once, then an item is chosen, and from there
 * itemId_, current_ (the rows as last read) and the ticks in entries_ have to agree. Writing works
 * from the difference between the ticks and current_, so current_ is read again after a change of
 * item and after a write. An item id of 0 stands for no item: nothing is read or written for it.
 */
#include "allergens/allergenchoicerules.h"

#include <algorithm>

namespace almanor::allergens {

// The caller decides which table holds the item: recipegroup for a recipe, nutridat for an
// ingredient. Any of the three cursors can end up null, so the methods below test them before use.
AllergenChoiceRules::AllergenChoiceRules(data::Workspace& workspace, bool callerIsRecipe,
                                         app::WorkspaceNotifier* notifier)
    : callerIsRecipe_(callerIsRecipe),
      notifier_(notifier),
      allergens_(workspace.cursor(workspace.alias(kAllergens))),
      assignments_(workspace.cursor(workspace.alias(kAssignments))),
      items_(workspace.cursor(workspace.alias(callerIsRecipe ? "recipegroup" : "nutridat"))) {
    // A second lookup under the plain table name, for when the mapped alias has no cursor. If that
    // misses too, the list stays empty.
    if (allergens_ == nullptr) {
        allergens_ = workspace.cursor("allergens");
    }
    if (assignments_ == nullptr) {
        assignments_ = workspace.cursor("alookup");
    }
}

void AllergenChoiceRules::fill() {
    entries_.clear();
    if (allergens_ == nullptr) {
        return;
    }
    for (std::int64_t recno : allergens_->visibleRecords()) {
        auto row = allergens_->row(recno);
        entries_.push_back({data::valueInteger(row->value("id")),
                            QString::fromStdString(row->text("name")).trimmed(), false});
    }
    if (!callerIsRecipe_) {
        // Comparing the UTF-8 bytes puts capitals before small letters: "Zander" (Z is 90) sorts
        // ahead of "almond" (a is 97).
        std::stable_sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
            return a.name.toStdString() < b.name.toStdString();
        });
    }
    showCurrent();
}

// A row counts only when both the id and the recipe flag match, so ingredient 12 does not pick up
// the rows of recipe 12. Two rows for one allergen stay two pairs, which applyTicks needs to
// delete both.
void AllergenChoiceRules::readCurrent() {
    current_.clear();
    if (assignments_ == nullptr || itemId_ == 0) {
        return;
    }
    // The cursor holds the tree's pending rows too: added ones are visible,
    // deleted ones are not.
    for (std::int64_t recno : assignments_->visibleRecords()) {
        auto row = assignments_->row(recno);
        if (data::valueInteger(row->value("itemid")) == itemId_ &&
            data::valueLogical(row->value("itemisrecipe")) == callerIsRecipe_) {
            current_.emplace_back(data::valueInteger(row->value("allergen")),
                                  data::valueInteger(row->value("id")));
        }
    }
}

bool AllergenChoiceRules::assigned(std::int64_t allergen) const {
    return std::any_of(current_.begin(), current_.end(),
                       [allergen](const auto& pair) { return pair.first == allergen; });
}

void AllergenChoiceRules::showCurrent() {
    for (Entry& entry : entries_) {
        entry.ticked = assigned(entry.allergen);
    }
}

// The differences are noted before readCurrent, because assigned() answers from current_. Example:
// the user ticks an allergen that has no row; the re-read crosses it again, and the flip at the
// end restores the tick.
void AllergenChoiceRules::reread(bool keepUnapplied) {
    std::vector<bool> changed;
    for (const Entry& entry : entries_) {
        const bool before = assigned(entry.allergen);
        changed.push_back(keepUnapplied && entry.ticked != before);
    }
    readCurrent();
    showCurrent();
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (changed[i]) {
            entries_[i].ticked = !entries_[i].ticked;
        }
    }
}

// The ticks go first, while itemId_ and current_ still describe the old item; the other way round
// they would be written to the new one. If that fails, the old item stays.
data::Status AllergenChoiceRules::showItem(std::int64_t itemId) {
    ALMANOR_TRY(applyTicks());
    itemId_ = itemId;
    reread();
    return {};
}

// With rows for allergens 3 and 5 and ticks on 5 and 7, this appends a row for 7, deletes the row
// of 3 and leaves 5 alone.
data::Status AllergenChoiceRules::applyTicks() {
    if (assignments_ == nullptr || itemId_ == 0) {
        return {};
    }
    // An item deleted in the tree meanwhile gets no new rows.
    if (!itemExists()) {
        return {};
    }
    bool wrote = false;
    for (const Entry& entry : entries_) {
        const bool before = assigned(entry.allergen);
        if (entry.ticked && !before) {
            ALMANOR_TRY(assignments_->append());
            ALMANOR_TRY(assignments_->replace("allergen", data::Value(entry.allergen)));
            ALMANOR_TRY(assignments_->replace("itemid", data::Value(itemId_)));
            ALMANOR_TRY(assignments_->replace("itemisrecipe", data::Value(callerIsRecipe_)));
            wrote = true;
        } else if (!entry.ticked && before) {
            // Every row of that allergen goes, should older data hold two.
            for (const auto& [allergen, rowId] : current_) {
                if (allergen != entry.allergen) {
                    continue;
                }
                // A plain copy, since a lambda cannot capture a structured binding before C++20.
                const std::int64_t id = rowId;
                if (assignments_->locate(
                        [id](const data::Cursor& c) { return c.integer("id") == id; })) {
                    ALMANOR_TRY(assignments_->deleteRow());
                    wrote = true;
                }
            }
        }
    }
    if (wrote) {
        // What was written is now the item's assignments, so applying the
        // same ticks again changes nothing.
        readCurrent();
        if (notifier_ != nullptr) {
            notifier_->announceRowsReset(QString::fromStdString(assignments_->alias()));
        }
    }
    return {};
}

// Without an item table nothing can be checked, so the item counts as present and its ticks are
// still applied.
bool AllergenChoiceRules::itemExists() const {
    if (items_ == nullptr) {
        return true;
    }
    for (std::int64_t recno : items_->visibleRecords()) {
        if (data::valueInteger(items_->row(recno)->value("id")) == itemId_) {
            return true;
        }
    }
    return false;
}

QString AllergenChoiceRules::itemName() const {
    if (items_ == nullptr) {
        return {};
    }
    for (std::int64_t recno : items_->visibleRecords()) {
        auto row = items_->row(recno);
        if (data::valueInteger(row->value("id")) == itemId_) {
            return QString::fromStdString(row->text("name")).trimmed();
        }
    }
    return {};
}

// A row past the end is ignored. The tick changes in memory alone until applyTicks runs.
void AllergenChoiceRules::toggle(std::size_t row) {
    if (row < entries_.size()) {
        entries_[row].ticked = !entries_[row].ticked;
    }
}

void AllergenChoiceRules::clear() {
    for (Entry& entry : entries_) {
        entry.ticked = false;
    }
}

}  // namespace almanor::allergens
