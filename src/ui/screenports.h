// What screens offer one another. A screen that offers a port derives from
// it; another screen finds it in the register by type
// (`context().screens->find<RecipeEditorPort>()`), so no screen names
// another's class or calls a method by its name.
#pragma once

#include <QString>

#include <cstdint>

namespace almanor::app {

// The recipe editor, for the windows whose changes its recipe may show.
class RecipeEditorPort {
  public:
    // Offers to recalculate: something the loaded recipe may use changed.
    virtual void suggestUpdate() = 0;
    // The same when the loaded recipe uses the ingredient `ingredientId`.
    virtual void suggestUpdate(std::int64_t ingredientId) = 0;
    // Loads a recipe by id (after the editor's save question); false when it
    // did not load.
    virtual bool loadRecipe(std::int64_t recipeId) = 0;
    // Adds the node `key` of the tree `treeId` to the loaded recipe, as its
    // drop onto the grid does (the keyboard's way to add a line).
    virtual void addLine(const QString& treeId, const QString& key) = 0;

  protected:
    ~RecipeEditorPort() = default;
};

// A tree of items (the ingredient tree, the recipe tree), for the windows
// that take items from it by drag and drop or show an item in it.
class TreePort {
  public:
    // The id carried by the tree's drags ("NdataTree", "RecipeTree").
    virtual QString treeId() const = 0;
    // The text of the node with `key`; "" when there is none.
    virtual QString nodeText(const QString& key) const = 0;
    // Whether the item of `key` may be used in an edit now (not pending).
    virtual bool isOkToEdit(const QString& key) = 0;
    // Selects the item with that id and brings the tree to the front.
    virtual void jumpToItem(std::int64_t id) = 0;
    // The key of the selected node ("I12", "R40", "A3"); "" when none.
    virtual QString selectedKey() const { return {}; }

  protected:
    ~TreePort() = default;
};

}  // namespace almanor::app
