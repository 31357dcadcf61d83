// Structure verification and upgrade over databases made here with the
// structure of each earlier version.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <map>
#include <set>

#include "../testkit/engine_gtest.h"
#include "data/database.h"
#include "data/nutrients.h"
#include "data/store_reads.h"
#include "data/upgrade.h"
#include "data/uselock.h"
#include "data/workspace.h"
#include "testdir.h"

using namespace almanor::data;
using almanor::testing::EngineDir;
using almanor::testing::TempDir;

namespace {

CipherSettings testCipher() {
    CipherSettings cipher;
    cipher.passPhrase = "upgrade test phrase";
    cipher.kdfIterations = 4000;  // keeps the child processes quick
    return cipher;
}

// A failed assertion ends this helper and marks the test as failed, but the calling test goes on
// with its next statement.
void exec(Database& db, const std::string& sql) {
    auto status = db.connection().exec(sql);
    ASSERT_TRUE(status) << status.error().describe() << "\n" << sql;
}

// A database at an older structure with a few rows in every table that has
// one at that version.
std::unique_ptr<Database> makeFixture(EngineDir& dir, int tenths,
                                      const std::optional<CipherSettings>& cipher = {}) {
    auto created = dir.create(cipher, structureAtVersion(tenths));
    EXPECT_TRUE(created) << created.error().describe();
    // Null tells the caller that the fixture could not be made; the failure is already recorded,
    // and the tests assert the pointer before going on.
    if (!created) {
        return nullptr;
    }
    std::unique_ptr<Database> db = std::move(*created);
    exec(*db, "INSERT INTO foodgroups (id, parentid, name, image) VALUES (1, 0, 'Dairy', 5)");
    // Nutrient values are text: 'Tr' is no number and must come through the upgrade unchanged,
    // which the check for '0.5/Tr' shows.
    exec(*db,
         "INSERT INTO nutridat (id, parentid, name, image, prot, fat) VALUES"
         " (1, 1, 'Milk', 3, '3.4', '3.6'), (2, 1, 'Butter', 3, '0.5', 'Tr')");
    exec(*db,
         "INSERT INTO recipegroup (id, parentid, name, image, servings) VALUES"
         " (1, 0, ' Sauces', 1, 0), (2, 1, 'White sauce', 2, 4), (3, 1, 'Cheese sauce', 2, 2)");
    exec(*db,
         "INSERT INTO recipelist (id, recipeid, itemid, itemisrecipe, quan, portion) VALUES"
         " (1, 2, 1, 0, 9999.99, 0), (2, 2, 2, 0, 0.01, 0), (3, 3, 2, 1, 1234.5, 1)");
    // The column name is a keyword of SQL and has to stand in quotes.
    exec(*db,
         "INSERT INTO keys ("
         "\"table\", nextkey) VALUES ('NUTRIDAT', 3)");
    exec(*db, "INSERT INTO pfields (id, code, _deleted) VALUES (1, 'OTHER', 0)");
    // From 3.0 on the print field is present but deleted, and its code ends in a blank. The
    // upgrade must revive this row; adding another would leave a duplicate code, and below 3.0
    // there is no row to revive.
    if (tenths >= 30) {
        exec(*db, "INSERT INTO pfields (id, code, _deleted) VALUES (2, 'NUTRIINGR ', 1)");
    }
    // The two description fields exist from 1.0 on, so a statement naming them would fail on the
    // oldest structure.
    if (tenths >= 10) {
        exec(*db, "UPDATE nutridat SET shortdec = 'Milk', fulldec = 'Whole milk' WHERE id = 1");
    }
    if (tenths >= 20) {
        exec(*db, "INSERT INTO allergens (id, name, mandated) VALUES (1, 'Milk', 1)");
        exec(*db, "INSERT INTO alookup (id, allergen, itemid, itemisrecipe) VALUES (1, 1, 1, 0)");
    }
    return db;
}

// The database comment carries the version mark. An error comes back as text, so that a failed
// read shows up in the message of the comparison.
std::string comment(Database& db) {
    auto c = db.comment();
    return c ? *c : "<error: " + c.error().describe() + ">";
}

// Fields of every table as the catalog has them, by name.
std::map<std::string, std::map<std::string, std::tuple<char, int, int>>> layout(
    const std::vector<TableDef>& tables) {
    // Maps keyed by name make the comparison independent of field order, so a field that an
    // upgrade appended still matches one declared elsewhere in the table. Type, width and decimals
    // are compared; the remaining members of a field are not.
    std::map<std::string, std::map<std::string, std::tuple<char, int, int>>> out;
    for (const auto& t : tables) {
        auto& fields = out[t.name];
        for (const auto& f : t.fields) {
            fields[f.name] = {static_cast<char>(f.type), f.width, f.decimals};
        }
    }
    return out;
}

std::vector<TableDef> storedTables(Database& db) {
    std::vector<TableDef> tables;
    for (const auto& name : db.tableNames()) {
        tables.push_back(*db.table(name));
    }
    return tables;
}

std::string queryText(Database& db, const std::string& sql) {
    auto s = db.connection().prepare(sql);
    if (!s) {
        return "<error: " + s.error().describe() + ">";
    }
    auto row = s->step();
    if (!row) {
        return "<error: " + row.error().describe() + ">";
    }
    return *row ? s->columnText(0) : "<none>";
}

// The first column of every row, joined by '|'.
std::string columnTexts(Database& db, const std::string& sql) {
    auto s = db.connection().prepare(sql);
    if (!s) {
        return "<error: " + s.error().describe() + ">";
    }
    std::string joined;
    // The loop also stops at a step that fails, which then shows as fewer values than the test
    // expects.
    for (auto row = s->step(); row && *row; row = s->step()) {
        joined += (joined.empty() ? "" : "|") + s->columnText(0);
    }
    return joined;
}

}  // namespace

TEST(structureVersion, ReadAsTenthsAndWrittenWithItsDecimal) {
    // The second decimal is rounded: 4.25 gives 43 and 4.24 gives 42. Leading blanks and text
    // after the number are ignored, and text without a number counts as 0, the same as an empty
    // mark.
    const std::vector<std::pair<std::string, int>> read = {
        {"", 0},     {"4.2", 42},  {" 4.1  ", 41}, {"0.0", 0},   {"10.5", 105},
        {"11", 110}, {"4.25", 43}, {"4.24", 42},   {"abc", 0},   {"3", 30},
        {".5", 5},   {"4.", 40},   {"12.3x", 123}, {"99.9", 999}};
    for (const auto& [text, tenths] : read) {
        EXPECT_EQ(versionTenths(text), tenths) << '"' << text << '"';
    }
    // The last digit is the decimal and everything before it the whole part, so 105 becomes 10.5
    // and 1234 becomes 123.4. Reading the text back must give the same tenths.
    const std::vector<std::pair<int, std::string>> written = {
        {0, "0.0"}, {42, "4.2"}, {105, "10.5"}, {110, "11.0"}, {1234, "123.4"}};
    for (const auto& [tenths, text] : written) {
        EXPECT_EQ(versionText(tenths), text);
        EXPECT_EQ(versionTenths(versionText(tenths)), tenths);
    }
    EXPECT_EQ(expectedVersionTenths(), 43);
}

// Every earlier structure is brought to this build's, one step at a time,
// with its rows as they were.
TEST(Upgrade, EveryOlderStructureReachesTheCurrentOneWithItsRows) {
    for (int from : {0, 10, 20, 30, 40, 41, 42}) {
        SCOPED_TRACE("from " + versionText(from));
        EngineDir dir;
        auto db = makeFixture(dir, from, testCipher());
        ASSERT_TRUE(db);
        EXPECT_EQ(comment(*db), from == 0 ? "" : versionText(from));
        // Closed first, because the verification below is given the folder and opens the database
        // itself.
        db.reset();

        std::vector<int> ran;
        UpgradeOptions options;
        // Utilities report through the same callback, so the kind is checked to keep them out of
        // the list of steps.
        options.progress = [&](const UpgradeEvent& e) {
            if (e.kind == UpgradeEvent::Kind::Step) {
                EXPECT_TRUE(e.ok) << (e.error ? e.error->describe() : "");
                ran.push_back(e.version);
            }
        };
        auto report = verifyStructures(dir.path(), testCipher(), options);
        ASSERT_TRUE(report) << report.error().describe();
        EXPECT_TRUE(report->ok) << (report->failure ? report->failure->describe() : "");
        EXPECT_EQ(report->versionBefore, from);
        EXPECT_EQ(report->versionAfter, expectedVersionTenths());
        // The expected steps are taken from the shipped list, so a new step needs no change here.
        // A step equal to the mark is already done: from 4.1 the first one due is 4.2. Comparing
        // the vectors checks the order too.
        std::vector<int> due;
        for (const auto& step : shippedUpdateSteps()) {
            if (step.version > from) {
                due.push_back(step.version);
            }
        }
        EXPECT_EQ(ran, due);

        auto opened = Database::open(dir.path(), testCipher());
        ASSERT_TRUE(opened);
        Database& up = **opened;
        EXPECT_EQ(comment(up), kFilesVersion);
        // An upgraded database must have the same tables and fields as a newly made one, with none
        // left over from the old structure.
        EXPECT_EQ(layout(storedTables(up)), layout(currentSchema().tables));
        for (const auto& view : currentSchema().views) {
            EXPECT_TRUE(up.hasRecordedView(view.name)) << view.name;
        }
        // Rows intact, quantities to the last decimal.
        EXPECT_EQ(columnTexts(up, "SELECT name FROM nutridat ORDER BY id"), "Milk|Butter");
        EXPECT_EQ(columnTexts(up, "SELECT quan FROM recipelist ORDER BY id"),
                  "9999.99|0.01|1234.5");
        EXPECT_EQ(queryText(up, "SELECT count(*) FROM recipegroup"), "3");
        EXPECT_EQ(queryText(up, "SELECT prot || '/' || fat FROM nutridat WHERE id = 2"), "0.5/Tr");
        // The oldest structure had no such field, so there the upgrade adds it and it reads as
        // empty.
        EXPECT_EQ(queryText(up, "SELECT shortdec FROM nutridat WHERE id = 1"),
                  from >= 10 ? "Milk" : "");
        EXPECT_EQ(queryText(up, "SELECT count(*) FROM allergens"), from >= 20 ? "1" : "0");
        EXPECT_EQ(queryText(up, "SELECT nextkey FROM keys"), "3");
        // The sibling program's print field is live, once.
        EXPECT_EQ(queryText(up,
                            "SELECT count(*) FROM pfields WHERE trim(code) = 'NUTRIINGR'"
                            " AND _deleted = 0"),
                  "1");
        // This resets the owning pointer inside the result and so closes the database; the
        // reference up must not be used after it.
        opened->reset();

        // The views work on the upgraded database.
        auto ws = Workspace::open(dir.path(), testCipher());
        ASSERT_TRUE(ws) << ws.error().describe();
        (*ws)->setParameter("theid", Value(std::int64_t{2}));
        // Parameter 2 picks the White sauce, whose two lines are Milk with 9999.99 and Butter with
        // 0.01. Milk comes first and its name is read through the ingredient.
        auto lines = (*ws)->use("recipeedit");
        ASSERT_TRUE(lines) << lines.error().describe();
        EXPECT_EQ((*lines)->visibleCount(), 2u);
        ASSERT_TRUE((*lines)->goTop());
        EXPECT_EQ((*lines)->text("name"), "Milk");
        EXPECT_DOUBLE_EQ((*lines)->number("quan"), 9999.99);
    }
}

// Trans fatty acids and added sugars reach the rows of the oldest structure
// and of the one just before them empty, meaning not entered (a recipe made of
// them must not count them as 0); the shipped allergens get their US names.
TEST(Upgrade, TransFatAndAddedSugarsStartEmptyAndAllergensGetTheirUsNames) {
    for (int from : {0, 42}) {
        SCOPED_TRACE("from " + versionText(from));
        EngineDir dir;
        auto db = makeFixture(dir, from, testCipher());
        ASSERT_TRUE(db);
        // Makes sure that the starting structure really lacks the field; otherwise the checks
        // after the upgrade would prove nothing.
        EXPECT_EQ(db->table("nutridat")->field("transfat"), nullptr);
        // Allergens exist from 2.0 on. For the oldest structure the upgrade creates the table, and
        // it stays without rows.
        if (from >= 20) {
            EXPECT_EQ(db->table("allergens")->field("usname"), nullptr);
            // A user's own entry and a shipped one renamed get no US name.
            exec(*db,
                 "INSERT INTO allergens (id, name, mandated) VALUES (2, 'Soya  ', 1),"
                 " (3, 'Celery', 1), (4, 'Cereals containing gluten', 1), (5, 'Soy beans', 0)");
        }
        // An existing nutrient row shows that the upgrade adds the two new ones behind it and
        // leaves its unit alone.
        exec(*db, "INSERT INTO nlookup (id, acro, name, unit) VALUES (1, 'prot', 'Protein', 'g')");
        db.reset();

        auto report = verifyStructures(dir.path(), testCipher());
        ASSERT_TRUE(report) << report.error().describe();
        ASSERT_TRUE(report->ok) << (report->failure ? report->failure->describe() : "");
        auto opened = Database::open(dir.path(), testCipher());
        ASSERT_TRUE(opened);
        Database& up = **opened;
        for (const char* field : {"transfat", "addsug"}) {
            // Both are character fields like the other nutrient values, since text can be empty
            // where a number would have to be 0.
            const FieldDef* def = up.table("nutridat")->field(field);
            ASSERT_NE(def, nullptr) << field;
            EXPECT_EQ(def->type, FieldType::Character);
            EXPECT_EQ(def->width, kNutrientValueWidth);
        }
        // coalesce lets NULL and an empty text count alike. "Milk:::3.4" reads as the name, two
        // empty new fields and the old protein value.
        EXPECT_EQ(columnTexts(up,
                              "SELECT name || ':' || coalesce(transfat, '') || ':' ||"
                              " coalesce(addsug, '') || ':' || prot FROM nutridat ORDER BY id"),
                  "Milk:::3.4|Butter:::0.5");
        EXPECT_EQ(columnTexts(up,
                              "SELECT rtrim(acro) || '=' || rtrim(unit) FROM nlookup"
                              " WHERE _deleted = 0 ORDER BY id"),
                  "prot=g|transfat=g|addsug=g");
        if (from >= 20) {
            // Soya is matched in spite of its trailing blanks. Celery, the gluten entry and Soy
            // beans keep an empty US name.
            EXPECT_EQ(columnTexts(up,
                                  "SELECT rtrim(name) || '=' || coalesce(rtrim(usname), '')"
                                  " FROM allergens ORDER BY id"),
                      "Milk=milk|Soya=soy|Celery=|Cereals containing gluten=|Soy beans=");
            // The link between Milk and its allergen must outlast the change to the allergens
            // table.
            EXPECT_EQ(queryText(up, "SELECT count(*) FROM alookup"), "1");
        }
        opened->reset();

        // The store's reads give the US names as the label needs them.
        auto again = Database::open(dir.path(), testCipher());
        ASSERT_TRUE(again);
        auto names = allergenUsNames(**again);
        ASSERT_TRUE(names) << names.error().describe();
        if (from >= 20) {
            // One allergen comes from the fixture and four were inserted above. The read returns
            // "Soya" without the blanks it was stored with.
            ASSERT_EQ(names->size(), 5u);
            EXPECT_EQ((*names)[0], (AllergenNames{1, "Milk", "milk"}));
            EXPECT_EQ((*names)[1], (AllergenNames{2, "Soya", "soy"}));
            EXPECT_EQ((*names)[2].usName, "");
        } else {
            EXPECT_TRUE(names->empty());
        }
    }
}

TEST(Upgrade, QuantityWidenedOnlyFromSevenCharacters) {
    EngineDir dir;
    auto db = makeFixture(dir, 41);
    ASSERT_TRUE(db);
    EXPECT_EQ(db->table("recipelist")->field("quan")->width, 7);
    {
        // The first check changes the table and runs in a transaction that the test commits. The
        // second, further down, finds nothing to change and runs without one.
        auto tx = Transaction::begin(db->connection());
        ASSERT_TRUE(tx);
        ASSERT_TRUE(verifyOldStructures(*db));
        ASSERT_TRUE(tx->commit());
    }
    // The definition is fetched again, as the one looked at before the check described the old
    // width.
    const FieldDef* quan = db->table("recipelist")->field("quan");
    // The width counts the point and the decimals too: 9999.99 takes 7 characters and 99999.99
    // takes 8.
    EXPECT_EQ(quan->width, 8);
    EXPECT_EQ(quan->decimals, 2);
    // 99999.99 now fits; checking again leaves the width of 8 alone.
    exec(*db, "UPDATE recipelist SET quan = 99999.99 WHERE id = 1");
    ASSERT_TRUE(verifyOldStructures(*db));
    EXPECT_EQ(db->table("recipelist")->field("quan")->width, 8);
    EXPECT_EQ(queryText(*db, "SELECT quan FROM recipelist WHERE id = 1"), "99999.99");
}

// A table with one field of a pair, and a recipegroup that has `prefs`, get
// each missing field on its own.
TEST(Upgrade, StructureChecksAddEachMissingFieldOnItsOwn) {
    EngineDir dir;
    SchemaDef schema = structureAtVersion(41);
    for (auto& t : schema.tables) {
        if (t.name == "nutridat") {
            // nutridat keeps shortdec. A check that looked at one field for the whole pair would
            // find it and never add fulldec.
            std::erase_if(t.fields, [](const FieldDef& f) { return f.name == "fulldec"; });
        }
        if (t.name == "recipegroup") {
            // Here prefs stays, so its presence must not be taken as a sign that shortdec is there
            // as well.
            std::erase_if(t.fields, [](const FieldDef& f) { return f.name == "shortdec"; });
        }
    }
    auto created = dir.create(std::nullopt, schema);
    ASSERT_TRUE(created);
    Database& db = **created;
    ASSERT_EQ(db.table("recipegroup")->field("prefs") != nullptr, true);
    ASSERT_TRUE(verifyOldStructures(db));
    EXPECT_NE(db.table("nutridat")->field("fulldec"), nullptr);
    EXPECT_NE(db.table("recipegroup")->field("shortdec"), nullptr);
    // Starting from 4.1, the checks alone reach the complete 4.2 layout, the wider quantity
    // included.
    EXPECT_EQ(layout(storedTables(db)), layout(structureAtVersion(42).tables));
}

TEST(Upgrade, FailingStepLeavesTheMarkAtTheLastGoodStep) {
    EngineDir dir;
    // The returned pointer is a temporary, so the database is closed again before the folder is
    // verified.
    ASSERT_TRUE(makeFixture(dir, 40));
    std::vector<UpdateStep> steps = shippedUpdateSteps();
    // Works on the test's own copy, so the shipped list stays as it is. The version asked for must
    // be in the list, because the result of the search is dereferenced unchecked.
    auto stepOf = [&steps](int version) -> UpdateStep& {
        return *std::find_if(steps.begin(), steps.end(),
                             [version](const UpdateStep& s) { return s.version == version; });
    };
    stepOf(42).run = [](Database& db) -> Status {
        // Part of the step is written before it fails: none of it stays.
        ALMANOR_TRY(addStoredField(db.connection(), "recipelist",
                                   {"half", FieldType::Logical, 0, 0, "Half", ""}));
        return makeError(ErrorCode::Sql, "the step broke");
    };
    UpgradeOptions options;
    // The options hold a pointer and no copy, so the vector has to live until the verification
    // returns.
    options.steps = &steps;
    auto report = verifyStructures(dir.path(), std::nullopt, options);
    // A step that fails does not make the call itself fail: the result holds a report, and the
    // report carries the failure.
    ASSERT_TRUE(report);
    EXPECT_FALSE(report->ok);
    EXPECT_EQ(report->failedVersion, 42);
    ASSERT_TRUE(report->failure);
    EXPECT_EQ(report->failure->message, "the step broke");
    // Step 4.1 was committed on its own before 4.2 began, so the failure takes back 4.2 alone.
    EXPECT_EQ(report->versionAfter, 41);

    auto db = Database::open(dir.path(), std::nullopt);
    ASSERT_TRUE(db);
    EXPECT_EQ(comment(**db), "4.1");
    EXPECT_EQ((*db)->table("recipelist")->field("half"), nullptr);
    EXPECT_EQ((*db)->table("recipelist")->field("quan")->width, 7);
    EXPECT_NE((*db)->table("recipelist")->field("expandthis"), nullptr);
    db->reset();

    // The next verification resumes after 4.1 with the shipped steps.
    auto again = verifyStructures(dir.path(), std::nullopt);
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->ok);
    ASSERT_EQ(again->events.size(), 4u);  // the utility and steps 4.2, 4.3 and 4.4
    EXPECT_EQ(again->events[1].version, 42);
    EXPECT_EQ(again->events[2].version, 43);
    EXPECT_EQ(again->events[3].version, 44);
    EXPECT_EQ(again->versionAfter, expectedVersionTenths());
}

TEST(Upgrade, CurrentDatabaseRunsOnlyTheUtilities) {
    EngineDir dir;
    auto db = makeFixture(dir, expectedVersionTenths());
    ASSERT_TRUE(db);
    auto report = verifyStructures(*db);
    ASSERT_TRUE(report);
    EXPECT_TRUE(report->ok);
    // Without this check the loop below would pass on an empty list and prove nothing.
    ASSERT_FALSE(report->events.empty());
    for (const auto& e : report->events) {
        EXPECT_EQ(e.kind, UpgradeEvent::Kind::Utility) << e.description;
        EXPECT_TRUE(e.ok);
    }
    EXPECT_EQ(comment(*db), kFilesVersion);
    // The shipped utility brings the deleted print field back.
    EXPECT_EQ(queryText(*db, "SELECT _deleted FROM pfields WHERE id = 2"), "0");
}

TEST(Upgrade, NewerDatabaseIsNeitherChangedNorDowngraded) {
    EngineDir dir;
    auto db = makeFixture(dir, 42);
    ASSERT_TRUE(db);
    // Just the mark is raised; the tables stay as they were at 4.2. That is enough for the
    // database to count as newer than this build.
    ASSERT_TRUE(db->setComment("5.3"));
    int stepsRun = 0;
    std::vector<UpdateStep> steps = {{53, "never", [&](Database&) -> Status {
                                          ++stepsRun;
                                          return {};
                                      }}};
    UpgradeOptions options;
    options.steps = &steps;  // the shipped utilities
    // A newer database is no failure: the report is ok and says newer, and it is left to the
    // caller what to make of that.
    auto report = verifyStructures(*db, options);
    ASSERT_TRUE(report);
    EXPECT_TRUE(report->ok);
    EXPECT_TRUE(report->newer);
    EXPECT_EQ(report->versionAfter, 53);
    EXPECT_TRUE(report->events.empty());
    EXPECT_EQ(stepsRun, 0);
    EXPECT_EQ(comment(*db), "5.3");
    // Not even the utilities wrote to it.
    EXPECT_EQ(queryText(*db, "SELECT _deleted FROM pfields WHERE id = 2"), "1");
}

// Marks of ten and more keep their decimal, so no step is skipped and none
// runs twice; 0.0 as the expected version switches the upgrade off.
TEST(Upgrade, VersionsOfTenAndMoreAreComparedInTenths) {
    EngineDir dir;
    auto db = makeFixture(dir, 42);
    ASSERT_TRUE(db);
    ASSERT_TRUE(db->setComment("9.5"));
    std::vector<int> ran;
    // The version is captured by value, because the parameter is gone by the time the step runs;
    // the list of steps run is shared by reference.
    auto step = [&](int v) {
        return UpdateStep{v, "step", [&ran, v](Database&) -> Status {
                              ran.push_back(v);
                              return {};
                          }};
    };
    // With the mark at 9.5 and 10.5 expected, 95 is already done and 110 lies too high, which
    // leaves 100 and 105. Compared as text, "10.5" would sort before "9.5" and nothing would be
    // due.
    std::vector<UpdateStep> steps = {step(95), step(100), step(105), step(110)};
    // An empty list switches the utilities off, whereas leaving the pointer unset would run the
    // shipped ones.
    std::vector<UtilityOperation> none;
    UpgradeOptions options;
    options.steps = &steps;
    options.utilities = &none;
    options.expectedVersion = 105;
    ASSERT_TRUE(verifyStructures(*db, options));
    EXPECT_EQ(comment(*db), "10.5");
    EXPECT_EQ(ran, (std::vector<int>{100, 105}));
    // The second run starts from the mark the first one left, so 110 is the one step added to the
    // list.
    options.expectedVersion = 110;
    ASSERT_TRUE(verifyStructures(*db, options));
    EXPECT_EQ(comment(*db), "11.0");
    EXPECT_EQ(ran, (std::vector<int>{100, 105, 110}));

    ASSERT_TRUE(db->setComment("1.0"));
    options.expectedVersion = 0;
    auto off = verifyStructures(*db, options);
    ASSERT_TRUE(off);
    EXPECT_TRUE(off->ok);
    EXPECT_EQ(comment(*db), "1.0");
    EXPECT_EQ(ran.size(), 3u);
}

TEST(Upgrade, StepsNeedTheDatabaseToThemselves) {
    EngineDir dir;
    ASSERT_TRUE(makeFixture(dir, 40));
    // A shared lock on a single table is enough to hold the steps back.
    auto other = UseLock::acquire(dir.path(), "recipelist", UseMode::Shared);
    ASSERT_TRUE(other);
    auto report = verifyStructures(dir.path(), std::nullopt);
    ASSERT_TRUE(report);
    EXPECT_FALSE(report->ok);
    ASSERT_TRUE(report->failure);
    EXPECT_EQ(report->failure->code, ErrorCode::InUse);
    // The failure is reported against the first step due after 4.0, and since that step did not
    // run the mark stays at 40.
    EXPECT_EQ(report->failedVersion, 41);
    EXPECT_EQ(report->versionAfter, 40);
    other->release();
    auto again = verifyStructures(dir.path(), std::nullopt);
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->ok);
}

TEST(Upgrade, WithoutStepsAnOlderDatabaseIsAcceptedUnchanged) {
    EngineDir dir;
    auto db = makeFixture(dir, 30);
    ASSERT_TRUE(db);
    // An empty list is not the same as no list: it means that there are no steps, so the old mark
    // of 3.0 is accepted.
    std::vector<UpdateStep> none;
    UpgradeOptions options;
    options.steps = &none;
    auto report = verifyStructures(*db, options);
    ASSERT_TRUE(report);
    EXPECT_TRUE(report->ok);
    EXPECT_EQ(comment(*db), "3.0");
}

TEST(Upgrade, FailingUtilityStopsTheUtilitiesButNotTheSteps) {
    EngineDir dir;
    auto db = makeFixture(dir, 41);
    ASSERT_TRUE(db);
    int later = 0;
    // The broken one stands first, so the counter of the second shows whether the run went on
    // after the failure.
    std::vector<UtilityOperation> utilities = {
        {"broken", [](Database&) -> Status { return makeError(ErrorCode::Sql, "broken"); }},
        {"later", [&](Database&) -> Status {
             ++later;
             return {};
         }}};
    UpgradeOptions options;
    options.utilities = &utilities;
    auto report = verifyStructures(*db, options);
    ASSERT_TRUE(report);
    // A failed utility has its own flag and leaves ok true, which speaks for the steps; these
    // still bring 4.1 up to the current version.
    EXPECT_TRUE(report->utilitiesFailed);
    EXPECT_TRUE(report->ok);
    EXPECT_EQ(later, 0);
    EXPECT_EQ(comment(*db), kFilesVersion);
}

// The upgrade killed with SIGKILL at a chosen point leaves a sound database at
// the last step that was committed; the next verification finishes the job.
TEST(UpgradeKilled, DatabaseStaysAtTheLastCompletedStep) {
    // The number is the mark expected after the kill. Inside 4.1 the step is not yet committed, so
    // 40 remains; after 4.1 it is, so 41 holds even when 4.2 has begun.
    const std::vector<std::pair<std::string, int>> cases = {
        {"before 4.1", 40}, {"inside 4.1", 40}, {"after 4.1", 41}, {"inside 4.2", 41}};
    for (const auto& [point, expected] : cases) {
        SCOPED_TRACE(point);
        EngineDir dir;
        // The fixture is closed before the fork, because an open SQLite connection must not be
        // carried into a child process.
        ASSERT_TRUE(makeFixture(dir, 40, testCipher()));
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        // The child must end by the signal or by _exit. If it returned from here, it would run the
        // rest of the test program a second time beside its parent.
        if (child == 0) {
            UpgradeOptions options;
            const std::string where = point;
            // SIGKILL cannot be caught, so no destructor and no rollback runs in the child, much
            // as in a power cut for the process.
            options.testPoint = [&where](std::string_view at) {
                if (at == where) {
                    ::kill(::getpid(), SIGKILL);
                }
            };
            (void)verifyStructures(dir.path(), testCipher(), options);
            ::_exit(3);  // the point was never reached
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // A normal exit with 3 means that the upgrade finished or stopped without passing the
        // named point, for example after the point was renamed.
        ASSERT_TRUE(WIFSIGNALED(status)) << "exit " << WEXITSTATUS(status);
        EXPECT_EQ(WTERMSIG(status), SIGKILL);

        {
            // This is the first opening since the kill, so the engine itself has to discard what
            // the interrupted transaction had written.
            auto db = Database::open(dir.path(), testCipher());
            ASSERT_TRUE(db) << db.error().describe();
            auto sound = (*db)->connection().checkIntegrity();
            ASSERT_TRUE(sound) << sound.error().describe();
            EXPECT_TRUE(*sound);
            EXPECT_EQ(comment(**db), versionText(expected));
            // The mark alone would not show a half-done step, so the fields are compared with the
            // structure that belongs to it.
            EXPECT_EQ(layout(storedTables(**db)), layout(structureAtVersion(expected).tables));
            // The view is recorded by step 4.1, so it must be missing at 40 and present at 41.
            EXPECT_EQ((*db)->hasRecordedView("recipeedit"), expected >= 41);
        }
        auto again = verifyStructures(dir.path(), testCipher());
        ASSERT_TRUE(again) << again.error().describe();
        EXPECT_TRUE(again->ok);
        EXPECT_EQ(again->versionAfter, expectedVersionTenths());
    }
}
