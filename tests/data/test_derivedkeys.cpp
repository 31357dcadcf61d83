// The key of an encrypted file derived once per process: later opens reuse
// it; a wrong pass phrase, another file under the same name, and files keyed
// by the cipher's own derivation behave as before; a key prepared ahead
// serves the first open.
#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "../testkit/engine_gtest.h"
#include "data/database.h"
#include "data/sqlcipher_keys.h"
#include "testdir.h"

using namespace almanor::data;
using almanor::testing::TempDir;

namespace {

CipherSettings cipherOf(const std::string& passPhrase) {
    CipherSettings cipher;
    cipher.passPhrase = passPhrase;
    return cipher;
}

std::string fileStart(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string start(16, '\0');
    in.read(start.data(), 16);
    return start;
}

// One row with a name in the ingredient table.
void addIngredient(Database& db, const std::string& name) {
    auto s = db.connection().prepare("INSERT INTO nutridat (id, name) VALUES (1, ?)");
    ASSERT_TRUE(s) << s.error().describe();
    ASSERT_TRUE(s->bind(1, std::string_view(name)));
    ASSERT_TRUE(s->run());
}

std::string ingredientNames(Database& db) {
    auto s = db.connection().prepare("SELECT name FROM nutridat ORDER BY _recno");
    std::string names;
    EXPECT_TRUE(s) << s.error().describe();
    if (s) {
        EXPECT_TRUE(s->forEachRow([&](const Statement& row) { names += row.columnText(0) + ";"; }));
    }
    return names;
}

}  // namespace

TEST(DerivedKeys, ADatabaseIsKeyedByOneDerivationForEveryOpen) {
    ALMANOR_SKIP_ON_SERVER("SQLCipher keys of nutri.dbc");
    TempDir dir;
    forgetDerivedKeys();
    const auto before = keyDerivationCount();
    {
        auto created = Database::create(dir.path(), cipherOf("correct horse"));
        ASSERT_TRUE(created) << created.error().describe();
        addIngredient(**created, "Flour");
    }
    EXPECT_EQ(keyDerivationCount(), before + 1);
    for (int open = 0; open < 3; ++open) {
        auto again = Database::open(dir.path(), cipherOf("correct horse"));
        ASSERT_TRUE(again) << again.error().describe();
        EXPECT_EQ(ingredientNames(**again), "Flour;");
    }
    EXPECT_EQ(keyDerivationCount(), before + 1);

    // Forgotten, the key is derived again (a cold start), and reads the same.
    forgetDerivedKeys();
    auto cold = Database::open(dir.path(), cipherOf("correct horse"));
    ASSERT_TRUE(cold) << cold.error().describe();
    EXPECT_EQ(ingredientNames(**cold), "Flour;");
    EXPECT_EQ(keyDerivationCount(), before + 2);
}

TEST(DerivedKeys, AWrongPassPhraseIsRefusedAsBeforeAndNeverKept) {
    ALMANOR_SKIP_ON_SERVER("SQLCipher keys of nutri.dbc");
    TempDir dir;
    ASSERT_TRUE(Database::create(dir.path(), cipherOf("correct horse")));
    const auto file = dir.path() / kDatabaseFileName;
    const std::string refusal = "the database file \"" + file.string() +
                                "\" does not open with the pass phrase: it is a database under "
                                "another pass phrase, or it is damaged or not a database";
    for (int attempt = 0; attempt < 2; ++attempt) {
        const auto before = keyDerivationCount();
        auto wrong = Database::open(dir.path(), cipherOf("battery staple"));
        ASSERT_FALSE(wrong);
        EXPECT_EQ(wrong.error().code, ErrorCode::WrongKey);
        EXPECT_EQ(wrong.error().message, refusal);
        // A key that did not open the file is not kept: each attempt derives.
        EXPECT_EQ(keyDerivationCount(), before + 1);
    }
    auto right = Database::open(dir.path(), cipherOf("correct horse"));
    EXPECT_TRUE(right) << right.error().describe();
}

TEST(DerivedKeys, ADatabaseMadeAnewUnderTheSameNameOpensWithItsOwnSalt) {
    ALMANOR_SKIP_ON_SERVER("SQLCipher keys of nutri.dbc");
    TempDir dir;
    const auto file = dir.path() / kDatabaseFileName;
    {
        auto first = Database::create(dir.path(), cipherOf("correct horse"));
        ASSERT_TRUE(first) << first.error().describe();
        addIngredient(**first, "Sugar");
    }
    ASSERT_TRUE(Database::open(dir.path(), cipherOf("correct horse")));
    const std::string firstSalt = fileStart(file);
    std::filesystem::remove(file);
    {
        auto second = Database::create(dir.path(), cipherOf("correct horse"));
        ASSERT_TRUE(second) << second.error().describe();
        addIngredient(**second, "Salt");
    }
    EXPECT_NE(fileStart(file), firstSalt);
    auto opened = Database::open(dir.path(), cipherOf("correct horse"));
    ASSERT_TRUE(opened) << opened.error().describe();
    EXPECT_EQ(ingredientNames(**opened), "Salt;");
}

// Files keyed by the cipher's own derivation (those of earlier builds and
// other tools) open with the derived key, and the other way round.
TEST(DerivedKeys, TheDerivedKeyIsTheCiphersOwn) {
    ALMANOR_SKIP_ON_SERVER("SQLCipher keys of nutri.dbc");
    auto keyedByPassPhrase = [](const std::filesystem::path& file,
                                const std::string& sql) -> std::string {
        sqlite3* db = nullptr;
        std::string result;
        if (sqlite3_open(file.string().c_str(), &db) == SQLITE_OK &&
            sqlite3_key(db, "correct horse", 13) == SQLITE_OK &&
            sqlite3_exec(db, "PRAGMA cipher_page_size = 1024", nullptr, nullptr, nullptr) ==
                SQLITE_OK) {
            sqlite3_stmt* stmt = nullptr;
            if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK) {
                while (sqlite3_step(stmt) == SQLITE_ROW) {
                    if (sqlite3_column_count(stmt) > 0 && sqlite3_column_text(stmt, 0) != nullptr) {
                        result += reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
                        result += ";";
                    }
                }
                sqlite3_finalize(stmt);
            } else {
                result = std::string("refused: ") + sqlite3_errmsg(db);
            }
        }
        sqlite3_close(db);
        return result;
    };

    TempDir ours;
    {
        auto created = Database::create(ours.path(), cipherOf("correct horse"));
        ASSERT_TRUE(created) << created.error().describe();
        addIngredient(**created, "Butter");
    }
    EXPECT_EQ(keyedByPassPhrase(ours.path() / kDatabaseFileName, "SELECT name FROM nutridat"),
              "Butter;");

    TempDir theirs;
    const auto file = theirs.path() / "theirs.db";
    keyedByPassPhrase(file, "CREATE TABLE t (v TEXT)");
    keyedByPassPhrase(file, "INSERT INTO t VALUES ('Milk')");
    forgetDerivedKeys();
    OpenOptions options;
    options.cipher = cipherOf("correct horse");
    auto opened = Connection::open(file, options);
    ASSERT_TRUE(opened) << opened.error().describe();
    auto s = opened->prepare("SELECT v FROM t");
    ASSERT_TRUE(s);
    ASSERT_TRUE(s->step());
    EXPECT_EQ(s->columnText(0), "Milk");
}

// The derivation (its two blocks side by side) gives what OpenSSL's PBKDF2
// gives, for short and long pass phrases, one and several iterations.
TEST(DerivedKeys, TheDerivationIsPbkdf2HmacSha1) {
    ALMANOR_SKIP_ON_SERVER("SQLCipher keys of nutri.dbc");
    struct Case {
        std::string passPhrase;
        int iterations;
        unsigned char saltByte;
    };
    const Case cases[] = {{"correct horse", 64000, 0x5a},
                          {"p", 1, 0x00},
                          {"pass phrase", 2, 0xff},
                          {std::string(100, 'k'), 4096, 0x13}};
    for (const Case& each : cases) {
        FileSalt salt{};
        for (std::size_t i = 0; i < salt.size(); ++i) {
            salt[i] = static_cast<unsigned char>(each.saltByte + i);
        }
        CipherSettings cipher = cipherOf(each.passPhrase);
        cipher.kdfIterations = each.iterations;
        auto ours = deriveRawKey(salt, cipher);
        ASSERT_TRUE(ours) << ours.error().describe();
        unsigned char theirs[kRawKeySize];
        ASSERT_EQ(
            PKCS5_PBKDF2_HMAC(each.passPhrase.data(), static_cast<int>(each.passPhrase.size()),
                              salt.data(), static_cast<int>(salt.size()), each.iterations,
                              EVP_sha1(), static_cast<int>(kRawKeySize), theirs),
            1);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(ours->data()), kRawKeySize),
                  std::string(reinterpret_cast<const char*>(theirs), kRawKeySize))
            << each.passPhrase.size() << " characters, " << each.iterations << " iterations";
    }
}

// A key prepared before the first open is the one that open uses: one
// derivation in all; a prepared key that does not open the file is refused
// as before and dropped, so the next attempt derives again.
TEST(DerivedKeys, APreparedKeyServesTheFirstOpenAndCountsOnce) {
    ALMANOR_SKIP_ON_SERVER("SQLCipher keys of nutri.dbc");
    TempDir dir;
    ASSERT_TRUE(Database::create(dir.path(), cipherOf("correct horse")));
    const auto file = dir.path() / kDatabaseFileName;
    forgetDerivedKeys();

    auto before = keyDerivationCount();
    prepareRawKey(file, cipherOf("battery staple"));
    auto wrong = Database::open(dir.path(), cipherOf("battery staple"));
    ASSERT_FALSE(wrong);
    EXPECT_EQ(wrong.error().code, ErrorCode::WrongKey);
    EXPECT_EQ(keyDerivationCount(), before + 1);
    EXPECT_FALSE(Database::open(dir.path(), cipherOf("battery staple")));
    EXPECT_EQ(keyDerivationCount(), before + 2);

    before = keyDerivationCount();
    prepareRawKey(file, cipherOf("correct horse"));
    prepareRawKey(file, cipherOf("correct horse"));  // one derivation is under way already
    for (int open = 0; open < 3; ++open) {
        auto opened = Database::open(dir.path(), cipherOf("correct horse"));
        ASSERT_TRUE(opened) << opened.error().describe();
    }
    EXPECT_EQ(keyDerivationCount(), before + 1);
    // Kept now: preparing again derives nothing.
    prepareRawKey(file, cipherOf("correct horse"));
    forgetDerivedKeys();
    EXPECT_EQ(keyDerivationCount(), before + 1);

    // A plain file or one without a salt has nothing to prepare.
    TempDir plain;
    ASSERT_TRUE(Database::create(plain.path(), std::nullopt));
    std::ofstream(dir.path() / "short.dbc") << "abc";
    before = keyDerivationCount();
    prepareRawKey(plain.path() / kDatabaseFileName, cipherOf("correct horse"));
    prepareRawKey(dir.path() / "short.dbc", cipherOf("correct horse"));
    prepareRawKey(dir.path() / "missing.dbc", cipherOf("correct horse"));
    forgetDerivedKeys();
    EXPECT_EQ(keyDerivationCount(), before);
}
