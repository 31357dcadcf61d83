// The sample data set: a book of food groups, ingredients and recipes kept as
// data in "sample-book.json" (share/sample/ in the sources), shipped beside
// the programs, and written into a new data directory on request
// (`almanor-cli init --sample`, "Sample..." on the data directory screen).
//
// Ingredient values are texts per 100 g in the form the entry boxes accept,
// keyed by the field names of data::kNutrientFields; declarations carry
// ^bold^ marks; allergens are named as in data::mandatedAllergens().
#pragma once

#include "data/program_folder.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "data/ciphersettings.h"
#include "data/datadir.h"
#include "data/result.h"

namespace almanor::data {

class Workspace;

inline constexpr std::string_view kSampleBookFileName = "sample-book.json";

struct SampleBook {
    // A row of `foodgroups`; parentId 0 is the top level.
    struct Group {
        int id = 0;
        int parentId = 0;
        std::string name;
    };

    // A row of `nutridat`, with its allergen assignments by allergen name.
    struct Ingredient {
        int id = 0;
        int groupId = 0;
        std::string name;                                         // at most 70 characters
        std::vector<std::pair<std::string, std::string>> values;  // field name -> value text
        std::string shortdec, fulldec;                            // with ^bold^ marks
        std::vector<std::string> allergens;
    };

    // A heading of `recipegroup`. The name is stored with one leading blank;
    // the book gives it without.
    struct Heading {
        int id = 0;
        int parentId = 0;
        std::string name;
    };

    // A row of `recipelist`. `quan` is grams, or whole sub-recipes when
    // `portion`.
    struct Line {
        int itemId = 0;
        bool itemIsRecipe = false;
        std::string quan;
        bool portion = false;
        bool expandThis = false;
    };

    // A recipe of `recipegroup` with its lines and its own allergen
    // assignments.
    struct Recipe {
        int id = 0;
        int headingId = 0;
        std::string name;
        int servings = 0;
        std::string servText;
        int prodType = 0;  // 1 Food, 2 Drink
        std::string shortdec, fulldec;
        std::vector<std::string> allergens;
        std::vector<Line> lines;
    };

    // Headings and recipes share one id space (both are rows of
    // `recipegroup`).
    std::vector<Group> groups;
    std::vector<Ingredient> ingredients;
    std::vector<Heading> headings;
    std::vector<Recipe> recipes;
};

// Where the book is looked for, in order: beside the program, then
// ../share/almanor/ from the program's folder (an installed program).
std::vector<std::filesystem::path> sampleBookPlaces(const std::filesystem::path& programFolder);

// The first of sampleBookPlaces(programFolder) that exists; NotFound naming
// the places looked in when none does.
Result<std::filesystem::path> findSampleBook(
    const std::filesystem::path& programFolder = runningProgramFolder());

// The book in `file`. NotFound when it cannot be read; InvalidArgument,
// naming the place, when it is not a sample book.
Result<SampleBook> readSampleBook(const std::filesystem::path& file);

// Writes the book's rows (groups, ingredients, headings, recipes, their lines
// and allergen links) into the workspace of a data directory being made, whose
// allergen list is in place (InitOptions::addRows).
Status writeSampleBook(Workspace& workspace, const SampleBook& book);

// What makes a new data directory a sample one: the rows of the book in
// `bookFile` ("": the one findSampleBook() finds) and the sample marker file.
// The book is read here, before anything is made.
Result<InitOptions> sampleDirectoryOptions(const std::filesystem::path& bookFile = {});

// Creates a data directory as initDirectory does, with the rows of the book in
// `bookFile` ("": the one findSampleBook() finds) and the sample marker file.
// The book is read before anything is made: when it is missing or damaged
// the folder is left as it was.
Status initSampleDirectory(const std::filesystem::path& directory,
                           const std::optional<CipherSettings>& cipher,
                           const std::filesystem::path& bookFile = {});

}  // namespace almanor::data
