/*
 * Reads the formatting table into a WordTable in memory. loadWordTable picks an unused alias,
 * opens the table, reads it and closes it; readWordTable alone serves a caller that keeps its own
 * cursor open.
 */
#include "allergens/core/wordstore.h"

namespace almanor::allergens {

WordTable readWordTable(const data::Cursor& lookup) {
    WordTable table;
    for (std::int64_t recno : lookup.visibleRecords()) {
        auto row = lookup.row(recno);
        if (!row) {
            continue;
        }
        const double action = data::valueNumber(row->value("action"));
        // Compared as a double before the cast, so a stored 1.5 drops the row instead of being cut
        // to 1.
        if (action != 0 && action != 1 && action != 2) {
            continue;
        }
        table.add(row->text("in"), static_cast<WordAction>(static_cast<int>(action)),
                  row->text("out"));
    }
    return table;
}

std::string freeAlias(const data::Workspace& workspace, const std::string& stem) {
    if (workspace.cursor(stem) == nullptr) {
        return stem;
    }
    // With WordTable and WordTable2 in use, n = 3 gives WordTable3.
    for (int n = 2;; ++n) {
        std::string alias = stem + std::to_string(n);
        if (workspace.cursor(alias) == nullptr) {
            return alias;
        }
    }
}

data::Result<WordTable> loadWordTable(data::Workspace& workspace) {
    const std::string alias = freeAlias(workspace, "WordTable");
    auto cursor = workspace.use(kWordTableName, alias, {false, data::Buffering::None, kWordOrder});
    if (!cursor) {
        return cursor.error();
    }
    WordTable table = readWordTable(**cursor);
    workspace.close(alias);
    return table;
}

}  // namespace almanor::allergens
