// The rules of the ingredient editor (`ndataedit`), without pixels: one food's
// row of the `nutridat` cursor of the caller's workspace, shown per 100 g.
//
// The editor keeps no copy of the row and opens no table: it reads and writes
// the row of the cursor, found again by its id every time (another window may
// move the record pointer, and a stored append may renumber rows), and puts
// the pointer back where it found it. The tree reads its rows with their
// names only; the editor reads the food's row whole when it shows it. In ingredient mode a value
// typed is a pending change in the tree's buffer; leaveFood stores that one row with its energy
// texts, its phytosterol total and the picture of an edited reference food, and only those: names,
// declarations, the group and the deletion mark stay pending for the tree.
#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "calc/energy.h"
#include "data/cursor.h"
#include "data/workspace.h"
#include "tree/treenodes.h"
#include "ui/datagateway.h"
#include "ui/interaction.h"

namespace almanor::calc {
class Recipe;
}

namespace almanor::ingredients {

enum class EditorMode {
    Ingredient,  // "AMDATATREE": the user's ingredient, editable
    Reference,   // "MWDATATREE": a reference food, read-only
    Recipe,      // "RECIPEEDIT": a recipe's computed values, read-only
};

QString callerName(EditorMode mode);

// What the editor asks of the program around it; each may be left empty.
struct IngredientEditorNeighbours {
    std::function<bool()> hadFatalError;
    // The open recipe editor's suggestUpdate; 0 = without an id. Left
    // empty, or a no-op, while no recipe editor is open.
    std::function<void(std::int64_t id)> suggestUpdate;
    // Every message, question and beep; null: the one in use.
    app::Interaction* interaction = nullptr;
};

class IngredientEditorRules {
  public:
    static inline const std::string kIngredients = "nutridat";

    using Neighbours = IngredientEditorNeighbours;

    // What an entry box's check decided.
    struct Entry {
        bool accepted = false;
        QString text;     // the value as kept (leading blanks removed)
        QString message;  // when refused: "Invalid Value for " + the field's caption
    };

    // `nodes`: the tree the food's node lives in (ingredient and reference
    // modes), or null.
    IngredientEditorRules(data::Workspace& workspace, EditorMode mode, TreeNodes* nodes = nullptr,
                          Neighbours neighbours = {});

    EditorMode mode() const { return mode_; }
    // Reference and recipe modes: no value can be entered.
    bool justRead() const { return mode_ != EditorMode::Ingredient; }
    void setNotifier(app::WorkspaceNotifier* notifier) { notifier_ = notifier; }
    data::Cursor& cursor() const { return *cursor_; }

    // The food shown: its node key ("" none), its id (0 none) and whether one
    // has been loaded.
    const QString& nodeKey() const { return node_; }
    std::int64_t currentId() const { return id_; }
    bool loaded() const { return loaded_; }
    const QString& caption() const { return caption_; }
    const QString& captionName() const { return captionName_; }

    // Ingredient and reference modes: leaves the food shown so far (this may
    // ask to save it), then shows the food of `nodeKey` (the cursor's
    // current row when the key is empty or not an ingredient key). When
    // storing the food left fails, the editor stays on it (false).
    bool loadFood(const QString& nodeKey, const QString& name);
    // True when the editor may move on or close. `force` stores without
    // asking.
    bool leaveFood(bool force = false);
    // The "Update" button: stores without asking and keeps the food and its
    // node; on success tells the open recipe editor (without an id).
    bool storeNow();
    // The close check.
    bool mayClose() { return leaveFood(false); }
    // Forgets the food without storing or reverting anything (its row went).
    void forget();

    void setCaptionName(const QString& name);

    // Recipe mode: the cursor's current row holds the recipe's values.
    void showRecipe(const calc::Recipe& recipe, const QString& recipeName);
    // `allergens`: the calculation's allergen text of the recipe.
    void showRecipe(const QString& unquantifiedList, double totalWeight, const QString& recipeName,
                    const QString& allergens = {});
    const QString& recipeName() const { return recipeName_; }
    // The recipe's unquantified items ("" none: no "UnQuantified" button).
    const QString& unquantifiedList() const { return unquantifiedList_; }
    QString unquantifiedCaption() const;

    // A value of the food shown ("" when none is shown or the field is absent).
    QString value(std::string_view field) const;
    // The entry check of a value box; an accepted value is written into the
    // row and the energy recomputed, a refused one changes nothing.
    Entry enter(std::string_view field, const QString& text);
    // Only the check (nothing written).
    Entry check(std::string_view field, const QString& text) const;
    // The field's caption and unit text as the database's catalogue has them.
    QString fieldCaption(std::string_view field) const;
    QString fieldUnit(std::string_view field) const;
    int fieldWidth(std::string_view field) const;

    // Derived values of the food shown.
    void computeEnergy();
    const QString& kj() const { return kj_; }
    const QString& kcals() const { return kcals_; }
    calc::EnergyTexts labelEnergy() const;
    QString totalPhytosterols() const;
    // The names of the food's allergens, trimmed, joined by ",".
    QString foodAllergens() const;
    // Whether the window shows an allergen text: not for a reference food,
    // whose id belongs to another database.
    bool showsAllergens() const { return mode_ != EditorMode::Reference; }
    // The allergen text shown: the recipe's from its last calculation in
    // recipe mode, the food's (foodAllergens, the tree's pending assignments
    // included) in ingredient mode, nothing in reference mode.
    QString allergenText() const;

    // What "Print" hands the ingredient report: the value texts of the row
    // (in data::kNutrientFields order), the name, and the allergens to print,
    // those shown: foodAllergens looks the row's id up in the user's allergen
    // links, which is right only in ingredient mode (in recipe mode the row is
    // the totals row, and a reference food's id is one of the other
    // database), so a recipe prints the calculation's allergens and a
    // reference food none.
    std::vector<std::string> reportValues() const;
    QString reportName() const;
    QString reportAllergens() const { return allergenText(); }

    // Whether the row of the food has pending changes of its values.
    bool valuesChanged() const;
    // Whether the food's row is still there and not marked deleted.
    bool foodPresent() const;
    // Whether `recno` of the cursor is the food's row.
    bool isFoodRow(std::int64_t recno) const;

  private:
    struct Held {
        int field = -1;
        data::Value value;
    };
    std::optional<std::int64_t> foodRecno() const;
    std::optional<data::RowView> foodRow() const;
    // The value fields' texts of the food's row by position: views into the
    // cursor's row, or into `kept` for a value that is not text.
    std::vector<std::string_view> rowTexts(std::vector<std::string>& kept) const;
    bool editorField(int index) const;
    void bindCurrentRow();
    void fail(const data::Error& error, const char* method) const;
    void announce() const;
    bool storeOrRevert(bool force);
    app::Interaction& ui() const;

    data::Workspace& workspace_;
    EditorMode mode_;
    TreeNodes* nodes_;
    Neighbours neighbours_;
    data::Cursor* cursor_ = nullptr;
    app::WorkspaceNotifier* notifier_ = nullptr;
    // Field indexes of the nutrient fields, in data::kNutrientFields order.
    std::vector<int> nutrientIndex_;
    std::vector<bool> isEditorField_;  // by cursor field index
    // The cursor's field indexes by name as the catalogue spells them, so
    // that showing a food's values does not search the fields box by box.
    std::map<std::string, int, std::less<>> fieldByName_;
    int fieldIndex(std::string_view field) const;
    int idField_ = -1;
    int imageField_ = -1;
    int nameField_ = -1;

    QString node_;
    std::int64_t id_ = 0;
    mutable std::int64_t recno_ = 0;  // where the row was last found
    bool byRecno_ = false;            // a row without id (recipe totals)
    bool loaded_ = false;
    QString caption_;
    QString captionName_;
    QString kj_;
    QString kcals_;
    QString recipeName_;
    QString unquantifiedList_;
    QString recipeAllergens_;
};

}  // namespace almanor::ingredients
