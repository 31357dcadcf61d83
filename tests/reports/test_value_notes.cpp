// The values not determined or estimated in words, a note a nutrient, as the
// full report and the label print them.
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "calc/recipe.h"
#include "reportfixture.h"
#include "reports/core/reportdata.h"
#include "reports/core/reporttemplate.h"
#include "reports/core/value_notes.h"

namespace {

using namespace almanor::reports;
using namespace almanor::reports::testing;

// The list is split into notes first and each note is then worded in English, so one comparison
// covers both the grouping and the sentence, including the order of the notes.
std::vector<std::string> noteTexts(const std::string& list) {
    std::vector<std::string> out;
    for (const ValueNote& note : valueNotes(list)) {
        out.push_back(valueNoteWording(note).english());
    }
    return out;
}

TEST(ValueNotes, GroupedByNutrientNotByIngredient) {
    struct Case {
        const char* what;
        std::string list;
        std::vector<std::string> notes;
    };
    // Each list names an ingredient with a colon and puts its nutrients on indented lines below.
    // The notes turn this round: one for each nutrient and kind, with the ingredients in list
    // order. Selenium is read before vitamin K1 in the first case but comes after it, since values
    // not quantified go first. "Total Fat" loses its capitals, "NSP" and the D of "Vitamin D" keep
    // theirs.
    const std::vector<Case> cases = {
        {"two ingredients share a nutrient; those not quantified first",
         "Wheat flour:\r\n\t\tEst: Selenium\r\n\t\tUnQuan: Vitamin K1\r\n"
         "Butter:\r\n\t\tUnQuan: Vitamin K1\r\n",
         {"not quantified: vitamin K1 — in Wheat flour, Butter",
          "estimated: selenium — in Wheat flour"}},
        {"abbreviations and codes keep their capitals",
         "Oats:\r\n\t\tUnQuan: NSP\r\n\t\tUnQuan: Vitamin D\r\n\t\tUnQuan: Total Fat\r\n",
         {"not quantified: NSP — in Oats", "not quantified: vitamin D — in Oats",
          "not quantified: total fat — in Oats"}},
        {"names with commas are set apart by semicolons",
         "Flour, white:\r\n\t\tEst: Iodine\r\nEgg yolk, raw:\r\n\t\tEst: Iodine\r\n",
         {"estimated: iodine — in Flour, white; Egg yolk, raw"}},
        {"two ingredients of one name are named once",
         "Milk:\r\n\t\tUnQuan: Biotin\r\nMilk:\r\n\t\tUnQuan: Biotin\r\nCream:\r\n\t\tUnQuan: "
         "Biotin\r\n",
         {"not quantified: biotin — in Milk, Cream"}},
        {"a name over two lines, markup characters kept as text",
         "Tom <&> \"Co\"\r\nsauce:\r\n\t\tEst: Fat\r\n",
         {"estimated: fat — in Tom <&> \"Co\"\r\nsauce"}},
        {"nothing", "", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(noteTexts(c.list), c.notes) << c.what;
    }
    // The sentences are translatable texts of the reports.
    const std::vector<ValueNote> notes = valueNotes("A:\r\n\t\tEst: Fat\r\n");
    ASSERT_EQ(notes.size(), 1U);
    EXPECT_STREQ(valueNoteWording(notes[0]).source.scope, "almanor::reports");
    // A nutrient that is estimated in one ingredient and not quantified in another gets two notes.
    // They are joined by "\r\n", with none after the last.
    EXPECT_EQ(valueNotesText("A:\r\n\t\tEst: Fat\r\nB:\r\n\t\tUnQuan: Fat\r\n"),
              "not quantified: fat — in B\r\nestimated: fat — in A");
}

TEST(ValueNotes, TheFullReportPrintsWordsNotCodes) {
    CrumbleBook book;
    // Two ingredients lack the same nutrient, so the page must bring them together in one
    // sentence. The butter's fat is already an estimate in the fixture.
    book.source.setIngredientValue(kSugar, "biot", "N");
    book.source.setIngredientValue(kFlour, "biot", "N");
    almanor::calc::Recipe recipe(book.source);
    const RecipeReportData data =
        buildRecipeReport(recipe, book.source, kCrumble, kCrumbleName, ReportKind::Full, {});
    // The calculation's own list keeps its form.
    EXPECT_NE(recipe.unquantifiedList().find("\t\tEst: "), std::string::npos);
    auto layout = loadTemplate(ReportKind::Full, {ALMANOR_REPORT_TEMPLATE_DIR});
    ASSERT_TRUE(std::holds_alternative<std::string>(layout));
    auto html = renderRecipeReport(std::get<std::string>(layout), data, "22/12/2026");
    ASSERT_TRUE(std::holds_alternative<std::string>(html))
        << std::get<TemplateError>(html).describe();
    const std::string& out = std::get<std::string>(html);
    // With the codes gone from the whole page, the sentences below stand in their place and not
    // beside them.
    EXPECT_EQ(out.find("UnQuan:"), std::string::npos);
    EXPECT_EQ(out.find("Est:"), std::string::npos);
    EXPECT_NE(out.find("not quantified: biotin — in Wheat flour, Sugar"), std::string::npos) << out;
    EXPECT_NE(out.find("estimated: total fat — in Butter"), std::string::npos);
}

}  // namespace
