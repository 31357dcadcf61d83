// The shipped maps of the US FoodData Central CSV download (Foundation Foods
// and SR Legacy) and of the French CIQUAL table, each on a small table built
// in its publisher's layout.
#include <string>
#include <vector>

#include "import_fixture.h"

using namespace almanor;
using Rows = std::vector<std::vector<std::string>>;

namespace {

// Each test writes a table into the fixture's folder, imports it with a shipped map and reads the
// resulting database back with SQL, so the map file and the importer are checked together.
class PublishedMaps : public almanor::testing::ImportFixture {
  protected:
    // The map is read from the source tree named by ALMANOR_SOURCE_DIR. A read error is recorded
    // with EXPECT, because ASSERT cannot be used in a function that returns a value; the caller
    // then goes on with an empty map, and the first failure printed is the one that matters.
    reference::ImportMap shipped(const std::string& name) {
        auto m = reference::readMapFile(std::string(ALMANOR_SOURCE_DIR) + "/share/reference/maps/" +
                                        name);
        EXPECT_TRUE(m) << m.error().message;
        return m ? *m : reference::ImportMap{};
    }

    // The three files of a FoodData Central CSV download, every field quoted.
    void writeFoodDataCentral(const std::string& folder, const std::string& dataType) {
        // `this->` is needed because the parameter hides the fixture's folder(). create_directory
        // makes one level only, so the fixture's folder must already exist.
        std::filesystem::create_directory(this->folder() / folder);
        // Two foods carry the wanted data type and the third is a sub-sample that has to be left
        // out. The descriptions hold commas inside their quotes, so a reader that split at each
        // comma would shift the columns.
        write(folder + "/food.csv",
              "\"fdc_id\",\"data_type\",\"description\",\"food_category_id\",\"publication_date\"\n"
              "\"167512\",\"" +
                  dataType +
                  "\",\"Pillsbury Golden Layer Buttermilk Biscuits, "
                  "Artificial Flavor, refrigerated dough\",\"18\",\"2019-04-01\"\n"
                  "\"171705\",\"" +
                  dataType +
                  "\",\"Milk, whole, 3.25% milkfat\",\"1\",\"2019-04-01\"\n"
                  "\"330000\",\"sub_sample_food\",\"Milk, sample 1\",\"1\",\"2019-04-01\"\n");
        // This table gives the unit of each nutrient id. Two ids stand for energy in kcal, 1008
        // and 2047, which lets the milk below carry two competing values.
        write(folder + "/nutrient.csv",
              "\"id\",\"name\",\"unit_name\",\"nutrient_nbr\",\"rank\"\n"
              "\"1003\",\"Protein\",\"G\",\"203\",\"600\"\n"
              "\"1004\",\"Total lipid (fat)\",\"G\",\"204\",\"800\"\n"
              "\"1008\",\"Energy\",\"KCAL\",\"208\",\"300\"\n"
              "\"2047\",\"Energy (Atwater General Factors)\",\"KCAL\",\"957\",\"280\"\n"
              "\"1093\",\"Sodium, Na\",\"MG\",\"307\",\"5800\"\n"
              "\"1114\",\"Vitamin D (D2 + D3)\",\"UG\",\"328\",\"8700\"\n"
              "\"1210\",\"Tryptophan\",\"G\",\"501\",\"16300\"\n"
              "\"1051\",\"Water\",\"G\",\"255\",\"100\"\n");
        write(folder + "/food_nutrient.csv",
              "\"id\",\"fdc_id\",\"nutrient_id\",\"amount\",\"data_points\",\"derivation_id\","
              "\"min\",\"max\",\"median\",\"footnote\",\"min_year_acquired\"\n"
              "\"1\",\"167512\",\"1003\",\"5.88\",\"1\",\"1\",\"\",\"\",\"\",\"\",\"\"\n"
              "\"2\",\"167512\",\"1004\",\"13.2\",\"1\",\"1\",\"\",\"\",\"\",\"\",\"\"\n"
              "\"3\",\"167512\",\"1093\",\"1050\",\"1\",\"1\",\"\",\"\",\"\",\"\",\"\"\n"
              "\"4\",\"171705\",\"1003\",\"3.27\",\"1\",\"1\",\"\",\"\",\"\",\"\",\"\"\n"
              "\"5\",\"171705\",\"2047\",\"60\",\"1\",\"1\",\"\",\"\",\"\",\"\",\"\"\n"
              "\"6\",\"171705\",\"1008\",\"61\",\"1\",\"1\",\"\",\"\",\"\",\"\",\"\"\n"
              "\"7\",\"171705\",\"1114\",\"1.3\",\"1\",\"1\",\"\",\"\",\"\",\"\",\"\"\n"
              "\"8\",\"171705\",\"1210\",\"0.075\",\"1\",\"1\",\"\",\"\",\"\",\"\",\"\"\n"
              "\"9\",\"171705\",\"1051\",\"88.1\",\"1\",\"1\",\"\",\"\",\"\",\"\",\"\"\n"
              "\"10\",\"171705\",\"9999\",\"1\",\"1\",\"1\",\"\",\"\",\"\",\"\",\"\"\n"
              "\"11\",\"330000\",\"1003\",\"3.1\",\"1\",\"1\",\"\",\"\",\"\",\"\",\"\"\n");
    }
};

}  // namespace

TEST_F(PublishedMaps, FoodDataCentralDownloads) {
    // Both maps get the same amounts and must give the same result; only the data type of the
    // foods differs.
    for (const auto& [mapFile, dataType] : {std::pair{"fdc-sr-legacy.json", "sr_legacy_food"},
                                            std::pair{"fdc-foundation.json", "foundation_food"}}) {
        SCOPED_TRACE(mapFile);
        // The second pass must not meet the database made by the first. On the first pass there
        // may be nothing to remove, which remove_all does not treat as an error.
        std::filesystem::remove_all(target());
        writeFoodDataCentral(dataType, dataType);
        auto summary = import(folder() / dataType, shipped(mapFile));
        ASSERT_TRUE(summary) << summary.error().message;
        EXPECT_EQ(summary->foods, 2u);  // not the sub-sample
        EXPECT_TRUE(summary->rejected.empty());
        // The biscuits' description has 81 characters; the much shorter milk name has to come back
        // whole, as the last check of this loop shows.
        EXPECT_EQ(summary->shortened.size(), 1u);
        bool tryptophan = false;
        // The fields are searched rather than indexed, so their order in the summary does not
        // matter.
        for (const auto& f : summary->fields) {
            tryptophan = tryptophan ||
                         (f.field == "tryp60" && f.unit == "g" && f.column == "nutrient_id 1210");
        }
        EXPECT_TRUE(tryptophan);
        // The test for empty has to come first, since front() must not be called on an empty
        // vector.
        EXPECT_TRUE(summary->skippedColumns.empty() ||
                    summary->skippedColumns.front().find("data_type") == std::string::npos);
        // The download has no category table, yet categories 18 and 1 must come out as named
        // groups. Tryptophan is stored divided by 60: 0.075 g is 75 mg, and 75 / 60 = 1.25.
        // Nutrients without a line for a food, such as the milk's fat, stay empty.
        EXPECT_EQ(query("SELECT g.name, prot, fat, na, kcals, vitd, tryp60, water "
                        "FROM nutridat n JOIN foodgroups g ON g.id = n.parentid ORDER BY n.id"),
                  (Rows{{"Baked Products", "5.88", "13.2", "1050", "", "", "", ""},
                        {"Dairy and Egg Products", "3.27", "", "", "61", "1.3", "1.25", "88.1"}}));
        EXPECT_EQ(one("SELECT name FROM nutridat WHERE id = 2"), "Milk, whole, 3.25% milkfat");
    }
}

TEST_F(PublishedMaps, FoodDataCentralUnitsAreChecked) {
    writeFoodDataCentral("download", "sr_legacy_food");
    // Protein is now given in an energy unit, which cannot become grams. The heading counts as row
    // 1, so the error has to point at row 2, and unit_name is the third column.
    write("download/nutrient.csv",
          "\"id\",\"name\",\"unit_name\"\n\"1003\",\"Protein\",\"KCAL\"\n");
    auto summary = import(folder() / "download", shipped("fdc-sr-legacy.json"));
    ASSERT_FALSE(summary);
    EXPECT_NE(summary.error().message.find("nutrient.csv, row 2, column 3 \"unit_name\""),
              std::string::npos)
        << summary.error().message;
    // A refused import must leave nothing behind.
    EXPECT_TRUE(leftovers().empty());
}

TEST_F(PublishedMaps, Ciqual) {
    // Accented letters are written as UTF-8 bytes, so the text does not depend on the encoding of
    // the source. A hex escape takes in all hex digits that follow it, so take care when a letter
    // from a to f or a digit comes next.
    const std::string headings =
        "alim_grp_code;alim_ssgrp_code;alim_ssssgrp_code;alim_grp_nom_fr;alim_ssgrp_nom_fr;"
        "alim_ssssgrp_nom_fr;alim_code;alim_nom_fr;alim_nom_sci;"
        "Energie, R\xC3\xA8glement UE N\xC2\xB0 1169/2011 (kJ/100 g);"
        "Energie, R\xC3\xA8glement UE N\xC2\xB0 1169/2011 (kcal/100 g);Eau (g/100 g);"
        "Prot\xC3\xA9ines, N x facteur de Jones (g/100 g);Glucides (g/100 g);Lipides (g/100 g);"
        "Sucres (g/100 g);Amidon (g/100 g);Fibres alimentaires (g/100 g);Alcool (g/100 g);"
        "AG satur\xC3\xA9s (g/100 g);AG monoinsatur\xC3\xA9s (g/100 g);"
        "AG polyinsatur\xC3\xA9s (g/100 g);Cholest\xC3\xA9rol (mg/100 g);Calcium (mg/100 g);"
        "Chlorure (mg/100 g);Cuivre (mg/100 g);Fer (mg/100 g);Iode (\xC2\xB5g/100 g);"
        "Magn\xC3\xA9sium (mg/100 g);Mangan\xC3\xA8se (mg/100 g);Phosphore (mg/100 g);"
        "Potassium (mg/100 g);S\xC3\xA9l\xC3\xA9nium (\xC2\xB5g/100 g);Sodium (mg/100 g);"
        "Zinc (mg/100 g);R\xC3\xA9tinol (\xC2\xB5g/100 g);Beta-Carot\xC3\xA8ne (\xC2\xB5g/100 g);"
        "Vitamine D (\xC2\xB5g/100 g);Vitamine E (mg/100 g);Vitamine K1 (\xC2\xB5g/100 g);"
        "Vitamine C (mg/100 g);Vitamine B1 ou Thiamine (mg/100 g);"
        "Vitamine B2 ou Riboflavine (mg/100 g);Vitamine B3 ou PP ou Niacine (mg/100 g);"
        "Vitamine B5 ou Acide pantoth\xC3\xA9nique (mg/100 g);Vitamine B6 (mg/100 g);"
        "Vitamine B9 ou Folates totaux (\xC2\xB5g/100 g);Vitamine B12 (\xC2\xB5g/100 g);"
        "Glucose (g/100 g);Fructose (g/100 g);Lactose (g/100 g);Maltose (g/100 g);"
        "Saccharose (g/100 g)\n";
    // 44 constituent columns after the nine identity columns.
    auto food = [](const std::string& identity, const std::vector<std::string>& first) {
        // The identity must hold nine fields, thus eight semicolons. The baguette's ends with a
        // semicolon because its scientific name is empty.
        std::string row = identity;
        for (std::size_t i = 0; i < 44; ++i) {
            // Constituents beyond those given are filled with "-", so each row is as wide as the
            // headings.
            row += ";" + (i < first.size() ? first[i] : std::string("-"));
        }
        return row + "\n";
    };
    auto file = write("ciqual.csv",
                      headings +
                          food("02;0201;000000;fruits, l\xC3\xA9gumes;l\xC3\xA9gumes;-;20047;"
                               "Carotte, crue;Daucus carota",
                               {"163", "39", "88,2", "0,63", "7,6", "traces", "< 0,5"}) +
                          food("07;0701;000000;pains;pains;-;7001;Baguette;", {"1120", "265"}));
    auto summary = import(file, shipped("ciqual.json"));
    ASSERT_TRUE(summary) << summary.error().message;
    // The message is built only when the check fails, so front() is not reached on an empty list.
    EXPECT_TRUE(summary->rejected.empty()) << summary->rejected.front().where;
    // The group is the broad one, not the subgroup. "88,2" becomes "88.2", "traces" becomes "Tr",
    // "< 0,5" becomes "<0.5>" and "-" becomes empty. The carrot comes first although its code
    // 20047 is above 7001, so the ids do not follow the codes.
    EXPECT_EQ(query("SELECT n.name, g.name, kj, kcals, water, prot, cho, fat, totsug, ca "
                    "FROM nutridat n JOIN foodgroups g ON g.id = n.parentid ORDER BY n.id"),
              (Rows{{"Carotte, crue", "fruits, l\xC3\xA9gumes", "163", "39", "88.2", "0.63", "7.6",
                     "Tr", "<0.5>", ""},
                    {"Baguette", "pains", "1120", "265", "", "", "", "", "", ""}}));
    // The baguette's empty scientific name must not produce an empty note.
    EXPECT_EQ(query("SELECT content FROM ndnotes WHERE ndacro = 'DESC'"),
              (Rows{{"Daucus carota"}}));
}
