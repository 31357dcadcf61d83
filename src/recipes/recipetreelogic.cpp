/*
 * Maintains the tree of headings and recipes and keeps it in step with the recipe table. load
 * builds the nodes from the records; after that each action changes the record through the cursor,
 * announces the row and updates the node with the matching key. Changes stay pending in the
 * cursors until commitchanges writes all tables in one transaction or reverts them. The methods
 * share the recipe cursor's record pointer, so a record must be found again after a call that may
 * have moved it.
 */
#include "recipes/recipetreelogic.h"

#include <deque>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "app/errorreport.h"
#include "app/interaction.h"
#include "recipes/cursorposition.h"
#include "recipes/texts.h"

namespace almanor::recipes {

namespace {

// Blanks at both ends and case don't count, so the heading " Soups" and a recipe "soups" have the
// same name.
bool sameName(const QString& a, const QString& b) {
    return QString::compare(a.trimmed(), b.trimmed(), Qt::CaseInsensitive) == 0;
}

}  // namespace

// The allergen cursor may be null and is tested wherever it is used; the recipe and line cursors
// are used without a test and must exist.
RecipeTree::RecipeTree(data::Workspace& workspace, TreeNodes& nodes, Neighbours neighbours)
    : workspace_(workspace), nodes_(nodes), neighbours_(std::move(neighbours)) {
    recipes_ = workspace_.cursor(kRecipes);
    lines_ = workspace_.cursor(kLines);
    allergenLinks_ = workspace_.cursor(kAllergenLinks);
    nodes_.setRootSorted(true);
}

void RecipeTree::fail(const data::Error& error, const char* method) {
    // The engine's own code is preferred. Without one, the error's enum value plus one is
    // reported.
    app::FatalError(error.engineCode != 0 ? error.engineCode : static_cast<int>(error.code) + 1,
                    QString::fromStdString(error.describe()), 0,
                    QStringLiteral("RecipeTree.") + QLatin1String(method));
}

void RecipeTree::beep() {
    app::ui().beep();
}

void RecipeTree::announce(const data::Cursor& cursor) {
    // At the end of the cursor there is no current row to announce.
    if (notifier_ != nullptr && !cursor.eof()) {
        notifier_->announceRowChanged(QString::fromStdString(cursor.alias()), cursor.recno());
    }
}

// Used after a save or a revert, when rows of all the cursors may have changed and single
// announcements wouldn't do.
void RecipeTree::announceAll() {
    if (notifier_ == nullptr) {
        return;
    }
    for (const data::Cursor* cursor : {recipes_, lines_, allergenLinks_}) {
        if (cursor != nullptr) {
            notifier_->announceRowsReset(QString::fromStdString(cursor->alias()));
        }
    }
}

// ------------------------------------------------------------------ loading

std::vector<RecipeTree::Record> RecipeTree::readRecords() const {
    std::vector<Record> rows;
    KeepPosition keep(*recipes_);
    // The field positions are looked up once, before the loop, instead of by name for each row.
    const int id = recipes_->fieldIndex("id");
    const int parent = recipes_->fieldIndex("parentid");
    const int name = recipes_->fieldIndex("name");
    const int image = recipes_->fieldIndex("image");
    rows.reserve(recipes_->visibleCount());
    forEachRow(*recipes_, [&](const data::Cursor& c) {
        // Only trailing blanks go. The leading blank that add puts before a heading's name is
        // kept, since it is part of the stored name.
        rows.push_back({data::valueInteger(c.value(id)), data::valueInteger(c.value(parent)),
                        withoutTrailingBlanks(data::valueText(c.value(name))),
                        static_cast<int>(data::valueInteger(c.value(image)))});
    });
    return rows;
}

QString RecipeTree::keyOf(const Record& record) const {
    // A node at the top level always has a heading's key.
    if (record.parentId == 0 || record.image != kImageRecipe) {
        return headingKey(record.id);
    }
    return recipeKey(record.id);
}

void RecipeTree::load() {
    nodes_.clear();
    const std::vector<Record> records = readRecords();
    // The map holds pointers into records, so that vector must not change while the map is in use.
    std::unordered_map<std::int64_t, std::vector<const Record*>> byParent;
    for (const Record& row : records) {
        byParent[row.parentId].push_back(&row);
    }
    // Level by level from the top; a record whose parent is missing, or that
    // lies on a cycle of parents, is not reached and not shown.
    std::unordered_set<std::int64_t> visited{0};
    std::deque<std::int64_t> queue{0};
    while (!queue.empty()) {
        const std::int64_t parent = queue.front();
        queue.pop_front();
        const auto it = byParent.find(parent);
        if (it == byParent.end()) {
            continue;
        }
        std::vector<ingredients::NewNode> children;
        children.reserve(it->second.size());
        for (const Record* row : it->second) {
            // An id that occurs twice is shown once, at the place reached first.
            if (!visited.insert(row->id).second) {
                continue;
            }
            const QString key = keyOf(*row);
            children.push_back({key, row->name, row->image, true, false});
            // Only nodes with this kind of key are searched for children; records that name a
            // recipe as their parent are not reached.
            if (key.startsWith(QLatin1Char('A'))) {
                queue.push_back(row->id);
            }
        }
        nodes_.addChildren(parent == 0 ? QString() : headingKey(parent), std::move(children));
    }
    // findRecord can seek directly once this order is set; under another order it has to go
    // through the rows.
    if (auto status = recipes_->setOrder("id"); !status) {
        return fail(status.error(), "load");
    }
}

std::int64_t RecipeTree::parentIdOf(const TreeNode* node) const {
    const TreeNode* parent = node->parent;
    // A node directly below the root has no parent record, which the table stores as parentid 0.
    return parent == nullptr || parent == nodes_.root() ? 0 : keyId(parent->key);
}

// On success the record pointer stays on the record, and callers read or change its fields right
// after. Callers that must not move the pointer have to keep the position themselves, as
// recordName does.
bool RecipeTree::findRecord(std::int64_t id) {
    if (recipes_->order() == "id") {
        return recipes_->seek(data::Value(id));
    }
    return recipes_->locate([id](const data::Cursor& c) { return c.integer("id") == id; });
}

QString RecipeTree::recordName(std::int64_t id) {
    KeepPosition keep(*recipes_);
    return findRecord(id) ? withoutTrailingBlanks(recipes_->text("name")) : QString();
}

// ------------------------------------------------------------------ names

bool RecipeTree::validbranchlocation(const QString& name, const QString& parentKey) {
    const QString wanted = name.trimmed();
    const std::int64_t parentId = keyId(parentKey);
    std::optional<Record> elsewhere;
    for (const Record& row : readRecords()) {
        if (!sameName(row.name, wanted)) {
            continue;
        }
        if (row.parentId == parentId) {
            beep();
            app::ui().warning(row.name.trimmed(), CVBASETREE_CANNOTUSE);
            return false;
        }
        // Only the first match at another level is remembered. The question waits until the loop
        // has ended, because a later row may still be a sibling and forbid the name.
        if (!elsewhere) {
            elsewhere = row;
        }
    }
    if (elsewhere) {
        QString text = CVBASETREE_NAMEATOTHERLEVEL;
        const QString key = keyOf(*elsewhere);
        // A record that load couldn't reach has no node, so no path can be shown for it.
        if (nodes_.contains(key)) {
            text += QStringLiteral("\n\n(") + nodes_.fullPath(key) + QLatin1Char(')');
        }
        return app::ui().ask({app::MessageIcon::Question, app::MessageButtons::YesNo,
                              wanted.toUpper(), text}) == app::Answer::Yes;
    }
    return true;
}

// Creates a record and its node and returns the new key, or an empty string when the name or place
// is refused, the user declines or the table reports an error. The checks all come before the
// first change to the table.
QString RecipeTree::add(AddKind kind, const QString& name, const QString& selectedKey) {
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) {
        beep();
        app::ui().warning(RECIPETREE_CAPTION, CS_NAMEEMPTY);
        return {};
    }
    const TreeNode* selected = nodes_.node(selectedKey);
    // A selected recipe stands for the heading it lies in, since recipes take no children.
    if (selected != nullptr && selected->isRecipe()) {
        selected = selected->parent == nodes_.root() ? nullptr : selected->parent;
    }
    std::int64_t parentId = 0;
    QString stored;
    switch (kind) {
        case AddKind::Heading:
            // A new heading becomes a sibling of the selected one, while a subheading or recipe
            // goes inside it. With heading 7 selected, itself under heading 3, a heading gets
            // parentid 3 and a subheading gets 7. With nothing selected, a heading goes to the top
            // level.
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
    // The length is measured on the stored text, so a heading's leading blank uses up one
    // character of kNameWidth.
    if (characterCount(stored) > kNameWidth) {
        beep();
        app::ui().warning(trimmed.left(kNameWidth), CS_NAMETOOLONG.arg(kNameWidth));
        return {};
    }
    if (!validbranchlocation(stored, parentId == 0 ? kTopLevelKey : headingKey(parentId))) {
        return {};
    }
    // From here on the cursor stands on the row for the new recipe, and the replaces below fill
    // that current row.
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
    const std::int64_t id = recipes_->integer("id");
    announce(*recipes_);
    const Record record{id, parentId, stored, image};
    const QString key = keyOf(record);
    const QString parentKey = parentId == 0 ? QString() : headingKey(parentId);
    nodes_.add(parentKey, {key, stored, image, true, false});
    // Opens the parent and each heading above it, so that the new node can be seen. A top-level
    // node has nothing above it to open.
    if (!parentKey.isEmpty()) {
        for (TreeNode* n = nodes_.node(parentKey); n != nullptr && n != nodes_.root();
             n = n->parent) {
            nodes_.setExpanded(n->key, true);
        }
    }
    return key;
}

void RecipeTree::changename(const QString& key) {
    TreeNode* node = nodes_.node(key);
    // Without a rename callback there is nobody to ask for a name, so nothing happens.
    if (node == nullptr || !neighbours_.rename) {
        return;
    }
    const QString oldText = node->text;
    const QString name = neighbours_.rename(oldText, kNameWidth);
    // An unchanged name ends here, before writechange would compare it with the other records.
    if (withoutTrailingBlanks(name) == oldText) {
        return;
    }
    writechange(key, name);
}

// Stores a new name in the record and then in the node; false means that neither was changed.
// Unlike changename it asks for no name, so it also suits a caller that already has one.
bool RecipeTree::writechange(const QString& key, const QString& newName) {
    TreeNode* node = nodes_.node(key);
    if (node == nullptr) {
        return false;
    }
    const QString trimmed = newName.trimmed();
    if (trimmed.isEmpty()) {
        beep();
        app::ui().warning(node->text.trimmed(), CS_NAMEEMPTY);
        return false;
    }
    const std::int64_t id = keyId(key);
    if (!findRecord(id)) {
        return false;
    }
    // Either sign of a heading is enough to keep the leading blank: renaming " Soups" to
    // "Starters" stores " Starters".
    const bool heading = recipes_->integer("image") != kImageRecipe || node->isHeading();
    const QString name = heading ? QLatin1Char(' ') + trimmed : trimmed;
    if (characterCount(name) > kNameWidth) {
        beep();
        app::ui().warning(trimmed.left(kNameWidth), CS_NAMETOOLONG.arg(kNameWidth));
        return false;
    }
    const QString parentKey = node->parent == nodes_.root() ? kTopLevelKey : node->parent->key;
    if (!validbranchlocation(name, parentKey)) {
        return false;
    }
    // The name check has gone through the cursor and may have waited for an answer, so the record
    // is found again before its name is replaced.
    if (!findRecord(id)) {
        return false;
    }
    if (auto status = recipes_->replace("name", data::Value(name.toStdString())); !status) {
        fail(status.error(), "writechange");
        return false;
    }
    announce(*recipes_);
    nodes_.setText(key, name);
    return true;
}

// ------------------------------------------------------------------ moving

void RecipeTree::handledrop(const QString& sourceTreeId, const QString& key) {
    TreeNode* target = nodes_.dropHighlight();
    if (target == nullptr) {
        return;
    }
    if (sourceTreeId != QStringLiteral("AMRT")) {
        beep();
        nodes_.setDropHighlight({});
        return;
    }
    TreeNode* moved = nodes_.node(key);
    if (moved == nullptr) {
        nodes_.setDropHighlight({});
        return;
    }
    // A drop on a recipe means the heading that contains it.
    if (target->isRecipe()) {
        target = target->parent;
    }
    // Nothing can be dropped at the top level, and a node already under the target needs no move.
    if (target == nullptr || target == nodes_.root() || moved->parent == target) {
        nodes_.setDropHighlight({});
        return;
    }
    const QString targetKey = target->key;
    // Cleared before the move, so that a value left by an earlier attempt doesn't cause a beep
    // when this move fails for another reason.
    nodes_.CyclicAttempt = false;
    if (!nodes_.move(key, targetKey)) {
        if (nodes_.CyclicAttempt) {
            nodes_.CyclicAttempt = false;
            beep();
        }
        nodes_.setDropHighlight({});
        return;
    }
    nodes_.setExpanded(targetKey, true);
    if (findRecord(keyId(key))) {
        if (auto status = recipes_->replace("parentid", data::Value(keyId(targetKey))); !status) {
            nodes_.setDropHighlight({});
            return fail(status.error(), "handledrop");
        }
        announce(*recipes_);
    }
    nodes_.setDropHighlight({});
}

// ------------------------------------------------------------------ deleting

bool RecipeTree::noderecipes(const TreeNode* node) const {
    if (node == nullptr) {
        return false;
    }
    const TreeNode* parent = node->parent;
    // Starts at the node's own row; siblings before it are not looked at.
    for (std::size_t i = static_cast<std::size_t>(node->row); i < parent->children.size(); ++i) {
        const TreeNode* n = parent->children[i];
        if (n->isRecipe()) {
            return true;
        }
        if (!n->children.empty() && noderecipes(n->children.front())) {
            return true;
        }
    }
    return false;
}

// Returns true when the recipe may be deleted: either no other recipe uses it, or the user
// confirms in spite of that.
bool RecipeTree::checkusageandconfirmdelete(const QString& key) {
    const TreeNode* node = nodes_.node(key);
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
        KeepPosition keep(*lines_);
        const int item = lines_->fieldIndex("itemid");
        const int isRecipe = lines_->fieldIndex("itemisrecipe");
        const int recipe = lines_->fieldIndex("recipeid");
        forEachRow(*lines_, [&](const data::Cursor& c) {
            // If recipe 12 is a line of recipe 30, it is in use. An ingredient line with itemid 12
            // doesn't count, as the two kinds of id are told apart by itemisrecipe, and neither do
            // lines of recipe 12 itself.
            used = used || (data::valueLogical(c.value(isRecipe)) &&
                            data::valueInteger(c.value(item)) == id &&
                            data::valueInteger(c.value(recipe)) != id);
        });
    }
    if (!used) {
        return true;
    }
    return app::ui().okCancel(
        CS_DELETE + QLatin1Char(' ') + node->text + QLatin1Char('?'),
        RECIPETREE_MSG_INGREDIENT_USED + QStringLiteral("\n\n") + RECIPETREE_MSG_CONFIRM_DELETE,
        app::MessageIcon::Question);
}

// Deletes the recipe's own lines and also the lines by which other recipes use it, so that no line
// is left pointing to a deleted recipe.
bool RecipeTree::deleteLines(std::int64_t recipeId) {
    KeepPosition keep(*lines_);
    // The record numbers are collected first and the rows deleted afterwards, so the scan doesn't
    // run over a set of rows that is changing under it.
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
            // Reported under the name of the calling method, deletenode.
            fail(status.error(), "deletenode");
            return false;
        }
        announce(*lines_);
    }
    return true;
}

// Deletes the records of a heading and of all headings below it. Recipe records are left alone, so
// the caller must first make sure that the branch holds none, as deletenode does with noderecipes.
void RecipeTree::clearnodes(std::int64_t headingId) {
    const std::vector<Record> records = readRecords();
    std::unordered_set<std::int64_t> cleared;
    std::deque<std::int64_t> queue{headingId};
    while (!queue.empty()) {
        const std::int64_t id = queue.front();
        queue.pop_front();
        // A heading met a second time is skipped, which ends the loop even if the parents form a
        // cycle.
        if (!cleared.insert(id).second) {
            continue;
        }
        for (const Record& row : records) {
            if (row.parentId == id && row.image != kImageRecipe) {
                queue.push_back(row.id);
            }
        }
    }
    KeepPosition keep(*recipes_);
    for (std::int64_t id : cleared) {
        if (findRecord(id)) {
            if (auto status = recipes_->deleteRow(); !status) {
                return fail(status.error(), "clearnodes");
            }
            announce(*recipes_);
        }
    }
}

// Deletes the selected node. For a recipe the order is lines, record, node: if the table reports
// an error on the way, the node stays in the tree. A heading goes only when no recipe lies
// anywhere below it.
void RecipeTree::deletenode() {
    TreeNode* node = nodes_.selected();
    if (node == nullptr) {
        beep();
        return;
    }
    // Key and id are copied here because the node itself is gone after nodes_.remove.
    const QString key = node->key;
    const std::int64_t id = keyId(key);
    if (node->isRecipe()) {
        if (!checkusageandconfirmdelete(key)) {
            return;
        }
        if (!deleteLines(id)) {
            return;
        }
        if (findRecord(id)) {
            if (auto status = recipes_->deleteRow(); !status) {
                return fail(status.error(), "deletenode");
            }
            announce(*recipes_);
        }
        nodes_.remove(key);
        return;
    }
    if (!node->children.empty() && noderecipes(node->children.front())) {
        app::ui().ask({app::MessageIcon::Information, app::MessageButtons::Ok, QString(),
                       RECIPETREE_MSG_CANT_DELETE_USED_NODE + QLatin1Char('\n') +
                           RECIPETREE_MSG_DELETE_INGREDS_FIRST});
        return;
    }
    clearnodes(id);
    nodes_.remove(key);
}

// ------------------------------------------------------------------ saving

bool RecipeTree::hasPendingChanges() const {
    return recipes_->hasPendingChanges() || lines_->hasPendingChanges() ||
           (allergenLinks_ != nullptr && allergenLinks_->hasPendingChanges());
}

void RecipeTree::revertAll() {
    recipes_->revert(true);
    lines_->revert(true);
    if (allergenLinks_ != nullptr) {
        allergenLinks_->revert(true);
    }
    announceAll();
}

// Tells whether the record may be opened for editing. An empty key means the record the cursor
// stands on. A new record, or one whose deletion state has changed, must be saved first; a record
// with only a changed name passes without a question.
bool RecipeTree::isoktoedit(const QString& key) {
    if (!key.isEmpty() && !findRecord(keyId(key))) {
        return false;
    }
    if (recipes_->eof()) {
        return false;
    }
    const bool unsaved = recipes_->rowState() == data::RowState::New ||
                         recipes_->deletionState() == data::FieldState::Changed ||
                         recipes_->deletionState() == data::FieldState::NewChanged;
    if (!unsaved) {
        return true;
    }
    if (!app::ui().okCancel(QString::fromStdString(recipes_->text("name")).trimmed(),
                            CVBASETREE_SAVERECIPENOW, app::MessageIcon::Question)) {
        return false;
    }
    // This saves every pending change in all the tables, not just this record, and asks no second
    // question.
    return commitchanges(false, true);
}

// Returns true when nothing is pending any more, whether saved or discarded, and false when the
// user cancels or the save is refused. A closing window can thus go on after true and must stay
// open after false.
bool RecipeTree::commitchanges(bool closing, bool force) {
    if (!hasPendingChanges()) {
        return true;
    }
    app::Answer answer = app::Answer::Cancel;
    // After a fatal error the changes are discarded without a question. This test comes first, so
    // it wins even over force.
    if (neighbours_.hadFatalError && neighbours_.hadFatalError()) {
        answer = app::Answer::No;
    } else if (force) {
        answer = app::Answer::Yes;
    } else if (closing) {
        // Only when closing is there a "No" that discards; otherwise the user can save or go back,
        // and the changes stay pending.
        answer = app::ui().questionYesNoCancel(RECIPETREE_CHANGESTITLE, RECIPETREE_SAVECHANGES);
    } else {
        answer = app::ui().okCancel(RECIPETREE_CHANGESTITLE, RECIPETREE_SAVECHANGES,
                                    app::MessageIcon::Question)
                     ? app::Answer::Yes
                     : app::Answer::Cancel;
    }
    if (answer == app::Answer::Cancel) {
        return false;
    }
    if (answer == app::Answer::No) {
        revertAll();
        return true;
    }
    // All three tables or none; a refusal rolls back and keeps every change.
    auto refuse = [this](const data::Error& error) {
        workspace_.rollback();
        beep();
        app::ui().warning(RECIPETREE_CHANGESTITLE, error.code == data::ErrorCode::Conflict
                                                       ? RECIPETREE_CONFLICT
                                                       : RECIPETREE_COULDNOTWRITE);
        return false;
    };
    if (auto status = workspace_.beginTransaction(); !status) {
        return refuse(status.error());
    }
    for (data::Cursor* cursor : {recipes_, lines_, allergenLinks_}) {
        // Tables without changes are left out of the transaction.
        if (cursor == nullptr || !cursor->hasPendingChanges()) {
            continue;
        }
        if (auto status = cursor->tableUpdate(true, false); !status) {
            return refuse(status.error());
        }
    }
    if (auto status = workspace_.endTransaction(); !status) {
        return refuse(status.error());
    }
    // Listeners and other windows are told only after the transaction has ended, so they never
    // react to a save that is then rolled back.
    announceAll();
    if (neighbours_.suggestUpdate) {
        neighbours_.suggestUpdate();
    }
    return true;
}

// ------------------------------------------------------------------ finding

bool RecipeTree::jumptoitem(std::int64_t id) {
    auto missing = [] {
        app::ui().ask({app::MessageIcon::Information, app::MessageButtons::Ok, CS_PROBLEM,
                       RECIPETREE_RECIPE_NOT_AVAILABLE});
        return false;
    };
    if (!findRecord(id)) {
        return missing();
    }
    const Record record{
        id, recipes_->integer("parentid"), {}, static_cast<int>(recipes_->integer("image"))};
    const QString key = keyOf(record);
    TreeNode* node = nodes_.node(key);
    // A record can exist without a node, for instance when its parent is missing, and is then
    // reported like a missing recipe.
    if (node == nullptr) {
        return missing();
    }
    for (TreeNode* n = node->parent; n != nullptr && n != nodes_.root(); n = n->parent) {
        nodes_.setExpanded(n->key, true);
    }
    nodes_.setSelected(key);
    // Finds the record again after the calls to the tree, so that the cursor ends on the recipe
    // that is now selected.
    findRecord(id);
    return true;
}

}  // namespace almanor::recipes
