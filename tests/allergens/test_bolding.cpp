// The marking of allergen words and the bold commands, as tables of cases,
// and a seeded random property test over texts and word tables.
#include <gtest/gtest.h>

#include <cctype>
#include <random>
#include <string>
#include <vector>

#include "allergens/core/bolding.h"

using namespace almanor::allergens;

namespace {

// Covers all three actions used in these tests. "mÜsli" has a capital inside to show that
// non-ASCII letters are folded too, the casein and whey outputs differ in carrying marks, and the
// blanks after "citric acid" must vanish on output.
WordTable sampleTable() {
    WordTable t;
    t.add("milk", WordAction::Bold, "");
    t.add("egg", WordAction::Bold, "");
    t.add("wheat", WordAction::Bold, "");
    t.add("mÜsli", WordAction::Bold, "");
    t.add("straße", WordAction::Bold, "");
    t.add("casein", WordAction::Append, " (^milk^)");
    t.add("whey", WordAction::Append, " (milk)");
    t.add("e220", WordAction::Replace, "^sulphur dioxide^");
    t.add("e330", WordAction::Replace, "citric acid   ");
    return t;
}

// The name becomes part of the test's name, so it must be unique in its table and made of letters,
// digits or underscores.
struct MarkCase {
    const char* name;
    std::string in;
    std::string out;
};

class Rebuild : public ::testing::TestWithParam<MarkCase> {};

// Each row's output must come through a second run unchanged. A bare "whey" cannot stand in this
// table, because the second run marks the "milk" in its appendix; it has a test of its own below.
TEST_P(Rebuild, AppliesTheTable) {
    const WordTable table = sampleTable();
    const MarkCase& c = GetParam();
    EXPECT_EQ(rebuildstring(c.in, table), c.out);
    // Marking what was marked changes nothing.
    EXPECT_EQ(rebuildstring(rebuildstring(c.in, table), table), c.out);
}

// The rows fix what counts as a word. A plural "s" matches and is marked with its word, while
// "milky" and "milk's" stay plain, as neither a letter nor an apostrophe ends a word. Inside a
// bold run the output loses its own marks: "^x e220 y^" gives "^x sulphur dioxide y^", since
// further marks would end the run. An appendix that already follows is not added again, but its
// letter case counts, so "casein (^MILK^)" still receives " (^milk^)". After an unpaired mark the
// rest of the text is treated as bold.
INSTANTIATE_TEST_SUITE_P(
    Cases, Rebuild,
    ::testing::Values(
        MarkCase{"CaseAndPlural", "Milk, milk and Milks", "^Milk^, ^milk^ and ^Milks^"},
        MarkCase{"UpperCase", "MILK", "^MILK^"}, MarkCase{"NotAPluralOfAnything", "milky", "milky"},
        MarkCase{"Punctuation", "(milk), [egg]. milk's", "(^milk^), [^egg^]. milk's"},
        MarkCase{"AlreadyMarked", "^milk^ and ^egg^s", "^milk^ and ^egg^s"},
        MarkCase{"InsideABoldRun", "^skimmed milk powder^", "^skimmed milk powder^"},
        MarkCase{"AfterABoldRun", "^cream^ milk", "^cream^ ^milk^"},
        MarkCase{"AppendOnce", "casein, salt", "casein (^milk^), salt"},
        MarkCase{"AppendFollowsAlready", "casein (^milk^) and salt", "casein (^milk^) and salt"},
        MarkCase{"AppendAtEnd", "Caseins", "Caseins (^milk^)"},
        MarkCase{"AppendInsideRun", "^pure casein powder^", "^pure casein (milk) powder^"},
        MarkCase{"AppendFollowsMarkedLater", "whey (^milk^)", "whey (^milk^)"},
        MarkCase{"AppendCaseCounts", "casein (^MILK^)", "casein (^milk^) (^MILK^)"},
        MarkCase{"ReplaceWithMarks", "Preservative: E220.", "Preservative: ^sulphur dioxide^."},
        MarkCase{"ReplaceInsideRun", "^E220^ and ^x e220 y^", "^E220^ and ^x sulphur dioxide y^"},
        MarkCase{"ReplaceTrailingBlanksDropped", "e330,", "citric acid,"},
        MarkCase{"LineBreaksEndWords", "Milk\r\nEggs\rwheat\nx\tmilk",
                 "^Milk^\r\n^Eggs^\r^wheat^\n"
                 "x\t^milk^"},
        MarkCase{"NonAsciiLetters", "MÜSLI, Straße, STRAÉE", "^MÜSLI^, ^Straße^, STRAÉE"},
        MarkCase{"TrailingBlanksGo", "milk   ", "^milk^"}, MarkCase{"Empty", "", ""},
        MarkCase{"OnlyBreaks", " ,().[]", " ,().[]"},
        MarkCase{"OddMarks", "^milk and egg", "^milk and egg"},
        MarkCase{"MarkAtEnd", "egg milk^", "^egg^ milk^"}, MarkCase{"SingleS", "s", "s"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(Rebuild, AppendixWithoutMarksIsNotDoubledOnLaterRuns) {
    // The appendix " (milk)" is itself marked by a second run; a third run
    // must still see that it follows.
    const WordTable table = sampleTable();
    std::string text = "whey";
    std::string once = rebuildstring(text, table);
    EXPECT_EQ(once, "whey (milk)");
    std::string twice = rebuildstring(once, table);
    EXPECT_EQ(twice, "whey (^milk^)");
    // To stop here, the run must see " (^milk^)" as the table's " (milk)", so marks are ignored
    // when it checks whether an appendix already follows.
    EXPECT_EQ(rebuildstring(twice, table), twice);
}

TEST(WordTableEntry, RefusesWordsThatCanNeverMatch) {
    WordTable t;
    // The refused words are blank, hold the bold mark or have a break character inside. A break
    // ends a word in the text, so "skim milk" or "a,b" would never be looked up as a whole.
    for (const char* word : {"", " ", "   ", "mi^lk", "^milk^", "skim milk", "a,b", "a\tb"}) {
        EXPECT_FALSE(wordProblem(word).empty()) << '"' << word << '"';
        EXPECT_FALSE(t.add(word, WordAction::Bold, "")) << '"' << word << '"';
    }
    // A refused add() must leave nothing behind, not merely return false.
    EXPECT_TRUE(t.empty());
    EXPECT_TRUE(wordProblem("  Milk ").empty());
    EXPECT_TRUE(t.add("  Milk ", WordAction::Bold, ""));
    EXPECT_NE(t.find("milk"), nullptr);
    EXPECT_EQ(wordKey("  MiLK  "), "milk");
}

// One unpaired mark put into a text would flip bold and plain for everything after it, so the mark
// is dropped and only "half" is inserted.
TEST(WordTableEntry, AnOutputWithAnUnpairedMarkLosesItsMarks) {
    WordTable t;
    t.add("x", WordAction::Replace, "^half");
    EXPECT_EQ(rebuildstring("a x b", t), "a half b");
}

TEST(Rebuild, LongDeclarationEnds) {
    const WordTable table = sampleTable();
    std::string text;
    // The repeated piece mixes marked words, an appendix, a replacement and an empty run. It has
    // an even number of marks, so the text stays well formed at any length.
    while (text.size() < 64 * 1024) {
        text += "milk, ^egg^ casein (wheat)\r\nE220 ^^ ";
    }
    const std::string once = rebuildstring(text, table);
    EXPECT_TRUE(wellFormed(once));
    EXPECT_EQ(rebuildstring(once, table), once);
}

struct PreviewCase {
    const char* name;
    std::string in;
    std::string out;
};

class Preview : public ::testing::TestWithParam<PreviewCase> {};

TEST_P(Preview, GivesLineBreakPairs) {
    EXPECT_EQ(previewLineBreaks(GetParam().in), GetParam().out);
}

// Besides turning each lone CR or LF into a pair, a text with a break loses its trailing blanks,
// while one without keeps them. In "Mixed" the two CRs count as two breaks, the LF and the CR LF
// after "b" as two more, and the blanks after "c" go.
INSTANTIATE_TEST_SUITE_P(Cases, Preview,
                         ::testing::Values(PreviewCase{"NoBreakUnchanged", "a b  ", "a b  "},
                                           PreviewCase{"PairsKept", "a\r\nb", "a\r\nb"},
                                           PreviewCase{"LoneCr", "a\rb", "a\r\nb"},
                                           PreviewCase{"LoneLf", "a\nb", "a\r\nb"},
                                           PreviewCase{"Mixed", "a\r\rb\n\r\nc  ",
                                                       "a\r\n\r\nb\r\n\r\nc"},
                                           PreviewCase{"BreakAtEnd", "a\r", "a\r\n"}),
                         [](const auto& test) { return std::string(test.param.name); });

// start and length are byte offsets into text with its marks counted.
struct SelectionCase {
    const char* name;
    std::string text;
    std::size_t start, length;
    bool bold;
    std::string out;
};

class BoldCommand : public ::testing::TestWithParam<SelectionCase> {};

TEST_P(BoldCommand, MarksTheSelection) {
    const SelectionCase& c = GetParam();
    const Selection s{c.start, c.length};
    EXPECT_EQ(c.bold ? boldAndTidy(c.text, s) : unboldAndTidy(c.text, s), c.out);
}

// "RunsMerge" selects "and": once it is bold, single blanks separate three runs, and tidying joins
// them into one. "UnboldSplits" selects "milk" at 9 to 12 inside a run, so the marks around it end
// the first run and begin another. A selection beyond the text is clipped: start 2 with length 99
// in "milk" marks "lk", and start 99 changes nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, BoldCommand,
    ::testing::Values(
        SelectionCase{"Plain", "milk and egg", 0, 4, true, "^milk^ and egg"},
        SelectionCase{"RunsMerge", "^milk^ and ^egg^", 7, 3, true, "^milk and egg^"},
        SelectionCase{"MarksInsideSelection", "a ^b^ c ^d^ e", 0, 13, true, "^a b c d e^"},
        SelectionCase{"ExtendsARun", "^milk^ powder", 7, 6, true, "^milk powder^"},
        SelectionCase{"InsideARunChangesNothing", "^skimmed milk^", 9, 4, true, "^skimmed milk^"},
        SelectionCase{"UnboldSplits", "^skimmed milk powder^", 9, 4, false,
                      "^skimmed ^milk^ powder^"},
        SelectionCase{"UnboldWholeRun", "a ^milk^ b", 2, 6, false, "a milk b"},
        SelectionCase{"UnboldRunEnd", "^milk powder^", 5, 7, false, "^milk^ powder"},
        SelectionCase{"UnboldPlain", "milk", 0, 4, false, "milk"},
        SelectionCase{"EmptySelectionInPlain", "milk", 2, 0, true, "milk"},
        SelectionCase{"SelectionPastTheEnd", "milk", 2, 99, true, "mi^lk^"},
        SelectionCase{"StartPastTheEnd", "milk", 99, 3, true, "milk"},
        SelectionCase{"AdjacentRuns", "^a^^b^c", 6, 1, true, "^abc^"}),
    [](const auto& test) { return std::string(test.param.name); });

// Two marks go in exactly at the ends of the selection, even when that makes an empty run: an
// empty selection at 4 in "^a^ b" gives "^a^ ^^b". Offsets past the end are clipped to it.
TEST(BoldButton, EnclosesWithoutTidying) {
    EXPECT_EQ(encloseSelection("a b c", {2, 1}), "a ^b^ c");
    EXPECT_EQ(encloseSelection("^a^ b", {4, 0}), "^a^ ^^b");
    EXPECT_EQ(encloseSelection("ab", {5, 5}), "ab^^");
}

// A run that holds only a blank loses its marks but keeps the blank, hence the two blanks before
// "x". A single mark has no partner to be removed with and stays.
TEST(Tidy, RemovesEmptyRunsAndJoinsRunsAcrossOneBlank) {
    EXPECT_EQ(tidyMarks("^a^ ^b^"), "^a b^");
    EXPECT_EQ(tidyMarks("^^a^^^^"), "a");
    EXPECT_EQ(tidyMarks("^ ^^ ^x"), "  x");
    EXPECT_EQ(tidyMarks("^"), "^");
}

// ------------------------------------------------------------------ properties

class Random {
  public:
    explicit Random(unsigned seed) : engine_(seed) {}
    // Gives 0 to n - 1. n must not be 0, because n - 1 would wrap round to the largest size.
    std::size_t below(std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(engine_);
    }
    bool chance(int percent) { return below(100) < static_cast<std::size_t>(percent); }

    // Texts made of table words in every case, other words, marks, breaks,
    // non-ASCII letters and the odd plural.
    std::string text(const std::vector<std::string>& words) {
        static const std::vector<std::string> pieces = {
            " ", " ",  ",", "(", ")", ".", "[", "]", "\r\n", "\r",    "\n", "\t",
            "^", "^^", "é", "ß", "Ü", "s", "'", "x", "salt", "sugar", "-",  ":"};
        std::string t;
        const std::size_t n = below(40);
        for (std::size_t i = 0; i < n; ++i) {
            if (!words.empty() && chance(40)) {
                std::string w = words[below(words.size())];
                if (chance(30)) {
                    for (char& c : w) {
                        // Works byte by byte: in the default C locale the bytes of "é" stay as
                        // they are, so "üb" becomes "üB". The cast is needed because toupper() is
                        // undefined for negative values.
                        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                    }
                }
                t += w;
                if (chance(20)) {
                    t += 's';
                }
            } else {
                t += pieces[below(pieces.size())];
            }
        }
        return t;
    }

    std::string wellFormedText(const std::vector<std::string>& words) {
        std::string t = text(words);
        if (!wellFormed(t)) {
            t += '^';
        }
        return t;
    }

  private:
    std::mt19937 engine_;
};

// A table whose outputs use words of their own, so that a second run finds
// nothing new in them; appendixes begin with a break character.
WordTable randomTable(Random& r, std::vector<std::string>& words) {
    // "ab" and "a" also occur inside "crab", and "milk" inside the output "zmilk", so a match on
    // part of a word would show up as a changed second run.
    static const std::vector<std::string> vocabulary = {
        "milk", "egg", "nut", "soy", "oat", "ab", "crab", "cod", "é", "üb", "a", "e220", "rye"};
    static const std::vector<std::string> outputs = {
        " (^zmilk^)", " [zz]", ", ^q^", " (zz ^qq^)", "^zz^", "zz", "^zz qq^", "z^q^z", ""};
    WordTable table;
    words.clear();
    for (const std::string& w : vocabulary) {
        if (r.chance(60)) {
            // Relies on the enumerators of WordAction having the values 0 to 2.
            const auto action = static_cast<WordAction>(r.below(3));
            std::string out = outputs[r.below(outputs.size())];
            // Without a break in front, the appended text would run into its word and make a new
            // one: "zz" behind "egg" would read "eggzz". The blank turns it into "egg zz".
            if (action == WordAction::Append && (out.empty() || !isBreak(out.front()))) {
                out = " " + out;
            }
            table.add(w, action, out);
            words.push_back(w);
        }
    }
    return table;
}

TEST(BoldingProperties, RandomTextsAndTables) {
    // The fixed seed repeats the same rounds, so a failure can be reproduced.
    Random r(20261222);
    for (int round = 0; round < 3000; ++round) {
        std::vector<std::string> words;
        const WordTable table = randomTable(r, words);
        const std::string text = r.wellFormedText(words);
        SCOPED_TRACE("text: " + text);

        const std::string once = rebuildstring(text, table);
        EXPECT_TRUE(wellFormed(once)) << once;
        EXPECT_EQ(rebuildstring(once, table), once);

        const std::string preview = previewLineBreaks(text);
        EXPECT_EQ(previewLineBreaks(preview), preview);

        // Goes up to one past the end of the text, and the length may reach beyond it, so clipping
        // is tested as well.
        const std::size_t start = r.below(text.size() + 2);
        const std::size_t length = r.below(text.size() + 2);
        for (bool bold : {true, false}) {
            const std::string marked = bold ? boldSelection(text, {start, length})
                                            : unboldSelection(text, {start, length});
            EXPECT_TRUE(wellFormed(marked)) << marked;
            EXPECT_EQ(removeMarks(marked), removeMarks(text));
            const std::string tidy = tidyMarks(marked);
            EXPECT_TRUE(wellFormed(tidy));
            EXPECT_EQ(tidyMarks(tidy), tidy);
            EXPECT_EQ(tidy.find("^^"), std::string::npos);
            EXPECT_EQ(tidy.find("^ ^"), std::string::npos);
        }
        const std::string enclosed = encloseSelection(text, {start, length});
        EXPECT_EQ(countMarks(enclosed), countMarks(text) + 2);
    }
}

// Bold text of a well-formed text, character by character ('b' bold, '.'
// plain, marks left out), to check that bold and unbold change exactly the
// selection.
std::string boldPattern(const std::string& text) {
    std::string pattern;
    bool bold = false;
    for (char c : text) {
        if (c == kBoldMark) {
            bold = !bold;
        } else {
            pattern += bold ? 'b' : '.';
        }
    }
    return pattern;
}

TEST(BoldingProperties, BoldAndUnboldChangeExactlyTheSelection) {
    Random r(7);
    std::vector<std::string> none;
    for (int round = 0; round < 3000; ++round) {
        const std::string text = r.wellFormedText(none);
        const std::size_t start = r.below(text.size() + 1);
        // Unlike in the test above, the selection always lies inside the text, so its span can be
        // compared exactly.
        const std::size_t length = r.below(text.size() - start + 1);
        SCOPED_TRACE(text + " @" + std::to_string(start) + "+" + std::to_string(length));
        // The selection's span among the characters that are not marks.
        const std::size_t plainStart = removeMarks(text.substr(0, start)).size();
        // Converts the selection to positions without marks. In "^a^ b" with start 4 and length 1,
        // the text before holds "a" and a blank, so the span is position 2 with length 1, the "b".
        const std::size_t plainLength = removeMarks(text.substr(start, length)).size();
        const std::string before = boldPattern(text);
        for (bool bold : {true, false}) {
            const std::string result =
                bold ? boldAndTidy(text, {start, length}) : unboldAndTidy(text, {start, length});
            const std::string after = boldPattern(result);
            // Has to stop the test on a mismatch, because the loop indexes before and the unmarked
            // text by the size of after.
            ASSERT_EQ(after.size(), before.size());
            for (std::size_t i = 0; i < after.size(); ++i) {
                const bool inside = i >= plainStart && i < plainStart + plainLength;
                const char plainChar = removeMarks(text)[i];
                if (plainChar == ' ') {
                    // Tidying may change the weight of a blank between runs.
                    continue;
                }
                if (inside) {
                    EXPECT_EQ(after[i], bold ? 'b' : '.') << i;
                } else if (plainChar != ' ') {
                    EXPECT_EQ(after[i], before[i]) << i;
                }
            }
        }
    }
}

}  // namespace
