// The allergen words a component's declaration carries in the percentages:
// the words its full declaration marks and the allergens assigned to it,
// added where the text used lacks them.
#include <gtest/gtest.h>

#include "calc/percentages_allergens.h"
#include "calc/recipe.h"
#include "calc_test_support.h"

namespace almanor::calc {
namespace {

using testing::ingredientLine;
using testing::subRecipeLine;

// Checks which allergen words a declaration lacks, how they are appended to it, and how the result
// reaches the rows of the percentages table. The first tests call missingAllergenWords and
// withAllergenWords directly with plain texts. The fixture tests then run calcValues and
// calcPercents on a Recipe, where the threshold picks the short or the full text before missing
// words are added. A word counts as present only when it is bold, that is, between two ^ marks.
constexpr std::int64_t kLoaded = 1;

// One call and its expected answer: text is the declaration in use, full is the one whose marked
// words must not get lost, and assigned holds allergen names. The order of missing counts, with
// marked words from full before assigned names.
struct MissingCase {
    const char* what;
    const char* text;
    const char* full;
    std::vector<std::string> assigned;
    std::vector<std::string> missing;
};

// Adds nothing of its own; it exists so that each case below runs and fails as a test of its own.
class MissingWords : public ::testing::TestWithParam<MissingCase> {};

TEST_P(MissingWords, AreTheMarkedWordsAndAllergensTheTextLacks) {
    const MissingCase& c = GetParam();
    EXPECT_EQ(missingAllergenWords(c.text, c.full, c.assigned), c.missing) << c.what;
}

// Comparison ignores case and a plural s, so "^Eggs^" carries "egg", but a short word such as
// "gas" is not cut down to "ga". An assigned allergen also counts as carried when a bold word
// belongs to it, as wheat does to cereals containing gluten. Words about to be added count too:
// once "egg" is on the list, the allergen Eggs is not listed again. A name from the user's own
// list has no such related words and must appear itself.
INSTANTIATE_TEST_SUITE_P(
    Cases, MissingWords,
    ::testing::Values(
        MissingCase{"short lacks a marked word",
                    "Durum ^wheat^ semolina",
                    "Durum ^wheat^ semolina, ^egg^",
                    {},
                    {"egg"}},
        MissingCase{"case and plural aside", "Free range ^Eggs^", "^egg^ yolk", {}, {}},
        MissingCase{"a marked word inside a longer run",
                    "^Cheddar cheese^ (milk)",
                    "Cheddar ^cheese^",
                    {},
                    {}},
        MissingCase{"a word present but not bold is missing",
                    "Wheat flour",
                    "^Wheat^ flour",
                    {},
                    {"Wheat"}},
        MissingCase{
            "each missing word once", "Sauce", "^milk^, ^egg^, ^milk^", {}, {"milk", "egg"}},
        MissingCase{"an allergen named by a word for it",
                    "^Wheat^ flour",
                    "",
                    {"Cereals containing gluten"},
                    {}},
        MissingCase{"an allergen named by its own words",
                    "Sauce (^sulphites^)",
                    "",
                    {"Sulphur dioxide and sulphites"},
                    {}},
        MissingCase{"an allergen carried by an added word",
                    "Durum ^wheat^ semolina",
                    "Durum ^wheat^ semolina, ^egg^",
                    {"Cereals containing gluten", "Eggs"},
                    {"egg"}},
        MissingCase{"an allergen nothing names", "Pastry", "", {"Eggs", "Milk"}, {"Eggs", "Milk"}},
        MissingCase{"an allergen of the user's own list",
                    "^Spice mix^",
                    "^Spice mix^",
                    {"Coriander"},
                    {"Coriander"}},
        MissingCase{"marks in the text are not words", "^^ ^", "^milk^", {}, {"milk"}},
        MissingCase{"a marked plural carried by the singular", "^OAT^ flakes", "^oats^", {}, {}},
        MissingCase{"a short word keeps its final s", "^ga^", "^gas^", {}, {"gas"}}));

// Texts of more bold runs, or runs of more words, than a declaration's usual
// few are read alike.
TEST(MissingWordsOfLongTexts, AreFoundAsInShortOnes) {
    // Twenty separate bold runs of two words each, none of them an allergen.
    std::string manyRuns;
    for (int i = 0; i < 20; ++i) {
        manyRuns += "^spice " + std::to_string(i) + "^, ";
    }
    // One text of 70 words, word0 to word69, to be used as a single bold run.
    std::string manyWords;
    for (int i = 0; i < 70; ++i) {
        manyWords += (i == 0 ? "word" : " word") + std::to_string(i);
    }
    // Fifteen runs that repeat one word, so the number of runs is high while the number of
    // different words stays at one.
    std::string fewWordsManyRuns;
    for (int i = 0; i < 15; ++i) {
        fewWordsManyRuns += "^herb^ ";
    }
    struct Case {
        const char* what;
        std::string text;
        std::string full;
        std::vector<std::string> assigned;
        std::vector<std::string> missing;
    };
    // The long run that is missing comes back as one entry with its outer spaces cut, not as 70
    // words. In the last case the three added words join the fifteen runs before Celery is looked
    // up, so the search has to cover both and still find it missing.
    const std::vector<Case> cases{
        {"many runs, the word in the last", manyRuns + "^eggs^", "^egg^", {"Eggs"}, {}},
        {"many runs, the words missing",
         manyRuns,
         "^egg^, ^milk^",
         {"Mustard"},
         {"egg", "milk", "Mustard"}},
        {"a run of many words carried", "^" + manyWords + "^", "^" + manyWords + "^", {}, {}},
        {"a run of many words missing", "Sauce", "^ " + manyWords + " ^", {}, {manyWords}},
        {"many words in the text, the last one marked", "^" + manyWords + "^", "^word69^", {}, {}},
        {"the added words fill the runs",
         fewWordsManyRuns,
         "^egg^, ^milk^, ^soya^",
         {"Celery"},
         {"egg", "milk", "soya", "Celery"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(missingAllergenWords(c.text, c.full, c.assigned), c.missing) << c.what;
    }
}

// The second text has an odd number of marks. Its run is closed before the words are added, since
// otherwise the next mark would end that run and turn bold and plain around. An empty text gets no
// leading space, and an empty list leaves the text as it is.
TEST(WithAllergenWords, AddsTheWordsInBoldAndClosesAnOpenRun) {
    const std::vector<std::string> egg{"egg"};
    const std::vector<std::string> two{"egg", "milk"};
    EXPECT_EQ(withAllergenWords("Durum wheat semolina", egg),
              "Durum wheat semolina (contains ^egg^)");
    EXPECT_EQ(withAllergenWords("Nuts (^almond", two), "Nuts (^almond^ (contains ^egg^, ^milk^)");
    EXPECT_EQ(withAllergenWords("", egg), "(contains ^egg^)");
    EXPECT_EQ(withAllergenWords("Sugar", {}), "Sugar");
}

class PercentagesAllergens : public ::testing::Test {
  protected:
    // Calculates without forced expansion, so a sub-recipe line that is not marked stays one row
    // and has to carry the allergens of its contents.
    void run(std::vector<RecipeLine> lines) {
        source.setEditorLines(std::move(lines));
        EXPECT_TRUE(recipe.calcValues(kLoaded, true).empty());
        EXPECT_TRUE(recipe.calcPercents(kLoaded, false).empty());
    }
    // Finds a row by id and kind. The reference points into the recipe's table, so fetch it again
    // after another calcPercents.
    const TempWeightRow& row(std::int64_t id, bool isRecipe = false) {
        for (const TempWeightRow& r : recipe.tempWeights()) {
            if (r.id == id && r.itemIsRecipe == isRecipe) {
                return r;
            }
        }
        // Records the failure and carries on, because the fatal gtest assertions cannot be used in
        // a function that returns a value. The static row gives the caller something valid to
        // refer to.
        ADD_FAILURE() << "no row " << id;
        static const TempWeightRow none;
        return none;
    }

    // Declared before recipe, which is constructed from it.
    MemoryDataSource source;
    Recipe recipe{source};
};

// The lasagne sheets are 22 of 100 g, below the default threshold of 25, so the short text is used
// and lacks the egg that the full one marks.
TEST_F(PercentagesAllergens, AShortDeclarationBelowTheThresholdCarriesTheFullOnesAllergens) {
    source.addAllergen(1, "Eggs");
    source.addAllergen(2, "Cereals containing gluten");
    source.addIngredient(10, "Lasagne sheets", {}, "Durum ^wheat^ semolina",
                         "Durum ^wheat^ semolina, ^egg^");
    // Only the cereals are linked. The egg is known from the mark in the full declaration alone,
    // which is why allergenNames does not list Eggs below.
    source.linkAllergen(2, 10, false);
    source.addIngredient(11, "Tomatoes", {}, "Tomatoes", "Tomatoes");
    run({ingredientLine(100, kLoaded, 10, 22), ingredientLine(101, kLoaded, 11, 78)});
    const TempWeightRow& sheets = row(10);
    EXPECT_EQ(sheets.percent, Decimal::fromInteger(22));
    EXPECT_EQ(sheets.declare, "Durum ^wheat^ semolina (contains ^egg^)");
    EXPECT_EQ(sheets.addedAllergens, std::vector<std::string>{"egg"});
    EXPECT_EQ(sheets.allergenNames, std::vector<std::string>{"Cereals containing gluten"});
    // The percentages window shows the same text.
    EXPECT_NE(percentDisplayText(recipe.tempWeights())
                  .find("Lasagne sheets (22%) (22g)Durum ^wheat^ semolina (contains ^egg^)\r\n"),
              std::string::npos);
    // Above the threshold the full declaration carries the egg itself.
    recipe.setShortDeclarationPercent(Decimal::fromInteger(10));
    // 22 % is no longer below the threshold of 10. The row is looked up again afterwards instead
    // of reusing sheets, which dates from the earlier calculation.
    EXPECT_TRUE(recipe.calcPercents(kLoaded, false).empty());
    EXPECT_EQ(row(10).declare, "Durum ^wheat^ semolina, ^egg^");
    EXPECT_TRUE(row(10).addedAllergens.empty());
}

// Allergens are gathered through every level: Milk from the butter in Dough, Eggs from the egg in
// the Glaze inside it, and Mustard from Dough itself.
TEST_F(PercentagesAllergens, ASubRecipeCarriesTheAllergensOfEverythingInIt) {
    source.addAllergen(1, "Milk");
    source.addAllergen(2, "Eggs");
    source.addAllergen(3, "Mustard");
    // Neither this text nor the egg's has a bold word, so their allergens can come only from the
    // links.
    source.addIngredient(10, "Butter", {}, "Butter", "Butter");
    source.linkAllergen(1, 10, false);
    source.addIngredient(11, "Egg", {}, "Egg", "Egg");
    source.linkAllergen(2, 11, false);
    source.addIngredient(12, "Water", {});
    source.addRecipe(20, "Dough", "Dough", "Dough (^butter^, flour)");
    source.linkAllergen(3, 20, true);  // assigned to the recipe itself
    source.addRecipe(21, "Glaze");     // no declarations: the name is the text
    source.addRecipeLine(ingredientLine(200, 20, 10, 50));
    source.addRecipeLine(subRecipeLine(201, 20, 21, 10));
    source.addRecipeLine(ingredientLine(210, 21, 11, 10));
    run({subRecipeLine(100, kLoaded, 20, 10), ingredientLine(101, kLoaded, 12, 90)});
    const TempWeightRow& dough = row(20, true);
    // The names are in alphabetical order and not by allergen id, which would put Milk first.
    EXPECT_EQ(dough.allergenNames, (std::vector<std::string>{"Eggs", "Milk", "Mustard"}));
    // 10 % takes the short declaration: butter, Eggs and Mustard are missing,
    // Milk is carried by the added "butter".
    EXPECT_EQ(dough.declare, "Dough (contains ^butter^, ^Eggs^, ^Mustard^)");
}

// Each tab, carriage return and line feed becomes one space, so the \r\n pair leaves two. Other
// characters such as < and & pass through unescaped, as this is plain text.
TEST_F(PercentagesAllergens, WindowTextKeepsEachComponentOnOneLine) {
    source.addIngredient(10, "Odd\tname", {}, "", "a <b> & \"c\"\r\nline\ttwo");
    run({ingredientLine(100, kLoaded, 10, 100)});
    EXPECT_EQ(percentDisplayText(recipe.tempWeights()),
              "Odd name (100%) (100g)a <b> & \"c\"  line two\r\n");
}

}  // namespace
}  // namespace almanor::calc
