// The book's CSV files: the sample book exported and read back, chosen items,
// and the output rule (the data directory's files are never replaced).
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "../cli/clirun.h"
#include "../data/testdir.h"
#include "../testkit/engine_gtest.h"
#include "cli/commands.h"
#include "data/nutrients.h"
#include "data/samplebook.h"
#include "data/workspace.h"
#include "exchange/csv_book.h"
#include "exchange/csv_writer.h"
#include "reference/import/csv.h"

using namespace almanor;
using almanor::testing::EngineDir;

namespace {

// Binary mode keeps CR LF as it stands in the file; text mode on Windows would turn it into LF and
// hide what readSheet checks. A file that cannot be opened reads as an empty text.
std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The book is read on the first call and shared by the tests of this program, so pointers and
// references into it stay valid from one call to the next.
const data::SampleBook& sampleBook() {
    static const data::SampleBook book = [] {
        auto file = data::findSampleBook();
        EXPECT_TRUE(file) << file.error().message;
        auto read = data::readSampleBook(*file);
        EXPECT_TRUE(read) << read.error().message;
        return read ? std::move(*read) : data::SampleBook{};
    }();
    return book;
}

// A file's rows as texts, the heading first; checks the byte order mark and
// that every row ends in CR LF outside quotes.
std::vector<std::vector<std::string>> readSheet(const std::filesystem::path& file) {
    const std::string text = readFile(file);
    EXPECT_EQ(text.substr(0, 3), exchange::kCsvByteOrderMark) << file;
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n") << file;
    // Each quote flips the state, and a doubled quote inside a field flips it twice, so it ends
    // where it was. In "6"" tin" the state goes on, off, on, off. A line break met while it is on
    // belongs to a field's text and needs no CR before it. Counting starts at 3, after the byte
    // order mark.
    bool quoted = false;
    for (std::size_t i = 3; i < text.size(); ++i) {
        if (text[i] == '"') {
            quoted = !quoted;
        } else if (text[i] == '\n' && !quoted) {
            EXPECT_EQ(text[i - 1], '\r') << file << " at byte " << i;
        }
    }
    auto table = reference::parseCsv(text, file.filename().string());
    EXPECT_TRUE(table) << table.error().message;
    std::vector<std::vector<std::string>> rows;
    for (const auto& row : table->rows) {
        rows.push_back(row.cells.texts());
    }
    return rows;
}

// The column of `heading` in a sheet's heading row.
std::size_t column(const std::vector<std::string>& heading, const std::string& name) {
    // A missing heading is recorded as a failure that does not stop the test, and 0 is returned so
    // that the caller still has an index to use.
    for (std::size_t i = 0; i < heading.size(); ++i) {
        if (heading[i] == name) {
            return i;
        }
    }
    ADD_FAILURE() << "no column " << name;
    return 0;
}

// A row shorter than the heading gives an empty text instead of a read past its end.
std::string cell(const std::vector<std::string>& row, std::size_t at) {
    return at < row.size() ? row[at] : std::string();
}

// Gives each test its own sample directory, an open workspace on it and a separate folder for
// output. The ASSERT checks in SetUp keep the test body from running after a failure, so tests may
// dereference workspace_ without looking.
class CsvBookTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.initSample(std::nullopt));
        auto ws = data::Workspace::open(dir_.path(), std::nullopt);
        ASSERT_TRUE(ws) << ws.error().describe();
        workspace_ = std::move(*ws);
    }
    EngineDir dir_;
    almanor::testing::TempDir out_;
    // Declared last, so it is destroyed first: the workspace is gone while dir_ still exists.
    std::unique_ptr<data::Workspace> workspace_;
};

}  // namespace

TEST_F(CsvBookTest, SampleBookReadsBackWithEveryValueAndLine) {
    // The empty selection means the whole book, which the row counts below confirm for all three
    // files.
    auto book = exchange::buildCsvBook(*workspace_, {});
    ASSERT_TRUE(book) << book.error().describe();
    const auto folder = out_.path() / "sheets";
    ASSERT_TRUE(exchange::writeCsvBook(*book, folder, {dir_.path()}));

    const data::SampleBook& sample = sampleBook();
    std::map<int, std::string> groupNames;
    for (const auto& group : sample.groups) {
        groupNames[group.id] = group.name;
    }
    // One map serves both kinds of item. A recipe line names its item by an id and a flag, so
    // recipes are kept under their negated id: ingredient 7 is at 7, recipe 7 at -7, and neither
    // overwrites the other.
    std::map<int, std::string> itemNames;
    for (const auto& ingredient : sample.ingredients) {
        itemNames[ingredient.id] = ingredient.name;
    }
    for (const auto& recipe : sample.recipes) {
        itemNames[-recipe.id] = recipe.name;
    }

    const auto foods = readSheet(folder / exchange::kIngredientsCsv);
    ASSERT_EQ(foods.size(), sample.ingredients.size() + 1);
    const auto& foodHeading = foods.front();
    EXPECT_EQ(foodHeading[0], "Id");
    EXPECT_EQ(foodHeading[1], "Group");
    EXPECT_EQ(foodHeading[2], "Name");
    EXPECT_EQ(foodHeading[3], "Protein (g)");
    EXPECT_EQ(cell(foodHeading, column(foodHeading, "Cholesterol (mg)")), "Cholesterol (mg)");
    // Rows are found by their Id, so the order of the file does not matter. The map points into
    // foods, which must not change while it is in use.
    std::map<std::string, const std::vector<std::string>*> foodById;
    for (std::size_t i = 1; i < foods.size(); ++i) {
        foodById[foods[i][0]] = &foods[i];
    }
    for (const auto& ingredient : sample.ingredients) {
        const auto found = foodById.find(std::to_string(ingredient.id));
        ASSERT_NE(found, foodById.end()) << ingredient.name;
        const auto& row = *found->second;
        EXPECT_EQ(row[2], ingredient.name);
        // The group's own name ends its path.
        const std::string& group = groupNames[ingredient.groupId];
        // Compares the end of the path with the group's name. With a path of 12 characters and a
        // name of 6, the comparison starts at 6. A path shorter than the name starts at 0, as
        // std::min keeps the unsigned subtraction from wrapping round, and the texts then differ.
        EXPECT_EQ(row[1].substr(row[1].size() - std::min(row[1].size(), group.size())), group);
        for (const auto& [field, value] : ingredient.values) {
            // The value columns follow the order of kNutrientFields after the three fixed columns,
            // so column 3 is field 0 and column 5 is field 2. For a field that is not found the
            // loop runs to the heading's end, which the assertion after it reports.
            std::size_t at = 3;
            for (; at < foodHeading.size(); ++at) {
                const auto& def = data::kNutrientFields[at - 3];
                if (def.name == field) {
                    break;
                }
            }
            ASSERT_LT(at, foodHeading.size()) << field;
            EXPECT_EQ(cell(row, at), value) << ingredient.name << " " << field;
        }
    }

    const auto recipes = readSheet(folder / exchange::kRecipesCsv);
    ASSERT_EQ(recipes.size(), sample.recipes.size() + 1);
    EXPECT_EQ(recipes.front(),
              (std::vector<std::string>{"Id", "Heading", "Name", "Servings", "Product Type"}));
    std::map<std::string, const std::vector<std::string>*> recipeById;
    for (std::size_t i = 1; i < recipes.size(); ++i) {
        recipeById[recipes[i][0]] = &recipes[i];
    }
    // Summed over the recipes to give the number of rows expected in the lines file, where one
    // more row is the heading.
    std::size_t lineCount = 0;
    for (const auto& recipe : sample.recipes) {
        const auto found = recipeById.find(std::to_string(recipe.id));
        ASSERT_NE(found, recipeById.end()) << recipe.name;
        EXPECT_EQ(cell(*found->second, 2), recipe.name);
        EXPECT_EQ(cell(*found->second, 3), std::to_string(recipe.servings));
        EXPECT_EQ(cell(*found->second, 4), std::to_string(recipe.prodType));
        lineCount += recipe.lines.size();
    }

    const auto lines = readSheet(folder / exchange::kRecipeLinesCsv);
    ASSERT_EQ(lines.size(), lineCount + 1);
    const auto& lineHeading = lines.front();
    // Columns are looked up by heading, so this test does not fix their order in the lines file.
    const std::size_t recipeId = column(lineHeading, "Recipe Id");
    const std::size_t order = column(lineHeading, "Line");
    const std::size_t kind = column(lineHeading, "Item Kind");
    const std::size_t item = column(lineHeading, "Item");
    const std::size_t quantity = column(lineHeading, "Quantity");
    const std::size_t amountIn = column(lineHeading, "Amount In");
    const std::size_t expand = column(lineHeading, "Expand");
    // Groups the rows by recipe and keeps the file's order inside each group, so the row at index
    // i must carry the line number i + 1.
    std::map<std::string, std::vector<const std::vector<std::string>*>> linesOf;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        linesOf[lines[i][recipeId]].push_back(&lines[i]);
    }
    for (const auto& recipe : sample.recipes) {
        // A recipe with no rows gets an empty list here, which passes only if the sample recipe
        // has no lines either.
        const auto& rows = linesOf[std::to_string(recipe.id)];
        ASSERT_EQ(rows.size(), recipe.lines.size()) << recipe.name;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const auto& line = recipe.lines[i];
            const auto& row = *rows[i];
            EXPECT_EQ(cell(row, order), std::to_string(i + 1));
            EXPECT_EQ(cell(row, kind), line.itemIsRecipe ? "recipe" : "ingredient");
            EXPECT_EQ(cell(row, item), itemNames[line.itemIsRecipe ? -line.itemId : line.itemId]);
            // Compared as numbers, because the same quantity may be written differently: 120.50
            // and 120.5 are equal here but not as texts.
            EXPECT_DOUBLE_EQ(std::stod(cell(row, quantity)), std::stod(line.quan))
                << recipe.name << " line " << i + 1;
            EXPECT_EQ(cell(row, amountIn), line.portion ? "portions" : "grams");
            EXPECT_EQ(cell(row, expand), line.expandThis ? "yes" : "no");
        }
    }
}

TEST_F(CsvBookTest, ChosenRecipeBringsWhatItsLinesUse) {
    // The sample recipe with a sub-recipe among its lines.
    const data::SampleBook& sample = sampleBook();
    const data::SampleBook::Recipe* chosen = nullptr;
    for (const auto& recipe : sample.recipes) {
        for (const auto& line : recipe.lines) {
            // Keeps the first recipe that has another recipe among its lines; the null test stops
            // later ones from replacing it.
            if (line.itemIsRecipe && chosen == nullptr) {
                chosen = &recipe;
            }
        }
    }
    ASSERT_NE(chosen, nullptr);
    exchange::CsvSelection selection;
    selection.wholeBook = false;
    // Only the one id is chosen, so the ingredients and sub-recipes counted below can come only
    // from following its lines.
    selection.recipes = {chosen->id};
    auto book = exchange::buildCsvBook(*workspace_, selection);
    ASSERT_TRUE(book) << book.error().describe();
    // Works out the expected items from the sample book alone. If recipe 1 uses ingredients 10 and
    // 11 and recipe 2, and recipe 2 uses 11 and 12, the sets end as {1, 2} and {10, 11, 12}, so
    // the counts must be 2 and 3.
    std::set<int> recipes{chosen->id};
    std::set<int> ingredients;
    std::vector<int> pending{chosen->id};
    while (!pending.empty()) {
        const int id = pending.back();
        pending.pop_back();
        for (const auto& recipe : sample.recipes) {
            if (recipe.id != id) {
                continue;
            }
            for (const auto& line : recipe.lines) {
                if (!line.itemIsRecipe) {
                    // A set, so an ingredient used by several recipes counts once.
                    ingredients.insert(line.itemId);
                } else if (recipes.insert(line.itemId).second) {
                    pending.push_back(line.itemId);
                }
            }
        }
    }
    // Makes sure that the walk did reach a sub-recipe; otherwise the counts could agree without
    // any line having been followed.
    EXPECT_GT(recipes.size(), 1U);
    EXPECT_EQ(book->recipeCount, recipes.size());
    EXPECT_EQ(book->ingredientCount, ingredients.size());
}

TEST_F(CsvBookTest, DataDirectoryIsRefusedAndOldFilesStayWhenRefused) {
    auto book = exchange::buildCsvBook(*workspace_, {});
    ASSERT_TRUE(book);
    // Into the data directory itself: refused, nothing written there.
    auto intoData = exchange::writeCsvBook(*book, dir_.path(), {dir_.path()});
    ASSERT_FALSE(intoData);
    EXPECT_FALSE(std::filesystem::exists(dir_.path() / exchange::kIngredientsCsv));

    // A folder whose recipes.csv is a hard link to a file of the data
    // directory: refused before anything there is replaced.
    ALMANOR_SKIP_ON_SERVER("hard links to the database file");
    const auto folder = out_.path() / "linked";
    std::filesystem::create_directory(folder);
    {
        // The inner block closes the stream, so "old" is on disk before the book is written over
        // the folder.
        std::ofstream old(folder / exchange::kIngredientsCsv, std::ios::binary);
        old << "old";
    }
    // The link's path lies outside the data directory, yet it is the same file as nutri.dbc, so
    // comparing paths alone would not catch it.
    std::filesystem::create_hard_link(dir_.path() / "nutri.dbc", folder / exchange::kRecipesCsv);
    auto linked = exchange::writeCsvBook(*book, folder, {dir_.path()});
    ASSERT_FALSE(linked);
    // ingredients.csv could have been replaced without harm, but one refused file must leave the
    // whole set as it was.
    EXPECT_EQ(readFile(folder / exchange::kIngredientsCsv), "old");
    // The refusal must not leave temporary files behind either.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        EXPECT_EQ(entry.path().string().find("almanor-tmp"), std::string::npos) << entry.path();
    }
}

TEST_F(CsvBookTest, ExportCommandWritesTheFilesOfTheChosenRecipe) {
    const data::SampleBook& sample = sampleBook();
    ASSERT_FALSE(sample.recipes.empty());
    const auto& recipe = sample.recipes.front();
    const auto folder = out_.path() / "one";
    auto run = almanor::testing::runCli({"export", dir_.path().string(), "--csv", folder.string(),
                                         "--recipes", std::to_string(recipe.id)});
    ASSERT_EQ(run.code, cli::kExitOk) << run.err;
    const auto recipes = readSheet(folder / exchange::kRecipesCsv);
    // At least the heading and one recipe: sub-recipes may add rows, but the chosen recipe has to
    // come first.
    ASSERT_GE(recipes.size(), 2U);
    EXPECT_EQ(cell(recipes[1], 2), recipe.name);
    const auto lines = readSheet(folder / exchange::kRecipeLinesCsv);
    // A lower bound for the same reason, since the lines of sub-recipes may follow.
    EXPECT_GE(lines.size(), recipe.lines.size() + 1);

    // A JSON file and a CSV folder at once, or an id that is none: refused.
    auto both =
        almanor::testing::runCli({"export", dir_.path().string(),
                                  (out_.path() / "book.json").string(), "--csv", folder.string()});
    EXPECT_EQ(both.code, cli::kExitUsage);
    auto badId = almanor::testing::runCli(
        {"export", dir_.path().string(), "--csv", folder.string(), "--recipes", "x1"});
    // The exit code itself is left open here; what is fixed is that the command fails and that its
    // message speaks of a recipe id.
    EXPECT_NE(badId.code, cli::kExitOk);
    EXPECT_NE(badId.err.find("recipe id"), std::string::npos) << badId.err;
}
