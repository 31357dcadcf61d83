// The label's ingredient list: each component's declaration by its share,
// the allergen words it lacks added, compound ingredients with their
// per cent after the name of the whole; and the refusals that say why.
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "calc/memory_data_source.h"
#include "calc/recipe.h"
#include "reports/label/label_html.h"
#include "reports/label/recipe_label.h"

namespace {

using almanor::calc::Decimal;
using almanor::calc::MemoryDataSource;
using almanor::calc::Recipe;
using almanor::calc::RecipeLine;
using namespace almanor::reports::label;

// The id of the recipe that make() labels. Lines whose recipeid is kTop are its components, and a
// sub-recipe line whose item is kTop leads back to it, which is how the cycle test closes its
// loop.
constexpr std::int64_t kTop = 1;

// One row for componentEntry(): name, declaration and added go in, entry and namedByComponent must
// come out, and what is printed when a check fails. The added words are given bare ("egg"); the
// expected entry has them between carets, as the allergens in a declaration are.
struct EntryCase {
    const char* what;
    const char* name;
    const char* declaration;
    std::vector<std::string> added;
    const char* entry;
    bool namedByComponent;
};

class CompoundForms : public ::testing::TestWithParam<EntryCase> {};

TEST_P(CompoundForms, PerCentStandsAfterTheNameOfTheWhole) {
    const EntryCase& c = GetParam();
    // The share is 31 in each case, so the rows differ only in where "(31%)" lands. The
    // initialiser is positional, so it depends on the order of the fields in ListedComponent.
    ListedComponent component{c.name, c.declaration, c.added, Decimal::fromInteger(31), false};
    const ComponentEntry e = componentEntry(component);
    EXPECT_EQ(e.text, c.entry) << c.what;
    EXPECT_EQ(e.namedByComponent, c.namedByComponent) << c.what;
}

// A comma outside brackets makes a bare list: the component's name and the per cent go before it,
// the list goes into brackets, and namedByComponent is true. "Lasagne sheets (durum wheat, ^egg^)"
// already names its list, so the per cent goes between name and bracket. "^Butter^ (^milk^)" has
// no comma in its bracket, so the per cent goes last. An empty declaration falls back to the name,
// whose own comma does not make it a list. In the last row the line break becomes one space and
// the unclosed caret run is closed before the per cent.
INSTANTIATE_TEST_SUITE_P(
    Cases, CompoundForms,
    ::testing::Values(
        EntryCase{"a bare list takes the component's name",
                  "Lasagne sheets",
                  "Durum ^wheat^ semolina, ^egg^",
                  {},
                  "Lasagne sheets (31%) (Durum ^wheat^ semolina, ^egg^)",
                  true},
        EntryCase{"a named list keeps its name",
                  "Pasta",
                  "Lasagne sheets (durum wheat, ^egg^)",
                  {},
                  "Lasagne sheets (31%) (durum wheat, ^egg^)",
                  false},
        EntryCase{"a list with brackets inside",
                  "Baking powder",
                  "Raising agents (diphosphates, carbonates), cornflour",
                  {},
                  "Baking powder (31%) (Raising agents (diphosphates, carbonates), cornflour)",
                  true},
        EntryCase{"a bracket that is no list",
                  "Butter",
                  "^Butter^ (^milk^)",
                  {},
                  "^Butter^ (^milk^) (31%)",
                  false},
        EntryCase{"a plain text", "Sugar", "Cane sugar", {}, "Cane sugar (31%)", false},
        EntryCase{"no declaration: the name, commas and all",
                  "Tomatoes, canned",
                  "",
                  {},
                  "Tomatoes, canned (31%)",
                  false},
        EntryCase{"added allergens after the per cent",
                  "Lasagne sheets",
                  "Durum ^wheat^ semolina",
                  {"egg"},
                  "Durum ^wheat^ semolina (31%) (contains ^egg^)",
                  false},
        EntryCase{"added allergens after a list",
                  "Sauce",
                  "Milk, flour",
                  {"milk", "wheat"},
                  "Sauce (31%) (Milk, flour) (contains ^milk^, ^wheat^)",
                  true},
        EntryCase{"line breaks and an open bold run",
                  "Nuts",
                  "Nuts\r\n(^almond",
                  {},
                  "Nuts (^almond^ (31%)",
                  false}));

// A test fills source and lines first and calls make() last. The top recipe's lines gather in
// lines, while those of sub-recipes go straight into source through addRecipeLine().
struct LabelSetUp : ::testing::Test {
    MemoryDataSource source;
    std::vector<RecipeLine> lines;
    std::int64_t nextLine = 100;

    // Builds a line with an id of its own, counted up from 100, but does not store it; the caller
    // decides where it goes. The quantity is in hundredths, so 150 stands for 1.5.
    RecipeLine line(std::int64_t recipe, std::int64_t item, bool isRecipe, std::int64_t hundredths,
                    bool portion = false) {
        RecipeLine l;
        l.id = nextLine++;
        l.recipeid = recipe;
        l.itemid = item;
        l.itemisrecipe = isRecipe;
        l.quan = hundredths;
        l.portion = portion;
        return l;
    }
    // Hands over the current lines and builds a new Recipe on each call, so a test can change
    // lines or the request and call it again. By default it asks for no portion, with 4 servings.
    LabelOutcome make(LabelRequest request = {PortionChoice::None, {}}, Exact servings = Exact(4),
                      const std::string& name = "Test bake") {
        source.setEditorLines(lines);
        Recipe recipe(source);
        return makeLabel(source, recipe, LabelRecipe{kTop, name, servings, 1}, request);
    }
    // Collects the texts of one kind in the order the label holds them. On the way it checks that
    // each one's English wording equals its plain text, so a test that calls this covers both
    // forms for that kind.
    std::vector<std::string> warningsOf(const Label& l, WarningKind kind) {
        std::vector<std::string> out;
        for (const LabelWarning& w : l.warnings) {
            if (w.kind == kind) {
                out.push_back(w.text);
                EXPECT_EQ(w.wording.english(), w.text);
            }
        }
        return out;
    }
};

// The three quantities add up to 10000, so each one read in hundredths is also its per cent. In
// addIngredient() the short declaration comes before the full one. Only item 10 is linked to the
// allergen, and only its full declaration names egg, so the short one needs the word added.
TEST_F(LabelSetUp, UnderTwoPerCentTheShortDeclarationCarriesTheMissingAllergen) {
    source.addAllergen(1, "Eggs");
    source.addIngredient(10, "Lasagne sheets", {{"cho", "70"}}, "Durum ^wheat^ semolina",
                         "Lasagne sheets (durum ^wheat^ semolina, ^egg^)");
    source.linkAllergen(1, 10, false);
    source.addIngredient(11, "Tomatoes", {{"cho", "3"}}, "Tomatoes", "Tomatoes");
    source.addIngredient(12, "Pasta", {{"cho", "70"}}, "Durum ^wheat^ semolina",
                         "Durum ^wheat^ semolina, ^egg^");
    lines.push_back(line(kTop, 10, false, 150));   // 1.5 %
    lines.push_back(line(kTop, 11, false, 7640));  // 76.4 %
    lines.push_back(line(kTop, 12, false, 2210));  // 22.1 %: full, past the window's 25 % rule
    const LabelOutcome o = make();
    ASSERT_TRUE(o.label) << o.refusal;
    // The list runs from the largest share down, not in the order the lines were added. The
    // sheets' 1.5 prints as 2% yet takes the short declaration, so the choice goes by the share
    // before rounding.
    EXPECT_EQ(o.label->ingredients,
              "Ingredients: Tomatoes (76%), Pasta (22%) (Durum ^wheat^ semolina, ^egg^), "
              "Durum ^wheat^ semolina (2%) (contains ^egg^)");
    EXPECT_EQ(warningsOf(*o.label, WarningKind::AllergensAdded),
              std::vector<std::string>{
                  "The declaration used for Lasagne sheets does not name the allergens egg, so "
                  "the ingredient list adds them (\"contains ...\"). Please mend the "
                  "declaration."});
    // Only Pasta is reported: its full declaration has a comma and no name before it. The short
    // text for the sheets is a single ingredient, so it needs no name for a whole.
    EXPECT_EQ(warningsOf(*o.label, WarningKind::UnnamedCompound),
              std::vector<std::string>{
                  "The declaration of Pasta lists several ingredients without a name for the "
                  "whole, so the ingredient list puts the component's name before it. The "
                  "declaration should name the compound, as in \"Name (ingredient, "
                  "ingredient)\"."});
    // The setting moves the share: at 1 % the lasagne sheets take their full one.
    LabelRequest one{PortionChoice::None, {}};
    // 1.5 is not below 1, so the full declaration is used. It names egg itself, and with nothing
    // left to add the warning goes too.
    one.shortDeclarationBelow = Exact(1);
    const LabelOutcome o1 = make(one);
    ASSERT_TRUE(o1.label) << o1.refusal;
    EXPECT_NE(o1.label->ingredients.find("Lasagne sheets (2%) (durum ^wheat^ semolina, ^egg^)"),
              std::string::npos)
        << o1.label->ingredients;
    EXPECT_TRUE(warningsOf(*o1.label, WarningKind::AllergensAdded).empty());
}

TEST_F(LabelSetUp, MarksAndOddCharactersPrintAsText) {
    source.addIngredient(10, "A & B", {{"cho", "70"}}, "",
                         "Fish <b>sauce</b> & \"chilli\"\t'hot'\r\n^x^");
    lines.push_back(line(kTop, 10, false, 10000));
    const LabelOutcome o = make();
    ASSERT_TRUE(o.label) << o.refusal;
    // The loader and the renderer both return a variant that holds a string on success. The
    // assertions stop the test before std::get would throw on the other alternative.
    auto layout = loadLabelTemplate({ALMANOR_REPORT_TEMPLATE_DIR});
    ASSERT_TRUE(std::holds_alternative<std::string>(layout));
    auto html = renderLabel(std::get<std::string>(layout), *o.label);
    ASSERT_TRUE(std::holds_alternative<std::string>(html));
    const std::string& h = std::get<std::string>(html);
    // Checks both halves: the raw tag must be gone and its escaped form present, so dropping the
    // text altogether would fail as well.
    EXPECT_EQ(h.find("<b>sauce"), std::string::npos);
    EXPECT_NE(h.find("&lt;b&gt;sauce&lt;/b&gt; &amp; "), std::string::npos) << h;
    // This searches the whole page, so the template must hold no tab either.
    EXPECT_EQ(h.find('\t'), std::string::npos);
}

struct RefusalCase {
    const char* what;
    const char* servings;
    const char* refusal;
};

// LabelSetUp already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class ServingsRefusals : public LabelSetUp, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(ServingsRefusals, SayHowManyPortionsThereAre) {
    const RefusalCase& c = GetParam();
    source.addIngredient(10, "Flour", {{"cho", "70"}});
    lines.push_back(line(kTop, 10, false, 10000));
    // The result of parseExact() is dereferenced at once, so each row's servings must be text it
    // can parse.
    const LabelOutcome o = make({PortionChoice::Servings, {}}, *parseExact(c.servings));
    EXPECT_FALSE(o.label.has_value()) << c.what;
    EXPECT_EQ(o.refusal, c.refusal) << c.what;
    EXPECT_EQ(o.wording.english(), o.refusal) << c.what;
}

// The limit is 1, not 0: half a portion is refused like none, and is not rounded up. The message
// repeats the number as the row writes it, sign and decimals included.
INSTANTIATE_TEST_SUITE_P(
    Cases, ServingsRefusals,
    ::testing::Values(
        RefusalCase{"below 0", "-2",
                    "The recipe has -2 portions per recipe, fewer than 1, so it has no portion to "
                    "label. Enter the portions per recipe (1 or more), type a portion weight, or "
                    "choose per 100 g only."},
        RefusalCase{"0", "0",
                    "The recipe has 0 portions per recipe, fewer than 1, so it has no portion to "
                    "label. Enter the portions per recipe (1 or more), type a portion weight, or "
                    "choose per 100 g only."},
        RefusalCase{"a half", "0.5",
                    "The recipe has 0.5 portions per recipe, fewer than 1, so it has no portion to "
                    "label. Enter the portions per recipe (1 or more), type a portion weight, or "
                    "choose per 100 g only."}));

// Two loops are tried. The first runs from Bread to recipe 20 and back to Bread, so the refusal
// names Bread and not the sub-recipe between. The second is recipe 21 holding itself, so the
// refusal names Starter as a sub-recipe of Bread.
TEST_F(LabelSetUp, ACycleIsRefusedNamingTheRecipeThatIncludesItself) {
    source.addIngredient(10, "Flour", {{"cho", "70"}});
    source.addRecipe(20, "^Dough^");
    source.addRecipe(21, "Starter");
    source.addRecipeLine(line(20, 10, false, 10000));
    source.addRecipeLine(line(20, kTop, true, 100, true));  // back to the loaded recipe
    source.addRecipeLine(line(21, 21, true, 100, true));    // into itself
    source.addRecipeLine(line(21, 10, false, 100));
    lines.push_back(line(kTop, 20, true, 100, true));
    LabelOutcome o = make({PortionChoice::None, {}}, Exact(4), "Bread");
    EXPECT_FALSE(o.label.has_value());
    EXPECT_EQ(o.refusal,
              "No label is made because the recipe \"Bread\" includes itself (through its "
              "sub-recipes), so its figures cannot be worked out. Please remove the line that "
              "leads back to it.");
    EXPECT_EQ(o.wording.english(), o.refusal);
    // Without this the line to recipe 20 would stay and the first loop would still be there.
    // Recipe 20 remains in source, but no line of Bread leads to it any more.
    lines.clear();
    lines.push_back(line(kTop, 21, true, 100, true));
    o = make({PortionChoice::None, {}}, Exact(4), "Bread");
    EXPECT_EQ(o.refusal,
              "No label is made because the sub-recipe \"Starter\" of \"Bread\" includes itself "
              "(through its sub-recipes), so the figures cannot be worked out. Please remove the "
              "line that leads back to it.");
}

}  // namespace
