/*
 * Keeps a tree of headings and recipes in step with the rows behind it. Loading turns rows into
 * nodes; from then on a node's key leads back to its row through keyId, and an edit changes the
 * row first, announces it, and only then touches the node. Adding and renaming share one name
 * check, while deleting also looks at the recipe lines and at what the database holds now. The
 * methods work through the same recipes cursor, and a write goes to the row it stands on, so the
 * row has to be found again after any step that may have moved it.
 */
#include "recipes/recipetreerules.h"

#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "data/store_reads.h"
#include "recipes/cursor_place.h"
#include "recipes/texts.h"
#include "ui/interaction.h"

namespace almanor::recipes {

namespace {

// Blanks at both ends are ignored because headings are stored with a leading one: " Soups" and
// "soups" count as the same name.
bool sameName(const QString& a, const QString& b) {
    return QString::compare(a.trimmed(), b.trimmed(), Qt::CaseInsensitive) == 0;
}

ingredients::TreeSaveTexts saveTexts() {
    return {texts::treeChangesTitle(), texts::saveTreeChanges(), texts::treeConflict(),
            texts::treeCouldNotWrite()};
}

}  // namespace

RecipeTreeRules::RecipeTreeRules(data::Workspace& workspace, TreeNodes& nodes,
                                 Neighbours neighbours)
    : TreeRules("RecipeTree", workspace, nodes, std::move(neighbours), saveTexts(),
                data::CursorGuard::DeletedRow::Kept) {
    recipes_ = workspace.cursor(kRecipes);
    lines_ = workspace.cursor(kLines);
    allergenLinks_ = workspace.cursor(kAllergenLinks);
    setTables({recipes_, lines_, allergenLinks_});
}

// ------------------------------------------------------------------ loading

std::vector<RecipeTreeRules::Record> RecipeTreeRules::readRecords() const {
    return readRows(*recipes_);
}

// The parent counts as well as the image, so both must be filled in before asking. Row 7 with a
// recipe image gets recipeKey(7) under heading 3, but headingKey(7) when its parent is 0.
QString RecipeTreeRules::keyOf(const Record& record) const {
    // A node at the top level always has a heading's key.
    if (record.parentId == 0 || record.image != kImageRecipe) {
        return headingKey(record.id);
    }
    return recipeKey(record.id);
}

void RecipeTreeRules::load() {
    nodes().clear();
    // Level by level from the top.
    addLevels(readRecords(), 0, [this](const Record& row) {
        return ingredients::NewNode{keyOf(row), row.name, row.image, true, false};
    });
    // The nodes are already built at this point, so a failure here is reported with the tree
    // filled.
    if (auto status = recipes_->setOrder("id"); !status) {
        return fail(status.error(), "load");
    }
}

bool RecipeTreeRules::findRecord(std::int64_t id) {
    return findById(*recipes_, id);
}

QString RecipeTreeRules::recordName(std::int64_t id) {
    // Finding the record moves the shared cursor, and a caller that only wants a name must not
    // lose its place.
    data::CursorGuard keep(*recipes_, kWholePlace);
    return findRecord(id) ? withoutTrailingBlanks(recipes_->text("name")) : QString();
}

// ------------------------------------------------------------------ names

bool RecipeTreeRules::isValidBranchLocation(const QString& name, const QString& parentKey) {
    // Compares the name with every row. A match under the same parent refuses it outright; a match
    // elsewhere only leads to a question, and the answer decides. For the top level, keyId must
    // turn the given key into 0, the parent id that top-level rows carry.
    const QString wanted = name.trimmed();
    const std::int64_t parentId = keyId(parentKey);
    std::optional<Record> elsewhere;
    for (const Record& row : readRecords()) {
        if (!sameName(row.name, wanted)) {
            continue;
        }
        if (row.parentId == parentId) {
            beep();
            ui().warning(row.name.trimmed(), texts::nameUsedAtThisLevel());
            return false;
        }
        // Only the first match elsewhere is kept for the question. The loop still runs on, because
        // a later row may match at the same level, and that refusal takes precedence.
        if (!elsewhere) {
            elsewhere = row;
        }
    }
    if (elsewhere) {
        QString text = texts::nameAtOtherLevel();
        const QString key = keyOf(*elsewhere);
        // The row may have no node in the tree; the question is then asked without a path.
        if (nodes().contains(key)) {
            text += QStringLiteral("\n\n(") + nodes().fullPath(key) + QLatin1Char(')');
        }
        return ui().ask({app::MessageIcon::Question, app::MessageButtons::YesNo, wanted.toUpper(),
                         text}) == app::Answer::Yes;
    }
    return true;
}

// Returns the key of the new node, or an empty string when nothing was added. All checks on the
// name come before recycle, so a refused name leaves the table untouched.
QString RecipeTreeRules::add(AddKind kind, const QString& name, const QString& selectedKey) {
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) {
        beep();
        ui().warning(texts::recipeListCaption(), texts::enterName());
        return {};
    }
    const TreeNode* selected = nodes().node(selectedKey);
    // A recipe cannot hold other nodes, so its heading stands in for it. A recipe directly under
    // the root leaves no selection.
    if (selected != nullptr && selected->isRecipe()) {
        selected = selected->parent == nodes().root() ? nullptr : selected->parent;
    }
    std::int64_t parentId = 0;
    QString stored;
    switch (kind) {
        // A heading goes beside the selected one, a subheading or recipe inside it. With heading 5
        // selected under heading 2, a new heading gets parent 2, and a subheading or recipe gets
        // parent 5. Without a selection the heading goes to the top level.
        case AddKind::Heading:
            stored = QLatin1Char(' ') + trimmed;
            parentId = selected != nullptr ? parentIdOf(selected) : 0;
            break;
        case AddKind::SubHeading:
        case AddKind::Recipe:
            if (selected == nullptr) {
                // Only headings go to the top level.
                beep();
                return {};
            }
            stored = kind == AddKind::Recipe ? trimmed : QLatin1Char(' ') + trimmed;
            parentId = keyId(selected->key);
            break;
    }
    // Measured with the leading blank included, so a heading has room for one character less than
    // a recipe.
    if (characterCount(stored) > kNameWidth) {
        beep();
        ui().warning(trimmed.left(kNameWidth), texts::nameTooLong(kNameWidth));
        return {};
    }
    if (!isValidBranchLocation(stored, parentId == 0 ? kTopLevelKey : headingKey(parentId))) {
        return {};
    }
    if (auto recycled = recipes_->recycle(); !recycled) {
        fail(recycled.error(), "add");
        return {};
    }
    const int image = kind == AddKind::Recipe ? kImageRecipe : kImageHeading;
    for (auto [field, value] : std::initializer_list<std::pair<const char*, data::Value>>{
             {"name", data::Value(stored.toStdString())},
             {"parentid", data::Value(parentId)},
             {"image", data::Value(static_cast<double>(image))}}) {
        if (auto status = recipes_->replace(field, value); !status) {
            fail(status.error(), "add");
            return {};
        }
    }
    // The id is not among the fields written above; it comes with the row and must be read while
    // the cursor is still on it.
    const std::int64_t id = recipes_->integer("id");
    announce(*recipes_);
    const Record record{id, parentId, stored, image};
    const QString key = keyOf(record);
    const QString parentKey = parentId == 0 ? QString() : headingKey(parentId);
    nodes().add(parentKey, {key, stored, image, true, false});
    if (!parentKey.isEmpty()) {
        // Opens the parent and everything above it, so that the new node can be seen.
        for (TreeNode* n = nodes().node(parentKey); n != nullptr && n != nodes().root();
             n = n->parent) {
            nodes().setExpanded(n->key, true);
        }
    }
    return key;
}

void RecipeTreeRules::renameNode(const QString& key) {
    TreeNode* node = nodes().node(key);
    if (node == nullptr || !neighbours().rename) {
        return;
    }
    const QString oldText = node->text;
    const QString name = neighbours().rename(oldText, kNameWidth);
    // Only trailing blanks are ignored. A heading's name that comes back without its leading blank
    // therefore counts as changed, and writeChange puts the blank back.
    if (withoutTrailingBlanks(name) == oldText) {
        return;
    }
    writeChange(key, name);
}

// Returns true only once both the row and the node carry the new name. A refusal or a failed write
// leaves the node's text as it was.
bool RecipeTreeRules::writeChange(const QString& key, const QString& newName) {
    TreeNode* node = nodes().node(key);
    if (node == nullptr) {
        return false;
    }
    const QString trimmed = newName.trimmed();
    if (trimmed.isEmpty()) {
        beep();
        ui().warning(node->text.trimmed(), texts::enterName());
        return false;
    }
    const std::int64_t id = keyId(key);
    if (!findRecord(id)) {
        return false;
    }
    // Either sign is enough: a row with a recipe image is still named as a heading if its node is
    // one.
    const bool heading = recipes_->integer("image") != kImageRecipe || node->isHeading();
    const QString name = heading ? QLatin1Char(' ') + trimmed : trimmed;
    if (characterCount(name) > kNameWidth) {
        beep();
        ui().warning(trimmed.left(kNameWidth), texts::nameTooLong(kNameWidth));
        return false;
    }
    const QString parentKey = node->parent == nodes().root() ? kTopLevelKey : node->parent->key;
    if (!isValidBranchLocation(name, parentKey)) {
        return false;
    }
    // The name check reads all rows and may stop for a question, so the row is found again before
    // writing.
    if (!findRecord(id)) {
        return false;
    }
    if (auto status = recipes_->replace("name", data::Value(name.toStdString())); !status) {
        fail(status.error(), "writechange");
        return false;
    }
    announce(*recipes_);
    nodes().setText(key, name);
    return true;
}

// ------------------------------------------------------------------ moving

void RecipeTreeRules::dropNode(const QString& sourceTreeId, const QString& key) {
    TreeNode* target = nodes().dropHighlight();
    if (target == nullptr) {
        return;
    }
    // Only nodes dragged from the tree with this id are accepted.
    if (sourceTreeId != QStringLiteral("AMRT")) {
        beep();
        nodes().setDropHighlight({});
        return;
    }
    TreeNode* moved = nodes().node(key);
    if (moved == nullptr) {
        nodes().setDropHighlight({});
        return;
    }
    // Dropping on a recipe means dropping into the heading that holds it.
    if (target->isRecipe()) {
        target = target->parent;
    }
    // There is nothing to do for a node already under this heading, and the root itself is no
    // target.
    if (target == nullptr || target == nodes().root() || moved->parent == target) {
        nodes().setDropHighlight({});
        return;
    }
    const QString targetKey = target->key;
    if (!moveNode(key, targetKey)) {
        return;
    }
    nodes().setExpanded(targetKey, true);
    if (findRecord(keyId(key))) {
        if (auto status = recipes_->replace("parentid", data::Value(keyId(targetKey))); !status) {
            nodes().setDropHighlight({});
            return fail(status.error(), "handledrop");
        }
        announce(*recipes_);
    }
    nodes().setDropHighlight({});
}

// ------------------------------------------------------------------ deleting

bool RecipeTreeRules::holdsRecipes(const TreeNode* node) const {
    return anyFrom(node, [](const TreeNode& n) { return n.isRecipe(); });
}

// True means the deletion may go on, either because no other recipe uses this one or because the
// user agreed. A missing node or a failed requery gives false, so nothing is deleted on an
// unchecked answer.
bool RecipeTreeRules::confirmDeleteIfUsed(const QString& key) {
    const TreeNode* node = nodes().node(key);
    if (node == nullptr) {
        return false;
    }
    // Lines stored by the recipe editor since the tree was loaded count too.
    if (auto status = lines_->requery(); !status) {
        fail(status.error(), "checkusageandconfirmdelete");
        return false;
    }
    const std::int64_t id = keyId(key);
    bool used = false;
    {
        data::CursorGuard keep(*lines_, kWholePlace);
        const int item = lines_->fieldIndex("itemid");
        const int isRecipe = lines_->fieldIndex("itemisrecipe");
        const int recipe = lines_->fieldIndex("recipeid");
        forEachRow(*lines_, [&](const data::Cursor& c) {
            // The item id alone is not enough. For recipe 12, a line of recipe 30 with item 12
            // counts only if it is marked as a recipe; otherwise 12 is the id of something else.
            // Lines of recipe 12 itself do not count, as they go with it.
            used = used || (data::valueLogical(c.value(isRecipe)) &&
                            data::valueInteger(c.value(item)) == id &&
                            data::valueInteger(c.value(recipe)) != id);
        });
    }
    if (!used) {
        return true;
    }
    return ui().okCancel(
        texts::deleteQuestion(node->text),
        texts::recipeUsedElsewhere() + QStringLiteral("\n\n") + texts::deleteAnyway(),
        app::MessageIcon::Question);
}

// Removes the recipe's own lines and also the lines of other recipes that use it as an item. On
// false, deleteNode stops before the recipe row is touched.
bool RecipeTreeRules::deleteLines(std::int64_t recipeId) {
    data::CursorGuard keep(*lines_, kWholePlace);
    // Record numbers are collected first and deleted afterwards, so the walk over the rows is not
    // disturbed by its own deletions.
    std::vector<std::int64_t> doomed;
    forEachRow(*lines_, [&](const data::Cursor& c) {
        if (c.integer("recipeid") == recipeId ||
            (c.logical("itemisrecipe") && c.integer("itemid") == recipeId)) {
            doomed.push_back(c.recno());
        }
    });
    for (std::int64_t recno : doomed) {
        if (!lines_->goRecord(recno)) {
            continue;
        }
        if (auto status = lines_->deleteRow(); !status) {
            fail(status.error(), "deletenode");
            return false;
        }
        announce(*lines_);
    }
    return true;
}

bool RecipeTreeRules::subtreeHoldsRecipes(std::int64_t headingId) {
    // Rows as this workspace has them (pending changes included) and, for
    // every row without pending changes here, as stored now: another user
    // may have filed a recipe under the heading, or under a heading below
    // it, meanwhile.
    struct Known {
        std::int64_t parentId = 0;
        bool recipe = false;
        bool deleted = false;
        bool pending = false;
    };
    std::unordered_map<std::int64_t, Known> known;
    {
        data::CursorGuard keep(*recipes_, kWholePlace);
        // Rows deleted here must be seen too. Otherwise they would be missing from the map, and
        // their stored versions would count as live.
        recipes_->setShowDeleted(true);
        forEachRow(*recipes_, [&](const data::Cursor& c) {
            known[c.integer("id")] = {c.integer("parentid"), c.integer("image") == kImageRecipe,
                                      c.deleted(), c.rowState() != data::RowState::Unchanged};
        });
    }
    // Nothing is deleted on a failed check.
    auto storedHeadings = data::recipeParents(workspace().database(), false);
    if (!storedHeadings) {
        fail(storedHeadings.error(), "subtreeHoldsRecipes");
        return true;
    }
    auto storedRecipes = data::recipeParents(workspace().database(), true);
    if (!storedRecipes) {
        fail(storedRecipes.error(), "subtreeHoldsRecipes");
        return true;
    }
    // A pending change here outweighs the stored row: a recipe moved from heading 4 to heading 6
    // but not yet saved no longer counts for 4. An id unknown here, such as a row added by another
    // user, is taken as stored.
    auto notPendingHere = [&known](std::int64_t id) {
        const auto it = known.find(id);
        return it == known.end() || !it->second.pending;
    };
    // Heading -> headings below it, from both views of the rows.
    std::unordered_map<std::int64_t, std::vector<std::int64_t>> children;
    for (const auto& [id, row] : known) {
        if (!row.deleted && !row.recipe) {
            children[row.parentId].push_back(id);
        }
    }
    // An unchanged heading is entered from both views. The repeat does no harm, since the result
    // below is a set, and if the two parents differ, both are followed.
    for (const data::IdParent& row : *storedHeadings) {
        if (notPendingHere(row.id)) {
            children[row.parentId].push_back(row.id);
        }
    }
    // Example: another user has stored heading 9 under heading 4 and a recipe under 9. Starting
    // from 4, the stored headings bring 9 into the set, and the stored recipes then reveal the
    // recipe.
    const std::unordered_set<std::int64_t> subtree = reachableFrom(children, headingId);
    for (const auto& [id, row] : known) {
        if (!row.deleted && row.recipe && subtree.count(row.parentId) != 0) {
            return true;
        }
    }
    for (const data::IdParent& row : *storedRecipes) {
        if (notPendingHere(row.id) && subtree.count(row.parentId) != 0) {
            return true;
        }
    }
    return false;
}

// Recipes are filtered out and never deleted here, so deleteNode must first make sure that none
// are left below the heading. The ids are gathered before the first deletion, and each row is
// found anew.
void RecipeTreeRules::clearHeadings(std::int64_t headingId) {
    // The heading and the headings below it, each once.
    const std::unordered_set<std::int64_t> cleared = subtreeOf(
        readRecords(), headingId, [](const Record& row) { return row.image != kImageRecipe; });
    data::CursorGuard keep(*recipes_, kWholePlace);
    for (std::int64_t id : cleared) {
        if (findRecord(id)) {
            if (auto status = recipes_->deleteRow(); !status) {
                return fail(status.error(), "clearnodes");
            }
            announce(*recipes_);
        }
    }
}

void RecipeTreeRules::deleteNode() {
    TreeNode* node = nodes().selected();
    if (node == nullptr) {
        beep();
        return;
    }
    // Key and id are copied because the node is gone after remove.
    const QString key = node->key;
    const std::int64_t id = keyId(key);
    if (node->isRecipe()) {
        if (!confirmDeleteIfUsed(key)) {
            return;
        }
        // The lines go first, then the recipe row, and the node last, so a failure on the way
        // leaves the recipe visible in the tree.
        if (!deleteLines(id)) {
            return;
        }
        if (findRecord(id)) {
            if (auto status = recipes_->deleteRow(); !status) {
                return fail(status.error(), "deletenode");
            }
            announce(*recipes_);
        }
        nodes().remove(key);
        return;
    }
    // The nodes in the tree are looked at first; the rows and the database are read only if no
    // recipe turns up there.
    if ((!node->children.empty() && holdsRecipes(node->children.front())) ||
        subtreeHoldsRecipes(id)) {
        ui().ask({app::MessageIcon::Information, app::MessageButtons::Ok, QString(),
                  texts::headingHoldsRecipes() + QLatin1Char('\n') + texts::deleteRecipesFirst()});
        return;
    }
    clearHeadings(id);
    nodes().remove(key);
}

// ------------------------------------------------------------------ saving

bool RecipeTreeRules::isOkToEdit(const QString& key) {
    // An empty key means the row the cursor already stands on, which is why the end of the table
    // is checked next.
    if (!key.isEmpty() && !findRecord(keyId(key))) {
        return false;
    }
    if (recipes_->eof()) {
        return false;
    }
    return saveRowFirst(*recipes_, QString::fromStdString(recipes_->text("name")).trimmed(),
                        texts::saveListBeforeEditing());
}

bool RecipeTreeRules::commitChanges(bool closing, bool force) {
    return saveAll(closing, force);
}

// ------------------------------------------------------------------ finding

bool RecipeTreeRules::selectItem(std::int64_t id) {
    auto missing = [this] {
        ui().ask({app::MessageIcon::Information, app::MessageButtons::Ok, texts::problemTitle(),
                  texts::recipeNotAvailable()});
        return false;
    };
    if (!findRecord(id)) {
        return missing();
    }
    // The name stays empty because keyOf needs only the id, parent and image.
    const Record record{
        id, recipes_->integer("parentid"), {}, static_cast<int>(recipes_->integer("image"))};
    const QString key = keyOf(record);
    TreeNode* node = nodes().node(key);
    if (node == nullptr) {
        return missing();
    }
    // Starts at the parent: the way to the node is opened, not the node itself.
    for (TreeNode* n = node->parent; n != nullptr && n != nodes().root(); n = n->parent) {
        nodes().setExpanded(n->key, true);
    }
    nodes().setSelected(key);
    // Puts the cursor back on the chosen row in case expanding or selecting nodes has moved it.
    findRecord(id);
    return true;
}

}  // namespace almanor::recipes
