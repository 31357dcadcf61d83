/*
 * Checks the content of the shipped sample book and of the built-in allergen lists against the
 * rules that the rest of the program relies on: ids and references, widths, value texts, energy,
 * recipe nesting and bold marks. The tests read one shared book, loaded on first use and not
 * changed afterwards, so they can run in any order. Small helpers above the tests split texts into
 * words and bold runs and turn value texts into numbers. Several tests also ask for minimum
 * counts, so the book keeps showing the features it is meant to demonstrate.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "calc/energy.h"
#include "calc/value_text.h"
#include "data/nutrients.h"
#include "data/reference_lists.h"
#include "data/samplebook.h"

namespace calc = almanor::calc;
namespace data = almanor::data;

namespace {

// Widths are compared with size(), which counts bytes, so a letter outside ASCII takes more than
// one place in UTF-8.
constexpr std::size_t kNameWidth = 70;
constexpr std::size_t kGroupNameWidth = 40;

// The sample book shipped beside this program, read once.
const data::SampleBook& book() {
    // The function-local static runs the loader once, on the first call. The book then stays in
    // place until the program ends, which is why other helpers may keep pointers into it.
    static const data::SampleBook loaded = [] {
        auto file = data::findSampleBook();
        // A failed search is turned into a failed read, so that the one check below reports both
        // kinds of error.
        auto read =
            file ? data::readSampleBook(*file) : data::Result<data::SampleBook>(file.error());
        if (!read) {
            ADD_FAILURE() << read.error().message;
            // Returning an empty book completes the static, so the failure is reported once and
            // not again by each test. The tests that ask for minimum counts then fail too.
            return data::SampleBook{};
        }
        return std::move(*read);
    }();
    return loaded;
}

// Value text forms that the sample data uses: a number with at most one point,
// alone, in parentheses or in angle brackets, or N or Tr.
bool isValueForm(const std::string& text) {
    // The whole text must match: "12", "0.5", "(0.3)" and "<0.1>" pass, while ".5", "5.", "-1" and
    // an empty text do not. The pattern is static because building a regex is costly.
    static const std::regex form(R"(N|Tr|\d+(\.\d+)?|\(\d+(\.\d+)?\)|<\d+(\.\d+)?>)");
    return std::regex_match(text, form);
}

// The amount of a text of that form; N and Tr count 0.
double amount(const std::string& text) {
    // The letters must be caught here, since std::stod throws on a text without a number.
    if (text == "N" || text == "Tr") {
        return 0.0;
    }
    // The text must not be empty, as front() needs a character. For "(0.3)" the length is 5, so
    // substr(1, 3) leaves "0.3".
    const bool bracketed = text.front() == '(' || text.front() == '<';
    return std::stod(bracketed ? text.substr(1, text.size() - 2) : text);
}

// Gives the caller a copy of its own. Looking up an absent field with [] adds an empty text to
// that copy and leaves the shared book alone.
std::map<std::string, std::string> valueMap(const data::SampleBook::Ingredient& item) {
    return {item.values.begin(), item.values.end()};
}

// The runs between paired "^" marks; false when the marks are unpaired.
bool boldRuns(const std::string& text, std::vector<std::string>& runs) {
    // Clearing first lets callers reuse one vector for many texts.
    runs.clear();
    // Holds the position of an opening mark still waiting for its partner, or npos when none is
    // open.
    std::size_t open = std::string::npos;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '^') {
            continue;
        }
        if (open == std::string::npos) {
            open = i;
        } else {
            // In "a ^milk^ b" the marks are at 2 and 7, so substr(3, 4) gives "milk". Two marks
            // side by side give an empty run, which the caller has to judge.
            runs.push_back(text.substr(open + 1, i - open - 1));
            open = std::string::npos;
        }
    }
    // A mark still open here has no partner. The runs found before it remain in the vector.
    return open == std::string::npos;
}

// Hyphens, apostrophes and "^" are not breaks, so they stay part of a word.
bool isBreak(char c) {
    return c == ' ' || c == ',' || c == '(' || c == ')' || c == '.' || c == '[' || c == ']';
}

std::vector<std::string> words(const std::string& text) {
    std::vector<std::string> out;
    std::string word;
    // The added blank ends the last word, which would otherwise be lost. Neighbouring breaks, as
    // in "milk, egg", give no empty word because only a filled word is stored.
    for (char c : text + " ") {
        if (isBreak(c)) {
            if (!word.empty()) {
                out.push_back(word);
            }
            word.clear();
        } else {
            word += c;
        }
    }
    return out;
}

std::string lower(std::string text) {
    // std::tolower is undefined for negative values other than EOF, so each char goes through
    // unsigned char first.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Whether the formatting table marks this word bold, finding a plural by its
// singular as the automatic marking does.
bool isBoldWord(const std::string& word) {
    // Only words with action 0 are collected, since those are marked bold as they stand. Words
    // with another action bring a text of their own and are handled by isAllergenRun.
    static const std::set<std::string> bold = [] {
        std::set<std::string> set;
        for (const auto& w : data::allergenWords()) {
            if (w.action == 0) {
                set.insert(w.in);
            }
        }
        return set;
    }();
    // The table is in lower case, so the word is lowered before the lookup: "Eggs" becomes "eggs"
    // and, if that is not listed, is tried again as "egg".
    const std::string key = lower(word);
    if (bold.count(key) != 0) {
        return true;
    }
    // Only a single final "s" is dropped, so a plural formed in another way needs its own entry in
    // the table. The length test keeps a lone "s" from being looked up as an empty word.
    return key.size() > 1 && key.back() == 's' && bold.count(key.substr(0, key.size() - 1)) != 0;
}

// A bold run is right when the table would have produced it: it holds a bold
// word, or it is a bold run of a replacement or appendix text.
bool isAllergenRun(const std::string& run) {
    // One bold word is enough, so a run such as "wheat flour" passes through "wheat".
    for (const auto& w : words(run)) {
        if (isBoldWord(w)) {
            return true;
        }
    }
    std::vector<std::string> runs;
    for (const auto& w : data::allergenWords()) {
        boldRuns(w.out, runs);
        // Here the whole run must equal a bold run of the table's text, upper and lower case
        // included, because such texts are taken over as they are.
        if (std::find(runs.begin(), runs.end(), run) != runs.end()) {
            return true;
        }
    }
    return false;
}

// Owner and kind serve the failure messages. The text is a pointer into the shared book, which
// outlives the lists built from it.
struct MarkedText {
    std::string owner;
    std::string what;
    const std::string* text;
};

std::vector<MarkedText> markedTexts() {
    std::vector<MarkedText> texts;
    for (const auto& item : book().ingredients) {
        // Ingredient names are included because a name may itself carry bold marks. Recipe names
        // are not checked for marks.
        texts.push_back({item.name, "name", &item.name});
        texts.push_back({item.name, "shortdec", &item.shortdec});
        texts.push_back({item.name, "fulldec", &item.fulldec});
    }
    for (const auto& recipe : book().recipes) {
        texts.push_back({recipe.name, "shortdec", &recipe.shortdec});
        texts.push_back({recipe.name, "fulldec", &recipe.fulldec});
    }
    return texts;
}

}  // namespace

TEST(SampleIds, AreUniqueAndPositiveInEachIdSpace) {
    std::set<int> groupIds;
    for (const auto& g : book().groups) {
        // Ids start at 1 because a parent id of 0 means that there is no parent.
        EXPECT_GT(g.id, 0) << g.name;
        EXPECT_TRUE(groupIds.insert(g.id).second) << "group id " << g.id;
    }
    // Ingredients get a set of their own, so an ingredient and a recipe may share a number. A
    // recipe line tells them apart by its itemIsRecipe flag.
    std::set<int> ingredientIds;
    for (const auto& i : book().ingredients) {
        EXPECT_GT(i.id, 0) << i.name;
        EXPECT_TRUE(ingredientIds.insert(i.id).second) << "ingredient id " << i.id;
    }
    // Headings and recipes are rows of one table.
    std::set<int> recipeGroupIds;
    for (const auto& h : book().headings) {
        EXPECT_GT(h.id, 0) << h.name;
        EXPECT_TRUE(recipeGroupIds.insert(h.id).second) << "heading id " << h.id;
    }
    for (const auto& r : book().recipes) {
        EXPECT_GT(r.id, 0) << r.name;
        EXPECT_TRUE(recipeGroupIds.insert(r.id).second) << "recipe id " << r.id;
    }
}

TEST(SampleGroups, ParentsExistWithoutCyclesAndNestThreeDeep) {
    // All parents are gathered before the walk, so a group may stand in the book ahead of its
    // parent.
    std::map<int, int> parentOf;
    for (const auto& g : book().groups) {
        parentOf[g.id] = g.parentId;
        EXPECT_FALSE(g.name.empty());
        EXPECT_LE(g.name.size(), kGroupNameWidth) << g.name;
    }
    int deepest = 0;
    for (const auto& g : book().groups) {
        int depth = 1;
        // Climbs from a group to the top, adding 1 for each parent. A leaf under a middle group
        // under a top group has depth 3. The step reads parentOf[p] only after the body has shown
        // that p exists, so the map gains no entries.
        for (int p = g.parentId; p != 0; p = parentOf[p], ++depth) {
            ASSERT_TRUE(parentOf.count(p)) << g.name << ": parent " << p << " does not exist";
            // A chain without a cycle cannot have more links than there are groups. Going past
            // that count proves a cycle, and the ASSERT leaves the test, where the loop would
            // otherwise never end.
            ASSERT_LE(depth, static_cast<int>(parentOf.size())) << g.name << " is in a cycle";
        }
        deepest = std::max(deepest, depth);
    }
    EXPECT_GE(deepest, 3);
    EXPECT_GE(book().groups.size(), 15U);
}

TEST(SampleIngredients, BelongToExistingGroupsAndFitTheNameField) {
    std::set<int> groupIds;
    for (const auto& g : book().groups) {
        groupIds.insert(g.id);
    }
    std::set<std::string> names;
    for (const auto& item : book().ingredients) {
        EXPECT_TRUE(groupIds.count(item.groupId)) << item.name << ": group " << item.groupId;
        EXPECT_FALSE(item.name.empty());
        EXPECT_LE(item.name.size(), kNameWidth) << item.name;
        // Names are compared exactly, so two that differ only in case count as different.
        EXPECT_TRUE(names.insert(item.name).second) << "duplicate name " << item.name;
    }
    EXPECT_GE(book().ingredients.size(), 30U);
}

TEST(SampleIngredients, ValuesAreNutrientFieldsInAnAcceptedForm) {
    std::map<std::string, std::string> captions;
    for (const auto& f : data::kNutrientFields) {
        captions[std::string(f.name)] = std::string(f.caption);
    }
    for (const auto& item : book().ingredients) {
        std::set<std::string> seen;
        for (const auto& [field, text] : item.values) {
            SCOPED_TRACE(item.name + " " + field + " = \"" + text + "\"");
            // This must stop the test, because captions[field] below would otherwise add an empty
            // caption for an unknown field.
            ASSERT_TRUE(captions.count(field)) << "not a nutrient field";
            EXPECT_TRUE(seen.insert(field).second) << "field given twice";
            EXPECT_LE(text.size(), static_cast<std::size_t>(data::kNutrientValueWidth));
            EXPECT_TRUE(isValueForm(text));
            // The editor's entry check must take the text as it stands.
            const auto check = calc::checkNutriValue(text, captions[field]);
            EXPECT_TRUE(check.accepted) << check.message;
            // The check returns a text as well as a verdict. Requiring the same text back means
            // that opening and saving a sample value in the editor would not alter it.
            EXPECT_EQ(check.text, text);
        }
    }
}

TEST(SampleIngredients, CarryTheMainValues) {
    // These fields must be present, but N is accepted as a value, so an unknown amount is written
    // down and not left out.
    static const char* const kCore[] = {
        "prot",    "fat",     "cho",   "totsug", "star",   "engfib", "aoacfib", "satfod",
        "monofod", "polyfod", "chol",  "kj",     "kcals",  "na",     "k",       "ca",
        "mg",      "p",       "fe",    "zn",     "ret",    "carequ", "vitd",    "vite",
        "thia",    "ribo",    "niac",  "vitb6",  "vitb12", "folt",   "vitc",    "water",
        "totnit",  "alco",    "edpor", "lprot",  "lcho"};
    for (const auto& item : book().ingredients) {
        const auto values = valueMap(item);
        for (const char* field : kCore) {
            EXPECT_TRUE(values.count(field)) << item.name << " has no " << field;
        }
    }
}

TEST(SampleIngredients, EnergyFollowsTheEnergyRule) {
    for (const auto& item : book().ingredients) {
        auto values = valueMap(item);
        // The rule takes and gives texts, so the comparison covers rounding and number format too.
        // A value that is close but written differently fails.
        const auto expected =
            calc::energyRule(values["prot"], values["fat"], values["cho"], values["alco"]);
        EXPECT_EQ(values["kj"], expected.kj) << item.name;
        EXPECT_EQ(values["kcals"], expected.kcal) << item.name;
    }
}

// Catches slips such as a value typed in the wrong field or a misplaced point.
TEST(SampleIngredients, CompositionIsInternallyConsistent) {
    for (const auto& item : book().ingredients) {
        SCOPED_TRACE(item.name);
        auto v = valueMap(item);
        // An absent field counts as 0, as N and Tr do in amount().
        auto a = [&](const char* field) { return v.count(field) ? amount(v[field]) : 0.0; };

        // The three kinds of fatty acids are parts of the fat. The tiny margin only absorbs
        // floating-point error, for example when 0.1 + 0.2 is compared with 0.3.
        EXPECT_LE(a("satfod") + a("monofod") + a("polyfod"), a("fat") + 1e-9);
        // Starch and sugars are rounded separately, so their sum may exceed the carbohydrate by a
        // small amount.
        EXPECT_LE(a("star") + a("totsug"), a("cho") + 0.05);
        // The single sugars are compared only when sucrose is given. The wider margin allows for
        // the rounding of five separate figures.
        if (v.count("sucr")) {
            const double sugars = a("gluc") + a("fruct") + a("sucr") + a("malt") + a("lact");
            EXPECT_NEAR(sugars, a("totsug"), 0.15);
        }
        // Carbohydrate as monosaccharide equivalents is never less than by weight.
        EXPECT_LE(a("lcho"), a("cho") + 1e-9);
        // The AOAC fibre figure is used unless it is N, in which case the Englyst figure takes its
        // place. Adding both would count the same fibre twice.
        const double fibre = v["aoacfib"] != "N" ? a("aoacfib") : a("engfib");
        // The parts are weights, so they cannot add up to much more than 100, and the extra 2
        // allows for rounding and analysis. Carbohydrate by weight is used because monosaccharide
        // equivalents would overstate the sum.
        EXPECT_LE(a("water") + a("prot") + a("fat") + a("lcho") + fibre + a("alco"), 102.0);
        // Bracketed and trace amounts of nitrogen are left out, as they are not exact enough for
        // the factors below.
        if (isValueForm(v["totnit"]) && v["totnit"].find_first_of("(<") == std::string::npos &&
            v["totnit"] != "Tr") {
            // Protein here is nitrogen times 6.25: 1.6 of nitrogen gives 10.0. The margin covers
            // rounding to one decimal place.
            EXPECT_NEAR(a("lprot"), a("totnit") * 6.25, 0.051);
            // With little nitrogen, rounding distorts the ratio: at 0.1, protein of 0.6 gives a
            // factor of 6 and 0.7 gives 7. The range is therefore tested only from 0.5 upwards.
            if (a("totnit") >= 0.5) {
                const double factor = a("prot") / a("totnit");
                EXPECT_GE(factor, 5.1);
                EXPECT_LE(factor, 6.45);
            }
        }
        // The edible portion is a fraction, with 1 for food that is eaten whole. A missing value
        // counts as 0 and fails here.
        EXPECT_GT(a("edpor"), 0.0);
        EXPECT_LE(a("edpor"), 1.0);
    }
}

TEST(SampleIngredients, ShowEveryKindOfValue) {
    int undetermined = 0;
    int traces = 0;
    int estimates = 0;
    int partlyEdible = 0;
    for (const auto& item : book().ingredients) {
        for (const auto& [field, text] : item.values) {
            // Each comparison adds 1 when it holds and 0 when it does not.
            undetermined += text == "N";
            traces += text == "Tr";
            estimates += text.front() == '(';
            // The field name is tested first, so amount() is called only for edible portions.
            partlyEdible += field == "edpor" && amount(text) < 1.0;
        }
    }
    EXPECT_GT(undetermined, 0);
    EXPECT_GT(traces, 0);
    EXPECT_GT(estimates, 0);
    EXPECT_GT(partlyEdible, 0);
}

TEST(SampleRecipes, HeadingsAndRecipesHangUnderExistingHeadings) {
    // All headings are gathered first, so a heading may come before its parent in the book.
    std::map<int, int> headingParent;
    for (const auto& h : book().headings) {
        headingParent[h.id] = h.parentId;
        EXPECT_FALSE(h.name.empty());
        EXPECT_NE(h.name.front(), ' ') << "the leading blank is added when stored";
        // Strictly less, because the blank added on storing takes one place: 69 bytes and the
        // blank fill the 70.
        EXPECT_LT(h.name.size(), kNameWidth) << h.name;
    }
    bool twoLevels = false;
    for (const auto& h : book().headings) {
        if (h.parentId != 0) {
            ASSERT_TRUE(headingParent.count(h.parentId)) << h.name;
            // The parent has to be a top heading. This also rules out cycles, since each heading
            // in a cycle has a parent that is not at the top.
            EXPECT_EQ(headingParent[h.parentId], 0) << h.name << " nests more than two deep";
            twoLevels = true;
        }
    }
    EXPECT_TRUE(twoLevels);

    std::set<int> productTypes;
    for (const auto& r : book().recipes) {
        SCOPED_TRACE(r.name);
        // A heading id of 0 is allowed and means that the recipe stands under no heading.
        EXPECT_TRUE(r.headingId == 0 || headingParent.count(r.headingId));
        EXPECT_FALSE(r.name.empty());
        EXPECT_NE(r.name.front(), ' ');
        EXPECT_LE(r.name.size(), kNameWidth);
        EXPECT_GE(r.servings, 1);
        EXPECT_LE(r.servings, 100);
        EXPECT_FALSE(r.servText.empty());
        EXPECT_TRUE(r.prodType == 1 || r.prodType == 2);
        EXPECT_FALSE(r.lines.empty());
        productTypes.insert(r.prodType);
    }
    // Comparing whole sets requires that both product types occur in the book, besides limiting
    // each recipe to one of them.
    EXPECT_EQ(productTypes, (std::set<int>{1, 2}));
}

TEST(SampleRecipes, LinesPointAtExistingItemsWithStorableQuantities) {
    std::set<int> ingredientIds;
    for (const auto& i : book().ingredients) {
        ingredientIds.insert(i.id);
    }
    // Recipe ids are collected before any line is checked, so a recipe may use one that comes
    // later in the book.
    std::set<int> recipeIds;
    for (const auto& r : book().recipes) {
        recipeIds.insert(r.id);
    }
    // Exactly two decimals are required: "200.00" passes, "200" and "200.5" do not. The longest
    // text, such as "99999.99", has 8 characters.
    static const std::regex quantity(R"(\d{1,5}\.\d\d)");  // fits N(8,2)
    for (const auto& r : book().recipes) {
        for (const auto& line : r.lines) {
            SCOPED_TRACE(r.name + ": item " + std::to_string(line.itemId));
            // The flag decides in which id space the number is looked up, as the same number may
            // name an ingredient and a recipe.
            if (line.itemIsRecipe) {
                EXPECT_TRUE(recipeIds.count(line.itemId)) << "no such recipe";
                // Catches only a recipe that lists itself directly. Longer loops are left to the
                // cycle test below.
                EXPECT_NE(line.itemId, r.id);
            } else {
                EXPECT_TRUE(ingredientIds.count(line.itemId)) << "no such ingredient";
                EXPECT_FALSE(line.portion) << "only sub-recipe lines count whole recipes";
                EXPECT_FALSE(line.expandThis) << "only sub-recipe lines expand";
            }
            EXPECT_TRUE(std::regex_match(line.quan, quantity)) << line.quan;
            // Needed besides the pattern, which would let "0.00" through.
            EXPECT_GT(std::stod(line.quan), 0.0);
        }
    }
}

TEST(SampleRecipes, SubRecipesFormNoCycleAndReachThreeLevels) {
    std::map<int, const data::SampleBook::Recipe*> byId;
    for (const auto& r : book().recipes) {
        byId[r.id] = &r;
    }
    // Depth of a recipe: 1 plus the deepest of its sub-recipes.
    std::map<int, int> depth;
    // Holds the recipes whose depth is still being worked out, while the depth map holds finished
    // ones. Meeting an id that is on the path means a cycle. Meeting a finished one only means
    // that two recipes share a sub-recipe.
    std::set<int> onPath;
    // A std::function is used because the lambda has to call itself by name.
    std::function<int(int)> depthOf = [&](int id) -> int {
        if (depth.count(id)) {
            return depth[id];
        }
        // If A uses B and B uses A, the second visit to A finds it on the path. Returning 0 ends
        // the recursion, which would otherwise run until the stack is used up.
        if (!onPath.insert(id).second) {
            ADD_FAILURE() << "recipe " << id << " uses itself";
            return 0;
        }
        int deepest = 0;
        for (const auto& line : byId.at(id)->lines) {
            // Unknown sub-recipes are passed over because byId.at would throw on them. The test of
            // the recipe lines reports them.
            if (line.itemIsRecipe && byId.count(line.itemId)) {
                deepest = std::max(deepest, depthOf(line.itemId));
            }
        }
        // The id leaves the path once its lines are done, so that a second recipe may use it
        // without being taken for a cycle.
        onPath.erase(id);
        // A recipe without sub-recipes has depth 1, one that uses it has 2, and one that uses that
        // has 3, the least the book must reach.
        return depth[id] = deepest + 1;
    };
    int deepest = 0;
    for (const auto& r : book().recipes) {
        deepest = std::max(deepest, depthOf(r.id));
    }
    EXPECT_GE(deepest, 3);
    EXPECT_GE(book().recipes.size(), 8U);
}

TEST(SampleRecipes, HaveOneExpandedLineAndLinesOfEachKind) {
    int expanded = 0;
    int portions = 0;
    int subRecipesByWeight = 0;
    for (const auto& r : book().recipes) {
        for (const auto& line : r.lines) {
            expanded += line.expandThis;
            portions += line.portion;
            subRecipesByWeight += line.itemIsRecipe && !line.portion;
        }
    }
    // An exact count: adding a second expanded line to the book fails here, while the other two
    // kinds may grow freely.
    EXPECT_EQ(expanded, 1);
    EXPECT_GE(portions, 2);
    EXPECT_GE(subRecipesByWeight, 1);
}

TEST(SampleAllergens, FourteenMandatedNamesAndAssignmentsUseThem) {
    const auto& mandated = data::mandatedAllergens();
    const std::set<std::string> names(mandated.begin(), mandated.end());
    EXPECT_EQ(mandated.size(), 14U);
    // The set drops repeated names, so a smaller set than list means a duplicate.
    EXPECT_EQ(names.size(), mandated.size()) << "duplicate allergen name";
    for (const auto& name : mandated) {
        EXPECT_FALSE(name.empty());
        EXPECT_NE(name.front(), ' ');
        EXPECT_NE(name.back(), ' ');
    }

    // The set of seen names is new on each call, so many items may carry the same allergen but
    // none may carry it twice. Names must match the mandated spelling exactly.
    auto checkAssigned = [&](const std::string& owner, const std::vector<std::string>& list) {
        std::set<std::string> seen;
        for (const auto& a : list) {
            EXPECT_TRUE(names.count(a)) << owner << ": unknown allergen " << a;
            EXPECT_TRUE(seen.insert(a).second) << owner << ": " << a << " assigned twice";
        }
    };
    int assignedIngredients = 0;
    for (const auto& item : book().ingredients) {
        checkAssigned(item.name, item.allergens);
        assignedIngredients += !item.allergens.empty();
    }
    int assignedRecipes = 0;
    for (const auto& r : book().recipes) {
        checkAssigned(r.name, r.allergens);
        assignedRecipes += !r.allergens.empty();
    }
    EXPECT_GE(assignedIngredients, 10);
    EXPECT_GE(assignedRecipes, 1);
}

TEST(SampleDeclarations, BoldMarksArePairedAndEncloseAllergenWords) {
    for (const auto& t : markedTexts()) {
        SCOPED_TRACE(t.owner + " " + t.what + ": " + *t.text);
        std::vector<std::string> runs;
        // Stops the test, since the runs of a text with unpaired marks cannot be relied on.
        ASSERT_TRUE(boldRuns(*t.text, runs)) << "unpaired bold mark";
        for (const auto& run : runs) {
            // Two marks side by side enclose nothing. This has to stop the test because front()
            // and back() below need at least one character.
            ASSERT_FALSE(run.empty());
            EXPECT_NE(run.front(), ' ');
            EXPECT_NE(run.back(), ' ');
            EXPECT_TRUE(isAllergenRun(run)) << "\"" << run << "\" is not an allergen word";
        }
    }
}

// A declaration marks allergens exactly when the ingredient has some assigned.
TEST(SampleDeclarations, AgreeWithTheAllergenAssignments) {
    for (const auto& item : book().ingredients) {
        SCOPED_TRACE(item.name);
        std::vector<std::string> runs;
        boldRuns(item.fulldec, runs);
        // Compares only whether there are marks and whether there are allergens. It does not check
        // that the marked words belong to the allergens assigned.
        EXPECT_EQ(!runs.empty(), !item.allergens.empty()) << item.fulldec;
        boldRuns(item.shortdec, runs);
        EXPECT_EQ(!runs.empty(), !item.allergens.empty()) << item.shortdec;
        EXPECT_FALSE(item.shortdec.empty());
        EXPECT_FALSE(item.fulldec.empty());
    }
}

TEST(SampleDeclarations, OneIngredientNameIsItselfAnAllergenWord) {
    int wrapped = 0;
    for (const auto& item : book().ingredients) {
        const auto& n = item.name;
        // The name must be one marked run from end to end. The length rules out a bare "^^", and
        // the count of two rules out names with several runs, such as "^milk^ and ^egg^".
        if (n.size() > 2 && n.front() == '^' && n.back() == '^' &&
            std::count(n.begin(), n.end(), '^') == 2) {
            ++wrapped;
            // For "^Milk^" the substring is "Milk". It is looked up as a single word, so a wrapped
            // name of several words would need a table entry with blanks.
            EXPECT_TRUE(isBoldWord(n.substr(1, n.size() - 2))) << n;
            EXPECT_FALSE(item.allergens.empty()) << n;
        }
    }
    EXPECT_GE(wrapped, 1);
}

TEST(SampleAllergenWords, AreLowerCaseSingleWordsInOrderWithValidActions) {
    const auto& table = data::allergenWords();
    ASSERT_FALSE(table.empty());
    std::set<int> actions;
    for (std::size_t i = 0; i < table.size(); ++i) {
        const auto& w = table[i];
        SCOPED_TRACE(w.in);
        EXPECT_FALSE(w.in.empty());
        EXPECT_EQ(w.in, lower(w.in));
        // Splitting a word without break characters gives that word alone. An entry with a break
        // could never be found, since texts are split before the lookup.
        EXPECT_EQ(words(w.in), std::vector<std::string>{w.in}) << "holds a break character";
        if (i > 0) {
            // Strict order catches both a misplaced entry and a repeated one. The order is by
            // bytes, not by a language's sorting rules.
            EXPECT_LT(table[i - 1].in, w.in) << "out of order or duplicate";
        }
        ASSERT_TRUE(w.action >= 0 && w.action <= 2);
        actions.insert(w.action);
        std::vector<std::string> runs;
        EXPECT_TRUE(boldRuns(w.out, runs)) << "unpaired bold mark in " << w.out;
        // Action 0 marks the word itself and so needs no text. Actions 1 and 2 bring a replacement
        // or an added text, which must hold a bold run of its own.
        if (w.action == 0) {
            EXPECT_TRUE(w.out.empty());
        } else {
            EXPECT_FALSE(w.out.empty());
            EXPECT_NE(w.out.back(), ' ') << "trailing blanks are not kept";
            EXPECT_FALSE(runs.empty()) << "an added text names its allergen in bold";
        }
    }
    // Each of the three actions has to occur in the table at least once.
    EXPECT_EQ(actions, (std::set<int>{0, 1, 2}));
    for (const char* word : {"wheat", "milk", "egg", "peanut", "sesame", "soya", "mustard",
                             "celery", "almond", "fish", "prawn", "mussel", "lupin", "sulphite"}) {
        // The lookup sees only entries with action 0, so a word listed with another action alone
        // would fail here.
        EXPECT_TRUE(isBoldWord(word)) << word;
    }
}
