// The rules of the recipe editor (`recipeedit`), without pixels: loading a
// recipe's lines into the `recipeedit` view cursor, saving or abandoning
// them together with the recipe's serving data, the line changes of the grid
// (amounts, unit, expansion, deletion, drops from the trees), walking into
// sub-recipes and back, the recipe graph (the recipes that use this one, the
// cycle test, the test for a line already present), and keeping the
// calculation object's results in step with every change.
//
// The window (recipeeditorwindow.h) calls it for every event and listens to
// its signals; tests drive it directly over a real workspace. One class over
// several files: recipeeditorrules.cpp (opening, loading, the stack) and
// recipeeditorrules_<subject>.cpp (graph, calculation, lines, saving,
// serving).
#pragma once

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "calc/recipe.h"
#include "calc/workspace_data_source.h"
#include "data/cursor.h"
#include "data/workspace.h"
#include "ui/datagateway.h"

namespace almanor::recipes {

class RecipeEditorRules : public QObject {
    Q_OBJECT
  public:
    // The aliases of the editor's own cursors; the calculation opens
    // `NutriSource`, `RecipeList` and its other tables itself.
    static inline const std::string kRecipes = "RecipeGroup";
    static inline const std::string kLines = "recipeedit";
    // The one-row cursor that receives the totals (the ingredient table's
    // structure), read by the ingredient editor in its recipe mode.
    static inline const std::string kTotals = "nutridat";
    static inline const QString kRecipeTreeId = QStringLiteral("AMRT");
    static inline const QString kIngredientTreeId = QStringLiteral("AMNT");
    // The largest amount `quan` N(8,2) holds, in hundredths.
    static constexpr std::int64_t kMaxAmount = 9999999;

    // What the editor asks of the program around it; each may be left empty.
    struct Neighbours {
        std::function<bool()> hadFatalError;
        // IsOKToEdit of the tree a dropped node comes from.
        std::function<bool(const QString& treeId, const QString& key)> isOkToEdit;
        // Shows an ingredient in the ingredient tree (opening it if needed).
        std::function<void(std::int64_t ingredientId)> showIngredient;
    };

    // Over a workspace with `RecipeGroup` (buffered, `id` order) and the
    // view `recipeedit` (buffered) open.
    static data::Result<std::unique_ptr<RecipeEditorRules>> open(data::Workspace& workspace,
                                                                 Neighbours neighbours = {});
    ~RecipeEditorRules() override;

    data::Workspace& workspace() const { return workspace_; }
    void setNotifier(app::WorkspaceNotifier* notifier) { notifier_ = notifier; }

    std::int64_t loadedId() const { return loadedId_; }
    const QString& recipeName() const { return recipeName_; }
    calc::Recipe& recipe() { return *recipe_; }
    // What the calculation reads (the reports calculate through it too).
    calc::CalcDataSource& dataSource() { return *source_; }
    // A read of the store that failed since the last calculation began (the
    // rows it should have given read as absent).
    data::Status storedReads() const { return source_->readStatus(); }
    // The fatal-error routine for such a read, named after `method`.
    void checkStoredReads(const char* method);
    bool calcIsValid = false;
    // The navigation stack for "Back", most recent last.
    const std::vector<std::int64_t>& drillDown() const { return drillDown_; }
    // The recipes that use the loaded one, directly or not, in the order
    // found; empty when none.
    const std::vector<std::int64_t>& recipesUsingThisRecipe() const { return users_; }
    const std::vector<std::int64_t>& recipesInNewItem() const { return inNewItem_; }

    // Which result windows are open: only then do line changes recalculate.
    void setResultsShown(bool totals, bool percents);
    bool totalsShown() const { return totalsShown_; }
    bool percentsShown() const { return percentsShown_; }

    // ------------------------------------------------------------ loading
    // Loads the recipe of a tree node (its key and text); empties the stack.
    bool loadRecord(const QString& key, const QString& text);
    // Loads a recipe by id and keeps the stack; false when it did not load.
    bool loadRecipe(std::int64_t id);
    // Saves or abandons the loaded recipe's changes; false to stay.
    bool unloadRecord();
    // Stores the lines and serving data without asking (Ctrl+S, and the
    // question's Yes); false: refused, everything stays pending.
    bool save();
    void changeName(const QString& name);
    void calcValues();
    void calcPercents();
    void updateResultWindows();
    void updateThisRecipe();
    void clearStack();
    bool hasPendingChanges() const;
    // Abandons the loaded recipe's changes without asking.
    void discard();

    // ------------------------------------------------------------ lines
    data::Cursor& lines() const { return *lines_; }
    data::Cursor& recipes() const { return *recipes_; }
    // Puts the totals cursor on the totals row; false without one.
    bool positionTotals();
    // Typed amount of a line; false (after a message) when refused.
    bool setAmount(std::int64_t recno, const QString& text);
    // The amount as the grid shows it ("250", "12.5").
    static QString amountText(double quan);
    // A typed amount in hundredths, or the message that refuses it.
    static std::variant<std::int64_t, QString> parseAmount(const QString& text);
    void toggleUnit(std::int64_t recno);
    void setExpand(std::int64_t recno, bool on);
    void toggleDeleted(std::int64_t recno);
    // The "Delete" button on the current line (0: none, nothing happens).
    void deleteLine(std::int64_t recno);
    // A node of a tree dropped on the grid; true when a line was added.
    bool drop(const QString& treeId, const QString& key, const QString& text);
    // Walks into a line: a sub-recipe loads, an ingredient is shown.
    void walkInto(std::int64_t recno);
    bool back();

    // ------------------------------------------------------------ the graph
    void collectUsers(std::int64_t id);
    void collectSubRecipes(std::int64_t id);
    bool checkConflict(std::int64_t recipeId, const QString& name);
    bool isAlreadyHere(bool isRecipe, std::int64_t itemId, const QString& text);
    // Refreshes after another window saved: an ingredient id, or none.
    void suggestUpdate(std::optional<std::int64_t> ingredientId = std::nullopt);
    // The users' ids and trimmed names, sorted by name.
    std::vector<std::pair<std::int64_t, QString>> usersByName();
    // Loads a recipe chosen from the list of users; empties the stack.
    bool loadUser(std::int64_t id);
    // The stored, not deleted name of a recipe ("" when there is none).
    QString storedRecipeName(std::int64_t id) const;
    bool recipeExists(std::int64_t id) const;

    // ------------------------------------------------------------ serving panel
    double servings() const;
    int prodType() const;
    QString servText() const;
    void setServings(double value);
    void setProdType(int value);
    void setServText(const QString& value);
    // The US panel's serving size weight in grams, as the box shows it ("" when
    // none is stored).
    QString servingWeightText() const;
    // A typed serving size weight in hundredths of a gram, or why it is
    // refused: not a number, 0 or below, more than two decimals, too large.
    static std::variant<std::int64_t, QString> parseServingWeight(const QString& typed);
    // Stores a typed serving size weight on `servings`; a refused one beeps,
    // says why and writes nothing (false).
    bool setServingWeight(const QString& typed);

  signals:
    void linesReset();
    void lineChanged(qint64 recno);
    void nameChanged(const QString& name);
    // The calculation's results changed while a result window is open.
    void resultsChanged();
    void stackChanged();
    void usersChanged();
    // Another recipe was loaded (the serving panel reads it afresh).
    void recipeLoaded();
    // A field of the serving panel took a new value.
    void servingChanged();
    // The editor's save wrote the recipe's row of `recipegroup` (`recno` as
    // the table numbers it), for the other windows over the same rows.
    void recipeStored(qint64 recno);

  private:
    RecipeEditorRules(data::Workspace& workspace, Neighbours neighbours);
    bool readRecipe(std::int64_t id);
    void fillUsers();
    void refreshOpenResults();
    void lineWasChanged();
    // Whether the stored lines lead from `from` to `to`.
    bool storedPathExists(std::int64_t from, std::int64_t to);
    std::vector<std::int64_t> storedChildren(std::int64_t id, bool recipes) const;
    std::vector<std::int64_t> storedParents(std::int64_t id) const;
    // A live recipe's (or ingredient's) stored name; none when there is none.
    std::optional<std::string> storedName(bool isRecipe, std::int64_t id) const;
    bool goLine(std::int64_t recno);
    bool positionRecipe();
    void copyTotals();
    void showWarnings(const std::vector<calc::CalcWarning>& warnings);
    static void fail(const data::Error& error, const char* method);
    void announceLine();
    void announceLines();
    template <typename V>
    void setServingField(const char* field, V value);

    data::Workspace& workspace_;
    Neighbours neighbours_;
    data::Cursor* recipes_ = nullptr;
    data::Cursor* lines_ = nullptr;
    data::Cursor* totals_ = nullptr;  // may be absent
    std::int64_t totalsRow_ = 0;
    std::unique_ptr<calc::WorkspaceDataSource> source_;
    std::unique_ptr<calc::Recipe> recipe_;
    app::WorkspaceNotifier* notifier_ = nullptr;
    std::int64_t loadedId_ = 0;
    // The store's change mark when the editor last read its cursors.
    std::int64_t readMark_ = -1;
    QString recipeName_;
    std::vector<std::int64_t> drillDown_;
    std::vector<std::int64_t> users_;
    std::vector<std::int64_t> inNewItem_;
    bool totalsShown_ = false;
    bool percentsShown_ = false;
    // Warnings already shown for the loaded recipe (code and recipe).
    std::set<std::pair<int, std::int64_t>> warned_;
};

}  // namespace almanor::recipes
