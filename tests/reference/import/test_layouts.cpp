// Layouts a map expresses beyond one wide table: units in a row of their own
// or in heading texts, CSV files joined by food code, values one a row (the
// long layout, with a units column or a table of nutrients), rows chosen by
// a column, descriptions of two columns, and values in the table's own words.
#include <string>
#include <vector>

#include "import_fixture.h"

using namespace almanor;
using Rows = std::vector<std::vector<std::string>>;

namespace {

// Adds refusal(), which runs one import meant to fail and hands back its message. It clears the
// target first, so calls can follow each other or a successful import.
class Layouts : public almanor::testing::ImportFixture {
  protected:
    // The import's refusal; "" when it was not refused.
    std::string refusal(const std::filesystem::path& table, const std::string& json) {
        std::filesystem::remove_all(target());
        auto m = reference::parseMap(json, "map.json");
        // An EXPECT with a return of its own, because the fatal ASSERT macros only work in
        // functions that return void.
        EXPECT_TRUE(m) << m.error().message;
        if (!m) {
            return "";
        }
        auto summary = import(table, *m);
        // Also fails if the import unexpectedly wrote its folder, so a wrong success shows up here
        // as well as through the empty message.
        EXPECT_TRUE(leftovers().empty());
        return summary ? std::string() : summary.error().message;
    }
};

}  // namespace

TEST_F(Layouts, UnitsRowAndUnitHeadingsGiveTheColumnsUnit) {
    // A tagname over a row of units: grams of sodium are stored as milligrams.
    const std::string table = "Code,Name,NA,PROCNT,VITD\n,,g,g,IU\n1,Salt,0.5,0,40\n";
    // The same table is read in two ways: with row 2 declared as the row of units, and with rows 1
    // and 2 taken together as the heading. Both must give the same result.
    for (const std::string& rows :
         {std::string(R"("unitRow": 2)"), std::string(R"("headerRow": [1, 2])")}) {
        SCOPED_TRACE(rows);
        std::filesystem::remove_all(target());
        auto file = write("units.csv", table);
        auto summary = import(file, map(R"({"code": "Code", "name": "Name", )" + rows + "}"));
        ASSERT_TRUE(summary) << summary.error().message;
        EXPECT_TRUE(summary->rejected.empty());
        // 0.5 g of sodium is 500 mg, and 40 IU of vitamin D is 1 microgram, stored with two
        // decimals. The published 0 stays 0.
        EXPECT_EQ(query("SELECT name, na, prot, vitd FROM nutridat"),
                  (Rows{{"Salt", "500", "0", "1.00"}}));
    }
}

// The first two cases fail during the import, where row 2 is compared with the map: g against mg,
// then lb, which is no unit here. The third already fails in parseMap, because IU cannot be a unit
// of sodium.
TEST_F(Layouts, AUnitOfTheTableThatDisagreesWithTheMapIsRefusedWithItsPlace) {
    auto file = write("units.csv", "Code,Name,Sodium,Fat\n,,g,lb\n1,Salt,0.5,0\n");
    struct Case {
        std::string fields;
        std::string where;  // of the refusal
    };
    const std::vector<Case> cases = {
        {R"("na": {"column": "Sodium", "unit": "mg"})", "row 2, column 3 \"Sodium\""},
        {R"("fat": "Fat")", "row 2, column 4 \"Fat\""},
        {R"("na": {"column": "Sodium", "unit": "IU"})", "fields.na.unit\": \"IU\" is not a unit"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fields);
        auto m = reference::parseMap(
            R"({"code": "Code", "name": "Name", "unitRow": 2, "fields": {)" + c.fields + "}}",
            "map.json");
        // A map refused while parsing never reaches the table, so only its message is checked.
        if (!m) {
            EXPECT_NE(m.error().message.find(c.where), std::string::npos) << m.error().message;
            continue;
        }
        auto summary = import(file, *m);
        ASSERT_FALSE(summary);
        EXPECT_NE(summary.error().message.find("units.csv, row 2"), std::string::npos)
            << summary.error().message;
        EXPECT_NE(summary.error().message.find(c.where), std::string::npos)
            << summary.error().message;
        EXPECT_TRUE(leftovers().empty());
    }
    // The same unit as the map's is taken.
    auto agreeing = import(file, map(R"({"code": "Code", "name": "Name", "unitRow": 2,
        "fields": {"na": {"column": "Sodium", "unit": "g"}}, "tagnames": false})"));
    ASSERT_TRUE(agreeing) << agreeing.error().message;
    // The lb of the Fat column does no harm this time: the map does not name that column and
    // tagnames is off.
    EXPECT_EQ(one("SELECT na FROM nutridat"), "500");
}

// Milk takes its protein from the first file and its minerals from the second. Food 3 is only in
// minerals.csv, which has no Name column, so it is left out.
TEST_F(Layouts, CsvFilesJoinedByFoodCode) {
    std::filesystem::create_directory(folder() / "tables");
    write("tables/foods.csv",
          "Code,Name,Source,Remark,PROCNT\n1,Bread,Bakery,Wholemeal,8.1\n"
          "2,Milk,,Pasteurised,3.4\n");
    write("tables/minerals.csv", "Code,NA (g),SE\n2,0.044,2e-1\n3,1,1\n");
    const std::string json = R"({"files": ["foods.csv", "minerals.csv"], "code": "Code",
        "name": "Name", "description": ["Source", "Remark"]})";
    // The table may be given as the folder or as one file in it; the names listed under files are
    // found in that folder either way.
    for (const auto& table : {folder() / "tables", folder() / "tables" / "foods.csv"}) {
        SCOPED_TRACE(table.string());
        std::filesystem::remove_all(target());
        auto summary = import(table, map(json));
        ASSERT_TRUE(summary) << summary.error().message;
        // The unit in the heading applies to the whole column: 0.044 g of sodium becomes 44 mg.
        // The exponent form 2e-1 is stored as 0.2.
        EXPECT_EQ(query("SELECT name, prot, na, se FROM nutridat ORDER BY id"),
                  (Rows{{"Bread", "8.1", "", ""}, {"Milk", "3.4", "44", "0.2"}}));
        // The two description columns are joined with a semicolon. Milk has no Source, so its text
        // starts straight with the Remark, without a stray separator.
        EXPECT_EQ(query("SELECT ndid, content FROM ndnotes WHERE ndacro = 'DESC' ORDER BY id"),
                  (Rows{{"1", "Bakery; Wholemeal"}, {"2", "Pasteurised"}}));
    }
    // A food only in a later file has no name and is left out, as with sheets.
    auto missing = refusal(folder() / "tables", R"({"files": ["foods.csv", "absent.csv"],
        "code": "Code", "name": "Name"})");
    EXPECT_NE(missing.find("absent.csv"), std::string::npos) << missing;
}

TEST_F(Layouts, TheLongLayoutWithAUnitsColumn) {
    write("foods.csv", "id,name,kind\n10,Oats,food\n11,Oat sample,sample\n12,Rye,food\n");
    // Besides plain values, the rows hold a unit in capitals, a bracketed value, a nutrient X that
    // the map lacks, values of the filtered food 11, an empty amount, and a food 99 that foods.csv
    // does not have.
    write("values.csv",
          "food,nutrient,amount,unit\n10,P,13.2,g\n10,N,2e-3,G\n10,V,(40),IU\n10,X,5,g\n"
          "11,P,12.0,g\n12,P,8.5,g\n12,N,,mg\n99,P,1,g\n");
    const std::string json = R"({"code": "id", "name": "name", "only": {"kind": ["food"]},
        "long": {"file": "values.csv", "food": "food", "nutrient": "nutrient", "value": "amount",
                 "unit": "unit",
                 "nutrients": {"P": "prot", "N": {"field": "na"}, "V": "vitd"}}})";
    auto summary = import(folder() / "foods.csv", map(json));
    ASSERT_TRUE(summary) << summary.error().message;
    // Only Oats and Rye are of kind food. The rows for 11 and 99 are passed over without being
    // reported as rejected.
    EXPECT_EQ(summary->foods, 2u);
    EXPECT_TRUE(summary->rejected.empty());
    // 2e-3 g is 2 mg, and (40) IU becomes (1.00) micrograms: the brackets stay around the
    // converted number.
    EXPECT_EQ(query("SELECT name, prot, na, vitd FROM nutridat ORDER BY id"),
              (Rows{{"Oats", "13.2", "2", "(1.00)"}, {"Rye", "8.5", "", ""}}));
    ASSERT_FALSE(summary->skippedColumns.empty());
    // A nutrient code missing from the map is reported like a skipped column, with the place of
    // the code in the values file.
    EXPECT_NE(summary->skippedColumns.back().find("values.csv, column 2): not in the map"),
              std::string::npos)
        << summary->skippedColumns.back();

    struct Case {
        std::string values;
        std::string where;
    };
    // Unlike the first map, this one fixes the unit of P as g and leaves N open. So in the first
    // case row 2 passes with mg for N, and row 3 is the one refused.
    const std::vector<Case> cases = {
        // A unit the map gives, contradicted by the row.
        {"food,nutrient,amount,unit\n10,N,2,mg\n10,P,1,mg\n", "values.csv, row 3, column 4"},
        // A unit that is no unit of the field.
        {"food,nutrient,amount,unit\n10,N,2,kcal\n", "values.csv, row 2, column 4"},
        // A column the map names that the file lacks.
        {"food,nutrient,amount\n10,N,2\n",
         "values.csv has no column \"unit\" (named by \"long.unit\""},
        // The same food and nutrient twice.
        {"food,nutrient,amount,unit\n10,N,2,mg\n10,N,3,mg\n", "values.csv, row 3, column 2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.values);
        // Only the values file changes between cases; foods.csv stays as written above.
        write("values.csv", c.values);
        auto why = refusal(folder() / "foods.csv", R"({"code": "id", "name": "name",
            "long": {"file": "values.csv", "food": "food", "nutrient": "nutrient",
                     "value": "amount", "unit": "unit",
                     "nutrients": {"P": {"field": "prot", "unit": "g"}, "N": "na"}}})");
        EXPECT_NE(why.find(c.where), std::string::npos) << why;
    }
}

// Here the values carry no unit. It is looked up by nutrient code in a second file, so one wrong
// entry there would affect each value of that nutrient.
TEST_F(Layouts, TheLongLayoutWithATableOfNutrientUnits) {
    write("food.csv", "fdc_id,description\n1,Apple\n");
    write("nutrient.csv", "id,name,unit_name\n1003,Protein,G\n1093,Sodium,MG\n1110,Vit D,IU\n");
    write("food_nutrient.csv",
          "id,fdc_id,nutrient_id,amount\n7,1,1003,0.26\n8,1,1093,1\n9,1,1110,4\n");
    const std::string nutrients = R"("units": {"file": "nutrient.csv", "code": "id",
        "unit": "unit_name"}, "nutrients": {"1003": "prot", "1093": "na", "1110": "vitd"})";
    auto summary = import(folder() / "food.csv", map(R"({"code": "fdc_id", "name": "description",
        "long": {"file": "food_nutrient.csv", "food": "fdc_id", "nutrient": "nutrient_id",
                 "value": "amount", )" + nutrients + "}}"));
    ASSERT_TRUE(summary) << summary.error().message;
    // 4 IU of vitamin D divided by 40 is 0.10 microgram; protein in g and sodium in mg are already
    // in the units stored.
    EXPECT_EQ(query("SELECT prot, na, vitd FROM nutridat"), (Rows{{"0.26", "1", "0.10"}}));

    // The units file now says MG where the map says g. The refusal points to the units file, where
    // the contradiction stands, and not to the values that use it.
    write("nutrient.csv", "id,name,unit_name\n1003,Protein,MG\n");
    auto why = refusal(folder() / "food.csv", R"({"code": "fdc_id", "name": "description",
        "long": {"file": "food_nutrient.csv", "food": "fdc_id", "nutrient": "nutrient_id",
                 "value": "amount", "units": {"file": "nutrient.csv", "code": "id",
                 "unit": "unit_name"}, "nutrients": {"1003": {"field": "prot", "unit": "g"}}}})");
    EXPECT_NE(why.find("nutrient.csv, row 2, column 3 \"unit_name\""), std::string::npos) << why;
}

// Both spellings of the exponent are accepted, and both fields are stored in micrograms: 6.4e-7 g
// is 0.64 and 3.1E-2 mg is 31. Reading the exponent as text would reject the cells.
TEST_F(Layouts, ExponentsInACsvTableAreImported) {
    // Vitamin D in grams, as a table publishes small amounts.
    auto file = write("table.csv", "Code,Name,VITD (g),SE (mg)\n1,Fish,6.4e-7,3.1E-2\n");
    auto summary = import(file, map(R"({"code": "Code", "name": "Name"})"));
    ASSERT_TRUE(summary) << summary.error().message;
    EXPECT_TRUE(summary->rejected.empty());
    EXPECT_EQ(query("SELECT vitd, se FROM nutridat"), (Rows{{"0.64", "31"}}));
}
