// What the reports are given and how the layouts render it, without Qt.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <variant>

#include "reportfixture.h"
#include "reports/core/markup.h"
#include "reports/core/reportdata.h"
#include "reports/core/reporttemplate.h"

namespace almanor::reports {
namespace {

using testing::CrumbleBook;
using testing::kCrumble;
using testing::kCrumbleName;

// The search runs through the groups in order and stops at the first row whose field code matches.
// The pointer goes into the caller's groups, so it is good only while that data lives and is not
// changed. Null means that no group has a row for the field, which the tests below use to show
// that a nutrient is left out of the report.
const NutrientRow* findRow(const std::vector<NutrientGroup>& groups, std::string_view field) {
    for (const auto& g : groups) {
        for (const auto& r : g.rows) {
            if (r.field == field) {
                return &r;
            }
        }
    }
    return nullptr;
}

// ASSERT_ macros work only in functions that return void, so a failed load is recorded with
// EXPECT_ and the caller goes on with an empty text. Callers that need the layout must check for
// that themselves, as ShippedLayoutsAreSound does.
std::string shipped(ReportKind kind) {
    auto text = loadTemplate(kind, {ALMANOR_REPORT_TEMPLATE_DIR});
    EXPECT_TRUE(std::holds_alternative<std::string>(text)) << templateFileName(kind);
    return std::holds_alternative<std::string>(text) ? std::get<std::string>(text) : std::string();
}

TEST(ReportMarkup, EscapesAndBoldsPairedMarks) {
    struct Case {
        std::string text;
        std::string html;
    };
    // Bold needs two carets. In "^wheat^ and ^egg" the first two pair up and the third is printed
    // as it is. "a^<x>^b" shows that text inside a bold run is escaped too, while the <b> tags
    // themselves are not. "\r\n" counts as one line break, a lone "\r" or "\n" as one each.
    const Case cases[] = {
        {"plain", "plain"},
        {"<b>&\"'", "&lt;b&gt;&amp;&quot;&#39;"},
        {"^Milk^ powder", "<b>Milk</b> powder"},
        {"^wheat^ and ^egg", "<b>wheat</b> and ^egg"},  // the last of an odd number stays
        {"a^<x>^b", "a<b>&lt;x&gt;</b>b"},
        {"line\r\nnext\rthird\nfourth", "line<br/>next<br/>third<br/>fourth"},
        {"^", "^"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(markupHtml(c.text), c.html) << c.text;
    }
}

TEST(ReportNumbers, QuantitiesAndWholeNumbers) {
    // The argument counts hundredths, so 25000 is 250.00. Zeros at the end go, and the point with
    // them when nothing is left behind it: 250 is 2.50 and prints as "2.5".
    EXPECT_EQ(quantityText(25000), "250");
    EXPECT_EQ(quantityText(250), "2.5");
    EXPECT_EQ(quantityText(25), "0.25");
    EXPECT_EQ(quantityText(-150), "-1.5");
    // 450.50 lies midway between two whole numbers. Rounding halves to the even neighbour would
    // give 450, so this value tells the two rules apart.
    EXPECT_EQ(wholeText(calc::Decimal::fromHundredths(45050)), "451");  // halves away from zero
}

TEST(RecipeReport, StandardReportGivesLinesTotalsAndPer100) {
    CrumbleBook book;
    calc::Recipe recipe(book.source);
    const RecipeReportData data = buildRecipeReport(recipe, book.source, kCrumble, kCrumbleName,
                                                    ReportKind::Standard, {"Acme Ltd", "Check"});
    EXPECT_EQ(data.recipeName, kCrumbleName);
    // 200 g flour, 100 g sugar, 150 g of the mix.
    EXPECT_EQ(data.totalWeight, "450g");
    EXPECT_EQ(data.allergensLine, "Allergens: Cereals containing gluten, Milk");
    ASSERT_EQ(data.lines.size(), 3U);
    // The mix stands last although its 150 g outweigh the 100 g of sugar, so the lines are not in
    // order of weight. The ingredients of the full report are.
    EXPECT_EQ(data.lines[2].item, "Crumble mix");
    EXPECT_EQ(data.lines[2].amount, "150");
    EXPECT_EQ(data.lines[2].unit, "Grammes");
    EXPECT_TRUE(data.lines[2].isRecipe);
    // The standard report lists the mix as one line. The full report of the same recipe sets this
    // flag, because there the mix is broken down into its ingredients.
    EXPECT_FALSE(data.lines[2].expanded);
    const NutrientRow* prot = findRow(data.groups, "prot");
    ASSERT_NE(prot, nullptr);
    // 20 g from the flour, 10 g from the mix's flour, 0.25 g from its butter.
    EXPECT_EQ(prot->value, "30.3g");
    EXPECT_EQ(prot->per100, "6.7g");
    EXPECT_EQ(prot->caption, "Protein");
    EXPECT_EQ(prot->unit, "g");
    const NutrientRow* fat = findRow(data.groups, "fat");
    ASSERT_NE(fat, nullptr);
    // Round brackets mark an estimated figure. One estimated part is enough to put the whole total
    // in brackets.
    EXPECT_EQ(fat->value, "(43.6g)");  // the butter's estimate carries on
    // No vitamin was given: nothing to print of them.
    EXPECT_EQ(findRow(data.groups, "vitc"), nullptr);
    // Only the full report fills this list. It stays empty here even though the recipe has three
    // lines.
    EXPECT_TRUE(data.ingredients.empty());
    EXPECT_EQ(data.footer.codetail, "Acme Ltd");
}

TEST(RecipeReport, FullReportExpandsEveryRecipeAndPutsThePercentagesBack) {
    CrumbleBook book;
    calc::Recipe recipe(book.source);
    recipe.calcValues(kCrumble, true);
    recipe.calcPercents(kCrumble, false);
    // This has to be a copy. Building the report works on the same recipe object, and a reference
    // would be compared with itself at the end of the test.
    const std::vector<calc::TempWeightRow> before = recipe.tempWeights();
    ASSERT_EQ(before.size(), 3U);  // flour, mix, sugar: the mix is not expanded

    // The full report needs the mix broken down, which is a different set of weights from the
    // three rows just saved. The recipe is lent out for the calculation and must come back in the
    // state it was in.
    const RecipeReportData data =
        buildRecipeReport(recipe, book.source, kCrumble, kCrumbleName, ReportKind::Full, {});
    ASSERT_EQ(data.ingredients.size(), 3U);
    // Flour 200 + 100 from the mix, sugar 100, butter 50: largest first.
    EXPECT_EQ(data.ingredients[0].name, "Wheat flour");
    // The weights of one ingredient are added up over the recipes it occurs in: 200 g directly and
    // 100 g through the mix. Of 450 g in all that is 66.7 %, printed as 67; the butter's 50 g are
    // 11.1 %, printed as 11.
    EXPECT_EQ(data.ingredients[0].weight, "300");
    EXPECT_EQ(data.ingredients[0].percent, "67");
    // The carets are still in the data. They become bold only when the page is rendered, so code
    // that reads the declaration from here gets the marks as well.
    EXPECT_EQ(data.ingredients[0].declaration, "^Wheat^ flour");
    EXPECT_EQ(data.ingredients[1].name, "Sugar");
    EXPECT_EQ(data.ingredients[2].name, "Butter");
    EXPECT_EQ(data.ingredients[2].percent, "11");
    // Below 25 %: the short one, which carries the milk its full one marks.
    EXPECT_EQ(data.ingredients[2].declaration, "Butter (contains ^milk^)");
    EXPECT_TRUE(data.lines[2].expanded);

    // The adjusted energy, by the energy rule from the totals as printed:
    // 17 x 30.3 + 37 x 43.6 + 16 x 310 = 7088.3 kJ; 7088 / 4.184 = 1694.1 kcal.
    EXPECT_EQ(data.energyKj, "(7088kJ)");
    EXPECT_EQ(data.energyKcal, "(1694kcal)");
    EXPECT_EQ(findRow(data.groups, "kj")->value, data.energyKj);

    // Afterwards the percentages are as every other screen shows them.
    const std::vector<calc::TempWeightRow>& after = recipe.tempWeights();
    // The loop indexes both lists by the size of the second, so a difference in size has to end
    // the test here.
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); ++i) {
        EXPECT_EQ(after[i].id, before[i].id);
        EXPECT_EQ(after[i].itemIsRecipe, before[i].itemIsRecipe);
        EXPECT_EQ(after[i].weight, before[i].weight);
    }
    // The report's own texts carry units, as in "30.3g". The recipe must be back to plain numbers
    // afterwards, since the setting belongs to the recipe object and not to the report.
    EXPECT_FALSE(recipe.showUnits());
    EXPECT_EQ(recipe.fieldTotals()[0], "30.3");  // as the recipe shows its totals, no units
}

TEST(RecipeReport, PerPortionTextsRoundTheShownTotalOnce) {
    struct Case {
        std::string total;
        std::string unit;
        std::int64_t portionHundredths;
        std::string perPortion;
    };
    // The text that was printed is taken apart, divided and put together again with its marks and
    // unit. "(12.3g)" over 4 is 3.075, so "(3.1g)"; "1402kJ" over 4 is 350.5, so "351kJ". The
    // portions are in hundredths: 300 stands for 3 and 250 for 2.5. A text without a number, such
    // as "Tr", an empty one or the overflow text, comes back unchanged.
    const Case cases[] = {
        {"10.0g", "g", 300, "3.3g"},
        {"(12.3g)", "g", 400, "(3.1g)"},  // the qualifier stays
        {"<0.5g>", "g", 200, "<0.3g>"},   // 0.25: halves away from zero
        {"12.3g*", "g", 400, "3.1g*"},    // not determined for every ingredient
        {"1402kJ", "kJ", 400, "351kJ"},   // whole numbers for "k" units
        {"-3.0g", "g", 200, "-1.5g"},
        {"7.0g", "g", 250, "2.8g"},  // portions with decimals
        {"Tr", "g", 400, "Tr"},
        {"", "g", 400, ""},
        {std::string(calc::kOverflowText), "g", 400, std::string(calc::kOverflowText)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(
            perPortionText(c.total, c.unit, calc::Decimal::fromHundredths(c.portionHundredths)),
            c.perPortion)
            << c.total << " / " << c.portionHundredths;
    }
}

TEST(RecipeReport, StandardReportGivesValuesPerPortion) {
    CrumbleBook book;
    calc::Recipe recipe(book.source);
    const RecipeReportData data =
        buildRecipeReport(recipe, book.source, kCrumble, kCrumbleName, ReportKind::Standard, {},
                          ServingData{4, " a slice "});
    EXPECT_EQ(data.portions, "4");
    EXPECT_EQ(data.portionWeight, "112.5g");  // 450 g in four
    // The blanks around the description given above are trimmed, so that it fits inside the
    // brackets of the rendered sentence.
    EXPECT_EQ(data.portionText, "a slice");
    const NutrientRow* prot = findRow(data.groups, "prot");
    ASSERT_NE(prot, nullptr);
    // The expected text is made from the value as shown: 30.3 / 4 = 7.575, so 7.6g. A reader who
    // divides the printed total by the printed number of portions gets the printed result.
    EXPECT_EQ(prot->perPortion, perPortionText(prot->value, "g", calc::Decimal::fromInteger(4)));
    EXPECT_EQ(data.perPortionKj,
              perPortionText(data.energyKj, "kJ", calc::Decimal::fromInteger(4)));
    auto html = renderRecipeReport(shipped(ReportKind::Standard), data, "today");
    ASSERT_TRUE(std::holds_alternative<std::string>(html))
        << std::get<TemplateError>(html).describe();
    const std::string& out = std::get<std::string>(html);
    EXPECT_NE(out.find("Per portion (112.5g)"), std::string::npos);
    EXPECT_NE(out.find("4 portions per recipe; a portion (a slice) weighs 112.5g"),
              std::string::npos);
    // With the angle brackets on both sides the figure must be the whole text of an element.
    // Without them it could also be found inside a longer number.
    EXPECT_NE(out.find(">" + prot->perPortion + "<"), std::string::npos);
    // No portions (none set, or a number below zero): no column.
    for (double none : {0.0, -2.0}) {
        calc::Recipe again(book.source);
        const RecipeReportData plain = buildRecipeReport(again, book.source, kCrumble, kCrumbleName,
                                                         ReportKind::Standard, {}, {none, "x"});
        EXPECT_TRUE(plain.portions.empty());
        EXPECT_TRUE(findRow(plain.groups, "prot")->perPortion.empty());
        auto page = renderRecipeReport(shipped(ReportKind::Standard), plain, "today");
        ASSERT_TRUE(std::holds_alternative<std::string>(page));
        // The search covers the whole page, so the word may not turn up in lower case in a
        // heading, a column or even a class name of the rendered layout.
        EXPECT_EQ(std::get<std::string>(page).find("portion"), std::string::npos);
    }
}

TEST(ReportTemplates, TheStandardReportNamesTheAllergens) {
    CrumbleBook book;
    calc::Recipe recipe(book.source);
    const RecipeReportData data =
        buildRecipeReport(recipe, book.source, kCrumble, kCrumbleName, ReportKind::Standard, {});
    auto html = renderRecipeReport(shipped(ReportKind::Standard), data, "today");
    ASSERT_TRUE(std::holds_alternative<std::string>(html));
    // The tags stand between the label and the names, so this layout sets the names in bold
    // itself. The full report prints the label and the names in one run without tags.
    EXPECT_NE(std::get<std::string>(html).find("Allergens: <b>Cereals containing gluten, Milk</b>"),
              std::string::npos);
    calc::MemoryDataSource source;
    // A recipe without lines brings no allergens. The layout then says so in words, so that a
    // reader does not take a blank for a forgotten entry.
    source.addRecipe(9, "Empty");
    calc::Recipe empty(source);
    auto none = renderRecipeReport(
        shipped(ReportKind::Standard),
        buildRecipeReport(empty, source, 9, "Empty", ReportKind::Standard, {}), "today");
    ASSERT_TRUE(std::holds_alternative<std::string>(none));
    EXPECT_NE(std::get<std::string>(none).find("Allergens: none assigned"), std::string::npos);
}

TEST(RecipeReport, RecipeWithoutLinesOrAllergens) {
    calc::MemoryDataSource source;
    source.addRecipe(9, "Empty");
    calc::Recipe recipe(source);
    const RecipeReportData data =
        buildRecipeReport(recipe, source, 9, "Empty", ReportKind::Full, {});
    // With no lines the total weight is zero, and the full report must get through its percentages
    // and its values per 100 g with nothing to divide by.
    EXPECT_EQ(data.totalWeight, "0g");
    // The label keeps its trailing space when no names follow. The words "none assigned" come from
    // the standard layout, not from this text.
    EXPECT_EQ(data.allergensLine, "Allergens: ");
    EXPECT_TRUE(data.lines.empty());
    EXPECT_TRUE(data.ingredients.empty());
    ASSERT_NE(findRow(data.groups, "prot"), nullptr);  // the label's values always show
}

TEST(IngredientReport, DerivedValuesAndAllergens) {
    calc::MemoryDataSource catalogue;
    IngredientInput input;
    // The values are addressed by position, so the list must have its full length before anything
    // is set. An empty string means that no value was given.
    input.values.assign(calc::kFieldCount, std::string());
    // The position found for the field is used as an index without a check, so the name must be
    // one that nutrientPosition knows.
    auto set = [&input](std::string_view field, std::string text) {
        input.values[static_cast<std::size_t>(data::nutrientPosition(field))] = std::move(text);
    };
    set("prot", "(10)");
    set("fat", "5");
    set("cho", "20");
    set("lprot", "10");
    set("lcho", "20");
    set("brasphyto", "10");
    set("camphyto", "20");
    set("stigphyto", "(5)");
    set("ocholphyto", "1");
    set("vitc", "N");
    input.name = "^Egg^ & <cress>";
    input.allergens = "Eggs,Milk";
    const IngredientReportData data = buildIngredientReport(input, catalogue, {"A", "B"});
    // 17 x 10 + 37 x 5 + 16 x 20 = 675 kJ, and 675 / 4.184 = 161.3 kcal. The estimated protein
    // puts both figures in brackets.
    EXPECT_EQ(data.energyKj, "(675)");
    EXPECT_EQ(data.energyKcal, "(161)");
    // The four sterols add up to 10 + 20 + 5 + 1 = 36. One of them is an estimate, so the sum is
    // in brackets too.
    EXPECT_EQ(data.totalPhytosterols, "(36)");
    EXPECT_FALSE(data.labelEnergyKj.empty());
    EXPECT_EQ(data.allergens, "Eggs,Milk");
    // "N" is a value that was entered, so its row is printed with its unit, although it has no
    // number. An empty value leaves the row out, as with vitd below.
    ASSERT_NE(findRow(data.groups, "vitc"), nullptr);
    EXPECT_EQ(findRow(data.groups, "vitc")->value, "N");
    EXPECT_EQ(findRow(data.groups, "vitc")->unit, "mg");
    EXPECT_EQ(findRow(data.groups, "kj")->value, "(675)");
    EXPECT_EQ(findRow(data.groups, "vitd"), nullptr);  // empty: not printed
}

TEST(IngredientReport, AFigureShownTwiceIsTheSameText) {
    // The summary's energies and phytosterols are also rows of the table: one
    // text each, and each energy says how it is worked out, since a food's two
    // energies may share their kJ (egg yolk: 17 x 16.1 + 37 x 30.5 = 1402.2 kJ
    // both ways) and differ in kcal (1402 / 4.184 = 335; 4 x 16.1 + 9 x 30.5 =
    // 338.9).
    struct Case {
        std::vector<std::pair<std::string_view, std::string>> values;
        std::string kcal;
        std::string labelKcal;
    };
    // In the first case "Tr" adds nothing and leaves no mark. In the second each energy takes the
    // marks of its own inputs: "(10)" puts the first in brackets, while the label's uses lprot and
    // lcho, 4 x 10 + 9 x 5 + 4 x 20 = 165, with the angle marks of "<20>". In the third "N" counts
    // as nothing, so both energies are a plain 0.
    const Case cases[] = {
        {{{"prot", "16.1"}, {"fat", "30.5"}, {"cho", "Tr"}, {"lprot", "16.1"}, {"lcho", "Tr"}},
         "335",
         "339"},
        {{{"prot", "(10)"}, {"fat", "5"}, {"cho", "20"}, {"lprot", "10"}, {"lcho", "<20>"}},
         "(161)",
         "<165>"},
        {{{"fat", "N"}, {"brasphyto", "0.4"}, {"camphyto", "0.4"}}, "0", "0"},
    };
    calc::MemoryDataSource catalogue;
    for (const Case& c : cases) {
        // The input is made anew for each case, so no value of an earlier one is carried over.
        IngredientInput input;
        input.values.assign(calc::kFieldCount, std::string());
        for (const auto& [field, text] : c.values) {
            input.values[static_cast<std::size_t>(data::nutrientPosition(field))] = text;
        }
        input.name = "Egg yolk";
        const IngredientReportData data = buildIngredientReport(input, catalogue, {});
        EXPECT_EQ(data.energyKcal, c.kcal);
        EXPECT_EQ(data.labelEnergyKcal, c.labelKcal);
        const std::pair<std::string_view, std::string> twice[] = {
            {"kj", data.energyKj},
            {"kcals", data.energyKcal},
            {"lkj", data.labelEnergyKj},
            {"lkcals", data.labelEnergyKcal},
            {"totalphyto", data.totalPhytosterols}};
        for (const auto& [field, summary] : twice) {
            const NutrientRow* row = findRow(data.groups, field);
            // A row with nothing to print may be missing from the table, as the phytosterol total
            // may be for the egg yolk, which is given no sterols. Only rows that are there have to
            // agree with the summary.
            if (row != nullptr) {
                EXPECT_EQ(row->value, summary) << field;
            }
        }
        auto html = renderIngredientReport(shipped(ReportKind::Ingredient), data, "today");
        ASSERT_TRUE(std::holds_alternative<std::string>(html));
        const std::string& out = std::get<std::string>(html);
        // The expected text goes through markupHtml because a figure can hold characters that HTML
        // reserves: "<165>" stands in the page as "&lt;165&gt;". The wording after it ties each
        // pair of figures to its own way of working them out.
        EXPECT_NE(out.find(markupHtml(data.energyKj) + " kJ / " + markupHtml(data.energyKcal) +
                           " kcal <span class=\"sub\">(kcal = kJ &#247; 4.184)"),
                  std::string::npos)
            << out;
        EXPECT_NE(
            out.find(markupHtml(data.labelEnergyKj) + " kJ / " + markupHtml(data.labelEnergyKcal) +
                     " kcal <span class=\"sub\">(kJ and kcal each by the label's factors)"),
            std::string::npos);
    }
}

TEST(ReportTemplates, ShippedLayoutsAreSound) {
    for (ReportKind kind : {ReportKind::Standard, ReportKind::Full, ReportKind::Ingredient}) {
        const std::string text = shipped(kind);
        // An empty text means that the layout could not be loaded. Checking it further would tell
        // nothing about the layout.
        ASSERT_FALSE(text.empty()) << templateFileName(kind);
        const auto fault = checkTemplate(kind, text);
        EXPECT_FALSE(fault.has_value()) << (fault ? fault->describe() : "");
    }
}

TEST(ReportTemplates, RenderedReportEscapesTheData) {
    CrumbleBook book;
    calc::Recipe recipe(book.source);
    const RecipeReportData data = buildRecipeReport(recipe, book.source, kCrumble, kCrumbleName,
                                                    ReportKind::Full, {"Acme <Foods>", ""});
    // The date is handed over as finished text and printed as given, so the page does not depend
    // on the day the test runs.
    auto html = renderRecipeReport(shipped(ReportKind::Full), data, "22/12/2026");
    ASSERT_TRUE(std::holds_alternative<std::string>(html))
        << std::get<TemplateError>(html).describe();
    const std::string& out = std::get<std::string>(html);
    // The recipe's name holds each kind of character that needs care: angle brackets, an
    // ampersand, quotes and a single caret, which has no partner and is therefore printed.
    EXPECT_NE(out.find("Apple &lt;Crumble&gt; &amp; &quot;Co&quot; ^5"), std::string::npos);
    // The escaped form was found above. This makes sure that the name is not also printed raw in
    // some other place, such as the page title.
    EXPECT_EQ(out.find("<Crumble>"), std::string::npos);
    EXPECT_NE(out.find("<b>Wheat</b> flour"), std::string::npos);
    EXPECT_NE(out.find("Acme &lt;Foods&gt;"), std::string::npos);
    EXPECT_NE(out.find("Allergens: Cereals containing gluten, Milk"), std::string::npos);
    EXPECT_NE(out.find("450g"), std::string::npos);
    EXPECT_NE(out.find("22/12/2026"), std::string::npos);
}

TEST(ReportTemplates, TheFullReportNamesTheAllergensOnce) {
    CrumbleBook book;
    calc::Recipe recipe(book.source);
    const RecipeReportData data =
        buildRecipeReport(recipe, book.source, kCrumble, kCrumbleName, ReportKind::Full, {});
    auto html = renderRecipeReport(shipped(ReportKind::Full), data, "22/12/2026");
    ASSERT_TRUE(std::holds_alternative<std::string>(html))
        << std::get<TemplateError>(html).describe();
    const std::string& out = std::get<std::string>(html);
    const std::string named = "Cereals containing gluten, Milk";
    const auto first = out.find(named);
    ASSERT_NE(first, std::string::npos);
    // The second search starts one character after the first hit, so it finds a repeat of the list
    // but not the same place again.
    EXPECT_EQ(out.find(named, first + 1), std::string::npos);
    EXPECT_NE(out.find("Allergens: " + named), std::string::npos);
}

TEST(ReportTemplates, FaultsNameTheTemplateAndLine) {
    struct Case {
        std::string text;
        int line;
        std::string says;
    };
    const Case cases[] = {
        {"<p>\n{{#lines}}\n{{item}}\n", 2, "\"lines\" opened here is not closed"},
        {"<p>{{lcRecipeName}}</p>\n\n<p>{{recipe_nmae}}</p>", 3, "\"recipe_nmae\" is not one"},
        {"{{#lines}}\n{{/groups}}", 2, "\"groups\" is closed while the section \"lines\""},
        {"{{/lines}}", 1, "never opened"},
        {"\n\n{{lcRecipeName", 3, "not closed"},
        {"{{> header}}", 1, "cannot be included"},
        {"{{=<% %>=}}", 1, "cannot be changed"},
        // An item's name outside its list is unknown.
        {"{{#lines}}{{item}}{{/lines}}\n{{item}}", 2, "\"item\" is not one"},
        // A list item sees the names around it.
        {"{{#lines}}{{lcRecipeName}} {{amount}}{{/lines}}", 0, ""},
        {"{{#groups}}{{#rows}}{{caption}} {{title}}{{/rows}}{{/groups}}{{! a note }}", 0, ""},
    };
    for (const Case& c : cases) {
        const auto fault = checkTemplate(ReportKind::Full, c.text);
        // A sound layout has no fault to look into, so the case ends here. The message above reads
        // the fault only when the expectation fails, and then there is one.
        if (c.says.empty()) {
            EXPECT_FALSE(fault.has_value()) << c.text << ": " << fault->describe();
            continue;
        }
        ASSERT_TRUE(fault.has_value()) << c.text;
        EXPECT_EQ(fault->line, c.line) << c.text;
        EXPECT_NE(fault->message.find(c.says), std::string::npos) << fault->message;
        // With 0 as its start position rfind looks only at the beginning of the text, so this
        // checks for a prefix.
        EXPECT_EQ(fault->describe().rfind("The report layout FULLREPORT.html, line", 0), 0U)
            << fault->describe();
    }
    // The ingredient report has names of its own.
    EXPECT_TRUE(checkTemplate(ReportKind::Ingredient, "{{lcRecipeName}}").has_value());
    EXPECT_FALSE(checkTemplate(ReportKind::Ingredient, "{{tempTotPhytos}}").has_value());
}

TEST(ReportTemplates, BrokenLayoutRendersNothing) {
    CrumbleBook book;
    calc::Recipe recipe(book.source);
    const RecipeReportData data =
        buildRecipeReport(recipe, book.source, kCrumble, kCrumbleName, ReportKind::Standard, {});
    // The section is never closed. The result is either a whole page or a fault, so a broken
    // layout gives no half-filled page to print.
    auto html = renderRecipeReport("{{#lines}}{{item}}", data, "today");
    ASSERT_TRUE(std::holds_alternative<TemplateError>(html));
    // The layout came in as a bare text without a file name. The name in the fault follows from
    // the kind of report held in the data.
    EXPECT_EQ(std::get<TemplateError>(html).templateName, "RECIPEEDIT.html");
}

TEST(ReportTemplates, FaultsAreTranslatableTexts) {
    const auto fault = checkTemplate(ReportKind::Ingredient, "<p>\n{{lcRecipeName}}</p>");
    ASSERT_TRUE(fault.has_value());
    EXPECT_EQ(fault->describe(),
              "The report layout nutridat.html, line 2: the name \"lcRecipeName\" is not one "
              "this report gives");
    // A fault keeps its text with the placeholder still open, next to the scope it is looked up
    // under. The user interface can translate it first and put the name in afterwards; english()
    // fills in the same pieces without a translation.
    EXPECT_STREQ(fault->wording.source.scope, "almanor::reports");
    EXPECT_STREQ(fault->wording.source.text, "the name \"%1\" is not one this report gives");
    EXPECT_EQ(fault->wording.english(), fault->message);
    EXPECT_STREQ(fault->heading().source.text, "The report layout %1, line %2");
    EXPECT_EQ(fault->heading().english(), "The report layout nutridat.html, line 2");
}

TEST(ReportTemplates, FoundInTheFirstFolderThatHoldsThem) {
    const auto dir = std::filesystem::temp_directory_path() / "almanor-report-folders";
    // A run that stopped at a failed ASSERT_ never reaches the removal at the end, so leftovers
    // are cleared before the folder is set up.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "own");
    // The stream is a temporary object. It is closed at the end of this statement, so the text is
    // on disk before the layout is loaded.
    std::ofstream(dir / "own" / "nutridat.html") << "own {{name}}";
    auto own = loadTemplate(ReportKind::Ingredient, {dir / "own", ALMANOR_REPORT_TEMPLATE_DIR});
    ASSERT_TRUE(std::holds_alternative<std::string>(own));
    EXPECT_EQ(std::get<std::string>(own), "own {{name}}");
    // A folder that lacks a layout falls through to the next.
    auto next = loadTemplate(ReportKind::Full, {dir / "own", ALMANOR_REPORT_TEMPLATE_DIR});
    EXPECT_TRUE(std::holds_alternative<std::string>(next));
    auto missing = loadTemplate(ReportKind::Full, {dir / "own"});
    ASSERT_TRUE(std::holds_alternative<TemplateError>(missing));
    // A layout that was not found has no line to point to, so the heading leaves the line number
    // out. The folder is given in its normal form, without redundant parts.
    EXPECT_EQ(std::get<TemplateError>(missing).describe(),
              "The report layout FULLREPORT.html: was not found in " +
                  (dir / "own").lexically_normal().string());
    auto nowhere = loadTemplate(ReportKind::Full, {});
    ASSERT_TRUE(std::holds_alternative<TemplateError>(nowhere));
    EXPECT_EQ(std::get<TemplateError>(nowhere).describe(),
              "The report layout FULLREPORT.html: was not found in any folder");
    // The business's folder, when set, is the only one.
    EXPECT_EQ(templateFolders(dir / "own", "/opt/almanor/bin").size(), 1U);
    EXPECT_EQ(templateFolders({}, "/opt/almanor/bin").front(),
              std::filesystem::path("/opt/almanor/bin/reports"));
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace almanor::reports
