// The rules of the allergen list screen (`allergenslist`): the live
// allergens in name order with their US names, adding and deleting, naming
// an allergen as US labels do, and saving both tables in one
// unit of work. Works on the screen's private workspace with `allergens` and
// `alookup` buffered.
#pragma once

#include <QString>

#include <cstdint>
#include <vector>

#include "data/workspace.h"
#include "ui/datagateway.h"

namespace almanor::allergens {

class AllergenListRules {
  public:
    static inline const std::string kAllergens = "allergens";
    static inline const std::string kAssignments = "alookup";

    struct Row {
        std::int64_t id = 0;
        QString name;
        bool mandated = false;
        QString usName;  // the name US labels give it; "" when it has none
    };

    explicit AllergenListRules(data::Workspace& workspace,
                               app::WorkspaceNotifier* notifier = nullptr);

    // The live allergens, sorted by the character codes of their names.
    std::vector<Row> rows() const;
    // No allergen has this name, in upper case without surrounding blanks.
    bool isNameFree(const QString& typed) const;
    bool canAdd(const QString& typed) const;
    // Appends the name exactly as typed.
    data::Status addAllergen(const QString& typed);
    bool canDelete(std::int64_t id) const;
    // Deletes the allergen and every assignment of it.
    data::Status deleteAllergen(std::int64_t id);
    // The name a US label gives the allergen (`usname`), kept as typed; ""
    // takes it away.
    data::Status setUsName(std::int64_t id, const QString& usName);

    bool hasPendingChanges() const;
    // Both tables or neither, overwriting what others changed; on failure
    // every change stays pending.
    data::Status save();
    void discard();

  private:
    void announce();

    data::Workspace& workspace_;
    app::WorkspaceNotifier* notifier_;
    data::Cursor* allergens_;
    data::Cursor* assignments_;
};

}  // namespace almanor::allergens
