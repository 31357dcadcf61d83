// What the rules of every tree share (the ingredient tree, the recipe tree,
// and through the ingredient tree the reference tree): the workspace and the
// TreeNodes store they work on, the tables they keep pending and store
// together, the fatal-error routing, the beep and the messages through the
// one interaction, the announcements on the workspace's notifier, and the
// rows read for the nodes. Each tree keeps its own rules (its save, its edit
// checks, its jump to an item, ...) and calls these.
#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "data/cursor.h"
#include "data/workspace.h"
#include "tree/keepposition.h"
#include "tree/treenodes.h"
#include "ui/datagateway.h"
#include "ui/interaction.h"

namespace almanor::ingredients {

// What every tree asks of the program around it; each may be left empty.
struct TreeNeighbours {
    std::function<bool()> hadFatalError;
    std::function<void()> suggestUpdate;  // the open recipe editor's suggestUpdate
    // The rename dialog: the new name, or the old one when cancelled.
    std::function<QString(const QString& name, int maxLength)> rename;
    // Every message, question and beep; null: the one in use.
    app::Interaction* interaction = nullptr;
};

// The captions and messages of a tree's save.
struct TreeSaveTexts {
    QString title;
    QString question;  // the save question (Yes/No/Cancel closing, else OK/Cancel)
    QString conflict;  // another user changed a row meanwhile
    QString failed;    // any other refused write
};

// One row of a tree's table as its node shows it.
struct TreeRow {
    std::int64_t id = 0;
    std::int64_t parentId = 0;
    QString name;  // without trailing blanks
    int image = 0;
};

class TreeRules {
  public:
    data::Workspace& workspace() const { return workspace_; }
    // Where the tree announces what it wrote to the other screens of its
    // workspace; may stay null.
    void setNotifier(app::WorkspaceNotifier* notifier) { notifier_ = notifier; }
    TreeNodes& nodes() const { return nodes_; }

    // Whether any of the tree's tables has pending changes.
    bool hasPendingChanges() const;
    // Discards every pending change of the tree's tables.
    void revertAll();

    // The id in a node's key (a letter and the id).
    static std::int64_t keyId(const QString& key) { return key.mid(1).toLongLong(); }

    // The fields a tree reads its rows with (a node's key, parent, text and
    // picture); the rest of a row is read when a screen opens it.
    static std::vector<std::string> nodeFields() { return {"id", "parentid", "name", "image"}; }

  protected:
    // `className` names the tree in fatal-error reports; `deletedRow` is the
    // tree's rule for the positions it keeps while reading rows.
    TreeRules(const char* className, data::Workspace& workspace, TreeNodes& nodes,
              TreeNeighbours neighbours, TreeSaveTexts saveTexts,
              KeepPosition::DeletedRow deletedRow);
    ~TreeRules() = default;

    // The tree's tables in the order they are stored; null ones (an absent
    // table) are skipped.
    void setTables(std::initializer_list<data::Cursor*> tables) { tables_ = tables; }

    const TreeNeighbours& neighbours() const { return neighbours_; }
    app::Interaction& ui() const;
    void beep();
    // An unexpected failure: to the fatal-error routine, as "Class.method".
    void fail(const data::Error& error, const char* method);
    // Announces the cursor's current row, or every row of the tables.
    void announce(const data::Cursor& cursor);
    void announceAll();

    // Takes the stored row that another window of the program wrote into
    // the cursor (Cursor::followStored) and announces it.
    void followStored(data::Cursor& cursor, std::int64_t recno);

    // The id of the node's parent, 0 at the top level.
    std::int64_t parentIdOf(const TreeNode* node) const;
    // Every visible row of `id`, `parentid`, `name` and `image` in the
    // cursor's order (only those under `parentId` when given); the cursor's
    // position is kept.
    std::vector<TreeRow> readRows(data::Cursor& cursor,
                                  std::optional<std::int64_t> parentId = std::nullopt) const;

    // Adds the rows below the heading `fromId` (0: the top) to the nodes,
    // level by level: each row becomes the node `toNode` makes of it, and the
    // rows below a heading node ("A" and the id) follow. A row whose parent is
    // missing, or that lies on a cycle of parents, is not reached and not
    // shown.
    void addLevels(const std::vector<TreeRow>& rows, std::int64_t fromId,
                   const std::function<NewNode(const TreeRow&)>& toNode);
    // The ids of `fromId` and of the rows below it (through the rows `below`
    // allows, every row when empty), each once even where parents form a
    // cycle.
    static std::unordered_set<std::int64_t> subtreeOf(
        const std::vector<TreeRow>& rows, std::int64_t fromId,
        const std::function<bool(const TreeRow&)>& below = {});
    // `fromId` and every id reached from it through `children` (parent ->
    // children), each once even where parents form a cycle.
    static std::unordered_set<std::int64_t> reachableFrom(
        const std::unordered_map<std::int64_t, std::vector<std::int64_t>>& children,
        std::int64_t fromId);
    // Whether `holds` is true of the node, of a later sibling or of anything
    // below them.
    static bool anyFrom(const TreeNode* node, const std::function<bool(const TreeNode&)>& holds);
    // Moves the node under `targetKey` in the nodes; a refused move clears
    // the drop highlight, and one under the node's own subtree beeps.
    bool moveNode(const QString& key, const QString& targetKey);

    // Whether editing the current row may go on: false at the end, true when
    // the row is stored; a new or deleted-marked row is saved first (forced),
    // after the question `title`/`text`.
    bool saveRowFirst(const data::Cursor& cursor, const QString& title, const QString& text);
    // The save: with `force` without asking, when `closing` Yes/No/Cancel,
    // else OK/Cancel; after a fatal error the changes are discarded. Every
    // table in one transaction: a refusal rolls back, beeps, says why and
    // keeps every change pending. Then the announcements and suggestUpdate.
    bool saveAll(bool closing, bool force);

  private:
    const char* className_;
    data::Workspace& workspace_;
    TreeNodes& nodes_;
    TreeNeighbours neighbours_;
    TreeSaveTexts saveTexts_;
    KeepPosition::DeletedRow deletedRow_;
    std::vector<data::Cursor*> tables_;
    app::WorkspaceNotifier* notifier_ = nullptr;
};

}  // namespace almanor::ingredients
