/*
 * Checks how ids are handed out per table, how node keys turn into ids and back, and how settings
 * such as UNIT=mg are kept in a field's comment. The database tests share a fixture that sets up a
 * new database; they plant rows and a counter with plain SQL, call nextId or createKeysRow, and
 * read the counter back from the keys table. That counter, nextkey, is the next number to try, so
 * after an allocation it stands one past the id just given. One test lets two processes allocate
 * at once and compares the ids they wrote to files.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "../testkit/engine_gtest.h"
#include "data/database.h"
#include "data/keys.h"
#include "data/sql.h"
#include "testdir.h"

using namespace almanor::data;
using almanor::testing::EngineDir;
using almanor::testing::TempDir;

// ---------------------------------------------------------------- node keys

TEST(NodeKeys, idFromKey) {
    // The first character does not count towards the id, whatever letter it is. A key without
    // digits and a number too large for 64 bits both give 0, the same as the root, so a 0 does not
    // tell a bad key from the root.
    const std::pair<const char*, std::int64_t> cases[] = {
        {"A0000", 0},  // the root
        {"I123", 123},
        {"R7", 7},
        {"A5", 5},
        {"A", 0},
        {"", 0},
        {"Ixyz", 0},
        {"I12x", 12},  // read as far as it is a number
        {"I99999999999999999999999", 0},
    };
    for (const auto& [key, id] : cases) {
        EXPECT_EQ(idFromKey(key), id) << '"' << key << '"';
    }
}

TEST(NodeKeys, IntToKeyAndBack) {
    // The letter is not kept by an id: I123 gives 123, and 123 gives A123. Only the way from id to
    // key and back is exact.
    const std::pair<std::int64_t, const char*> cases[] = {
        {5, "A5"}, {0, "A0"}, {123, "A123"}, {2147483647, "A2147483647"}};
    for (const auto& [id, key] : cases) {
        EXPECT_EQ(keyFromId(id), key);
        EXPECT_EQ(idFromKey(keyFromId(id)), id);
    }
}

// ---------------------------------------------------------------- ids

namespace {

// A row to plant in nutridat. A deleted row stays in the table with _deleted = 1 and so still
// holds its id.
struct Row {
    std::int64_t id;
    bool deleted;
};

class KeysTest : public ::testing::Test {
  protected:
    // A fatal failure here makes gtest skip the test body, so db() is not reached with an empty
    // pointer.
    void SetUp() override {
        auto created = dir_.create(std::nullopt);
        ASSERT_TRUE(created) << created.error().describe();
        db_ = std::move(*created);
    }

    Database& db() { return *db_; }

    // The assertions end only this helper, not the test that called it; the test goes on with a
    // failure recorded.
    void addRows(Database& database, const std::vector<Row>& rows) {
        auto insert = database.connection().prepare(
            "INSERT INTO nutridat (id, _deleted, name) VALUES (?, ?, 'x')");
        ASSERT_TRUE(insert);
        for (const auto& row : rows) {
            // The one prepared statement serves all rows, so the previous run has to be reset
            // before new values are bound.
            ASSERT_TRUE(insert->reset());
            ASSERT_TRUE(insert->bind(1, row.id));
            ASSERT_TRUE(insert->bind(2, std::int64_t{row.deleted ? 1 : 0}));
            ASSERT_TRUE(insert->run());
        }
    }

    // Inserts a row and does not update one, so it belongs before the first nextId on the table.
    // The name is in upper case because the counter is looked up under that spelling.
    void setNextkey(Database& database, std::int64_t nextkey) {
        auto insert = database.connection().prepare(
            "INSERT INTO keys (\"table\", nextkey) VALUES ('NUTRIDAT', ?)");
        ASSERT_TRUE(insert);
        ASSERT_TRUE(insert->bind(1, nextkey));
        ASSERT_TRUE(insert->run());
    }

    // The nextkey of every keys row of a table, as stored.
    static std::vector<std::int64_t> keysRows(Database& database, std::string_view table) {
        std::vector<std::int64_t> rows;
        auto select = database.connection().prepare(
            "SELECT nextkey FROM keys WHERE \"table\" = ? ORDER BY _recno");
        // gtest's ASSERT macros need a void function. This one returns a value, so it expects and
        // then leaves by hand.
        EXPECT_TRUE(select);
        if (!select) {
            return rows;
        }
        EXPECT_TRUE(select->bind(1, table));
        while (true) {
            auto row = select->step();
            EXPECT_TRUE(row);
            // Ends on a failed step as well as after the last row; without the first test a
            // failing select would be dereferenced.
            if (!row || !*row) {
                break;
            }
            rows.push_back(select->columnInt64(0));
        }
        return rows;
    }

    EngineDir dir_;
    // Declared after dir_ and so destroyed before it: the connection closes while its directory
    // object still exists.
    std::unique_ptr<Database> db_;
};

// Plants the rows and, if given, the counter, then asks for as many ids as expected holds. That
// list must not be empty, since its last element gives the counter to check.
struct IdCase {
    const char* name;
    std::vector<Row> rows;
    std::optional<std::int64_t> nextkey;  // none: no keys row yet
    std::vector<std::int64_t> expected;
};

// In SkipsIdsOfLiveAndDeletedRows the counter starts at 5: 5 and 6 are held, so 7 comes first; 8
// is held, so 9 and 10 follow and the counter ends at 11. A stored counter is followed even when
// it lies below the highest id; without one, numbering starts after the highest id.
const IdCase kIdCases[] = {
    {"EmptyTableStartsAtOne", {}, std::nullopt, {1, 2, 3}},
    {"ContinuesAfterHighestId", {{3, false}, {17, false}}, std::nullopt, {18, 19}},
    {"HighestIdOfADeletedRowCounts", {{4, false}, {9, true}}, std::nullopt, {10}},
    {"NextkeyZeroIsNeverHandedOut", {}, 0, {1, 2}},
    {"NegativeNextkeyMovesOnToOne", {}, -4, {1}},
    {"SkipsIdsOfLiveAndDeletedRows", {{5, true}, {6, false}, {8, true}}, 5, {7, 9, 10}},
    {"SkipsZeroThenUsedIds", {{1, false}, {2, true}}, 0, {3}},
};

// gtest finds this overload through the type's namespace and prints the case name instead of the
// raw bytes of the struct.
void PrintTo(const IdCase& c, std::ostream* out) {
    *out << c.name;
}

class NextId : public KeysTest, public ::testing::WithParamInterface<IdCase> {};

}  // namespace

TEST_P(NextId, HandsOutTheNextFreeIds) {
    const IdCase& c = GetParam();
    addRows(db(), c.rows);
    if (c.nextkey) {
        setNextkey(db(), *c.nextkey);
    }
    std::vector<std::int64_t> got;
    for (std::size_t i = 0; i < c.expected.size(); ++i) {
        auto id = nextId(db(), "nutridat");
        ASSERT_TRUE(id) << id.error().describe();
        got.push_back(*id);
    }
    EXPECT_EQ(got, c.expected);
    // Comparing the whole list also shows that there is exactly one keys row. After 18 and 19 it
    // must hold 20.
    EXPECT_EQ(keysRows(db(), "NUTRIDAT"), std::vector<std::int64_t>{c.expected.back() + 1});
}

// The case names become part of the test names, so they must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Cases, NextId, ::testing::ValuesIn(kIdCases),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(KeysTest, NameCaseSharesOneKeysRowAndTablesCountApart) {
    auto a = nextId(db(), "NutriDat");
    auto b = nextId(db(), "nutridat");
    auto g = nextId(db(), "FOODGROUPS");
    ASSERT_TRUE(a && b && g);
    EXPECT_EQ(*a, 1);
    EXPECT_EQ(*b, 2);
    EXPECT_EQ(*g, 1);
    // Both spellings drew from this row, 1 and then 2, which leaves 3.
    EXPECT_EQ(keysRows(db(), "NUTRIDAT"), std::vector<std::int64_t>{3});
    EXPECT_EQ(keysRows(db(), "FOODGROUPS"), std::vector<std::int64_t>{2});
}

TEST_F(KeysTest, EachAllocationIsCommittedAtOnce) {
    // A second connection sees only what the first has committed, so it shows whether the counter
    // was stored by the time nextId returned.
    auto other = Database::open(dir_.path(), std::nullopt);
    ASSERT_TRUE(other) << other.error().describe();
    auto first = nextId(db(), "recipegroup");
    ASSERT_TRUE(first);
    EXPECT_EQ(keysRows(**other, "RECIPEGROUP"), std::vector<std::int64_t>{*first + 1});
    // Going on from the other connection's number shows that the counter is read from the database
    // and not remembered per connection.
    auto second = nextId(**other, "recipegroup");
    ASSERT_TRUE(second);
    EXPECT_EQ(*second, *first + 1);
}

TEST_F(KeysTest, RefusesWhatIsNotATableWithIds) {
    // The table name is compared as a whole, so the text with a semicolon is just another unknown
    // name. The keys table does exist, hence a different code for it.
    const std::pair<const char*, ErrorCode> cases[] = {
        {"nosuch", ErrorCode::NotFound},
        {"", ErrorCode::NotFound},
        {"nutridat; DROP TABLE keys", ErrorCode::NotFound},
        {"_nutridat", ErrorCode::NotFound},  // aliases are the workspace's business
        {"keys", ErrorCode::InvalidArgument},
    };
    for (const auto& [table, code] : cases) {
        auto id = nextId(db(), table);
        ASSERT_FALSE(id) << table;
        EXPECT_EQ(id.error().code, code) << table;
        auto entry = createKeysRow(db(), table);
        ASSERT_FALSE(entry) << table;
        EXPECT_EQ(entry.error().code, code) << table;
    }
    EXPECT_TRUE(db().hasTable("keys"));
}

TEST_F(KeysTest, RefusedInsideAnOpenTransaction) {
    {
        auto tx = Transaction::begin(db().connection());
        ASSERT_TRUE(tx);
        auto id = nextId(db(), "nutridat");
        ASSERT_FALSE(id);
        EXPECT_EQ(id.error().code, ErrorCode::InvalidArgument);
    }
    // The block above has ended the transaction. The refused call used up no number, so the first
    // id is still 1.
    auto id = nextId(db(), "nutridat");
    ASSERT_TRUE(id) << id.error().describe();
    EXPECT_EQ(*id, 1);
}

TEST_F(KeysTest, NewKeysEntryNumbersFromTheHighestIdOnce) {
    addRows(db(), {{17, false}, {2, true}});
    ASSERT_TRUE(createKeysRow(db(), "nutridat"));
    // The highest id counts, not the last one inserted: 17 gives 18.
    EXPECT_EQ(keysRows(db(), "NUTRIDAT"), std::vector<std::int64_t>{18});

    ASSERT_TRUE(nextId(db(), "nutridat"));
    // A second call keeps the existing row as it is.
    ASSERT_TRUE(createKeysRow(db(), "NUTRIDAT"));
    // nextId gave out 18 but no row was added for it, so counting again from the rows would put 18
    // back and hand it out twice.
    EXPECT_EQ(keysRows(db(), "NUTRIDAT"), std::vector<std::int64_t>{19});
}

// Two processes allocate at the same time; every id must be distinct and
// none may be one that a row (live or deleted) holds.
namespace {

constexpr int kIdsPerChild = 1000;

// Without a keys row both children start with no counter to read; with the preset one they have to
// step over used ids from 1 upwards.
struct RaceCase {
    const char* name;
    bool presetNextkey;  // nextkey 1 behind many used ids; else no keys row yet
};

void PrintTo(const RaceCase& c, std::ostream* out) {
    *out << c.name;
}

class ConcurrentNextId : public KeysTest, public ::testing::WithParamInterface<RaceCase> {};

// Runs in the child: waits for the start signal, then allocates into `out`.
int allocateInChild(const std::filesystem::path& directory, int startPipe,
                    const std::filesystem::path& out) {
    alarm(120);  // a deadlock ends the child instead of hanging the run
    char go = '\0';
    // Blocks until the parent writes a byte, or returns 0 once every write end is closed. The exit
    // codes 2 to 5 tell which step failed: signal, opening, allocation or writing the file.
    if (read(startPipe, &go, 1) != 1 || go != 'g') {
        return 2;
    }
    auto database = Database::open(directory, std::nullopt);
    if (!database) {
        return 3;
    }
    std::ofstream file(out);
    for (int i = 0; i < kIdsPerChild; ++i) {
        auto id = nextId(**database, "nutridat");
        if (!id) {
            file << "error " << id.error().describe() << '\n';
            return 4;
        }
        file << *id << '\n';
    }
    // Closing writes out what is still buffered, so the test of the stream below also catches an
    // error in that last write.
    file.close();
    return file ? 0 : 5;
}

}  // namespace

TEST_P(ConcurrentNextId, TwoProcessesGetDistinctFreeIds) {
    std::set<std::int64_t> used;
    std::vector<Row> rows;
    // Multiples of 3 or 5 up to 3000 are held: 1000 + 600 - 200 = 1400 ids, which leaves 1600
    // free. The 2000 ids asked for do not fit in these gaps, so a run that starts at 1 must go
    // past 3000.
    for (std::int64_t id = 1; id <= 3000; ++id) {
        if (id % 3 == 0 || id % 5 == 0) {
            // Multiples of 3 are live and the other multiples of 5 deleted: 15 is live, 10 is
            // deleted.
            rows.push_back({id, id % 3 != 0});
            used.insert(id);
        }
    }
    addRows(db(), rows);
    if (GetParam().presetNextkey) {
        setNextkey(db(), 1);
    }
    db_.reset();  // children open their own; no connection crosses the fork

    int start[2];
    ASSERT_EQ(pipe(start), 0);
    std::vector<pid_t> children;
    std::vector<std::filesystem::path> outputs;
    for (int n = 0; n < 2; ++n) {
        outputs.push_back(dir_.path() / ("ids" + std::to_string(n) + ".txt"));
        pid_t pid = fork();
        if (pid == 0) {
            // The child must drop its own copy of the write end, or its read would never see the
            // end of the pipe if the parent gave no signal.
            close(start[1]);
            // _exit leaves without running the destructors and exit handlers inherited from the
            // parent, and the child never runs the rest of the test.
            _exit(allocateInChild(dir_.path(), start[0], outputs.back()));
        }
        ASSERT_GT(pid, 0);
        children.push_back(pid);
    }
    close(start[0]);
    // One byte for each child, sent after both forks so that they start close together.
    EXPECT_EQ(write(start[1], "gg", 2), 2);
    close(start[1]);  // a child that missed the signal reads EOF and fails

    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        // Also fails when the alarm ended the child, since that is a death by signal and not an
        // exit.
        ASSERT_TRUE(WIFEXITED(status)) << "child killed by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 0) << "allocating child " << pid;
    }

    std::set<std::int64_t> handedOut;
    std::size_t count = 0;
    for (const auto& output : outputs) {
        std::ifstream in(output);
        std::string line;
        while (std::getline(in, line)) {
            // Comes before stoll, which would throw on an error line, and shows the child's own
            // message.
            ASSERT_EQ(line.find("error"), std::string::npos) << line;
            std::int64_t id = std::stoll(line);
            ++count;
            EXPECT_GT(id, 0);
            EXPECT_EQ(used.count(id), 0U) << id << " is held by a row";
            handedOut.insert(id);
        }
    }
    EXPECT_EQ(count, 2U * kIdsPerChild);
    // The set drops duplicates while count does not: one id given twice would leave count at 2000
    // and the set at 1999.
    EXPECT_EQ(handedOut.size(), 2U * kIdsPerChild);

    auto reopened = Database::open(dir_.path(), std::nullopt);
    ASSERT_TRUE(reopened);
    ASSERT_FALSE(handedOut.empty());
    // The set is sorted, so its last element is the highest id of both children, and the single
    // counter must stand one past it.
    EXPECT_EQ(keysRows(**reopened, "NUTRIDAT"), std::vector<std::int64_t>{*handedOut.rbegin() + 1});
}

INSTANTIATE_TEST_SUITE_P(Cases, ConcurrentNextId,
                         ::testing::Values(RaceCase{"NoKeysRowYet", false},
                                           RaceCase{"NextkeyBehindUsedIds", true}),
                         [](const auto& test) { return std::string(test.param.name); });

// ---------------------------------------------------------------- field-comment settings

namespace {

constexpr std::string_view kField = "nutridat.prot";

struct GetCase {
    const char* comment;
    const char* key;
    const char* expected;
};

struct PutCase {
    const char* before;
    const char* key;
    const char* value;
    const char* after;
};

}  // namespace

TEST_F(KeysTest, fieldSetting) {
    // Setting names match in either letter case. A missing setting and one with an empty value
    // both read as an empty string, so a caller cannot tell them apart.
    const GetCase cases[] = {
        {"UNIT=mg VIEW=1", "unit", "mg"},
        {"UNIT=mg VIEW=1", "VIEW", "1"},
        {"UNIT=mg VIEW=1", "scale", ""},
        {"", "unit", ""},
        {"VIEW=1 UNIT=\xc2\xb5g", "Unit", "\xc2\xb5g"},
        {"UNIT=", "unit", ""},
        {"UNIT=mg", "", ""},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(db().setFieldComment(kField, c.comment));
        EXPECT_EQ(fieldSetting(db(), kField, c.key), c.expected)
            << '"' << c.comment << "\" key " << c.key;
    }
}

TEST_F(KeysTest, GetCValueOfAFieldNotInTheDatabaseIsEmpty) {
    ASSERT_TRUE(db().setFieldComment(kField, "UNIT=mg"));
    // Reading from an unknown field gives an empty string and no error, while writing to one is
    // refused with NotFound.
    for (const char* field : {"nutridat.nosuch", "nosuch.prot", "prot", ""}) {
        EXPECT_EQ(fieldSetting(db(), field, "unit"), "") << field;
    }
}

TEST_F(KeysTest, setFieldSetting) {
    // A change rewrites the comment: names in upper case, a blank after each setting, outer blanks
    // dropped. A changed setting keeps its place and a new one goes to the end. Writing the value
    // already there changes nothing, so no closing blank appears.
    const PutCase cases[] = {
        {"", "unit", "mg", " UNIT=mg "},  // the blank that ends the empty comment stays
        {"UNIT=mg VIEW=1", "unit", "mg", "UNIT=mg VIEW=1"},  // same value: left as it is
        {"UNIT=mg VIEW=1", "unit", "g", "UNIT=g VIEW=1 "},
        {"  UNIT=mg  ", "view", "1", "UNIT=mg VIEW=1 "},
        {"VIEW=1 UNIT=mg", "Unit", "kJ", "VIEW=1 UNIT=kJ "},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(db().setFieldComment(kField, c.before));
        auto put = setFieldSetting(db(), kField, c.key, c.value);
        ASSERT_TRUE(put) << put.error().describe();
        auto stored = db().fieldComment(kField);
        ASSERT_TRUE(stored);
        EXPECT_EQ(*stored, c.after) << "from \"" << c.before << '"';
        EXPECT_EQ(fieldSetting(db(), kField, c.key), c.value);
    }
    // Stored in the database, not only in this connection's catalog.
    auto reopened = Database::open(dir_.path(), std::nullopt);
    ASSERT_TRUE(reopened);
    // Each case overwrites the same field's comment, so this is the result of the last case and
    // must change if the list does.
    EXPECT_EQ((*reopened)->fieldComment(kField).value(), "VIEW=1 UNIT=kJ ");
}

TEST_F(KeysTest, PutCValueRefusesWhatCannotBeReadBack) {
    ASSERT_TRUE(db().setFieldComment(kField, "UNIT=mg"));
    // A blank ends a setting and = ends its name, so these would come back cut short or under
    // another name.
    const std::pair<const char*, const char*> bad[] = {
        {"unit", "two words"}, {"", "x"}, {"un it", "x"}, {"a=b", "x"}};
    for (const auto& [key, value] : bad) {
        auto put = setFieldSetting(db(), kField, key, value);
        ASSERT_FALSE(put) << key << " / " << value;
        EXPECT_EQ(put.error().code, ErrorCode::InvalidArgument);
    }
    // The refused calls must leave the stored comment as it was.
    EXPECT_EQ(db().fieldComment(kField).value(), "UNIT=mg");

    auto missing = setFieldSetting(db(), "nutridat.nosuch", "unit", "mg");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().code, ErrorCode::NotFound);
}
