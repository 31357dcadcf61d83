/*
 * Keeps a tree of ingredient groups and ingredients in step with the table rows behind it. Groups
 * are all put into the tree at load, while a group's ingredients are read when it is first
 * expanded. Renames, drops and deletions check the request, change the row through a shared
 * cursor, announce it and update the node. These changes stay pending until `commitchanges` stores
 * them in one transaction or `revertAll` drops them. Since the cursors are shared, scans restore
 * the position, whereas `findIngredient` and `findGroup` move it on purpose for the write that
 * follows.
 */
#include "ingredients/ingredienttree.h"

#include <algorithm>
#include <deque>
#include <unordered_map>
#include <unordered_set>

#include "app/errorreport.h"
#include "app/interaction.h"
#include "data/database.h"
#include "ingredients/texts.h"

namespace almanor::ingredients {

namespace {

// Node texts are names without trailing blanks.
QString nodeText(const std::string& name) {
    // Leading blanks are kept, and every trailing character that Qt counts as space goes, tabs
    // included. Names are normalised this way before they are compared or stored.
    QString text = QString::fromStdString(name);
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace()) {
        --end;
    }
    text.truncate(end);
    return text;
}

bool sameName(const QString& a, const QString& b) {
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

int characters(const QString& text) {
    // Counts code points, not UTF-16 units: a character outside the basic plane has a QString size
    // of 2 but counts as 1 against the width limit.
    return static_cast<int>(text.toUcs4().size());
}

// Restores a cursor's order and record pointer when it goes out of scope; a
// cursor that was past its last row stays past it.
class KeepPosition {
  public:
    // The state is captured here, so the object must be created before the first move, order
    // change or `setShowDeleted` call it is meant to undo.
    explicit KeepPosition(data::Cursor& cursor)
        : cursor_(cursor),
          order_(cursor.order()),
          recno_(cursor.recno()),
          atEnd_(cursor.eof()),
          showDeleted_(cursor.showDeleted()) {}
    KeepPosition(const KeepPosition&) = delete;
    KeepPosition& operator=(const KeepPosition&) = delete;
    ~KeepPosition() {
        // Visibility and order come back before the record pointer, because the test for a hidden
        // deleted row below depends on the restored `showDeleted`.
        if (cursor_.showDeleted() != showDeleted_) {
            cursor_.setShowDeleted(showDeleted_);
        }
        if (cursor_.order() != order_) {
            (void)cursor_.setOrder(order_);  // a tag the cursor had before
        }
        // A row deleted meanwhile is hidden: the pointer goes past the end.
        if (atEnd_ || !cursor_.goRecord(recno_) || (cursor_.deleted() && !cursor_.showDeleted())) {
            cursor_.goBottom();
            cursor_.skip();
        }
    }

  private:
    data::Cursor& cursor_;
    std::string order_;
    std::int64_t recno_;
    bool atEnd_;
    bool showDeleted_;
};

// Calls `onRow` for every visible row, in the cursor's order.
template <typename OnRow>
void forEachRow(data::Cursor& cursor, OnRow&& onRow) {
    // The pointer is left wherever the scan ends, so callers that share the cursor hold a
    // KeepPosition around it. `onRow` must not move the cursor, or rows would be skipped or
    // repeated.
    for (bool more = cursor.goTop(); more && !cursor.eof(); more = cursor.skip()) {
        onRow(cursor);
    }
}

}  // namespace

// The allergen links cursor may be null and is tested before use. The ingredient and group cursors
// are dereferenced directly by the other methods, so both must be open in the workspace.
IngredientTree::IngredientTree(data::Workspace& workspace, TreeNodes& nodes, Neighbours neighbours)
    : workspace_(workspace), nodes_(nodes), neighbours_(std::move(neighbours)) {
    ingredients_ = workspace_.cursor(kIngredients);
    groups_ = workspace_.cursor(kGroups);
    allergenLinks_ = workspace_.cursor(kAllergenLinks);
    nodes_.setRootSorted(true);
}

// A node key is one leading character followed by the row id, so the number 42 comes from the text
// after the first character. A key without a number there gives 0, which is also the parent id of
// the top level.
std::int64_t IngredientTree::keyId(const QString& key) {
    return key.mid(1).toLongLong();
}

void IngredientTree::fail(const data::Error& error, const char* method) {
    // The engine's own code is preferred. Otherwise the enum value is raised by one, so that an
    // enumerator of value 0 still reports a nonzero number. Callers return right after this call
    // instead of carrying on.
    app::FatalError(error.engineCode != 0 ? error.engineCode : static_cast<int>(error.code) + 1,
                    QString::fromStdString(error.describe()), 0,
                    QStringLiteral("IngredientTree.") + QLatin1String(method));
}

app::Interaction& IngredientTree::ui() const {
    // A supplied interaction object replaces the global one, and every question, warning and beep
    // of this class goes through here.
    return neighbours_.interaction != nullptr ? *neighbours_.interaction : app::ui();
}

void IngredientTree::beep() {
    ui().beep();
}

bool IngredientTree::recipeEditorOpen() const {
    return neighbours_.recipeEditorOpen && neighbours_.recipeEditorOpen();
}

void IngredientTree::announce(const data::Cursor& cursor) {
    // Past the end there is no row to name, so nothing is sent. Call this while the cursor still
    // stands on the changed row, because the record number is taken from the pointer.
    if (notifier_ != nullptr && !cursor.eof()) {
        notifier_->announceRowChanged(QString::fromStdString(cursor.alias()), cursor.recno());
    }
}

// Used after a save or a revert, when many rows may have changed at once: listeners get a reset
// for each table instead of one message per row.
void IngredientTree::announceAll() {
    if (notifier_ == nullptr) {
        return;
    }
    for (const data::Cursor* cursor : {ingredients_, groups_, allergenLinks_}) {
        if (cursor != nullptr) {
            notifier_->announceRowsReset(QString::fromStdString(cursor->alias()));
        }
    }
}

// ------------------------------------------------------------------ loading

std::vector<IngredientTree::GroupRow> IngredientTree::readGroups() const {
    std::vector<GroupRow> rows;
    KeepPosition keep(*groups_);
    // Field positions are looked up once before the scan, so the loop does not search by name for
    // each row.
    const int id = groups_->fieldIndex("id");
    const int parent = groups_->fieldIndex("parentid");
    const int name = groups_->fieldIndex("name");
    const int image = groups_->fieldIndex("image");
    rows.reserve(groups_->visibleCount());
    forEachRow(*groups_, [&](const data::Cursor& c) {
        rows.push_back({data::valueInteger(c.value(id)), data::valueInteger(c.value(parent)),
                        nodeText(data::valueText(c.value(name))),
                        static_cast<int>(data::valueInteger(c.value(image)))});
    });
    return rows;
}

// Without a parent id every ingredient is returned; with one, only the direct children of that
// group. The result is a copy, so callers can move or change the cursor while walking it.
std::vector<IngredientTree::IngredientRow> IngredientTree::readIngredients(
    std::optional<std::int64_t> parentId) const {
    std::vector<IngredientRow> rows;
    KeepPosition keep(*ingredients_);
    const int id = ingredients_->fieldIndex("id");
    const int parent = ingredients_->fieldIndex("parentid");
    const int name = ingredients_->fieldIndex("name");
    const int image = ingredients_->fieldIndex("image");
    forEachRow(*ingredients_, [&](const data::Cursor& c) {
        const std::int64_t parentOfRow = data::valueInteger(c.value(parent));
        if (parentId && parentOfRow != *parentId) {
            return;
        }
        // A name that holds no string, such as a null, becomes an empty node text.
        const auto* text = std::get_if<std::string>(&c.value(name));
        rows.push_back({data::valueInteger(c.value(id)), parentOfRow,
                        text != nullptr ? nodeText(*text) : QString(),
                        static_cast<int>(data::valueInteger(c.value(image)))});
    });
    return rows;
}

void IngredientTree::load() {
    nodes_.clear();
    addsinglelevelchildren(0);
    // From here on `findIngredient` and `findGroup` can seek by id; under any other order they
    // scan the table row by row.
    if (auto status = groups_->setOrder("id"); !status) {
        return fail(status.error(), "load");
    }
    if (auto status = ingredients_->setOrder("id"); !status) {
        return fail(status.error(), "load");
    }
}

// Adds all group levels below `groupId`, not just one, but no ingredients. `holding` collects the
// ids that some ingredient names as its parent; those groups are added as unloaded, so that
// `expand` knows it still has rows to fetch.
void IngredientTree::addsinglelevelchildren(std::int64_t groupId) {
    const std::vector<GroupRow> groups = readGroups();
    std::unordered_set<std::int64_t> holding;
    {
        KeepPosition keep(*ingredients_);
        const int parent = ingredients_->fieldIndex("parentid");
        forEachRow(*ingredients_, [&](const data::Cursor& c) {
            holding.insert(data::valueInteger(c.value(parent)));
        });
    }
    // The map holds pointers into `groups`, so that vector must not change while the map is in
    // use.
    std::unordered_map<std::int64_t, std::vector<const GroupRow*>> byParent;
    for (const GroupRow& row : groups) {
        byParent[row.parentId].push_back(&row);
    }
    // Level by level from the given group; a group whose parent is missing,
    // or that lies on a cycle of parents, is not reached and not shown.
    std::unordered_set<std::int64_t> visited{groupId};
    std::deque<std::int64_t> queue{groupId};
    while (!queue.empty()) {
        const std::int64_t parent = queue.front();
        queue.pop_front();
        const auto it = byParent.find(parent);
        if (it == byParent.end()) {
            continue;
        }
        std::vector<NewNode> children;
        for (const GroupRow* row : it->second) {
            if (!visited.insert(row->id).second) {
                continue;
            }
            children.push_back(
                {groupKey(row->id), row->name, row->image, true, holding.count(row->id) != 0});
            queue.push_back(row->id);
        }
        // The queue guarantees that a parent's node exists before its children are added. Id 0 has
        // no node of its own and maps to the empty key, which stands for the root.
        nodes_.addChildren(parent == 0 ? QString() : groupKey(parent), std::move(children));
    }
}

void IngredientTree::loadIngredients(TreeNode* group) {
    const QString key = group->key;
    std::vector<NewNode> children;
    for (const IngredientRow& row : readIngredients(keyId(key))) {
        children.push_back({ingredientKey(row.id), row.name, row.image, false, false});
    }
    // Clearing the mark keeps a later `expand` from reading the same ingredients and adding them a
    // second time.
    nodes_.setUnloaded(key, false);
    nodes_.addChildren(key, std::move(children));
}

void IngredientTree::expand(const QString& key) {
    TreeNode* node = nodes_.node(key);
    if (node == nullptr) {
        return;
    }
    // Loading comes before opening, so the group already has its ingredients when it is shown as
    // expanded.
    if (node->unloaded) {
        loadIngredients(node);
    }
    nodes_.setExpanded(key, true);
}

void IngredientTree::collapse(const QString& key) {
    TreeNode* node = nodes_.node(key);
    if (node == nullptr) {
        return;
    }
    nodes_.setExpanded(key, false);
    // The direct children are closed as well, so opening the group again shows them collapsed.
    const std::vector<TreeNode*> children = node->children;
    for (TreeNode* child : children) {
        nodes_.setExpanded(child->key, false);
    }
}

void IngredientTree::nodeclick(const QString& key) {
    // The editor, the allergens and the usage windows follow the click
    // once they exist; the row is found for them.
    const TreeNode* node = nodes_.node(key);
    if (node != nullptr && node->isIngredient()) {
        findIngredient(keyId(key));
    }
}

// Nodes directly under the root give 0, the value their rows hold in `parentid`.
std::int64_t IngredientTree::parentIdOf(const TreeNode* node) const {
    const TreeNode* parent = node->parent;
    return parent == nullptr || parent == nodes_.root() ? 0 : keyId(parent->key);
}

// Besides answering, this leaves the pointer on the row, and callers depend on that for the
// `replace`, `deleteRow` or `announce` that follows. The seek is only valid under the id order,
// hence the scan otherwise.
bool IngredientTree::findIngredient(std::int64_t id) {
    if (ingredients_->order() == "id") {
        return ingredients_->seek(data::Value(id));
    }
    return ingredients_->locate([id](const data::Cursor& c) { return c.integer("id") == id; });
}

bool IngredientTree::findGroup(std::int64_t id) {
    if (groups_->order() == "id") {
        return groups_->seek(data::Value(id));
    }
    return groups_->locate([id](const data::Cursor& c) { return c.integer("id") == id; });
}

// ------------------------------------------------------------------ names

void IngredientTree::changename(const QString& key) {
    TreeNode* node = nodes_.node(key);
    if (node == nullptr || !neighbours_.rename) {
        return;
    }
    const int width = node->isIngredient() ? kIngredientNameWidth : kGroupNameWidth;
    const QString oldText = node->text;
    const QString name = neighbours_.rename(oldText, width);
    // An unchanged name stops here, since `writechange` would go through the name checks and write
    // the row for nothing.
    if (name == oldText) {
        return;
    }
    writechange(key, name);
}

// Blank names are refused before the length is measured. The width is a count of characters, and a
// name of exactly `width` characters is accepted.
bool IngredientTree::nameFits(const QString& name, int width, const QString& title) {
    if (name.trimmed().isEmpty()) {
        beep();
        ui().warning(title, CS_NAMEEMPTY);
        return false;
    }
    if (characters(name) > width) {
        beep();
        ui().warning(title, CS_NAMETOOLONG.arg(width));
        return false;
    }
    return true;
}

// Checks come first, then the row is positioned, then written, and the node text changes last. A
// refused name or a failed write therefore leaves the old text in the tree.
bool IngredientTree::writechange(const QString& key, const QString& newName) {
    TreeNode* node = nodes_.node(key);
    if (node == nullptr) {
        return false;
    }
    const QString name = nodeText(newName.toStdString());
    const std::int64_t parentId = parentIdOf(node);
    const std::int64_t id = keyId(key);
    if (node->isIngredient()) {
        if (!nameFits(name, kIngredientNameWidth, name) || !validitemlocation(name, parentId)) {
            return false;
        }
        // The location check puts the cursor back where it was, so the row has to be found after
        // it and directly before the write.
        if (!findIngredient(id)) {
            return false;
        }
        if (auto status = ingredients_->replace("name", data::Value(name.toStdString())); !status) {
            fail(status.error(), "writechange");
            return false;
        }
        // Renaming counts as editing: a row with the plain reference image gets the edited one, in
        // the table and on the node alike. Other images are left alone.
        if (ingredients_->integer("image") == kImageReferenceFood) {
            if (auto status =
                    ingredients_->replace("image", data::Value(double{kImageReferenceEdited}));
                !status) {
                fail(status.error(), "writechange");
                return false;
            }
            nodes_.setImage(key, kImageReferenceEdited);
        }
        announce(*ingredients_);
    } else {
        if (!nameFits(name, kGroupNameWidth, name) || !validbranchlocation(name, parentId)) {
            return false;
        }
        if (!findGroup(id)) {
            return false;
        }
        if (auto status = groups_->replace("name", data::Value(name.toStdString())); !status) {
            fail(status.error(), "writechange");
            return false;
        }
        announce(*groups_);
    }
    nodes_.setText(key, name);
    return true;
}

// A same-named ingredient in the same group forbids the name; one in another group only leads to a
// question. Case is ignored, so "Salt" and "SALT" clash.
bool IngredientTree::validitemlocation(const QString& name, std::int64_t parentId) {
    const QString wanted = nodeText(name.toStdString());
    std::optional<std::int64_t> elsewhere;
    {
        KeepPosition keep(*ingredients_);
        const int idField = ingredients_->fieldIndex("id");
        const int parentField = ingredients_->fieldIndex("parentid");
        const int nameField = ingredients_->fieldIndex("name");
        QString clash;
        forEachRow(*ingredients_, [&](const data::Cursor& c) {
            // The scan cannot be broken off from inside the callback, so once a clash is known the
            // remaining rows are passed over.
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
        if (!clash.isEmpty()) {
            beep();
            ui().warning(clash, CS_NAMECANNOTBEUSED);
            return false;
        }
    }
    if (elsewhere) {
        QString text = CS_NAMEEXISTSELSEWHERE;
        // An ingredient has a node only once its group was loaded, so the path is added to the
        // question only when the tree can supply it.
        if (nodes_.contains(ingredientKey(*elsewhere))) {
            text += QStringLiteral("\n\n[") + nodes_.fullPath(ingredientKey(*elsewhere)) +
                    QLatin1Char(']');
        }
        return ui().ask({app::MessageIcon::Question, app::MessageButtons::YesNo, wanted, text}) ==
               app::Answer::Yes;
    }
    return true;
}

bool IngredientTree::validbranchlocation(const QString& name, std::int64_t parentId) {
    const QString wanted = name.trimmed();
    std::optional<std::int64_t> elsewhere;
    QString clash;
    for (const GroupRow& row : readGroups()) {
        if (!sameName(row.name.trimmed(), wanted)) {
            continue;
        }
        // A clash in the same parent decides the matter and ends the loop, even if a match
        // elsewhere was noted earlier. The first match elsewhere is the one named in the question.
        if (row.parentId == parentId) {
            clash = row.name;
            break;
        }
        if (!elsewhere) {
            elsewhere = row.id;
        }
    }
    if (!clash.isEmpty()) {
        beep();
        ui().warning(clash, CS_NAMECANNOTBEUSED);
        return false;
    }
    if (elsewhere) {
        QString text = CS_NAMEEXISTSELSEWHERE;
        if (nodes_.contains(groupKey(*elsewhere))) {
            text +=
                QStringLiteral("\n\n[") + nodes_.fullPath(groupKey(*elsewhere)) + QLatin1Char(']');
        }
        return ui().ask({app::MessageIcon::Question, app::MessageButtons::YesNo, wanted, text}) ==
               app::Answer::Yes;
    }
    return true;
}

// ------------------------------------------------------------------ drops

void IngredientTree::handledrop(const QString& sourceTreeId, const QString& key) {
    // This id marks a drag that began in the tree itself, so `key` names one of its nodes. Any
    // other source is handed to the import callback.
    if (sourceTreeId == QStringLiteral("AMNT")) {
        handleinternaldrop(key);
    } else {
        handlemwdrop(sourceTreeId, key);
    }
}

bool IngredientTree::handlemwdrop(const QString& sourceTreeId, const QString& key) {
    // A missing callback counts as a refusal. The highlight is cleared in both cases, so no node
    // stays marked after the drop.
    const bool taken = neighbours_.importDrop && neighbours_.importDrop(sourceTreeId, key);
    if (!taken) {
        beep();
    }
    nodes_.setDropHighlight({});
    return taken;
}

void IngredientTree::handleinternaldrop(const QString& key) {
    TreeNode* moved = nodes_.node(key);
    // The drop target is the highlighted node, so the highlight must still be set when this runs.
    TreeNode* target = nodes_.dropHighlight();
    if (moved == nullptr || target == nullptr) {
        return;
    }
    // Dropping on an ingredient means dropping into its group. The root and the present parent are
    // no real destinations, and the drop then ends without a change.
    if (target->isIngredient()) {
        target = target->parent;
    }
    if (target == nullptr || target == nodes_.root() || moved->parent == target) {
        nodes_.setDropHighlight({});
        return;
    }
    const QString targetKey = target->key;
    // The target's ingredients must be loaded before the move. If the group were still unloaded, a
    // later `expand` would read the moved row from the table and add its node again.
    expand(targetKey);
    // Cleared first, so that after a failed move the flag speaks of this attempt. It separates a
    // group dropped into its own subtree, which beeps, from other refusals, which stay silent.
    nodes_.CyclicAttempt = false;
    if (!nodes_.move(key, targetKey)) {
        if (nodes_.CyclicAttempt) {
            nodes_.CyclicAttempt = false;
            beep();
        }
        nodes_.setDropHighlight({});
        return;
    }
    const data::Value parentId(static_cast<double>(keyId(targetKey)));
    const std::int64_t id = keyId(key);
    data::Cursor& cursor = moved->isIngredient() ? *ingredients_ : *groups_;
    const bool found = moved->isIngredient() ? findIngredient(id) : findGroup(id);
    if (found) {
        if (auto status = cursor.replace("parentid", parentId); !status) {
            return fail(status.error(), "handleinternaldrop");
        }
        announce(cursor);
    }
    nodes_.setDropHighlight({});
}

// ------------------------------------------------------------------ deleting

bool IngredientTree::nodecontainsingredients(const TreeNode* node) const {
    // The search covers later siblings as well as the node, so callers pass a group's first child
    // to examine all of its contents. Passing the group itself would also count its neighbours.
    if (node == nullptr) {
        return false;
    }
    // The node and the siblings after it, with everything below them; a
    // group whose ingredients are not loaded counts as holding some.
    const TreeNode* parent = node->parent;
    for (std::size_t i = static_cast<std::size_t>(node->row); i < parent->children.size(); ++i) {
        const TreeNode* n = parent->children[i];
        if (n->isIngredient() || n->unloaded) {
            return true;
        }
        if (!n->children.empty() && nodecontainsingredients(n->children.front())) {
            return true;
        }
    }
    return false;
}

bool IngredientTree::subtreeHoldsIngredients(std::int64_t groupId) {
    // Rows as this workspace has them (pending changes included) and, for
    // every row without pending changes here, as stored now: another user
    // may have added or moved an ingredient meanwhile.
    struct Known {
        std::int64_t parentId = 0;
        bool deleted = false;
        bool pending = false;
    };
    // Deleted rows are made visible for this scan so that a pending deletion is known. Otherwise
    // the stored copy of such a row would look like one added by somebody else and block the
    // deletion.
    auto readCursor = [](data::Cursor& cursor) {
        std::unordered_map<std::int64_t, Known> rows;
        KeepPosition keep(cursor);
        cursor.setShowDeleted(true);
        for (bool more = cursor.goTop(); more && !cursor.eof(); more = cursor.skip()) {
            rows[cursor.integer("id")] = {cursor.integer("parentid"), cursor.deleted(),
                                          cursor.rowState() != data::RowState::Unchanged};
        }
        return rows;
    };
    struct Stored {
        std::int64_t id = 0;
        std::int64_t parentId = 0;
    };
    // Reads straight from the database, bypassing the cursors, and returns false after reporting
    // an error.
    auto readStored = [this](const char* sql, std::vector<Stored>& rows) -> bool {
        auto statement = workspace_.database().connection().prepare(sql);
        if (!statement) {
            fail(statement.error(), "subtreeHoldsIngredients");
            return false;
        }
        auto status = statement->forEachRow([&rows](data::Statement& row) {
            rows.push_back({row.columnInt64(0), row.columnInt64(1)});
        });
        if (!status) {
            fail(status.error(), "subtreeHoldsIngredients");
            return false;
        }
        return true;
    };
    const auto groups = readCursor(*groups_);
    const auto ingredients = readCursor(*ingredients_);
    std::vector<Stored> storedGroups;
    std::vector<Stored> storedIngredients;
    if (!readStored("SELECT id, CAST(parentid AS INTEGER) FROM foodgroups WHERE _deleted = 0",
                    storedGroups) ||
        !readStored("SELECT id, CAST(parentid AS INTEGER) FROM nutridat WHERE _deleted = 0",
                    storedIngredients)) {
        return true;  // nothing is deleted on a failed check
    }
    // Parent -> children, from both views of the groups.
    std::unordered_map<std::int64_t, std::vector<std::int64_t>> children;
    for (const auto& [id, row] : groups) {
        if (!row.deleted) {
            children[row.parentId].push_back(id);
        }
    }
    for (const Stored& row : storedGroups) {
        const auto it = groups.find(row.id);
        // A pending local change outweighs the stored row. If group 7 was moved here from 5 to 8,
        // its stored parent 5 is ignored; without a pending change both parents count.
        if (it == groups.end() || !it->second.pending) {
            children[row.parentId].push_back(row.id);
        }
    }
    // An id enters the queue only when it is new to the set, so duplicates from the two views and
    // cycles of parents do no harm.
    std::unordered_set<std::int64_t> subtree{groupId};
    std::deque<std::int64_t> queue{groupId};
    while (!queue.empty()) {
        const std::int64_t parent = queue.front();
        queue.pop_front();
        for (std::int64_t child : children[parent]) {
            if (subtree.insert(child).second) {
                queue.push_back(child);
            }
        }
    }
    for (const auto& [id, row] : ingredients) {
        if (!row.deleted && subtree.count(row.parentId) != 0) {
            return true;
        }
    }
    // Suppose ingredient 12 is unchanged here under group 3, but is now stored under group 5. The
    // loop above misses it when 5 is being deleted, and this one finds it.
    for (const Stored& row : storedIngredients) {
        const auto it = ingredients.find(row.id);
        if ((it == ingredients.end() || !it->second.pending) && subtree.count(row.parentId) != 0) {
            return true;
        }
    }
    return false;
}

// Deletes the given group, all groups below it and the ingredients they hold. It asks nothing, so
// `deletenode` makes its checks first. The deletions are pending like other changes, and the nodes
// are removed by the caller.
void IngredientTree::clearnodes(std::int64_t groupId) {
    std::unordered_set<std::int64_t> cleared;
    std::deque<std::int64_t> queue{groupId};
    // The whole subtree, each group once even where parents form a cycle.
    std::vector<GroupRow> groups = readGroups();
    while (!queue.empty()) {
        const std::int64_t id = queue.front();
        queue.pop_front();
        if (!cleared.insert(id).second) {
            continue;
        }
        for (const GroupRow& row : groups) {
            if (row.parentId == id) {
                queue.push_back(row.id);
            }
        }
    }
    {
        KeepPosition keep(*ingredients_);
        // The rows are copied out before the first deletion, so deleting does not disturb the
        // scan. Each one is then found again by id, because `deleteRow` works on the current row.
        for (const IngredientRow& row : readIngredients(std::nullopt)) {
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

// True means the deletion may go on: either no recipe uses the ingredient or the user agreed. Each
// failure returns false, so an unanswered check deletes nothing.
bool IngredientTree::checkusageandconfirmdelete(const QString& key) {
    const TreeNode* node = nodes_.node(key);
    if (node == nullptr) {
        return false;
    }
    // The join leaves out deleted recipes, and `itemisrecipe = 0` keeps out lines whose `itemid`
    // refers to a recipe with the same number.
    auto statement = workspace_.database().connection().prepare(
        "SELECT g.name FROM recipelist l JOIN recipegroup g ON g.id = l.recipeid AND "
        "g._deleted = 0 WHERE l._deleted = 0 AND l.itemid = ?1 AND l.itemisrecipe = 0");
    if (!statement) {
        fail(statement.error(), "checkusageandconfirmdelete");
        return false;
    }
    if (auto status = statement->bind(1, keyId(key)); !status) {
        fail(status.error(), "checkusageandconfirmdelete");
        return false;
    }
    // One step is enough, as only the existence of a first row matters.
    auto used = statement->step();
    if (!used) {
        fail(used.error(), "checkusageandconfirmdelete");
        return false;
    }
    if (!*used) {
        return true;
    }
    return ui().okCancel(
        CS_DELETECAPTION + QLatin1Char(' ') + node->text + QLatin1Char('?'),
        CS_INGREDIENTUSED + QLatin1Char('\n') + CS_SEEUSAGE + QLatin1Char('\n') + CS_CONFIRMDELETE,
        app::MessageIcon::Question);
}

void IngredientTree::deletenode() {
    TreeNode* node = nodes_.selected();
    if (node == nullptr) {
        beep();
        return;
    }
    // The key and id are copied now, because removing the node later ends the use of `node`.
    const QString key = node->key;
    const std::int64_t id = keyId(key);
    if (node->isIngredient()) {
        if (!checkusageandconfirmdelete(key)) {
            return;
        }
        if (findIngredient(id)) {
            if (auto status = ingredients_->deleteRow(); !status) {
                return fail(status.error(), "deletenode");
            }
            announce(*ingredients_);
        }
        nodes_.remove(key);
        // After the removal another node may be selected. The cursor is moved to its row so that
        // pointer and selection agree again.
        if (const TreeNode* now = nodes_.selected(); now != nullptr && now->isIngredient()) {
            findIngredient(keyId(now->key));
        }
        return;
    }
    // The cheap tests on the tree run first, and the database is read only when they find nothing.
    // An unloaded group counts as occupied at once, since it was marked for having ingredients.
    const bool holds =
        node->unloaded ||
        (!node->children.empty() && nodecontainsingredients(node->children.front())) ||
        subtreeHoldsIngredients(id);
    if (holds) {
        ui().ask({app::MessageIcon::Information, app::MessageButtons::Ok, QString(),
                  CS_GROUPINUSE + QLatin1Char('\n') + CS_DELETEINGREDIENTSFIRST});
        return;
    }
    clearnodes(id);
    nodes_.remove(key);
}

// ------------------------------------------------------------------ saving

bool IngredientTree::hasPendingChanges() const {
    return hasTreeChanges() || (allergenLinks_ != nullptr && allergenLinks_->hasPendingChanges());
}

bool IngredientTree::hasTreeChanges() const {
    return ingredients_->hasPendingChanges() || groups_->hasPendingChanges();
}

void IngredientTree::revertAll() {
    ingredients_->revert(true);
    groups_->revert(true);
    if (allergenLinks_ != nullptr) {
        allergenLinks_->revert(true);
    }
    announceAll();
}

// An empty key means the row the cursor is already on. A row that is new or whose deletion state
// has changed must be stored before it can be edited; if the user agrees, the whole tree is saved,
// not just this row.
bool IngredientTree::isoktoedit(const QString& key) {
    if (!key.isEmpty() && !findIngredient(keyId(key))) {
        return false;
    }
    if (ingredients_->eof()) {
        return false;
    }
    const bool unsaved = ingredients_->rowState() == data::RowState::New ||
                         ingredients_->deletionState() == data::FieldState::Changed ||
                         ingredients_->deletionState() == data::FieldState::NewChanged;
    if (!unsaved) {
        return true;
    }
    const QString title = nodeText(ingredients_->text("name"));
    if (!ui().okCancel(title, CS_NOTSAVEDYET, app::MessageIcon::Question)) {
        return false;
    }
    // The user has just agreed, so `force` skips the second question.
    return commitchanges(false, true);
}

// Returns true when nothing is left pending, whether saved, dropped or absent from the start, and
// false when the user cancels or the save fails. A caller that closes on true therefore leaves no
// changes behind.
bool IngredientTree::commitchanges(bool closing, bool force) {
    if (!hasPendingChanges()) {
        return true;
    }
    app::Answer answer = app::Answer::Cancel;
    // After a fatal error the changes are dropped without asking, and this comes before `force`,
    // so even a forced call does not store them.
    if (neighbours_.hadFatalError && neighbours_.hadFatalError()) {
        answer = app::Answer::No;
    } else if (force) {
        // Only the closing question offers No, which discards the changes. Otherwise the choice is
        // save or cancel, and cancel keeps them pending.
        answer = app::Answer::Yes;
    } else if (closing) {
        answer = ui().questionYesNoCancel(CS_NDATACAPTION, CS_SAVETREE);
    } else {
        answer = ui().okCancel(CS_NDATACAPTION, CS_SAVETREE, app::MessageIcon::Question)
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
    // All three tables or none: a refusal of any store rolls back the
    // others, and every change stays pending.
    auto refuse = [this](const data::Error& error) {
        workspace_.rollback();
        beep();
        ui().warning(CS_NDATACAPTION,
                     error.code == data::ErrorCode::Conflict ? CS_SAVECONFLICT : CS_SAVEFAILED);
        return false;
    };
    if (auto status = workspace_.beginTransaction(); !status) {
        return refuse(status.error());
    }
    for (data::Cursor* cursor : {ingredients_, groups_, allergenLinks_}) {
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
    // Announced only after the transaction has ended, so listeners do not reread rows that might
    // still be rolled back.
    announceAll();
    if (neighbours_.suggestUpdate) {
        neighbours_.suggestUpdate();
    }
    return true;
}

// ------------------------------------------------------------------ finding

bool IngredientTree::jumptoitem(std::int64_t ingredientId) {
    const QString key = ingredientKey(ingredientId);
    if (!nodes_.contains(key)) {
        if (!findIngredient(ingredientId)) {
            ui().information(CS_NDATACAPTION, CS_MISSINGITEM);
            return false;
        }
        const QString parentKey = groupKey(ingredients_->integer("parentid"));
        if (!nodes_.contains(parentKey)) {
            ui().information(CS_NDATACAPTION, CS_ORPHANEDITEM);
            return false;
        }
        expand(parentKey);
    }
    // Looked up again because `expand` may have just added it. It can still be absent if the group
    // was already loaded before the row appeared.
    TreeNode* node = nodes_.node(key);
    if (node == nullptr) {
        ui().information(CS_NDATACAPTION, CS_MISSINGITEM);
        return false;
    }
    // Every group above it opens, so that it can be seen.
    std::vector<QString> above;
    for (TreeNode* n = node->parent; n != nullptr && n != nodes_.root(); n = n->parent) {
        above.push_back(n->key);
    }
    // The keys were gathered from the bottom up, so walking them backwards opens the outermost
    // group first.
    for (auto it = above.rbegin(); it != above.rend(); ++it) {
        expand(*it);
    }
    nodes_.setSelected(key);
    // Needed even though the row may have been found above: when the node was already in the tree,
    // nothing so far has positioned the cursor.
    findIngredient(ingredientId);
    return true;
}

// Returns the selected ingredient's fields as name and value pairs, without the two that fix its
// identity and place in the tree. The result is empty when no ingredient is selected or its row is
// not found.
std::vector<std::pair<std::string, data::Value>> IngredientTree::getnodedata() {
    std::vector<std::pair<std::string, data::Value>> record;
    const TreeNode* node = nodes_.selected();
    if (node == nullptr || !node->isIngredient() || !findIngredient(keyId(node->key))) {
        return record;
    }
    for (const data::FieldDef& field : ingredients_->fields()) {
        if (field.name != "id" && field.name != "parentid") {
            record.emplace_back(field.name, ingredients_->value(field.name));
        }
    }
    return record;
}

// Walks a path of group names from the top, reusing groups that exist and appending the others,
// and returns the id of the last one. For "Fruit", "Dried" with only "Fruit" present as id 4, it
// appends "Dried" with parent 4. An empty list or a failure gives 0.
std::int64_t IngredientTree::copytree(const QStringList& namesFromTop) {
    std::int64_t parent = 0;
    for (const QString& rawName : namesFromTop) {
        const QString name = rawName.trimmed();
        std::optional<std::int64_t> found;
        for (const GroupRow& row : readGroups()) {
            // Unlike the rename checks, this comparison respects case, so "fruit" does not match
            // an existing "Fruit".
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
                if (auto status = groups_->replace(field, value); !status) {
                    fail(status.error(), "copytree");
                    return 0;
                }
            }
            // The id is read from the new row, which is still current, because the node key and
            // the next level's parent both need it.
            found = groups_->integer("id");
            announce(*groups_);
            nodes_.add(parent == 0 ? QString() : groupKey(parent),
                       {groupKey(*found), name, kImageReferenceGroup, true, false});
        }
        parent = *found;
    }
    return parent;
}

}  // namespace almanor::ingredients
