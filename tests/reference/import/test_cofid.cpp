// The shipped map of the UK Composition of Foods Integrated Dataset, on a
// small workbook in the published layout: sheets sharing the identity columns
// (Food Code, Food Name, Description, Group, Previous, Main data references,
// Footnote), column titles in row 1, nutrient codes in row 2, descriptions of
// the columns in row 3, foods from row 4; group codes of letters.
#include <string>
#include <vector>

#include "import_fixture.h"
#include "xlsx_writer.h"

using namespace almanor;
using Rows = std::vector<std::vector<std::string>>;
namespace t = almanor::testing;

namespace {

// Gives the suite its own name; the folder and the helpers come from the fixture.
class CofidMap : public almanor::testing::ImportFixture {};

// The rows of foods below begin with seven cells in this order, so a change here must be made in
// each of them as well.
const std::vector<std::string> kIdentityTitles = {"Food Code", "Food Name", "Description",
                                                  "Group",     "Previous",  "Main data references",
                                                  "Footnote"};

// Builds one sheet of the workbook. Titles and codes run in parallel, and each food needs the
// seven identity cells followed by one cell per code. Nothing checks the lengths, so a missing
// cell would shift the later values under the wrong nutrient.
t::XlsxSheet sheet(const std::string& name, const std::vector<std::string>& titles,
                   const std::vector<std::string>& codes,
                   const std::vector<std::vector<std::string>>& foods) {
    t::XlsxSheet s{name, {}};
    std::vector<std::string> row1 = kIdentityTitles;
    // Seven empty cells put the first code in the eighth column, under the first nutrient title.
    // Row 3 is padded the same way.
    std::vector<std::string> row2(kIdentityTitles.size());
    std::vector<std::string> row3(kIdentityTitles.size());
    row1.insert(row1.end(), titles.begin(), titles.end());
    row2.insert(row2.end(), codes.begin(), codes.end());
    for (const auto& c : codes) {
        row3.push_back("Description of " + c);
    }
    s.rows.push_back(t::cells(row1));
    s.rows.push_back(t::cells(row2));
    s.rows.push_back(t::cells(row3));
    for (const auto& f : foods) {
        s.rows.push_back(t::cells(f));
    }
    return s;
}

}  // namespace

TEST_F(CofidMap, ImportsTheWorkbookLayout) {
    auto file = folder() / "cofid.xlsx";
    // The cover sheet holds a single cell and no foods, and the import has to succeed with it in
    // the book. The foods are spread unevenly on purpose of the join: flour and butter have
    // minerals, while only milk has vitamins. The first sheet has eleven nutrients, so its rows
    // have 7 + 11 = 18 cells, and its last row is 18 empty ones.
    t::writeXlsx(
        file,
        {{"Cover sheet", {t::cells({"Composition of Foods Integrated Dataset"})}},
         sheet("1.3 Proximates",
               {"Water (g)", "Total nitrogen (g)", "Nitrogen conversion factor", "Protein (g)",
                "Fat (g)", "Carbohydrate (g)", "Energy (kcal) (kcal)", "Energy (kJ) (kJ)",
                "Total sugars (g)", "AOAC fibre (g)", "Cholesterol (mg)"},
               {"WATER", "TOTNIT", "NCF", "PROT", "FAT", "CHO", "KCALS", "KJ", "TOTSUG", "AOACFIB",
                "CHOL"},
               {{"11-001", "Wheat flour, white, plain", "Fortified", "AAR", "50-1", "Ref 1", "",
                 "14.0", "1.65", "5.7", "9.4", "1.3", "77.7", "341", "1449", "1.5", "3.1", "0"},
                {"12-305", "Milk, whole, pasteurised", "Average", "BAE", "", "Ref 2",
                 "Summer and winter", "87.6", "0.53", "6.38", "3.4", "3.6", "4.6", "65", "271",
                 "4.6", "0", "14"},
                {"17-100", "Butter, salted", "", "OB", "", "", "", "15.6", "0.09", "6.38", "0.6",
                 "82.2", "0.6", "744", "3059", "0.6", "0", "213"},
                {"", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", ""}}),
         sheet("1.4 Inorganics", {"Sodium (mg)", "Iron (mg)", "Selenium (\xC2\xB5g)"},
               {"NA", "FE", "SE"},
               {{"11-001", "Wheat flour, white, plain", "Fortified", "AAR", "", "", "", "3", "2.0",
                 "N"},
                {"17-100", "Butter, salted", "", "OB", "", "", "", "606", "0.2", "Tr"}}),
         sheet("1.5 Vitamins", {"Retinol (\xC2\xB5g)", "Vitamin C (mg)"}, {"RET", "VITC"},
               {{"12-305", "Milk, whole, pasteurised", "Average", "BAE", "", "", "", "52", "(1)"}}),
         sheet("1.6 Vitamin Fractions", {"Beta-carotene (\xC2\xB5g)"}, {"BCAR"},
               {{"12-305", "Milk, whole, pasteurised", "Average", "BAE", "", "", "", "16"}})});

    // The map is read from the source tree and not written by the test, so an edit to the shipped
    // file is checked here too.
    auto m = reference::readMapFile(std::string(ALMANOR_SOURCE_DIR) +
                                    "/share/reference/maps/cofid.json");
    ASSERT_TRUE(m) << m.error().message;
    auto summary = import(file, *m);
    ASSERT_TRUE(summary) << summary.error().message;
    // Seven filled rows on four sheets (3 + 2 + 1 + 1) come down to three foods, because rows with
    // the same Food Code are joined.
    EXPECT_EQ(summary->foods, 3u);
    EXPECT_EQ(summary->groups, 3u);
    EXPECT_TRUE(summary->rejected.empty());
    EXPECT_EQ(summary->rowsWithoutCode, 0u);  // the empty row is not there at all
    // Columns are named by their row 1 title. Description and Footnote are missing from this list
    // because their texts become notes, as the query on ndnotes shows.
    EXPECT_EQ(summary->skippedColumns,
              (std::vector<std::string>{"\"Previous\"", "\"Main data references\"",
                                        "\"Nitrogen conversion factor\""}));
    std::vector<std::string> fields;
    for (const auto& f : summary->fields) {
        fields.push_back(f.field);
    }
    // The fields follow the order of the sheets and, within a sheet, of the columns. Each equals
    // the row 2 code in lower case; NCF has no field and is among the skipped columns.
    EXPECT_EQ(fields, (std::vector<std::string>{"water", "totnit", "prot", "fat", "cho", "kcals",
                                                "kj", "totsug", "aoacfib", "chol", "na", "fe", "se",
                                                "ret", "vitc", "bcar"}));

    // Ids follow the order in which the foods first appear. Texts such as "N", "Tr" and "(1)" are
    // stored as they stand, and a food that a sheet does not list has empty values for its
    // columns: milk has no na or se, butter no ret, vitc or bcar.
    EXPECT_EQ(query("SELECT n.name, g.name, water, prot, kcals, kj, na, se, ret, vitc, bcar "
                    "FROM nutridat n JOIN foodgroups g ON g.id = n.parentid ORDER BY n.id"),
              (Rows{{"Wheat flour, white, plain", "Cereals and cereal products", "14.0", "9.4",
                     "341", "1449", "3", "N", "", "", ""},
                    {"Milk, whole, pasteurised", "Milk and milk products", "87.6", "3.4", "65",
                     "271", "", "", "52", "(1)", "16"},
                    {"Butter, salted", "Fats and oils", "15.6", "0.6", "744", "3059", "606", "Tr",
                     "", "", ""}}));
    // Empty cells make no note, so butter, food 3, has none. A description is filed under DESC and
    // a footnote under COMM, which gives milk two rows.
    EXPECT_EQ(query("SELECT ndid, ndacro, content FROM ndnotes ORDER BY id"),
              (Rows{{"1", "DESC", "Fortified"},
                    {"2", "DESC", "Average"},
                    {"2", "COMM", "Summer and winter"}}));
    // These full codes have no name of their own in the map, yet the query above shows named
    // groups, so the names come from shorter prefixes of the codes.
    EXPECT_EQ(summary->unnamedGroupCodes, (std::vector<std::string>{"AAR", "BAE", "OB"}));
}
