/*
 * Draws record ids from a counter row per table and edits small settings inside field comments.
 * nextId, reserveIds and createKeysRow share one path: resolveTarget checks the table against the
 * catalog and quotes its names, underKeyLock shuts out other allocators, and ensureKeysRow finds
 * or creates the counter row. The counter is only a starting point, since both allocating
 * functions also look at the ids that rows hold before they advance it. The lock is taken before
 * the transaction and outlives its commit, so the next holder sees the advanced counter. The key
 * conversions and the comment settings use none of this.
 */
#include "data/keys.h"

#include <algorithm>
#include <limits>
#include <optional>

#include "data/schema.h"
#include "data/sql.h"
#include "data/text.h"
#include "data/uselock.h"

namespace almanor::data {

// ---------------------------------------------------------------- node keys

std::string keyFromId(std::int64_t id) {
    return "A" + std::to_string(id);
}

// Skips the first character whatever it is, then blanks and one optional sign, and reads digits up
// to the first other character: "A 12x" gives 12, "A-5" gives -5. A key of fewer than two
// characters gives 0.
std::int64_t idFromKey(std::string_view key) {
    if (key.size() < 2) {
        return 0;
    }
    std::string_view rest = key.substr(1);
    std::size_t i = 0;
    while (i < rest.size() && rest[i] == ' ') {
        ++i;
    }
    bool negative = false;
    if (i < rest.size() && (rest[i] == '-' || rest[i] == '+')) {
        negative = rest[i] == '-';
        ++i;
    }
    std::int64_t number = 0;
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    for (; i < rest.size() && rest[i] >= '0' && rest[i] <= '9'; ++i) {
        int digit = rest[i] - '0';
        // Tests before multiplying, as signed overflow is undefined: number * 10 + digit fits
        // exactly when number is at most (kMax - digit) / 10. The magnitude therefore never
        // exceeds kMax, and negating it below cannot overflow.
        if (number > (kMax - digit) / 10) {
            return 0;  // no key's number is that long
        }
        number = number * 10 + digit;
    }
    return negative ? -number : number;
}

// ---------------------------------------------------------------- ids

namespace {

constexpr std::string_view kKeysTable = "keys";
// Ids are stored in 32-bit integer fields; `nextkey` must fit one too.
constexpr std::int64_t kLastId = std::numeric_limits<std::int32_t>::max() - 1;

// A table checked against the catalog, with the names its statements use.
struct KeyTarget {
    std::string table;     // the catalog's name
    std::string tableSql;  // quoted table name
    std::string idSql;     // quoted id field
    std::string keysSql;   // quoted keys table
    std::string keyName;   // the value of keys.table for it
};

// Every name that later goes into SQL text comes from the catalog and is quoted here; the caller's
// spelling serves only for the lookup and the error message.
Result<KeyTarget> resolveTarget(const Database& db, std::string_view table) {
    const TableDef* def = db.table(table);
    if (def == nullptr) {
        return makeError(ErrorCode::NotFound,
                         message(ALMANOR_TEXT("almanor::data", "no table %1 in the database"),
                                 {std::string(table)}));
    }
    // The allocation compares ids and adds to them as integers, so an id field of another type is
    // refused.
    const FieldDef* id = def->field("id");
    if (id == nullptr || id->type != FieldType::Integer) {
        return makeError(ErrorCode::InvalidArgument, "table " + def->name + " has no integer id");
    }
    const TableDef* keys = db.table(kKeysTable);
    // A missing keys table also leaves keyField null, so the test below stops before it would
    // dereference keys.
    const FieldDef* keyField = keys != nullptr ? keys->field("table") : nullptr;
    if (keyField == nullptr || keys->field("nextkey") == nullptr) {
        return makeError(ErrorCode::NotFound, "the database has no keys table");
    }
    KeyTarget target;
    target.table = def->name;
    auto tableSql = quoteIdentifier(def->name);
    if (!tableSql) {
        return tableSql.error();
    }
    auto idSql = quoteIdentifier(id->name);
    if (!idSql) {
        return idSql.error();
    }
    auto keysSql = quoteIdentifier(keys->name);
    if (!keysSql) {
        return keysSql.error();
    }
    // Stored as the field holds it, so that lookups match what was written.
    auto keyName = conformValue(*keyField, Value(toUpper(def->name)));
    if (!keyName) {
        return keyName.error();
    }
    target.tableSql = std::move(*tableSql);
    target.idSql = std::move(*idSql);
    target.keysSql = std::move(*keysSql);
    target.keyName = valueText(*keyName);
    return target;
}

// The counter as read: recno addresses the same row again in the later UPDATE, nextkey is where
// the search for a free id starts.
struct KeysRow {
    std::int64_t recno = 0;
    std::int64_t nextkey = 0;
};

// Should several live rows name the same table, the lowest record number wins, so each call works
// on the same one.
Result<std::optional<KeysRow>> findKeysRow(Connection& c, const KeyTarget& target) {
    // The first live row, as a seek on the `table` tag would find it.
    auto find =
        c.prepare("SELECT " + std::string(kRecnoColumn) + ", nextkey FROM " + target.keysSql +
                  " WHERE \"table\" = ? AND " + std::string(kDeletedColumn) + " = 0 ORDER BY " +
                  std::string(kRecnoColumn) + " LIMIT 1");
    if (!find) {
        return find.error();
    }
    ALMANOR_TRY(find->bind(1, std::string_view(target.keyName)));
    auto row = find->step();
    if (!row) {
        return row.error();
    }
    // No row is an ordinary outcome, not an error: the empty optional tells ensureKeysRow to
    // create one.
    if (!*row) {
        return std::optional<KeysRow>();
    }
    return std::optional<KeysRow>(KeysRow{find->columnInt64(0), find->columnInt64(1)});
}

// Finds the table's keys row or creates it from the table's highest id. Runs
// inside the caller's write transaction, under its KeyLock.
Result<KeysRow> ensureKeysRow(Connection& c, const KeyTarget& target) {
    auto found = findKeysRow(c, target);
    if (!found) {
        return found.error();
    }
    // An existing row is returned as it stands, even if its nextkey lags behind the table; nextId
    // and reserveIds do the catching up.
    if (*found) {
        return **found;
    }
    // Deleted rows count: their ids are never handed out again.
    auto highest = c.prepare("SELECT max(" + target.idSql + ") FROM " + target.tableSql);
    if (!highest) {
        return highest.error();
    }
    auto row = highest->step();
    if (!row) {
        return row.error();
    }
    std::int64_t first = 1;
    // max() over an empty table still yields one row, holding NULL, so the null test is what keeps
    // first at 1.
    if (*row && !highest->columnIsNull(0)) {
        std::int64_t top = highest->columnInt64(0);
        // A highest id of 41 gives 42, and -7 gives 1 because ids start there. From kLastId upward
        // the counter becomes kLastId + 1, which still fits the field and which both allocating
        // functions answer with "no ids left".
        first = top < kLastId ? std::max<std::int64_t>(top + 1, 1) : kLastId + 1;
    }
    auto insert =
        c.prepare("INSERT INTO " + target.keysSql + " (\"table\", nextkey) VALUES (?, ?)");
    if (!insert) {
        return insert.error();
    }
    ALMANOR_TRY(insert->bind(1, std::string_view(target.keyName)));
    ALMANOR_TRY(insert->bind(2, first));
    // The new row's id serves as its recno, so callers can update the row without looking it up
    // again.
    auto id = insert->insertReturningId();
    if (!id) {
        return id.error();
    }
    return KeysRow{*id, first};
}

// Runs `work` under the table's KeyLock and one immediate write transaction,
// committed before the lock is released.
template <typename Work>
auto underKeyLock(Database& db, const KeyTarget& target, Work work)
    -> decltype(work(db.connection())) {
    Connection& c = db.connection();
    // Tested before inTransaction, so that a transaction open for the creation does not lead to
    // the refusal below.
    if (db.inCreation()) {
        // A database being made: nobody sees it before its creation commits.
        return work(c);
    }
    if (c.inTransaction()) {
        // The allocation must be committed at once, which an open transaction
        // of this connection would hold back.
        return makeError(ErrorCode::InvalidArgument,
                         "ids of " + target.table + " cannot be drawn inside a transaction");
    }
    // Declared before tx and therefore destroyed after it: on every way out the transaction has
    // committed or rolled back before another allocator can get the lock.
    auto keyLock = KeyLock::acquire(db.directory(), target.table);
    if (!keyLock) {
        return keyLock.error();
    }
    auto tx = Transaction::begin(c, Transaction::Mode::Exclusive);
    if (!tx) {
        return tx.error();
    }
    auto result = work(c);
    if (!result) {
        return result;  // the transaction rolls back
    }
    // A failed commit is returned instead of the result, so the caller never receives an id whose
    // counter update was not stored.
    ALMANOR_TRY(tx->commit());
    return result;
}

}  // namespace

Result<std::int64_t> nextId(Database& db, std::string_view table) {
    auto target = resolveTarget(db, table);
    if (!target) {
        return target.error();
    }
    // The counter is read, checked against the table and advanced in one callback, hence in one
    // transaction; an error at any step undoes a keys row created on the way.
    return underKeyLock(db, *target, [&](Connection& c) -> Result<std::int64_t> {
        auto keys = ensureKeysRow(c, *target);
        if (!keys) {
            return keys.error();
        }
        // Has no condition on the deleted mark, so the id of a deleted row counts as taken too.
        auto used = c.prepare("SELECT 1 FROM " + target->tableSql + " WHERE " + target->idSql +
                              " = ? LIMIT 1");
        if (!used) {
            return used.error();
        }
        // Ids are positive: a nextkey of 0 (or below) moves on to 1.
        std::int64_t candidate = std::max<std::int64_t>(keys->nextkey, 1);
        // With nextkey 5 and rows holding 5 and 6, the loop stops at 7 and stores 8. Gaps below
        // nextkey are not searched.
        for (;; ++candidate) {
            // Checked on every pass, as skipping taken ids can run into the limit. It also ensures
            // that the candidate + 1 stored below fits the field.
            if (candidate > kLastId) {
                return makeError(
                    ErrorCode::FieldWidth,
                    message(ALMANOR_TEXT("almanor::data", "no ids left for %1"), {target->table}));
            }
            // The statement is reused for each candidate and must be reset before a new value can
            // be bound.
            ALMANOR_TRY(used->reset());
            ALMANOR_TRY(used->bind(1, candidate));
            auto taken = used->step();
            if (!taken) {
                return taken.error();
            }
            if (!*taken) {
                break;
            }
        }
        // Addressed by record number, so exactly the row that was read is advanced, whatever other
        // rows name the table.
        auto advance = c.prepare("UPDATE " + target->keysSql + " SET nextkey = ? WHERE " +
                                 std::string(kRecnoColumn) + " = ?");
        if (!advance) {
            return advance.error();
        }
        ALMANOR_TRY(advance->bind(1, candidate + 1));
        ALMANOR_TRY(advance->bind(2, keys->recno));
        ALMANOR_TRY(advance->run());
        return candidate;
    });
}

// Takes the block from beyond the highest id instead of probing each number, so one query is
// enough for any count.
Result<std::int64_t> reserveIds(Database& db, std::string_view table, std::int64_t count) {
    auto target = resolveTarget(db, table);
    if (!target) {
        return target.error();
    }
    return underKeyLock(db, *target, [&](Connection& c) -> Result<std::int64_t> {
        auto keys = ensureKeysRow(c, *target);
        if (!keys) {
            return keys.error();
        }
        // Past every id a row holds, deleted or not, so the block is free.
        auto highest = c.prepare("SELECT max(" + target->idSql + ") FROM " + target->tableSql);
        if (!highest) {
            return highest.error();
        }
        auto row = highest->step();
        if (!row) {
            return row.error();
        }
        // The larger of the counter and the highest id + 1 wins: nextkey 10, highest id 14 and a
        // count of 5 give the block 15 to 19 and a new nextkey of 20.
        std::int64_t first = std::max<std::int64_t>(keys->nextkey, 1);
        if (*row && !highest->columnIsNull(0)) {
            first = std::max(first, highest->columnInt64(0) + 1);
        }
        // kLastId - first + 1 is the number of ids left; comparing that with count avoids
        // computing first + count, which could overflow for a huge count. At first == kLastId a
        // count of 1 still passes and 2 is refused. A count of 0 passes as well: the returned id
        // is then not reserved.
        if (count < 0 || first > kLastId || kLastId - first + 1 < count) {
            return makeError(
                ErrorCode::FieldWidth,
                message(ALMANOR_TEXT("almanor::data", "no ids left for %1"), {target->table}));
        }
        auto advance = c.prepare("UPDATE " + target->keysSql + " SET nextkey = ? WHERE " +
                                 std::string(kRecnoColumn) + " = ?");
        if (!advance) {
            return advance.error();
        }
        ALMANOR_TRY(advance->bind(1, first + count));
        ALMANOR_TRY(advance->bind(2, keys->recno));
        ALMANOR_TRY(advance->run());
        return first;
    });
}

Status createKeysRow(Database& db, std::string_view table) {
    auto target = resolveTarget(db, table);
    if (!target) {
        return target.error();
    }
    // Only the find-or-create step runs under the lock; the row it returns is dropped, as callers
    // need just success or the error.
    auto created =
        underKeyLock(db, *target, [&](Connection& c) { return ensureKeysRow(c, *target); });
    if (!created) {
        return created.error();
    }
    return {};
}

// ---------------------------------------------------------------- field-comment settings

namespace {

bool hasBlank(std::string_view text) {
    return text.find_first_of(" \t\r\n") != std::string_view::npos;
}

}  // namespace

// The key is folded to upper case, the comment is not. In "WIDTH=12 ALIGN=R" the key "width" is
// found at 0, its value starts at 6 and ends at the blank at 8, giving "12"; "align" has no blank
// after it, so its value runs to the end.
std::string fieldSetting(const Database& db, std::string_view qualifiedField,
                         std::string_view key) {
    auto comment = db.fieldComment(qualifiedField);
    if (!comment || key.empty()) {
        return {};
    }
    const std::string upperKey = toUpper(key);
    auto at = comment->find(upperKey);
    if (at == std::string::npos) {
        return {};
    }
    // The value starts after the key and its equals sign.
    auto start = at + upperKey.size() + 1;
    // A comment that ends right after the key puts start past the end, where substr would throw.
    if (start >= comment->size()) {
        return {};
    }
    auto end = comment->find(' ', start);
    return comment->substr(start, end == std::string::npos ? std::string::npos : end - start);
}

Status setFieldSetting(Database& db, std::string_view qualifiedField, std::string_view key,
                       std::string_view value) {
    // Blanks separate entries and the equals sign ends the key, so neither may occur in a key.
    if (key.empty() || hasBlank(key) || key.find('=') != std::string_view::npos) {
        return makeError(ErrorCode::InvalidArgument,
                         "not a field-comment setting key: \"" + std::string(key) + "\"");
    }
    // A blank would cut the value short when it is read back. An empty value is allowed: it is
    // stored as "KEY=" and reads as "".
    if (hasBlank(value)) {
        return makeError(
            ErrorCode::InvalidArgument,
            "a field-comment setting value has no blanks: \"" + std::string(value) + "\"");
    }
    auto comment = db.fieldComment(qualifiedField);
    if (!comment) {
        return comment.error();
    }
    const std::string upperKey = toUpper(key);
    const std::string entry = upperKey + "=" + std::string(value);
    // The added blank ends the last entry like the others, so the search for an entry's end below
    // always finds one and a new entry can be appended directly.
    std::string text = std::string(trimBlanks(*comment)) + " ";
    auto at = text.find(upperKey);
    if (at == std::string::npos) {
        text += entry + " ";
        return db.setFieldComment(qualifiedField, text);
    }
    auto end = text.find(' ', at);
    const std::string old = text.substr(at, end - at);
    // The whole entry is compared, value included and case-sensitive, so setting the same value
    // again does not write the comment.
    if (old == entry) {
        return {};
    }
    text.replace(text.find(old), old.size(), entry);
    return db.setFieldComment(qualifiedField, text);
}

}  // namespace almanor::data
