/*
 * Checks how the database of a data directory is created, opened and refused, and the value and
 * SQL helpers beneath it. Most tests create a database, let it go out of scope so that it is
 * closed, change the directory or the key, and open it again to see what was kept or which error
 * comes back. Tests on EngineDir work with whichever engine holds the data; those that need the
 * SQLite file itself use TempDir and are skipped on a server. Refusals are checked by error code
 * and often by message too, because the code alone does not tell a user which file is wrong.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <iterator>

#include "../testkit/engine_gtest.h"
#include "data/database.h"
#include "data/encryption.h"
#include "data/nutrients.h"
#include "testdir.h"

using namespace almanor::data;
using almanor::testing::EngineDir;
using almanor::testing::TempDir;

namespace {

// Creating and opening both take their settings from here. SQLCipher derives the key from the pass
// phrase and the iteration count together, so a file made with 4000 iterations does not open with
// another count, even under the right phrase.
CipherSettings testCipher(std::string passPhrase = "correct horse") {
    CipherSettings c;
    c.passPhrase = std::move(passPhrase);
    c.kdfIterations = 4000;  // keeps tests quick; the program uses the default
    return c;
}

}  // namespace

TEST(Database, CreatesEveryTableWithCatalogAndVersion) {
    EngineDir dir;
    auto db = dir.create(std::nullopt);
    ASSERT_TRUE(db) << db.error().describe();
    for (const char* name :
         {"nutridat", "foodgroups", "recipegroup", "recipelist", "keys", "allergens", "alookup",
          "repparams", "pfields", "nlookup", "allergenlookup"}) {
        EXPECT_TRUE((*db)->hasTable(name)) << name;
    }
    // A new database carries the files version as its comment.
    auto comment = (*db)->comment();
    ASSERT_TRUE(comment);
    EXPECT_EQ(*comment, kFilesVersion);

    // The name is given in capitals on purpose: the lookup ignores case.
    const TableDef* nutridat = (*db)->table("NUTRIDAT");
    ASSERT_NE(nutridat, nullptr);
    // The summed value fields come first, edible proportion last among them.
    ASSERT_GT(nutridat->fields.size(), static_cast<std::size_t>(kNutridatFieldCount));
    // The column constants are positions in the field list, so a field moved or inserted in the
    // schema without adjusting them makes them point at another field. The size is asserted first
    // because these lines index by them.
    EXPECT_EQ(nutridat->fields[static_cast<std::size_t>(kEdporColumn)].name, "edpor");
    EXPECT_EQ(nutridat->fields[static_cast<std::size_t>(kProtColumn)].caption, "Protein");
    EXPECT_EQ((*db)->fieldCaption("nutridat", "chol"), "Cholesterol");
    EXPECT_NE((*db)->view("recipeedit"), nullptr);
}

TEST(Database, RefusesFolderThatAlreadyHasADatabase) {
    EngineDir dir;
    // The returned database is dropped at once, so the second create is refused for what lies in
    // the folder and not for an open handle.
    ASSERT_TRUE(dir.create(std::nullopt));
    auto again = dir.create(std::nullopt);
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error().code, ErrorCode::AlreadyExists);
}

TEST(Database, PlainOpensWithOrWithoutCipher) {
    EngineDir dir;
    ASSERT_TRUE(dir.create(std::nullopt));
    auto plain = Database::open(dir.path(), std::nullopt);
    ASSERT_TRUE(plain) << plain.error().describe();
    EXPECT_FALSE((*plain)->encrypted());
    // Closes the first database before the second opening.
    plain->reset();
    // A pass phrase offered for a plain database is no error; the database opens and still reports
    // itself as not encrypted.
    auto keyed = Database::open(dir.path(), testCipher());
    ASSERT_TRUE(keyed) << keyed.error().describe();
    EXPECT_FALSE((*keyed)->encrypted());
}

TEST(Database, EncryptedOpensOnlyWithItsPassPhrase) {
    ALMANOR_SKIP_ON_SERVER("SQLCipher keys of nutri.dbc");
    TempDir dir;
    {
        // The inner block closes the database, so the file is complete when it is examined and
        // opened again below.
        auto db = Database::create(dir.path(), testCipher());
        ASSERT_TRUE(db) << db.error().describe();
        EXPECT_TRUE((*db)->encrypted());
    }
    EXPECT_FALSE(isPlainDatabaseFile(dir.path() / kDatabaseFileName));

    auto good = Database::open(dir.path(), testCipher());
    ASSERT_TRUE(good) << good.error().describe();
    EXPECT_TRUE((*good)->hasTable("nutridat"));
    good->reset();

    auto wrong = Database::open(dir.path(), testCipher("wrong"));
    ASSERT_FALSE(wrong);
    EXPECT_EQ(wrong.error().code, ErrorCode::WrongKey);
    // The refusal must not give away the pass phrase the file was made with.
    EXPECT_EQ(wrong.error().message.find("correct horse"), std::string::npos);

    // Opening without a pass phrase is reported as a wrong key too, not as a damaged file.
    auto unkeyed = Database::open(dir.path(), std::nullopt);
    ASSERT_FALSE(unkeyed);
    EXPECT_EQ(unkeyed.error().code, ErrorCode::WrongKey);
}

TEST(Database, DamagedOrMissingFileGivesClearError) {
    ALMANOR_SKIP_ON_SERVER("a damaged nutri.dbc");
    TempDir dir;
    // This comes first, while the folder is still empty; the steps below put a file there.
    auto missing = Database::open(dir.path(), std::nullopt);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().code, ErrorCode::NotFound);

    {
        std::ofstream out(dir.path() / kDatabaseFileName, std::ios::binary);
        // The first 16 bytes are the header string of a real SQLite file, its closing zero byte
        // included. The file passes for a plain database by its start, and only the content after
        // it is junk.
        out << "SQLite format 3" << '\0' << std::string(4000, 'x');
    }
    auto damaged = Database::open(dir.path(), std::nullopt);
    ASSERT_FALSE(damaged);
    EXPECT_EQ(damaged.error().code, ErrorCode::NotADatabase);

    { std::ofstream out(dir.path() / kDatabaseFileName, std::ios::binary | std::ios::trunc); }
    // The file was just cut to zero bytes. SQLite itself takes such a file for a new, empty
    // database, so it has to be refused explicitly, with a key as well.
    auto empty = Database::open(dir.path(), testCipher());
    ASSERT_FALSE(empty);
    EXPECT_EQ(empty.error().code, ErrorCode::NotADatabase);
}

TEST(Database, CommentAndFieldCommentsPersist) {
    EngineDir dir;
    {
        auto db = dir.create(std::nullopt);
        ASSERT_TRUE(db);
        ASSERT_TRUE((*db)->setComment("4.3"));
        ASSERT_TRUE((*db)->setFieldComment("nutridat.prot", "UNIT=g VIEW=1"));
        // A comment for a field that does not exist is refused, not stored.
        EXPECT_FALSE((*db)->setFieldComment("nutridat.nosuch", "X=1"));
    }
    // Opened anew, so the values below come from the store and not from memory. `chol` was not
    // touched and keeps the comment it was created with.
    auto db = Database::open(dir.path(), std::nullopt);
    ASSERT_TRUE(db);
    EXPECT_EQ(*(*db)->comment(), "4.3");
    EXPECT_EQ(*(*db)->fieldComment("nutridat.prot"), "UNIT=g VIEW=1");
    EXPECT_EQ(*(*db)->fieldComment("nutridat.chol"), "UNIT=mg");
}

// `out` is compared only where `ok` is true; in the refused cases it is a filler.
struct ConformCase {
    FieldDef field;
    Value in;
    bool ok;
    Value out;
};

TEST(Values, FieldWidthsAreEnforcedOnWrite) {
    // The width of a number counts its point and its sign. With width 8 and 2 decimals, 99999.99
    // takes 8 places and fits, while 100000.00 takes 9 and is refused; -9999.99 fits and -99999.99
    // does not. Text is cut instead of refused, and by characters, not bytes: the accented name
    // cut to 3 characters keeps 5 bytes. An Integer takes neither a fraction nor 5000000000, which
    // is beyond 32 bits.
    const std::vector<ConformCase> cases = {
        {{"name", FieldType::Character, 5, 0, "", ""},
         std::string("abcdefgh"),
         true,
         std::string("abcde")},
        {{"name", FieldType::Character, 3, 0, "", ""},
         std::string("\xc3\xa9t\xc3\xa9s"),
         true,
         std::string("\xc3\xa9t\xc3\xa9")},
        {{"quan", FieldType::Numeric, 8, 2, "", ""}, 99999.99, true, 99999.99},
        {{"quan", FieldType::Numeric, 8, 2, "", ""}, 100000.0, false, 0.0},
        {{"quan", FieldType::Numeric, 8, 2, "", ""}, -9999.99, true, -9999.99},
        {{"quan", FieldType::Numeric, 8, 2, "", ""}, -99999.99, false, 0.0},
        {{"quan", FieldType::Numeric, 8, 2, "", ""}, 0.125, true, 0.13},
        {{"quan", FieldType::Numeric, 8, 2, "", ""}, 0.7 * 0.5, true, 0.35},
        {{"q", FieldType::Numeric, 4, 1, "", ""}, 0.35, true, 0.4},
        {{"id", FieldType::Integer, 0, 0, "", ""},
         std::int64_t{5000000000},
         false,
         std::int64_t{0}},
        {{"id", FieldType::Integer, 0, 0, "", ""}, 2.5, false, std::int64_t{0}},
        {{"flag", FieldType::Logical, 0, 0, "", ""}, std::int64_t{1}, true, true},
    };
    for (const auto& c : cases) {
        auto result = conformValue(c.field, c.in);
        EXPECT_EQ(result.ok(), c.ok) << c.field.name << " " << valueText(c.in);
        // The result may be read only when it holds a value; a mismatch with `ok` has already been
        // recorded above.
        if (c.ok && result.ok()) {
            EXPECT_EQ(*result, c.out) << c.field.name << " " << valueText(c.in);
        }
        if (!c.ok && !result.ok()) {
            EXPECT_EQ(result.error().code, ErrorCode::FieldWidth);
        }
    }
}

TEST(Values, RoundDecimalUsesTheWrittenDecimal) {
    // The double nearest to 0.35 lies slightly below it, as do those for 2.675 and 9.95, so
    // rounding the binary value would go down. The decimal as written is rounded instead, with
    // halves away from zero: -0.35 gives -0.4, and 12.25, an exact half, gives 12.3 and not the
    // even 12.2.
    EXPECT_DOUBLE_EQ(roundDecimal(0.35, 1), 0.4);
    EXPECT_DOUBLE_EQ(roundDecimal(-0.35, 1), -0.4);
    EXPECT_DOUBLE_EQ(roundDecimal(2.675, 2), 2.68);
    EXPECT_DOUBLE_EQ(roundDecimal(9.95, 1), 10.0);
    EXPECT_DOUBLE_EQ(roundDecimal(12.25, 1), 12.3);
    EXPECT_DOUBLE_EQ(roundDecimal(1234.4, 0), 1234.0);
}

// Identifiers cannot be bound as parameters and end up in the SQL text. A name with a quote, a
// blank or a semicolon is therefore refused, not escaped, and so is an empty one.
TEST(Sql, QuoteIdentifierRefusesAnythingButPlainNames) {
    EXPECT_TRUE(quoteIdentifier("nutridat"));
    EXPECT_FALSE(quoteIdentifier("nutridat; DROP TABLE keys"));
    EXPECT_FALSE(quoteIdentifier("a\"b"));
    EXPECT_FALSE(quoteIdentifier(""));
}

// A kept statement comes back reset for the next use of its text; two uses
// at once get two statements; a failed run does not spoil the next one.
TEST(Sql, KeptStatementsAreLentResetAndOnlyOnceAtATime) {
    ALMANOR_SKIP_ON_SERVER("an SQLite file of its own");
    TempDir dir;
    OpenOptions options;
    options.create = true;
    auto c = Connection::open(dir.path() / "kept.db", options);
    ASSERT_TRUE(c) << c.error().describe();
    ASSERT_TRUE(c->exec("CREATE TABLE t (k INTEGER PRIMARY KEY, v TEXT NOT NULL)"));
    const std::string insert = "INSERT INTO t (k, v) VALUES (?1, ?2)";
    const EngineStatement* first = nullptr;
    {
        auto stmt = c->prepareKept(insert);
        ASSERT_TRUE(stmt);
        // The engine's statement pointer serves as identity: meeting it again later proves that
        // the statement was reused and not prepared anew.
        first = (*stmt)->engineStatement();
        ASSERT_TRUE((*stmt)->bind(1, std::int64_t{1}));
        ASSERT_TRUE((*stmt)->bind(2, std::string_view("one")));
        ASSERT_TRUE((*stmt)->run());
        // Lent out: the same text now prepares another statement.
        auto other = c->prepareKept(insert);
        ASSERT_TRUE(other);
        EXPECT_NE((*other)->engineStatement(), first);
    }
    {
        auto stmt = c->prepareKept(insert);
        ASSERT_TRUE(stmt);
        // Both statements of the block above were given back at its end, and the one lent now is
        // the first again.
        EXPECT_EQ((*stmt)->engineStatement(), first);
        // No value of the last use is still bound: v is NULL and refused.
        ASSERT_TRUE((*stmt)->bind(1, std::int64_t{2}));
        EXPECT_FALSE((*stmt)->run());
    }
    {
        auto stmt = c->prepareKept(insert);
        ASSERT_TRUE(stmt);
        // Key 2 is free because the failed run inserted nothing. The count below is therefore 2:
        // this row and the first one.
        ASSERT_TRUE((*stmt)->bind(1, std::int64_t{2}));
        ASSERT_TRUE((*stmt)->bind(2, std::string_view("two")));
        EXPECT_TRUE((*stmt)->run());
        auto count = c->prepareKept("SELECT count(*) FROM t");
        ASSERT_TRUE(count);
        // The query is stepped once and not to its end, so it is still active here. It has to be
        // reset when it is given back, or the compaction below would meet an open read.
        ASSERT_TRUE((*count)->step());
        EXPECT_EQ((*count)->columnInt64(0), 2);
    }
    // Statements given back are idle, a read among them: nothing keeps the
    // compaction away.
    EXPECT_TRUE(c->compact());
}

TEST(Sql, CipherEngineIsPresent) {
    // An engine without SQLCipher has no cipher version to report. This names the cause directly
    // where the encryption tests would fail less clearly.
    EXPECT_FALSE(cipherEngineVersion().empty());
}

TEST(Database, OpensThroughTheRegisteredPassPhrase) {
    ALMANOR_SKIP_ON_SERVER("SQLCipher keys of nutri.dbc");
    TempDir dir;
    CipherSettings cipher;
    cipher.passPhrase = "registered phrase";
    // The iteration count stays at its default, unlike in testCipher, because the registry is
    // given a pass phrase only and the opening has to arrive at the same key.
    ASSERT_TRUE(Database::create(dir.path(), cipher));

    EncryptionRegistry registry;
    // With nothing registered for the folder there is no cipher to pass on, so this is an opening
    // without a key.
    auto none = Database::open(dir.path(), registeredCipher(dir.path(), registry));
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error().code, ErrorCode::WrongKey);

    // The pattern covers the files in the folder, while the lookup is made with the folder itself.
    registry.registerPattern(dir.path() / "*.*", "registered phrase");
    auto opened = Database::open(dir.path(), registeredCipher(dir.path(), registry));
    ASSERT_TRUE(opened) << opened.error().describe();
    EXPECT_TRUE((*opened)->encrypted());

    // The entry is removed by the same pattern it was registered with; after that the lookup gives
    // no cipher at all, not one with an empty phrase.
    registry.unregisterPattern(dir.path() / "*.*");
    EXPECT_FALSE(registeredCipher(dir.path(), registry).has_value());
}

namespace {

// Binary mode keeps the bytes exactly as given, which matters because the cases below depend on
// exact file sizes.
void writeBytes(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string randomBytes(std::size_t n) {
    std::string bytes(n, '\0');
    // A fixed start value makes a xorshift generator yield the same bytes on every run, so a case
    // cannot pass once and fail the next time. It must not be zero: shifts and exclusive-ors of
    // zero stay zero.
    std::uint32_t state = 2463534242U;
    for (auto& b : bytes) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        b = static_cast<char>(state & 0xFF);
    }
    return bytes;
}

std::string fileBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

// Each refusal names the file and what it is not; "wrong pass phrase" only
// where the file may be a database under another key.
TEST(Database, RefusalsNameTheFileAndTheCause) {
    ALMANOR_SKIP_ON_SERVER("damaged and foreign nutri.dbc files");
    TempDir source;
    ASSERT_TRUE(Database::create(source.path(), testCipher()));
    const std::string encrypted = fileBytes(source.path() / kDatabaseFileName);
    // The cuts below rest on this: an intact file is a multiple of 1024 bytes long, while 300 and
    // 1536 are not.
    ASSERT_EQ(encrypted.size() % 1024, 0U);
    TempDir foreignDir;
    {
        // Makes a sound SQLite database with none of Almanor's tables. The block closes it before
        // its bytes are read.
        OpenOptions options;
        options.create = true;
        auto c = Connection::open(foreignDir.path() / "foreign.db", options);
        ASSERT_TRUE(c);
        ASSERT_TRUE(c->exec("CREATE TABLE t (x); INSERT INTO t VALUES (1)"));
    }
    const std::string foreign = fileBytes(foreignDir.path() / "foreign.db");

    struct Case {
        const char* name;
        std::string bytes;
        bool keyed;
        ErrorCode code;
        const char* says;
    };
    // Encrypted content looks like random bytes, so the size decides what may be claimed. 8192
    // bytes are 8 times 1024 and may be a database under another key: WrongKey. 5000 bytes leave
    // 904 over and cannot be one: NotADatabase. A file with the plain header is not encrypted at
    // all, so a key cannot be the cause, and the foreign database is readable but not ours.
    const std::vector<Case> cases = {
        {"empty, keyed", "", true, ErrorCode::NotADatabase,
         "is empty (0 bytes): it is not an Almanor database"},
        {"empty, plain", "", false, ErrorCode::NotADatabase,
         "is empty (0 bytes): it is not an Almanor database"},
        {"cut to a few hundred bytes", encrypted.substr(0, 300), true, ErrorCode::NotADatabase,
         "is damaged or is not an Almanor database"},
        {"cut inside a page", encrypted.substr(0, 1024 + 512), true, ErrorCode::NotADatabase,
         "is damaged or is not an Almanor database"},
        {"random bytes", randomBytes(5000), true, ErrorCode::NotADatabase,
         "is damaged or is not an Almanor database"},
        {"plain header, damaged", std::string("SQLite format 3") + '\0' + randomBytes(600), true,
         ErrorCode::NotADatabase, "is damaged or is not an Almanor database"},
        {"foreign database", foreign, true, ErrorCode::NotADatabase,
         "is a database, but not an Almanor database"},
        {"random whole pages", randomBytes(8192), true, ErrorCode::WrongKey,
         "is a database under another pass phrase, or it is damaged"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        writeBytes(dir.path() / kDatabaseFileName, c.bytes);
        // An unkeyed case passes no cipher at all, which is not the same as an empty pass phrase.
        auto opened =
            Database::open(dir.path(), c.keyed ? std::optional(testCipher()) : std::nullopt);
        ASSERT_FALSE(opened);
        EXPECT_EQ(opened.error().code, c.code) << opened.error().message;
        EXPECT_NE(opened.error().message.find(c.says), std::string::npos) << opened.error().message;
        EXPECT_NE(opened.error().message.find((dir.path() / kDatabaseFileName).string()),
                  std::string::npos);
        // The name of the internal catalog table means nothing to a user and stays out of the
        // message; the engine's own code is still passed on for diagnosis, even for an empty file.
        EXPECT_EQ(opened.error().message.find("_catalog"), std::string::npos);
        EXPECT_NE(opened.error().engineCode, 0);
    }

    // The intact encrypted file with another phrase ends like the random whole pages: from outside
    // the two cannot be told apart.
    auto wrong = Database::open(source.path(), testCipher("another"));
    ASSERT_FALSE(wrong);
    EXPECT_EQ(wrong.error().code, ErrorCode::WrongKey);
    EXPECT_NE(wrong.error().message.find("under another pass phrase"), std::string::npos);

    // A folder without a database and a folder that does not exist get different messages, so the
    // user knows which of the two to look for.
    TempDir empty;
    auto noDatabase = Database::open(empty.path(), std::nullopt);
    ASSERT_FALSE(noDatabase);
    EXPECT_EQ(noDatabase.error().code, ErrorCode::NotFound);
    EXPECT_NE(noDatabase.error().message.find("does not hold an Almanor database"),
              std::string::npos);
    auto noFolder = Database::open(empty.path() / "gone", std::nullopt);
    ASSERT_FALSE(noFolder);
    EXPECT_NE(noFolder.error().message.find("gone\" does not exist"), std::string::npos)
        << noFolder.error().message;
}

TEST(Database, UnreadableFileIsRefusedAsUnreadable) {
    ALMANOR_SKIP_ON_SERVER("the permissions of nutri.dbc");
    // Permission bits do not hold back the superuser, so the file would open and the test would
    // fail for no reason of the code.
    if (geteuid() == 0) {
        GTEST_SKIP() << "the superuser reads every file";
    }
    TempDir dir;
    ASSERT_TRUE(Database::create(dir.path(), std::nullopt));
    std::filesystem::permissions(dir.path() / kDatabaseFileName, std::filesystem::perms::none);
    auto opened = Database::open(dir.path(), std::nullopt);
    // Put back straight after the opening and before the first assertion, so a failing one cannot
    // leave the file unreadable.
    std::filesystem::permissions(dir.path() / kDatabaseFileName, std::filesystem::perms::owner_all);
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.error().code, ErrorCode::Io);
    EXPECT_NE(opened.error().message.find("cannot be read"), std::string::npos);
    EXPECT_EQ(opened.error().engineCode, 14);
}

// A database that lacks one of its tables is refused with the table and
// the folder named, whether the catalog still lists the table or not.
TEST(Database, DatabaseLackingATableIsRefused) {
    // In the first round the catalog still lists the table that is gone; in the second the catalog
    // agrees with the tables that are left. The second is refused only if the opening compares
    // with the program's own list of tables and not with the catalog alone.
    for (bool catalogToo : {false, true}) {
        SCOPED_TRACE(catalogToo);
        EngineDir dir;
        {
            auto db = dir.create(std::nullopt);
            ASSERT_TRUE(db);
            ASSERT_TRUE((*db)->connection().exec("DROP TABLE keys"));
            if (catalogToo) {
                // The table's field entries go too, so that no leftover in the catalog gives the
                // missing table away.
                ASSERT_TRUE((*db)->connection().exec(
                    "DELETE FROM _catalog_tables WHERE name = 'keys';"
                    "DELETE FROM _catalog_fields WHERE tablename = 'keys'"));
            }
        }
        auto opened = Database::open(dir.path(), std::nullopt);
        ASSERT_FALSE(opened);
        EXPECT_EQ(opened.error().code, ErrorCode::NotADatabase);
        EXPECT_NE(opened.error().message.find("lacks its table \"keys\""), std::string::npos)
            << opened.error().message;
        EXPECT_NE(opened.error().message.find("data directory \"" + dir.path().string()),
                  std::string::npos)
            << opened.error().message;
    }
}

TEST(Database, DatabaseMadeBeforeViewsWereRecordedKeepsItsViews) {
    EngineDir dir;
    {
        auto db = dir.create(std::nullopt);
        ASSERT_TRUE(db) << db.error().describe();
        // Without this table the directory is like one made before views were recorded.
        ASSERT_TRUE((*db)->connection().exec("DROP TABLE _catalog_views"));
    }
    auto db = Database::open(dir.path(), std::nullopt);
    ASSERT_TRUE(db) << db.error().describe();
    // The table with the records was dropped, so the opening itself has to supply them again for
    // these views.
    for (const char* view : {"recipeedit", "ndecview", "rdecview"}) {
        EXPECT_TRUE((*db)->hasRecordedView(view)) << view;
    }
}
