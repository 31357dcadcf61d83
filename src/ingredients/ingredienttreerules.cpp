/*
 * Keeps a tree of ingredient groups and ingredients in step with the table rows behind them. Node
 * keys carry row ids, so an action on a node finds its row by id, changes it through a shared
 * cursor and announces that cursor. Groups enter the tree at once, while the ingredients of a
 * group stay out until it is expanded and its unloaded flag is cleared. Writes and deletes act on
 * the cursor's current row, so the find has to come before them with nothing moving the cursor in
 * between. Changes wait in the cursors as pending until commitChanges passes them on for saving.
 */
#include "ingredients/ingredienttreerules.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "data/database.h"
#include "data/store_reads.h"
#include "ingredients/texts.h"
#include "ui/interaction.h"

namespace almanor::ingredients {

namespace {

// Node texts are names without trailing blanks.
QString nodeText(const std::string& name) {
    return withoutTrailingBlanks(name);
}

// Case does not count, so "Salt" and "salt" are one name for both location checks.
bool sameName(const QString& a, const QString& b) {
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

// The braces fill the result by position, so the order of the four texts matters.
TreeSaveTexts saveTexts() {
    return {texts::nutritionDataTitle(), texts::saveTreeChanges(), texts::saveConflict(),
            texts::saveFailed()};
}

}  // namespace

// The base class is initialised before importDrop_, so it receives neighbours whole; importDrop is
// moved out only afterwards. Swapping in a move of neighbours for the base call would leave
// nothing reliable to take here.
IngredientTreeRules::IngredientTreeRules(data::Workspace& workspace, TreeNodes& nodes,
                                         Neighbours neighbours)
    : TreeRules("IngredientTree", workspace, nodes, neighbours, saveTexts(),
                KeepPosition::DeletedRow::PastEnd),
      importDrop_(std::move(neighbours.importDrop)) {
    ingredients_ = workspace.cursor(kIngredients);
    groups_ = workspace.cursor(kGroups);
    allergenLinks_ = workspace.cursor(kAllergenLinks);
    setTables({ingredients_, groups_, allergenLinks_});
}

// ------------------------------------------------------------------ loading

std::vector<TreeRow> IngredientTreeRules::readGroups() const {
    return readRows(*groups_);
}

// Without a parent id the rows of all groups come back, which loadAllIngredients and clearGroups
// rely on.
std::vector<TreeRow> IngredientTreeRules::readIngredients(
    std::optional<std::int64_t> parentId) const {
    return readRows(*ingredients_, parentId);
}

// Rebuilds the tree from the top level, parent id 0. The groups are filled in before the orders
// are set, so a failing setOrder is reported with the group nodes already in place.
void IngredientTreeRules::load() {
    nodes().clear();
    addGroupLevels(0);
    if (auto status = groups_->setOrder("id"); !status) {
        return fail(status.error(), "load");
    }
    if (auto status = ingredients_->setOrder("id"); !status) {
        return fail(status.error(), "load");
    }
}

// Adds the groups below groupId without their ingredients. One pass over the ingredients collects
// each parentid, and a group found in that set is marked unloaded. With a single ingredient whose
// parentid is 7, group 7 gets the mark, while a group above it that holds only subgroups does not.
void IngredientTreeRules::addGroupLevels(std::int64_t groupId) {
    const std::vector<TreeRow> groups = readGroups();
    std::unordered_set<std::int64_t> holding;
    {
        // The scan moves the shared ingredient cursor, so its position is kept for whoever relies
        // on the current row.
        KeepPosition keep(*ingredients_);
        const int parent = ingredients_->fieldIndex("parentid");
        forEachRow(*ingredients_, [&](const data::Cursor& c) {
            holding.insert(data::valueInteger(c.value(parent)));
        });
    }
    // Level by level from the given group.
    addLevels(groups, groupId, [&holding](const TreeRow& row) {
        return NewNode{groupKey(row.id), row.name, row.image, true, holding.count(row.id) != 0};
    });
}

// Expects a group that is still unloaded: a second call would add the same ingredient keys again.
// Clearing the flag is what keeps expand and loadAllIngredients from coming back here.
void IngredientTreeRules::loadIngredients(TreeNode* group) {
    const QString key = group->key;
    std::vector<NewNode> children;
    for (const TreeRow& row : readIngredients(keyId(key))) {
        children.push_back({ingredientKey(row.id), row.name, row.image, false, false});
    }
    nodes().setUnloaded(key, false);
    nodes().addChildren(key, std::move(children));
}

// Fills in every group still marked unloaded. The tree is first walked with a stack and only keys
// are collected, so no children are added to a node while its child list is being iterated.
void IngredientTreeRules::loadAllIngredients() {
    std::vector<QString> unloaded;
    std::vector<const TreeNode*> pending{nodes().root()};
    while (!pending.empty()) {
        const TreeNode* at = pending.back();
        pending.pop_back();
        for (TreeNode* child : at->children) {
            if (child->unloaded) {
                unloaded.push_back(child->key);
            }
            pending.push_back(child);
        }
    }
    if (unloaded.empty()) {
        return;
    }
    // One pass over the rows for all groups.
    std::unordered_map<std::int64_t, std::vector<NewNode>> byGroup;
    // Rows are grouped by parent id up front, which saves a read of the ingredient table for each
    // unloaded group. Rows of groups that are already loaded land in the map too but are never
    // looked up.
    for (const TreeRow& row : readIngredients(std::nullopt)) {
        byGroup[row.parentId].push_back({ingredientKey(row.id), row.name, row.image, false, false});
    }
    for (const QString& key : unloaded) {
        nodes().setUnloaded(key, false);
        // The flag is cleared even when no rows turn up, for example after the last ingredient of
        // the group has gone. The list can be moved out because each key occurs once in unloaded.
        if (const auto it = byGroup.find(keyId(key)); it != byGroup.end()) {
            nodes().addChildren(key, std::move(it->second));
        }
    }
}

// Ingredients are loaded on the first expansion, before the node is marked expanded. Later calls
// find the flag cleared and only open the node, so calling this repeatedly is harmless to the
// child list.
void IngredientTreeRules::expand(const QString& key) {
    TreeNode* node = nodes().node(key);
    if (node == nullptr) {
        return;
    }
    if (node->unloaded) {
        loadIngredients(node);
    }
    nodes().setExpanded(key, true);
}

// Closes the node and its direct children, so that reopening it shows one level. Nodes further
// down are not touched here.
void IngredientTreeRules::collapse(const QString& key) {
    TreeNode* node = nodes().node(key);
    if (node == nullptr) {
        return;
    }
    nodes().setExpanded(key, false);
    const std::vector<TreeNode*> children = node->children;
    for (TreeNode* child : children) {
        nodes().setExpanded(child->key, false);
    }
}

void IngredientTreeRules::nodeClicked(const QString& key) {
    // The editor, the allergens and the usage windows follow the click
    // once they exist; the row is found for them.
    const TreeNode* node = nodes().node(key);
    if (node != nullptr && node->isIngredient()) {
        findIngredient(keyId(key));
    }
}

// Besides answering whether the row exists, this leaves the ingredient cursor on it. Callers use
// that position for the reads, writes and deletes that follow.
bool IngredientTreeRules::findIngredient(std::int64_t id) {
    return findById(*ingredients_, id);
}

bool IngredientTreeRules::findGroup(std::int64_t id) {
    return findById(*groups_, id);
}

// ------------------------------------------------------------------ names

void IngredientTreeRules::renameNode(const QString& key) {
    TreeNode* node = nodes().node(key);
    if (node == nullptr || !neighbours().rename) {
        return;
    }
    const int width = node->isIngredient() ? kIngredientNameWidth : kGroupNameWidth;
    const QString oldText = node->text;
    const QString name = neighbours().rename(oldText, width);
    // An unchanged text means there is nothing to write, so no row becomes pending and no name
    // check runs.
    if (name == oldText) {
        return;
    }
    writeChange(key, name);
}

// Checks a name and tells the user why it is refused. Blanks alone count as empty. The limit is
// inclusive: with a width of 40, a name of 40 characters passes and one of 41 is refused.
bool IngredientTreeRules::nameFits(const QString& name, int width, const QString& title) {
    if (name.trimmed().isEmpty()) {
        beep();
        ui().warning(title, texts::nameEmpty());
        return false;
    }
    if (characterCount(name) > width) {
        beep();
        ui().warning(title, texts::nameTooLong().arg(width));
        return false;
    }
    return true;
}

// Reports a failed replace itself, under the given method name, so callers only need to stop on
// false. The cursor must already be on the row to change.
bool IngredientTreeRules::write(data::Cursor& cursor, const char* field, const data::Value& value,
                                const char* method) {
    if (auto status = cursor.replace(field, value); !status) {
        fail(status.error(), method);
        return false;
    }
    return true;
}

// Renames a group or an ingredient: checks on the name and its place, then the row, then the node.
// The node text is set last, so the tree does not show a name that the cursor refused.
bool IngredientTreeRules::writeChange(const QString& key, const QString& newName) {
    TreeNode* node = nodes().node(key);
    if (node == nullptr) {
        return false;
    }
    const QString name = nodeText(newName.toStdString());
    const std::int64_t parentId = parentIdOf(node);
    const bool ingredient = node->isIngredient();
    const bool allowed =
        ingredient
            ? nameFits(name, kIngredientNameWidth, name) && isValidItemLocation(name, parentId)
            : nameFits(name, kGroupNameWidth, name) && isValidBranchLocation(name, parentId);
    // The location checks may scan the table, so the row is looked up after them, right before the
    // first write. Both a refused name and a missing row end here with nothing changed.
    if (!allowed || !(ingredient ? findIngredient(keyId(key)) : findGroup(keyId(key)))) {
        return false;
    }
    data::Cursor& cursor = ingredient ? *ingredients_ : *groups_;
    if (!write(cursor, "name", data::Value(name.toStdString()), "writechange")) {
        return false;
    }
    // A renamed reference food counts as edited.
    if (ingredient && ingredients_->integer("image") == kImageReferenceFood) {
        if (!write(cursor, "image", data::Value(double{kImageReferenceEdited}), "writechange")) {
            return false;
        }
        nodes().setImage(key, kImageReferenceEdited);
    }
    announce(cursor);
    nodes().setText(key, name);
    return true;
}

// Looks through the ingredients of all groups for the same name. A match under parentId is a
// clash; the first match elsewhere is only remembered. For "Salt" under group 4, a row "salt" with
// id 12 under group 9 sets elsewhere to 12, but a later "SALT" under group 4 sets clash, which
// decides the outcome in nameAllowed.
bool IngredientTreeRules::isValidItemLocation(const QString& name, std::int64_t parentId) {
    const QString wanted = nodeText(name.toStdString());
    std::optional<std::int64_t> elsewhere;
    QString clash;
    {
        KeepPosition keep(*ingredients_);
        const int idField = ingredients_->fieldIndex("id");
        const int parentField = ingredients_->fieldIndex("parentid");
        const int nameField = ingredients_->fieldIndex("name");
        forEachRow(*ingredients_, [&](const data::Cursor& c) {
            // Returning leaves only the lambda, so once a clash is known the remaining rows are
            // passed over one by one. An empty clash stands for none, which needs a wanted name
            // that is not empty; writeChange makes sure of that with nameFits first.
            if (!clash.isEmpty()) {
                return;
            }
            const QString text = nodeText(data::valueText(c.value(nameField)));
            if (!sameName(text, wanted)) {
                return;
            }
            if (data::valueInteger(c.value(parentField)) == parentId) {
                clash = text;
            } else if (!elsewhere) {
                elsewhere = data::valueInteger(c.value(idField));
            }
        });
    }
    return nameAllowed(wanted, clash, elsewhere ? ingredientKey(*elsewhere) : QString());
}

// The group counterpart of isValidItemLocation. It works on a list of rows, so it can stop at the
// first clash, and it ignores blanks at both ends rather than just trailing ones.
bool IngredientTreeRules::isValidBranchLocation(const QString& name, std::int64_t parentId) {
    const QString wanted = name.trimmed();
    std::optional<std::int64_t> elsewhere;
    QString clash;
    for (const TreeRow& row : readGroups()) {
        if (!sameName(row.name.trimmed(), wanted)) {
            continue;
        }
        if (row.parentId == parentId) {
            clash = row.name;
            break;
        }
        if (!elsewhere) {
            elsewhere = row.id;
        }
    }
    return nameAllowed(wanted, clash, elsewhere ? groupKey(*elsewhere) : QString());
}

// Turns the result of a location check into a decision. A clash at the same level is refused
// outright; a match at another level is left to the user, and only Yes allows it.
bool IngredientTreeRules::nameAllowed(const QString& wanted, const QString& clash,
                                      const QString& elsewhereKey) {
    if (!clash.isEmpty()) {
        beep();
        ui().warning(clash, texts::nameUsedAtThisLevel());
        return false;
    }
    if (elsewhereKey.isEmpty()) {
        return true;
    }
    QString text = texts::nameUsedAtAnotherLevel();
    // The match may lie in a group whose ingredients are not loaded and then has no node, so its
    // path is shown only when the tree contains the key.
    if (nodes().contains(elsewhereKey)) {
        text += QStringLiteral("\n\n[") + nodes().fullPath(elsewhereKey) + QLatin1Char(']');
    }
    return ui().ask({app::MessageIcon::Question, app::MessageButtons::YesNo, wanted, text}) ==
           app::Answer::Yes;
}

// ------------------------------------------------------------------ drops

void IngredientTreeRules::dropNode(const QString& sourceTreeId, const QString& key) {
    // With this id the key is looked up among this tree's own nodes and the node is moved; any
    // other source goes to the import callback.
    if (sourceTreeId == QStringLiteral("AMNT")) {
        moveDroppedNode(key);
    } else {
        importDroppedNode(sourceTreeId, key);
    }
}

// Without an import callback the drop counts as not taken. The highlight is cleared in both cases.
bool IngredientTreeRules::importDroppedNode(const QString& sourceTreeId, const QString& key) {
    const bool taken = importDrop_ && importDrop_(sourceTreeId, key);
    if (!taken) {
        beep();
    }
    nodes().setDropHighlight({});
    return taken;
}

void IngredientTreeRules::moveDroppedNode(const QString& key) {
    TreeNode* moved = nodes().node(key);
    TreeNode* target = nodes().dropHighlight();
    if (moved == nullptr || target == nullptr) {
        return;
    }
    // Dropping onto an ingredient means dropping into the group that holds it.
    if (target->isIngredient()) {
        target = target->parent;
    }
    // Nothing is moved when the target is the root or already the parent. A node therefore cannot
    // be brought to the top level by dropping it.
    if (target == nullptr || target == nodes().root() || moved->parent == target) {
        nodes().setDropHighlight({});
        return;
    }
    const QString targetKey = target->key;
    // The target has to be loaded before the node arrives. Otherwise the target would stay marked
    // unloaded, and a later expansion would read the moved row from the table and add its key a
    // second time.
    expand(targetKey);
    if (!moveNode(key, targetKey)) {
        return;
    }
    const data::Value parentId(static_cast<double>(keyId(targetKey)));
    const std::int64_t id = keyId(key);
    data::Cursor& cursor = moved->isIngredient() ? *ingredients_ : *groups_;
    const bool found = moved->isIngredient() ? findIngredient(id) : findGroup(id);
    if (found) {
        if (!write(cursor, "parentid", parentId, "handleinternaldrop")) {
            return;
        }
        announce(cursor);
    }
    nodes().setDropHighlight({});
}

// ------------------------------------------------------------------ deleting

bool IngredientTreeRules::holdsIngredients(const TreeNode* node) const {
    // The node and the siblings after it, with everything below them; a
    // group whose ingredients are not loaded counts as holding some.
    return anyFrom(node, [](const TreeNode& n) { return n.isIngredient() || n.unloaded; });
}

// Answers whether any ingredient lies below the group, in this workspace or in the database. True
// also covers a check that could not be completed, and deleteNode then keeps the group.
bool IngredientTreeRules::subtreeHoldsIngredients(std::int64_t groupId) {
    // Rows as this workspace has them (pending changes included) and, for
    // every row without pending changes here, as stored now: another user
    // may have added or moved an ingredient meanwhile.
    struct Known {
        std::int64_t parentId = 0;
        bool deleted = false;
        bool pending = false;
    };
    auto readCursor = [](data::Cursor& cursor) {
        std::unordered_map<std::int64_t, Known> rows;
        KeepPosition keep(cursor);
        // Deleted rows have to be seen as well. If they were left out, the stored copy of an
        // ingredient deleted here would look like one added by another user and would block the
        // deletion of its group.
        cursor.setShowDeleted(true);
        for (bool more = cursor.goTop(); more && !cursor.eof(); more = cursor.skip()) {
            rows[cursor.integer("id")] = {cursor.integer("parentid"), cursor.deleted(),
                                          cursor.rowState() != data::RowState::Unchanged};
        }
        return rows;
    };
    const auto groups = readCursor(*groups_);
    const auto ingredients = readCursor(*ingredients_);
    // Nothing is deleted on a failed check.
    auto storedGroups = data::groupParents(workspace().database());
    if (!storedGroups) {
        fail(storedGroups.error(), "subtreeHoldsIngredients");
        return true;
    }
    auto storedIngredients = data::ingredientParents(workspace().database());
    if (!storedIngredients) {
        fail(storedIngredients.error(), "subtreeHoldsIngredients");
        return true;
    }
    // Parent -> children, from both views of the groups.
    std::unordered_map<std::int64_t, std::vector<std::int64_t>> children;
    // A group without pending changes may be listed under two parents when another user has moved
    // it: under 3 as read here and under 8 as stored. It then counts as part of both subtrees,
    // which errs on the side of not deleting.
    for (const auto& [id, row] : groups) {
        if (!row.deleted) {
            children[row.parentId].push_back(id);
        }
    }
    for (const data::IdParent& row : *storedGroups) {
        const auto it = groups.find(row.id);
        // For a group with pending changes the parent known here wins. A group this workspace has
        // not read counts as stored.
        if (it == groups.end() || !it->second.pending) {
            children[row.parentId].push_back(row.id);
        }
    }
    const std::unordered_set<std::int64_t> subtree = reachableFrom(children, groupId);
    for (const auto& [id, row] : ingredients) {
        if (!row.deleted && subtree.count(row.parentId) != 0) {
            return true;
        }
    }
    // The same rule for ingredients. With group 8 in the subtree, an ingredient stored under 8 but
    // unknown here gives true, while one stored under 8 with a pending move to a group outside the
    // subtree is passed over.
    for (const data::IdParent& row : *storedIngredients) {
        const auto it = ingredients.find(row.id);
        if ((it == ingredients.end() || !it->second.pending) && subtree.count(row.parentId) != 0) {
            return true;
        }
    }
    return false;
}

// Deletes the ingredients of the subtree first and its groups afterwards, so a failure among the
// ingredients leaves every group row in place. Both loops run over lists read beforehand, not over
// the cursor, because each find and delete moves or changes it.
void IngredientTreeRules::clearGroups(std::int64_t groupId) {
    // The whole subtree, each group once even where parents form a cycle.
    const std::unordered_set<std::int64_t> cleared = subtreeOf(readGroups(), groupId);
    {
        KeepPosition keep(*ingredients_);
        for (const TreeRow& row : readIngredients(std::nullopt)) {
            // The find puts the cursor on the row that deleteRow then removes; a row that is no
            // longer found is skipped.
            if (cleared.count(row.parentId) != 0 && findIngredient(row.id)) {
                if (auto status = ingredients_->deleteRow(); !status) {
                    return fail(status.error(), "clearnodes");
                }
                announce(*ingredients_);
            }
        }
    }
    KeepPosition keep(*groups_);
    for (std::int64_t id : cleared) {
        if (findGroup(id)) {
            if (auto status = groups_->deleteRow(); !status) {
                return fail(status.error(), "clearnodes");
            }
            announce(*groups_);
        }
    }
}

// Asks only when the database reports the ingredient as used; an unused one passes without a
// question. A failed query returns false, so the ingredient stays.
bool IngredientTreeRules::confirmDeleteIfUsed(const QString& key) {
    const TreeNode* node = nodes().node(key);
    if (node == nullptr) {
        return false;
    }
    auto used = data::ingredientUsed(workspace().database(), keyId(key));
    if (!used) {
        fail(used.error(), "checkusageandconfirmdelete");
        return false;
    }
    if (!*used) {
        return true;
    }
    return ui().okCancel(texts::deleteTitle() + QLatin1Char(' ') + node->text + QLatin1Char('?'),
                         texts::ingredientUsedInRecipes() + QLatin1Char('\n') +
                             texts::usageShowsWhere() + QLatin1Char('\n') + texts::confirmDelete(),
                         app::MessageIcon::Question);
}

void IngredientTreeRules::deleteNode() {
    TreeNode* node = nodes().selected();
    if (node == nullptr) {
        beep();
        return;
    }
    // The key is copied because the node is gone after remove.
    const QString key = node->key;
    const std::int64_t id = keyId(key);
    if (node->isIngredient()) {
        if (!confirmDeleteIfUsed(key)) {
            return;
        }
        if (findIngredient(id)) {
            if (auto status = ingredients_->deleteRow(); !status) {
                return fail(status.error(), "deletenode");
            }
            announce(*ingredients_);
        }
        // The node goes even when no row was found, so a stale entry does not stay in the tree.
        nodes().remove(key);
        // Removing a node can leave another one selected. If that is an ingredient, the cursor
        // follows it, so that tree and cursor agree on the current row.
        if (const TreeNode* now = nodes().selected(); now != nullptr && now->isIngredient()) {
            findIngredient(keyId(now->key));
        }
        return;
    }
    // The checks on the nodes come first and may settle the matter without reading the tables.
    // Passing the first child covers all children, since holdsIngredients goes on to the siblings
    // after it. The last check catches ingredients the tree does not show.
    const bool holds = node->unloaded ||
                       (!node->children.empty() && holdsIngredients(node->children.front())) ||
                       subtreeHoldsIngredients(id);
    if (holds) {
        ui().ask(
            {app::MessageIcon::Information, app::MessageButtons::Ok, QString(),
             texts::groupHoldsIngredients() + QLatin1Char('\n') + texts::deleteIngredientsFirst()});
        return;
    }
    clearGroups(id);
    nodes().remove(key);
}

// ------------------------------------------------------------------ saving

bool IngredientTreeRules::hasTreeChanges() const {
    return ingredients_->hasPendingChanges() || groups_->hasPendingChanges();
}

// An empty key means the row the cursor is on, and past the end there is no row to edit. Otherwise
// the result is that of saveRowFirst for this row.
bool IngredientTreeRules::isOkToEdit(const QString& key) {
    if (!key.isEmpty() && !findIngredient(keyId(key))) {
        return false;
    }
    if (ingredients_->eof()) {
        return false;
    }
    return saveRowFirst(*ingredients_, nodeText(ingredients_->text("name")),
                        texts::ingredientNotSavedYet());
}

bool IngredientTreeRules::commitChanges(bool closing, bool force) {
    return saveAll(closing, force);
}

// ------------------------------------------------------------------ finding

bool IngredientTreeRules::selectItem(std::int64_t ingredientId) {
    const QString key = ingredientKey(ingredientId);
    if (!nodes().contains(key)) {
        if (!findIngredient(ingredientId)) {
            ui().information(texts::nutritionDataTitle(), texts::missingItem());
            return false;
        }
        const QString parentKey = groupKey(ingredients_->integer("parentid"));
        if (!nodes().contains(parentKey)) {
            ui().information(texts::nutritionDataTitle(), texts::orphanedItem());
            return false;
        }
        expand(parentKey);
    }
    // Looked up again because the expansion above may just have created the node. It can still be
    // missing, for instance when the group had been loaded earlier without this ingredient.
    TreeNode* node = nodes().node(key);
    if (node == nullptr) {
        ui().information(texts::nutritionDataTitle(), texts::missingItem());
        return false;
    }
    // Every group above it opens, so that it can be seen.
    std::vector<QString> above;
    for (TreeNode* n = node->parent; n != nullptr && n != nodes().root(); n = n->parent) {
        above.push_back(n->key);
    }
    // The keys were collected from the nearest group upwards, so walking them backwards opens the
    // topmost group first.
    for (auto it = above.rbegin(); it != above.rend(); ++it) {
        expand(*it);
    }
    nodes().setSelected(key);
    findIngredient(ingredientId);
    return true;
}

// The result is empty when no ingredient is selected, its row is not found or reading it fails;
// only the last of these is reported.
std::vector<std::pair<std::string, data::Value>> IngredientTreeRules::selectedIngredientFields() {
    const TreeNode* node = nodes().selected();
    if (node == nullptr || !node->isIngredient() || !findIngredient(keyId(node->key))) {
        return {};
    }
    // The row is read whole before its fields are collected, and recno names the row that
    // findIngredient has just found.
    if (auto status = ingredients_->readWhole(ingredients_->recno()); !status) {
        fail(status.error(), "selectedIngredientFields");
        return {};
    }
    return fieldsWithoutKeys(*ingredients_);
}

// Follows the names down from the top level, creates the groups that are missing and returns the
// id of the last one. With "Food" present as id 5 and no "Fruit" below it, the first round sets
// parent to 5 and the second appends "Fruit" with parentid 5. An empty list returns 0, as does a
// failure.
std::int64_t IngredientTreeRules::createGroupPath(const QStringList& namesFromTop) {
    std::int64_t parent = 0;
    for (const QString& rawName : namesFromTop) {
        const QString name = rawName.trimmed();
        std::optional<std::int64_t> found;
        // The groups are read anew for each name. Unlike in isValidBranchLocation, case counts
        // here: "fruit" does not match "Fruit" and leads to a new group.
        for (const TreeRow& row : readGroups()) {
            if (row.parentId == parent && row.name.trimmed() == name) {
                found = row.id;
                break;
            }
        }
        if (!found) {
            if (auto status = groups_->append(); !status) {
                fail(status.error(), "copytree");
                return 0;
            }
            for (auto [field, value] : std::initializer_list<std::pair<const char*, data::Value>>{
                     {"name", data::Value(name.toStdString())},
                     {"parentid", data::Value(static_cast<double>(parent))},
                     {"image", data::Value(double{kImageReferenceGroup})}}) {
                if (!write(*groups_, field, value, "copytree")) {
                    return 0;
                }
            }
            // The id is read from the appended row, on which the cursor still stands; none of the
            // three writes sets it.
            found = groups_->integer("id");
            announce(*groups_);
            // An empty parent key places the node at the top level. The new group holds no
            // ingredients yet, so it is not marked unloaded.
            nodes().add(parent == 0 ? QString() : groupKey(parent),
                        {groupKey(*found), name, kImageReferenceGroup, true, false});
        }
        parent = *found;
    }
    return parent;
}

}  // namespace almanor::ingredients
