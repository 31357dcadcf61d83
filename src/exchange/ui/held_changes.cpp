/*
 * Finds the screens whose unsaved changes touch the book's tables. screensHoldingBookChanges walks
 * the forms and asks holdsBookChanges about each cursor of their workspaces; that test looks at
 * the base table, then at pending changes, and lets scratch rows pass. The titles come back in the
 * order of the forms.
 */
#include "exchange/ui/held_changes.h"

#include <QtGlobal>

#include <algorithm>
#include <array>
#include <set>

#include "data/cursor.h"
#include "data/workspace.h"
#include "ui/baseform.h"

namespace almanor::exchange {

namespace {

// Folds only A to Z, independent of the locale. The sizes are compared first because std::equal
// reads as many characters from b as a has.
bool sameLetters(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

}  // namespace

// Letter case does not matter: "NutriDat" matches "nutridat".
bool isBookTable(std::string_view table) {
    static constexpr std::array<std::string_view, 7> kTables{
        "nutridat",  "foodgroups", "recipegroup",   "recipelist",
        "allergens", "alookup",    "allergenlookup"};
    return std::any_of(kTables.begin(), kTables.end(),
                       [table](std::string_view name) { return sameLetters(name, table); });
}

// A cursor that reads its stored rows with their ids alone edits none of
// them: its new rows are scratch rows (the recipe editor's totals row).
bool readsIdsAlone(const data::Cursor& cursor) {
    if (!cursor.isProjected()) {
        return false;
    }
    const int id = cursor.fieldIndex("id");
    for (int field = 0; field < static_cast<int>(cursor.fields().size()); ++field) {
        if (field != id && cursor.isRead(field)) {
            return false;
        }
    }
    return true;
}

bool holdsBookChanges(const data::Cursor& cursor) {
    if (!isBookTable(cursor.baseTable()) || !cursor.hasPendingChanges()) {
        return false;
    }
    // A cursor that reads more than ids can edit stored rows, so any pending change in it counts.
    if (!readsIdsAlone(cursor)) {
        return true;
    }
    // Here new rows are scratch and pass; a pending record in another state, or one whose row
    // can't be fetched, counts as a change.
    for (std::int64_t recno : cursor.pendingRecords()) {
        auto row = cursor.row(recno);
        if (!row || row->state() != data::RowState::New) {
            return true;
        }
    }
    return false;
}

QStringList screensHoldingBookChanges(const QList<app::BaseForm*>& forms,
                                      const app::BaseForm* self) {
    QStringList titles;
    std::set<const data::Workspace*> seen;
    for (const app::BaseForm* form : forms) {
        if (form == nullptr || form == self || !form->dataFolder.isEmpty()) {
            continue;
        }
        const data::Workspace* workspace = form->dataWorkspace();
        // Forms may share a workspace, which is examined once and reported under the first form's
        // title. `self` is skipped before this point, so its workspace is still examined if
        // another form shares it.
        if (workspace == nullptr || !seen.insert(workspace).second) {
            continue;
        }
        const auto cursors = workspace->cursors();
        if (std::any_of(cursors.begin(), cursors.end(),
                        [](const data::Cursor* cursor) { return holdsBookChanges(*cursor); })) {
            titles << form->windowTitle();
        }
    }
    return titles;
}

}  // namespace almanor::exchange
