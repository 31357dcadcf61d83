// The rules of the allergen choice screen (`allergens`): which allergens an
// ingredient or recipe carries, shown as ticks and crosses, and the
// assignment rows brought in line with the ticks. It has no data of its own:
// it works on the `Allergens` and `Alookup` cursors of the tree window that
// opened it, so its changes are pending changes of that window and are
// saved or discarded with them. It writes nothing to the database itself.
#pragma once

#include <QString>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "data/workspace.h"
#include "ui/datagateway.h"

namespace almanor::allergens {

class AllergenChoiceRules {
  public:
    static inline const std::string kAllergens = "Allergens";
    static inline const std::string kAssignments = "Alookup";

    struct Entry {
        std::int64_t allergen = 0;
        QString name;
        bool ticked = false;
    };

    AllergenChoiceRules(data::Workspace& workspace, bool callerIsRecipe,
                        app::WorkspaceNotifier* notifier = nullptr);

    // Whether the item is a recipe (else an ingredient).
    bool callerIsRecipe() const { return callerIsRecipe_; }
    // The item shown.
    std::int64_t itemId() const { return itemId_; }
    // (allergen id, assignment row id) of the item as last read.
    const std::vector<std::pair<std::int64_t, std::int64_t>>& currentAllergens() const {
        return current_;
    }
    const std::vector<Entry>& entries() const { return entries_; }

    // Fills the list with every live allergen, all crossed: for ingredients
    // in the character-code order of the names, for recipes in stored order.
    void fill();
    // Applies the ticks of the item shown so far, then shows `itemId`.
    data::Status showItem(std::int64_t itemId);
    // Brings the item's assignment rows in line with the ticks.
    data::Status applyTicks();
    // Reads the item's assignments again (pending ones included) and shows
    // them. With `keepUnapplied`, a tick changed since the last application
    // stays changed.
    void reread(bool keepUnapplied = false);

    // The item's name without surrounding blanks, from the tree's table.
    QString itemName() const;
    // Whether the item's row is there (not deleted).
    bool itemExists() const;

    void toggle(std::size_t row);
    void clear();

  private:
    void readCurrent();
    void showCurrent();
    // Whether the item's assignments as last read hold the allergen.
    bool assigned(std::int64_t allergen) const;

    bool callerIsRecipe_;
    app::WorkspaceNotifier* notifier_;
    data::Cursor* allergens_;
    data::Cursor* assignments_;
    data::Cursor* items_;
    std::int64_t itemId_ = 0;
    std::vector<std::pair<std::int64_t, std::int64_t>> current_;
    std::vector<Entry> entries_;
};

}  // namespace almanor::allergens
