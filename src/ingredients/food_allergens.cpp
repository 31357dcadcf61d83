/*
 * Collects the allergen names by joining link rows to allergen rows in memory, or by one query on
 * the database when either cursor is missing. The names come out in the order of the links or of
 * the query's result, and repeated names are not merged.
 */
#include "ingredients/food_allergens.h"

#include <QStringList>

#include <unordered_map>

#include "data/cursor.h"
#include "data/store_reads.h"
#include "data/workspace.h"

namespace almanor::ingredients {

QString foodAllergenNames(data::Workspace& workspace, std::int64_t foodId,
                          const std::function<void(const data::Error& error)>& fail) {
    QStringList names;
    // The workspace's links as they stand (the tree's pending choices
    // included) where it has them, else what is stored.
    const data::Cursor* links = workspace.cursor("Alookup");
    const data::Cursor* allergens = workspace.cursor("Allergens");
    if (links != nullptr && allergens != nullptr) {
        // Maps allergen id to trimmed name first, so that each link needs one lookup instead of a
        // pass over the allergens.
        std::unordered_map<std::int64_t, QString> byId;
        for (std::int64_t recno : allergens->visibleRecords()) {
            if (auto row = allergens->row(recno)) {
                byId[data::valueInteger(row->value("id"))] =
                    QString::fromStdString(row->text("name")).trimmed();
            }
        }
        for (std::int64_t recno : links->visibleRecords()) {
            auto row = links->row(recno);
            // The itemisrecipe flag has to be tested as well as the id, since a link to a recipe
            // may carry the same number.
            if (!row || data::valueInteger(row->value("itemid")) != foodId ||
                data::valueLogical(row->value("itemisrecipe"))) {
                continue;
            }
            const auto it = byId.find(data::valueInteger(row->value("allergen")));
            // A link whose allergen is not among the visible rows is left out, so no empty name
            // gets between the commas.
            if (it != byId.end()) {
                names << it->second;
            }
        }
        return names.join(QLatin1Char(','));
    }
    auto stored = data::ingredientAllergenNames(workspace.database(), foodId);
    if (!stored) {
        fail(stored.error());
        return {};
    }
    for (const std::string& name : *stored) {
        names << QString::fromStdString(name).trimmed();
    }
    return names.join(QLatin1Char(','));
}

}  // namespace almanor::ingredients
