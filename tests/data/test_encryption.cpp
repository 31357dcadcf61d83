/*
 * Checks the text cipher, the file-pattern matcher and the registry that links patterns to pass
 * phrases. The cipher tests encode with one shared phrase and then decode the result whole,
 * altered, cut short or under another phrase, telling three outcomes apart: decoded, failed, and
 * not ciphertext at all. The pattern table fixes the matching rules that the registry tests then
 * rely on when two patterns cover the same table. Registry tests register into an instance of
 * their own, which leaves the global one without their entries.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "data/encryption.h"

using namespace almanor::data;
using namespace std::string_literals;

namespace {

constexpr std::string_view kPhrase = "quentorbaskemilund";

// Looks at the prefix and at each character after it, but not at length or at where "=" stands, so
// the bare prefix would pass too.
bool isPrintableCipherText(const std::string& text) {
    if (!text.starts_with(kCipherTextPrefix)) {
        return false;
    }
    for (const char c : text.substr(kCipherTextPrefix.size())) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                        (c >= '0' && c <= '9') || c == '+' || c == '/' || c == '=';
        if (!ok) {
            return false;
        }
    }
    return true;
}

}  // namespace

// ---- text cipher ----

TEST(TextCipher, RoundTripsTextsOfEveryKind) {
    // The UTF-8 literal is split before the "e" because a hex escape takes in every hex digit that
    // follows it. The s suffix keeps the text after the NUL, which a plain literal converted to a
    // string would lose.
    const std::string cases[] = {
        "",
        "TO:C:\\Almanor\\Backups\\AM010524A.ZIP",
        "Cr\xC3\xA8me br\xC3\xBBl\xC3\xA9"
        "e \xE2\x80\x93 \xC2\xBD kg",  // UTF-8
        "line one\r\nline two\0after a NUL"s,
        std::string(5000, 'x'),
    };
    for (const std::string& plain : cases) {
        const std::string cipher = encodeText(plain, kPhrase);
        EXPECT_TRUE(isPrintableCipherText(cipher)) << cipher;
        const DecodeResult result = decodeText(cipher, kPhrase);
        ASSERT_EQ(result.status, DecodeStatus::Decoded) << plain.size();
        EXPECT_EQ(result.text, plain);
    }
}

// Decoding is given just the ciphertext and the phrase, so whatever makes the two results differ
// has to travel inside the ciphertext.
TEST(TextCipher, SameTextEncodesDifferentlyEachTime) {
    const std::string a = encodeText("C:\\Data\\", kPhrase);
    const std::string b = encodeText("C:\\Data\\", kPhrase);
    EXPECT_NE(a, b);
    EXPECT_EQ(decodeText(a, kPhrase).text, "C:\\Data\\");
    EXPECT_EQ(decodeText(b, kPhrase).text, "C:\\Data\\");
}

TEST(TextCipher, WrongPassPhraseFails) {
    const std::string cipher = encodeText("TO:D:\\AM0101.ZIP", kPhrase);
    // One letter in another case, no phrase at all, and one blank too many: the phrase is neither
    // case-folded nor trimmed before use.
    for (const std::string_view wrong : {"quentorbaskemilunD", "", "quentorbaskemilund "}) {
        const DecodeResult result = decodeText(cipher, wrong);
        EXPECT_EQ(result.status, DecodeStatus::Failed) << wrong;
        EXPECT_TRUE(result.text.empty());
    }
}

TEST(TextCipher, AnyAlteredByteFails) {
    const std::string cipher = encodeText("C:\\Almanor\\Data\\", kPhrase);
    const std::size_t body = kCipherTextPrefix.size();
    // Positions inside the salt, the nonce, the enciphered text and the tag.
    for (const std::size_t at : {body + 1, body + 20, body + 40, cipher.size() - 6}) {
        std::string altered = cipher;
        // The replacement is another valid letter, so the text stays well formed and the failure
        // has to come from its content. An "A" becomes "B" because writing "A" over it would
        // change nothing.
        altered[at] = altered[at] == 'A' ? 'B' : 'A';
        EXPECT_EQ(decodeText(altered, kPhrase).status, DecodeStatus::Failed) << at;
    }
    EXPECT_EQ(decodeText(cipher.substr(0, cipher.size() - 4), kPhrase).status,
              DecodeStatus::Failed);
    // The asterisk is outside the alphabet, and must make decoding fail instead of being skipped.
    EXPECT_EQ(decodeText(std::string(cipher).insert(body + 8, "*"), kPhrase).status,
              DecodeStatus::Failed);
    EXPECT_EQ(decodeText("AM1:", kPhrase).status, DecodeStatus::Failed);
    // The prefix is bound to the text: another version number does not read.
    EXPECT_EQ(decodeText("AM2:" + cipher.substr(body), kPhrase).status, DecodeStatus::Failed);
}

// The last four are near misses of the prefix: no digit, a letter for the digit, lower case, and
// no colon. They count as plain text and come back unchanged, whereas "AM1:" with nothing behind
// it counts as broken ciphertext.
TEST(TextCipher, PlainTextIsNotCiphertext) {
    for (const std::string_view plain : {"TO:C:\\Almanor\\Backups\\AM010524.ZIP", "C:\\Data\\", "",
                                         "AM:", "AMx:abc", "am1:abcd", "AM1 abcd"}) {
        EXPECT_EQ(decodeText(plain, kPhrase).status, DecodeStatus::NotCiphertext) << plain;
        EXPECT_EQ(decodeTextOrPlain(plain, kPhrase), std::string(plain));
    }
}

TEST(TextCipher, FileContentWithLineBreakDecodes) {
    const std::string cipher = encodeText("TO:E:\\AM0202.ZIP", kPhrase);
    EXPECT_EQ(decodeTextOrPlain(cipher + "\r\n", kPhrase), "TO:E:\\AM0202.ZIP");
    // Ciphertext that cannot be decoded gives no value, so a caller does not mistake it for plain
    // text.
    EXPECT_EQ(decodeTextOrPlain(cipher, "other"), std::nullopt);
}

// ---- file patterns ----

struct PatternCase {
    const char* pattern;
    const char* path;
    bool matches;
};

TEST(FilePattern, MatchesFoldersAndStemsLikeWindows) {
    // Letter case and slash direction make no difference, and a doubled separator before the "*.*"
    // counts as one. A folder has to match to its end, which is why Data does not cover Database.
    const PatternCase cases[] = {
        // folder + "*.*": files directly in the folder, with or without extension
        {"C:\\Almanor\\Data\\*.*", "C:\\Almanor\\Data\\nutri.dbc", true},
        {"C:\\Almanor\\Data\\*.*", "c:/almanor/data/NUTRIDAT.CDX", true},
        {"C:\\Almanor\\Data\\*.*", "C:\\Almanor\\Data\\README", true},
        {"C:\\Almanor\\Data\\*.*", "C:\\Almanor\\Data\\Old\\nutri.dbc", false},
        {"C:\\Almanor\\Data\\*.*", "C:\\Almanor\\Database\\nutri.dbc", false},
        {"C:\\Almanor\\Data\\*.*", "D:\\Almanor\\Data\\nutri.dbc", false},
        {"C:\\Almanor\\Data\\\\*.*", "C:\\Almanor\\Data\\nutri.dbc", true},
        {"/srv/almanor/data/*.*", "/srv/almanor/data/nutridat.fpt", true},
        // stem + ".*": the table's files, and the bare stem
        {"C:\\Prog\\amupdates.*", "C:\\PROG\\AMUPDATES.DBF", true},
        {"C:\\Prog\\amupdates.*", "C:\\Prog\\amupdates.fpt", true},
        {"C:\\Prog\\amupdates.*", "C:\\Prog\\amupdates", true},
        {"C:\\Prog\\amupdates.*", "C:\\Prog\\amupdates2.dbf", false},
        {"C:\\Prog\\amupdates.*", "C:\\Prog\\xamupdates.dbf", false},
        {"C:\\Prog\\amupdates.*", "C:\\Other\\amupdates.dbf", false},
        // "?" stands for one character, never a separator
        {"C:\\Prog\\am?.dbf", "C:\\Prog\\am1.dbf", true},
        {"C:\\Prog\\am?.dbf", "C:\\Prog\\am12.dbf", false},
        {"C:\\Prog?x.dbf", "C:\\Prog\\x.dbf", false},
        // network paths keep their leading pair
        {"\\\\server\\share\\*.*", "//SERVER/share/nutri.dbc", true},
        {"\\\\server\\share\\*.*", "/server/share/nutri.dbc", false},
    };
    for (const PatternCase& c : cases) {
        EXPECT_EQ(matchesFilePattern(c.pattern, c.path), c.matches) << c.pattern << " ~ " << c.path;
    }
}

TEST(EncryptionRegistry, LatestMatchingRegistrationWins) {
    EncryptionRegistry reg;
    const char* table = "C:\\Data\\nutridat.dbf";
    EXPECT_EQ(reg.passPhraseFor(table), std::nullopt);

    reg.registerPattern("C:\\Data\\*.*", "folder");
    EXPECT_EQ(reg.passPhraseFor(table), "folder");
    reg.registerPattern("c:/data/NUTRIDAT.*", "stem");
    EXPECT_EQ(reg.passPhraseFor(table), "stem");
    // This file is outside the stem pattern, so the older folder registration still answers for
    // it.
    EXPECT_EQ(reg.passPhraseFor("C:\\Data\\keys.dbf"), "folder");

    // Registering the folder again makes it the latest, with its new phrase.
    reg.registerPattern("C:\\DATA\\*.*", "again");
    // The folder now beats the stem, so the order of registration decides and not how narrow a
    // pattern is.
    EXPECT_EQ(reg.passPhraseFor(table), "again");

    // Unregistering matches the pattern whatever its case and separators.
    reg.unregisterPattern("c:/data/*.*");
    EXPECT_FALSE(reg.isRegistered("C:\\Data\\*.*"));
    EXPECT_EQ(reg.passPhraseFor(table), "stem");
    // The first phrase, "folder", does not come back: registering the pattern again had replaced
    // it, and one removal clears it.
    EXPECT_EQ(reg.passPhraseFor("C:\\Data\\keys.dbf"), std::nullopt);

    reg.unregisterPattern("C:\\Never\\*.*");  // harmless
    reg.unregisterPattern("C:\\Data\\nutridat.*");
    EXPECT_EQ(reg.passPhraseFor(table), std::nullopt);
}

TEST(EncryptionRegistry, PrivateInstancesAreSeparateFromTheGlobalOne) {
    EncryptionRegistry reg;
    reg.registerPattern("/tmp/almanor-private/*.*", "private");
    EXPECT_EQ(EncryptionRegistry::global().passPhraseFor("/tmp/almanor-private/nutri.dbc"),
              std::nullopt);
    // Comparing addresses shows that both calls return the same object.
    EXPECT_EQ(&EncryptionRegistry::global(), &EncryptionRegistry::global());
    reg.clear();
    EXPECT_EQ(reg.passPhraseFor("/tmp/almanor-private/nutri.dbc"), std::nullopt);
}
