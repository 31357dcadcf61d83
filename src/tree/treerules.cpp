/*
 * Reads table rows into tree nodes, moves nodes, and stores or discards the changes that the
 * tree's tables hold pending. Rows travel in two steps: readRows copies them out of a cursor, then
 * addLevels turns the copies into nodes from a starting heading downwards. Saving goes through
 * saveAll, which saveRowFirst also uses, over the list given to setTables; until that list is set
 * nothing counts as pending. Both a finished save and a revert end by telling the notifier that
 * each table has changed.
 */
#include "tree/treerules.h"

#include <deque>
#include <unordered_map>
#include <utility>

#include "ui/errorreport.h"

namespace almanor::ingredients {

TreeRules::TreeRules(const char* className, data::Workspace& workspace, TreeNodes& nodes,
                     TreeNeighbours neighbours, TreeSaveTexts saveTexts,
                     KeepPosition::DeletedRow deletedRow)
    : className_(className),
      workspace_(workspace),
      nodes_(nodes),
      neighbours_(std::move(neighbours)),
      saveTexts_(std::move(saveTexts)),
      deletedRow_(deletedRow) {
    // This sets the flag and nothing more: nodes already at the top level are not reordered.
    nodes_.setRootSorted(true);
}

app::Interaction& TreeRules::ui() const {
    return neighbours_.interaction != nullptr ? *neighbours_.interaction : app::ui();
}

void TreeRules::beep() {
    ui().beep();
}

void TreeRules::fail(const data::Error& error, const char* method) {
    // An error without an engine code is reported as its own code plus one, so an enumerator of
    // value 0 goes out as 1 and not as 0.
    app::fatalError(error.engineCode != 0 ? error.engineCode : static_cast<int>(error.code) + 1,
                    QString::fromStdString(error.describe()), 0,
                    QString::fromLatin1(className_) + QLatin1Char('.') + QLatin1String(method));
}

void TreeRules::announce(const data::Cursor& cursor) {
    // At the end of the table there is no current row to name, so nothing is announced.
    if (notifier_ != nullptr && !cursor.eof()) {
        notifier_->announceRowChanged(QString::fromStdString(cursor.alias()), cursor.recno());
    }
}

void TreeRules::announceAll() {
    if (notifier_ == nullptr) {
        return;
    }
    for (const data::Cursor* cursor : tables_) {
        if (cursor != nullptr) {
            notifier_->announceRowsReset(QString::fromStdString(cursor->alias()));
        }
    }
}

// A failure goes to the fatal-error routine and nothing is announced. The announcement uses the
// `recno` passed in, so it does not depend on where the cursor stands.
void TreeRules::followStored(data::Cursor& cursor, std::int64_t recno) {
    if (auto status = cursor.followStored(recno); !status) {
        return fail(status.error(), "followstored");
    }
    if (notifier_ != nullptr) {
        notifier_->announceRowChanged(QString::fromStdString(cursor.alias()), recno);
    }
}

// The node must not be null. A child of "A12" gives 12; a top-level node, and the invisible root
// itself, give 0.
std::int64_t TreeRules::parentIdOf(const TreeNode* node) const {
    const TreeNode* parent = node->parent;
    return parent == nullptr || parent == nodes_.root() ? 0 : keyId(parent->key);
}

std::vector<TreeRow> TreeRules::readRows(data::Cursor& cursor,
                                         std::optional<std::int64_t> parentId) const {
    std::vector<TreeRow> rows;
    // This has to stand before the scan, which moves the cursor, and has to be a named object that
    // lives until the function returns.
    KeepPosition keep(cursor, deletedRow_);
    const int id = cursor.fieldIndex("id");
    const int parent = cursor.fieldIndex("parentid");
    const int name = cursor.fieldIndex("name");
    const int image = cursor.fieldIndex("image");
    // Space is reserved only for a full read; with a parent given, the visible count could be far
    // more than the rows kept.
    if (!parentId) {
        rows.reserve(cursor.visibleCount());
    }
    forEachRow(cursor, [&](const data::Cursor& c) {
        const std::int64_t parentOfRow = data::valueInteger(c.value(parent));
        if (parentId && parentOfRow != *parentId) {
            return;
        }
        rows.push_back({data::valueInteger(c.value(id)), parentOfRow,
                        withoutTrailingBlanks(data::valueText(c.value(name))),
                        static_cast<int>(data::valueInteger(c.value(image)))});
    });
    return rows;
}

// Works breadth first. With rows 5 (parent 0) and 7 (parent 5), both headings, and `fromId` 0, the
// first round adds "A5" at the top and queues 5, and the second adds "A7" under "A5".
void TreeRules::addLevels(const std::vector<TreeRow>& rows, std::int64_t fromId,
                          const std::function<NewNode(const TreeRow&)>& toNode) {
    // The map holds pointers into `rows`, which must stay unchanged until the loop is done.
    std::unordered_map<std::int64_t, std::vector<const TreeRow*>> byParent;
    for (const TreeRow& row : rows) {
        byParent[row.parentId].push_back(&row);
    }
    // The start counts as visited, so a cycle leading back to it ends there. Of two rows with the
    // same id, the first one reached wins.
    std::unordered_set<std::int64_t> visited{fromId};
    std::deque<std::int64_t> queue{fromId};
    while (!queue.empty()) {
        const std::int64_t parent = queue.front();
        queue.pop_front();
        const auto it = byParent.find(parent);
        if (it == byParent.end()) {
            continue;
        }
        std::vector<NewNode> children;
        children.reserve(it->second.size());
        for (const TreeRow* row : it->second) {
            if (!visited.insert(row->id).second) {
                continue;
            }
            children.push_back(toNode(*row));
            // Only headings are queued, so rows below any other kind of node are left out.
            if (children.back().key.startsWith(QLatin1Char('A'))) {
                queue.push_back(row->id);
            }
        }
        // The parent must already be in the store. Each level is added before its headings leave
        // the queue, but a non-zero `fromId` needs its own "A" node beforehand, or nothing is
        // added.
        nodes_.addChildren(parent == 0 ? QString() : QStringLiteral("A%1").arg(parent),
                           std::move(children));
    }
}

// `fromId` is in the result even when no row has that id, and `below` is not asked about it. Every
// id found costs a full pass over `rows`.
std::unordered_set<std::int64_t> TreeRules::subtreeOf(
    const std::vector<TreeRow>& rows, std::int64_t fromId,
    const std::function<bool(const TreeRow&)>& below) {
    std::unordered_set<std::int64_t> subtree;
    std::deque<std::int64_t> queue{fromId};
    while (!queue.empty()) {
        const std::int64_t id = queue.front();
        queue.pop_front();
        // An id may be queued more than once; the second time it is dropped here, which also ends
        // cycles.
        if (!subtree.insert(id).second) {
            continue;
        }
        for (const TreeRow& row : rows) {
            if (row.parentId == id && (!below || below(row))) {
                queue.push_back(row.id);
            }
        }
    }
    return subtree;
}

std::unordered_set<std::int64_t> TreeRules::reachableFrom(
    const std::unordered_map<std::int64_t, std::vector<std::int64_t>>& children,
    std::int64_t fromId) {
    std::unordered_set<std::int64_t> reached{fromId};
    std::deque<std::int64_t> queue{fromId};
    while (!queue.empty()) {
        const auto below = children.find(queue.front());
        queue.pop_front();
        if (below == children.end()) {
            continue;
        }
        for (std::int64_t child : below->second) {
            // Ids are marked when queued, so each enters the queue once.
            if (reached.insert(child).second) {
                queue.push_back(child);
            }
        }
    }
    return reached;
}

// Depth first, starting at the node's own `row`: from row 1 of three siblings it tests rows 1 and
// 2 with all below them, but not row 0. The node must have a parent, so the invisible root cannot
// be passed.
bool TreeRules::anyFrom(const TreeNode* node, const std::function<bool(const TreeNode&)>& holds) {
    if (node == nullptr) {
        return false;
    }
    const TreeNode* parent = node->parent;
    for (std::size_t i = static_cast<std::size_t>(node->row); i < parent->children.size(); ++i) {
        const TreeNode* n = parent->children[i];
        if (holds(*n)) {
            return true;
        }
        if (!n->children.empty() && anyFrom(n->children.front(), holds)) {
            return true;
        }
    }
    return false;
}

bool TreeRules::moveNode(const QString& key, const QString& targetKey) {
    // Cleared first, or a flag left by an earlier refusal would make this move beep.
    nodes_.cyclicAttempt = false;
    if (nodes_.move(key, targetKey)) {
        return true;
    }
    if (nodes_.cyclicAttempt) {
        nodes_.cyclicAttempt = false;
        beep();
    }
    nodes_.setDropHighlight({});
    return false;
}

// ------------------------------------------------------------------ saving

bool TreeRules::hasPendingChanges() const {
    for (const data::Cursor* cursor : tables_) {
        if (cursor != nullptr && cursor->hasPendingChanges()) {
            return true;
        }
    }
    return false;
}

void TreeRules::revertAll() {
    for (data::Cursor* cursor : tables_) {
        if (cursor != nullptr) {
            cursor->revert(true);
        }
    }
    announceAll();
}

bool TreeRules::saveRowFirst(const data::Cursor& cursor, const QString& title,
                             const QString& text) {
    if (cursor.eof()) {
        return false;
    }
    // Only a new row or a changed deletion mark asks the question; pending edits to the fields of
    // a stored row pass without one.
    const bool unsaved = cursor.rowState() == data::RowState::New ||
                         cursor.deletionState() == data::FieldState::Changed ||
                         cursor.deletionState() == data::FieldState::NewChanged;
    if (!unsaved) {
        return true;
    }
    if (!ui().okCancel(title, text, app::MessageIcon::Question)) {
        return false;
    }
    // Stores every pending table, not just this row, and forces it because the user has just
    // agreed.
    return saveAll(false, true);
}

// True means nothing was pending, or all of it was stored or discarded. False means cancelled or
// refused, with the changes still pending.
bool TreeRules::saveAll(bool closing, bool force) {
    if (!hasPendingChanges()) {
        return true;
    }
    app::Answer answer = app::Answer::Cancel;
    // Tested before `force`, so after a fatal error even a forced save discards.
    if (neighbours_.hadFatalError && neighbours_.hadFatalError()) {
        answer = app::Answer::No;
    } else if (force) {
        answer = app::Answer::Yes;
    } else if (closing) {
        answer = ui().questionYesNoCancel(saveTexts_.title, saveTexts_.question);
    } else {
        answer = ui().okCancel(saveTexts_.title, saveTexts_.question, app::MessageIcon::Question)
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
    // Every table or none: a refusal of any store rolls back the others, and
    // every change stays pending.
    auto refuse = [this](const data::Error& error) {
        // Rolled back before the warning, so no transaction stays open while the message waits for
        // the user.
        workspace_.rollback();
        beep();
        ui().warning(saveTexts_.title, error.code == data::ErrorCode::Conflict ? saveTexts_.conflict
                                                                               : saveTexts_.failed);
        return false;
    };
    if (auto status = workspace_.beginTransaction(); !status) {
        return refuse(status.error());
    }
    for (data::Cursor* cursor : tables_) {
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
    // Announced after the transaction has ended, so other screens never hear of rows that are
    // rolled back.
    announceAll();
    if (neighbours_.suggestUpdate) {
        neighbours_.suggestUpdate();
    }
    return true;
}

}  // namespace almanor::ingredients
