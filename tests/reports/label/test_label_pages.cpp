// The label's pages as a reader meets them, read back from the PDF with
// pdftotext: the declaration in each language of the label (the names and
// order of the nutrients, the number format, the words before the lists),
// and a label of 30 components on one A4 page with the notes that do not fit
// on an appendix page marked as no part of the label.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../../data/testdir.h"
#include "calc/memory_data_source.h"
#include "calc/recipe.h"
#include "cli/report_program.h"
#include "cli/setup.h"
#include "data/nutrients.h"
#include "reports/label/label_html.h"
#include "reports/label/label_terms.h"
#include "reports/label/label_warnings.h"
#include "reports/label/recipe_label.h"

namespace {

using almanor::testing::TempDir;
namespace label = almanor::reports::label;

// A file that cannot be opened gives an empty string, not an error, so a missing output shows up
// as a failed search for the expected text.
std::string slurp(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs a command line of this test (paths it made itself, no user input).
int shell(const std::string& command) {
    // std::system() returns a wait status, not the exit code: on Linux a program that exits with 1
    // gives 256, which WEXITSTATUS turns back into 1. A command ended by a signal has no exit code
    // and gives -1, which no caller expects.
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The text of pages `first` to `last` of a PDF (0: to the end), laid out,
// with the ligatures of the font written as their letters.
std::string pdfText(const std::filesystem::path& pdf, int first = 1, int last = 0) {
    const std::filesystem::path out = pdf.string() + ".txt";
    // The last page is passed on only when it is given: (pdf, 1, 1) reads page 1 alone, and (pdf,
    // 2) reads from page 2 to the end.
    std::string command = "pdftotext -layout -f " + std::to_string(first);
    if (last > 0) {
        command += " -l " + std::to_string(last);
    }
    // The single quotes let a path contain spaces; the path itself must hold no single quote. If
    // pdftotext fails, the empty text makes the caller's searches fail.
    if (shell(command + " '" + pdf.string() + "' '" + out.string() + "'") != 0) {
        return {};
    }
    std::string text = slurp(out);
    // Each key is the UTF-8 form of one ligature character. Left as it is, the "ff" in a word such
    // as "Ballaststoffe" would not match the expected letters.
    for (const auto& [ligature, letters] : std::vector<std::pair<std::string, std::string>>{
             {"\xEF\xAC\x80", "ff"}, {"\xEF\xAC\x81", "fi"}, {"\xEF\xAC\x82", "fl"}}) {
        // The search goes on from the place just replaced. That ends, because the plain letters
        // put there hold no ligature.
        for (std::size_t at = text.find(ligature); at != std::string::npos;
             at = text.find(ligature, at)) {
            text.replace(at, ligature.size(), letters);
        }
    }
    return text;
}

// Returns 0 when pdfinfo fails or prints no "Pages:" line, which the caller's check for at least 2
// pages then reports. The 6 is the length of "Pages:"; atoi() skips the blanks that follow it.
int pageCount(const std::filesystem::path& pdf) {
    const std::filesystem::path out = pdf.string() + ".info";
    if (shell("pdfinfo '" + pdf.string() + "' > '" + out.string() + "'") != 0) {
        return 0;
    }
    const std::string info = slurp(out);
    const auto at = info.find("Pages:");
    return at == std::string::npos ? 0 : std::atoi(info.c_str() + at + 6);
}

// Blank lines are kept as empty strings, so an index counts the lines as laid out. A newline at
// the very end adds no further entry.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        out.push_back(line);
    }
    return out;
}

// The first column of a laid-out table row: its text up to two spaces.
std::string firstCell(const std::string& line) {
    const auto start = line.find_first_not_of(' ');
    if (start == std::string::npos) {
        return {};
    }
    // Names hold single spaces, and the layout puts wider gaps between columns: "  of which sugars
    // 4.1 g" gives "of which sugars". Without a double space, find() returns npos, the length
    // becomes huge, and substr() cuts it at the end of the line.
    return line.substr(start, line.find("  ", start) - start);
}

// The templates in "reports" and the almanor-report program are looked up beside the command line
// program, so the tests use the same set of files.
std::filesystem::path programFolder() {
    return std::filesystem::path(ALMANOR_CLI_PROGRAM).parent_path();
}

// The words as the Regulation's language versions give them, written here
// apart from the program's table so that a slip in either shows.
struct LanguageCase {
    // What one language's label must show. The names must keep the table's order, since the test
    // compares them as a whole list, reads rows 2 and 7 as saturates and salt, and takes the last
    // name as salt in the JSON. The ingredients and contains texts include their colon and space;
    // comma says whether the decimal mark is a comma.
    const char* code;
    const char* heading;
    std::vector<std::string> names;  // energy, fat, ... salt, in the declaration's order
    const char* statement;
    const char* ingredients;
    const char* contains;
    bool comma;
};

const std::vector<LanguageCase>& languageCases() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. English is the only row with a decimal point.
    static const std::vector<LanguageCase> cases = {
        {"en",
         "Nutrition declaration",
         {"Energy", "Fat", "of which saturates", "Carbohydrate", "of which sugars", "Fibre",
          "Protein", "Salt"},
         "Reference intake of an average adult (8 400 kJ/2 000 kcal)",
         "Ingredients: ",
         "Contains: ",
         false},
        {"de",
         "Nährwertdeklaration",
         {"Brennwert", "Fett", "davon gesättigte Fettsäuren", "Kohlenhydrate", "davon Zucker",
          "Ballaststoffe", "Eiweiß", "Salz"},
         "Referenzmenge für einen durchschnittlichen Erwachsenen (8 400 kJ/2 000 kcal)",
         "Zutaten: ",
         "Enthält: ",
         true},
        {"fr",
         "Déclaration nutritionnelle",
         {"Énergie", "Matières grasses", "dont acides gras saturés", "Glucides", "dont sucres",
          "Fibres alimentaires", "Protéines", "Sel"},
         "Apport de référence pour un adulte-type (8 400 kJ/2 000 kcal)",
         "Ingrédients: ",
         "Contient: ",
         true},
        {"it",
         "Dichiarazione nutrizionale",
         {"Energia", "Grassi", "di cui acidi grassi saturi", "Carboidrati", "di cui zuccheri",
          "Fibre", "Proteine", "Sale"},
         "Assunzioni di riferimento di un adulto medio (8 400 kJ/2 000 kcal)",
         "Ingredienti: ",
         "Contiene: ",
         true},
        {"es",
         "Información nutricional",
         {"Valor energético", "Grasas", "de las cuales saturadas", "Hidratos de carbono",
          "de los cuales azúcares", "Fibra alimentaria", "Proteínas", "Sal"},
         "Ingesta de referencia de un adulto medio (8 400 kJ/2 000 kcal)",
         "Ingredientes: ",
         "Contiene: ",
         true},
        {"pt",
         "Declaração nutricional",
         {"Energia", "Lípidos", "dos quais saturados", "Hidratos de carbono", "dos quais açúcares",
          "Fibra", "Proteínas", "Sal"},
         "Dose de referência para um adulto médio (8 400 kJ/2 000 kcal)",
         "Ingredientes: ",
         "Contém: ",
         true},
        {"nl",
         "Voedingswaardevermelding",
         {"Energie", "Vetten", "waarvan verzadigde vetzuren", "Koolhydraten", "waarvan suikers",
          "Vezels", "Eiwitten", "Zout"},
         "Referentie-inname voor een gemiddelde volwassene (8 400 kJ/2 000 kcal)",
         "Ingrediënten: ",
         "Bevat: ",
         true},
        {"pl",
         "Informacja o wartości odżywczej",
         {"Wartość energetyczna", "Tłuszcz", "w tym kwasy tłuszczowe nasycone", "Węglowodany",
          "w tym cukry", "Błonnik", "Białko", "Sól"},
         "Referencyjna wartość spożycia dla przeciętnej osoby dorosłej (8 400 kJ/2 000 kcal)",
         "Składniki: ",
         "Zawiera: ",
         true},
        {"da",
         "Næringsdeklaration",
         {"Energi", "Fedt", "heraf mættede fedtsyrer", "Kulhydrat", "heraf sukkerarter",
          "Kostfibre", "Protein", "Salt"},
         "Referenceindtag for en gennemsnitlig voksen (8 400 kJ/2 000 kcal)",
         "Ingredienser: ",
         "Indeholder: ",
         true},
        {"sv",
         "Näringsdeklaration",
         {"Energi", "Fett", "varav mättat fett", "Kolhydrat", "varav sockerarter", "Fiber",
          "Protein", "Salt"},
         "Referensintag för en genomsnittlig vuxen (8 400 kJ/2 000 kcal)",
         "Ingredienser: ",
         "Innehåller: ",
         true},
    };
    return cases;
}

// Runs the real program on the sample data once for each language and checks both outputs of a
// run: the PDF read back as text, and the JSON from standard output. The number of rows must equal
// the number of languages the program offers, so adding a language there needs a row here.
TEST(LabelPages, EveryLanguageInItsOwnWordsOrderAndNumbers) {
    TempDir tmp;
    const std::filesystem::path data = tmp.path() / "data";
    almanor::cli::InitOptions options;
    options.sample = true;
    ASSERT_TRUE(almanor::cli::initDirectory(data, options));
    // Every language of the program is tried here.
    ASSERT_EQ(label::labelLanguages().size(), languageCases().size());
    for (const LanguageCase& c : languageCases()) {
        SCOPED_TRACE(c.code);
        const std::filesystem::path pdf = tmp.path() / (std::string(c.code) + ".pdf");
        const std::filesystem::path json = tmp.path() / (std::string(c.code) + ".json");
        ASSERT_EQ(shell(std::string("'") + ALMANOR_CLI_PROGRAM + "' label '" + data.string() +
                        "' 213 --language " + c.code + " --pdf '" + pdf.string() + "' > '" +
                        json.string() + "'"),
                  0);
        const std::string text = pdfText(pdf);
        const std::vector<std::string> lines = linesOf(text);
        std::size_t heading = 0;
        // Compares the whole first cell, so a line that merely contains the heading's words is
        // passed over. If no line matches, heading ends at lines.size() and the assertion below
        // prints the text.
        while (heading < lines.size() && firstCell(lines[heading]) != c.heading) {
            ++heading;
        }
        ASSERT_LT(heading, lines.size()) << text;
        // The table's rows: the head, then a row a nutrient, in the order given.
        std::vector<std::string> names;
        std::vector<std::string> rows;
        // Starts two lines down, past the heading and the line of column heads. Blank lines are
        // skipped, and the loop stops once it has as many names as the language lists, so text
        // below the table is not read as rows.
        for (std::size_t i = heading + 2; i < lines.size() && names.size() < c.names.size(); ++i) {
            if (!firstCell(lines[i]).empty()) {
                names.push_back(firstCell(lines[i]));
                rows.push_back(lines[i]);
            }
        }
        EXPECT_EQ(names, c.names) << text;
        // This must stop the test, because rows[2] and rows[7] are read next; the comparison of
        // names before it only records a failure.
        ASSERT_EQ(rows.size(), 8U);
        // Saturates 6.0 g, salt 0.13 g per 100 g, the portion of 142.3 g.
        const std::string point = c.comma ? "," : ".";
        EXPECT_NE(rows[2].find("6" + point + "0 g"), std::string::npos) << rows[2];
        EXPECT_NE(rows[7].find("0" + point + "13 g"), std::string::npos) << rows[7];
        // The portion's salt: 0.13 g times 1.423 is 0.18499 g, shown as 0.18 g.
        EXPECT_NE(rows[7].find("0" + point + "18 g"), std::string::npos) << rows[7];
        EXPECT_NE(text.find("(142" + point + "3 g)"), std::string::npos);
        // Whole numbers have no decimal mark, so the same energy text is expected in each
        // language.
        EXPECT_NE(text.find("836 kJ / 200 kcal"), std::string::npos);
        EXPECT_NE(text.find(c.statement), std::string::npos) << text;
        // The heads in the language; the ingredient texts are the user's.
        EXPECT_NE(text.find(std::string(c.ingredients) + "Strawberries (35%)"), std::string::npos)
            << text;
        // Only the word before the list changes with the language. The allergen names come from
        // the data and stay in English.
        EXPECT_NE(text.find(std::string(c.contains) + "Cereals containing gluten, Eggs, Milk"),
                  std::string::npos);
        // The JSON keeps its keys and writes its figures as numbers are written by machine.
        const std::string out = slurp(json);
        // The JSON is half translated: the nutrient's name follows the language, while the keys,
        // and the point in "0.13 g", stay the same even where the PDF has a comma.
        EXPECT_NE(out.find("\"name\": \"" + c.names.back() + "\""), std::string::npos) << out;
        EXPECT_NE(out.find("\"shown\": \"0.13 g\""), std::string::npos);
        // The search text has no closing quote, so the JSON value may go on after the statement.
        EXPECT_NE(out.find("\"reference_intake_statement\": \"" + std::string(c.statement)),
                  std::string::npos);
        // Its notes in words, a note a nutrient; the calculation's codes stay in its own output.
        EXPECT_NE(
            out.find("\"text\": \"not quantified: vitamin K1 — in Wheat flour, white, plain;"),
            std::string::npos)
            << out;
        EXPECT_EQ(out.find("UnQuan"), std::string::npos);
    }
}

// A refusal has three signs: exit code 1, a message on standard error that names the code and
// lists the choices, and no PDF left behind.
TEST(LabelPages, AnUnknownLanguageIsRefusedListingTheLanguages) {
    TempDir tmp;
    const std::filesystem::path data = tmp.path() / "data";
    almanor::cli::InitOptions options;
    options.sample = true;
    ASSERT_TRUE(almanor::cli::initDirectory(data, options));
    const std::filesystem::path err = tmp.path() / "err.txt";
    const std::filesystem::path pdf = tmp.path() / "x.pdf";
    EXPECT_EQ(shell(std::string("'") + ALMANOR_CLI_PROGRAM + "' label '" + data.string() +
                    "' 213 --language xx --pdf '" + pdf.string() + "' > /dev/null 2> '" +
                    err.string() + "'"),
              1);
    // The list is matched in this exact order, so adding or moving a language in the program
    // changes this text as well as the rows in languageCases().
    EXPECT_NE(slurp(err).find("\"xx\"; the languages are en, de, fr, it, es, pt, nl, pl, da, sv"),
              std::string::npos)
        << slurp(err);
    EXPECT_FALSE(std::filesystem::exists(pdf));
}

// Only the decimal point is exchanged. The "<" and the unit stay, and texts without a point, such
// as "1046 kJ" and "12%", come back unchanged.
TEST(LocalNumbers, TheDecimalMarkOfTheLanguage) {
    struct Case {
        const char* code;
        const char* shown;
        const char* local;
    };
    for (const Case& c : std::vector<Case>{{"en", "<0.5 g", "<0.5 g"},
                                           {"de", "<0.5 g", "<0,5 g"},
                                           {"fr", "0.13 g", "0,13 g"},
                                           {"pl", "1046 kJ", "1046 kJ"},
                                           {"sv", "12%", "12%"}}) {
        // Stops here on an unknown code, since labelTerms() then returns a null pointer and the
        // next line dereferences it.
        ASSERT_NE(label::labelTerms(c.code), nullptr) << c.code;
        EXPECT_EQ(label::localNumber(c.shown, *label::labelTerms(c.code)), c.local) << c.code;
    }
    EXPECT_EQ(label::labelTerms("xx"), nullptr);
}

// A recipe of 30 components whose ingredients leave many values not
// determined or estimated: the list of notes is far longer than a page.
struct ThirtyComponents {
    // Fills the source completely, editor lines included, so a test can build its Recipe from it
    // at once.
    ThirtyComponents() {
        std::vector<almanor::calc::RecipeLine> lines;
        for (int i = 1; i <= 30; ++i) {
            const std::string name = "Component number " + std::to_string(i) + " of the bake";
            const std::string declaration = "Component " + std::to_string(i) + " with ^milk^";
            // The short and the full declaration are the same text, so the printed entry does not
            // depend on which one a share selects.
            source.addIngredient(i, name, {}, declaration, declaration);
            int f = 0;
            for (const auto& field : almanor::data::kNutrientFields) {
                const std::string_view n = field.name;
                // The component's number shifts the pattern: for component 1 the fields run
                // "(0.2)", "0.1", "N", and for component 2 they run "0.1", "N", "(0.2)". Over 30
                // components, a field that follows the pattern is therefore "N" in 10, "(0.2)" in
                // 10 and "0.1" in 10, which is what makes the list of notes long.
                std::string value = (i + f) % 3 == 0 ? "N" : (i + f) % 3 == 1 ? "(0.2)" : "0.1";
                // These six fields leave the pattern and hold a plain number in each component.
                if (n == "fat" || n == "cho" || n == "prot" || n == "totsug" || n == "satfod" ||
                    n == "na") {
                    value = "0.1";
                }
                // "edpor" is set to 1 throughout; the pattern would otherwise give it "N" or a
                // bracketed value in two components out of three.
                source.setIngredientValue(i, n, n == "edpor" ? "1" : value);
                // Counts each field, also the ones with a fixed value, so the pattern stays in
                // step with the order of the fields.
                ++f;
            }
            almanor::calc::RecipeLine l;
            l.id = 100 + i;
            l.recipeid = 1;
            l.itemid = i;
            // Quantities run from 1010 to 1300 and no two are equal, so the order by share has no
            // ties. They add up to 34650, which puts the shares between about 2.9 and 3.8 per
            // cent.
            l.quan = 1000 + 10 * i;
            lines.push_back(l);
        }
        source.addAllergen(1, "Milk");
        // One link is enough for the label's "Contains" line to show Milk, although all 30
        // declarations mention it.
        source.linkAllergen(1, 1, false);
        source.setEditorLines(lines);
    }
    almanor::calc::MemoryDataSource source;
};

// On A4 and on Letter, in English and in other languages (longer words).
TEST(LabelPages, ThirtyComponentsOnOnePageAndTheRestOnAMarkedAppendix) {
    // The label is made once and then laid out three times, so the cases differ only in language
    // and paper. book is declared before the Recipe built from its source and so outlives it.
    ThirtyComponents book;
    almanor::calc::Recipe recipe(book.source);
    const label::LabelOutcome outcome =
        label::makeLabel(book.source, recipe, label::LabelRecipe{1, "Thirty", label::Exact(4), 1},
                         label::LabelRequest{});
    ASSERT_TRUE(outcome.label) << outcome.refusal;
    const label::Label& l = *outcome.label;
    auto layout = label::loadLabelTemplate({programFolder() / "reports"});
    ASSERT_TRUE(std::holds_alternative<std::string>(layout));
    // The notes and their split are worked out here by the same functions the program offers, so
    // the test can tell which note belongs on which page without fixed counts.
    const std::vector<label::LabelWarning> notes = label::shownWarnings(l);
    const label::LabelPageFit fit = label::fitNotes(l, notes);
    // Both assertions are needed for the page checks to mean something: there must be notes left
    // over for the appendix, and at least one on the label itself.
    ASSERT_GT(fit.total, fit.onLabel);
    ASSERT_GT(fit.onLabel, 0U);

    TempDir tmp;
    struct Paper {
        const char* code;
        const char* size;
    };
    for (const auto& [code, size] :
         std::vector<Paper>{{"en", "A4"}, {"de", "A4"}, {"fr", "Letter"}}) {
        SCOPED_TRACE(std::string(code) + " " + size);
        auto html = label::renderLabel(std::get<std::string>(layout), l,
                                       label::LabelLayoutOptions{false, label::labelTerms(code)});
        ASSERT_TRUE(std::holds_alternative<std::string>(html));
        const std::filesystem::path pdf = tmp.path() / (std::string(code) + size + ".pdf");
        std::ostringstream err;
        const almanor::cli::CompanionJob job{programFolder() / "almanor-report",
                                             pdf,
                                             {},
                                             programFolder() / "reports",
                                             {"--page-size", size, "--title", "Thirty - Label"}};
        ASSERT_EQ(almanor::cli::runCompanion(job, std::get<std::string>(html), err), 0)
            << err.str();
        // The label on page 1, whole; the appendix after it, marked.
        const int pages = pageCount(pdf);
        // Only a lower bound, because the length of the appendix may differ with language and
        // paper. The real count is used below in "Page 1 of ...".
        EXPECT_GE(pages, 2);
        const std::string first = pdfText(pdf, 1, 1);
        const std::string rest = pdfText(pdf, 2);
        const label::LabelTerms& terms = *label::labelTerms(code);
        // The declaration's heading, its last nutrient, the reference intake and the allergens
        // together show that page 1 holds the label to its end. The line counting the remaining
        // notes is expected in English in all three cases.
        for (const std::string& expected :
             {std::string(terms.declaration), std::string(terms.nutrients.back()),
              std::string(terms.referenceIntake), std::string(terms.contains) + ": Milk",
              std::to_string(fit.total - fit.onLabel) +
                  " more on the appendix page, which is not part of the label.",
              "Page 1 of " + std::to_string(pages)}) {
            EXPECT_NE(first.find(expected), std::string::npos) << expected << "\n" << first;
        }
        EXPECT_EQ(first.find("Appendix"), std::string::npos);
        // Every component in the list (its lines squeezed together).
        const auto squeezed = [](std::string t) {
            // The list wraps at places that depend on paper and language, so spaces and line ends
            // are removed from both the page and the expected text before they are compared.
            std::erase_if(t, [](char ch) { return ch == ' ' || ch == '\n'; });
            return t;
        };
        const std::string list = squeezed(first);
        EXPECT_NE(list.find(squeezed(std::string(terms.ingredients) + ": Component")),
                  std::string::npos);
        for (int i = 1; i <= 30; ++i) {
            // The words after the number keep the numbers apart: "Component1withmilk(" does not
            // match inside "Component10withmilk(". The open bracket is that of the per cent, and
            // the carets around milk do not appear in the printed text.
            EXPECT_NE(list.find("Component" + std::to_string(i) + "withmilk("), std::string::npos)
                << i;
        }
        // The first character that is no space, line end or page break must be where the appendix
        // mark begins, so nothing is printed ahead of it.
        EXPECT_EQ(rest.find_first_not_of(" \n\f"), rest.find("Appendix — not part of the label"))
            << rest;
        EXPECT_EQ(rest.find(std::string(terms.declaration)), std::string::npos);
        // Every note is printed once, on one page or the other.
        for (std::size_t i = 0; i < notes.size(); ++i) {
            // Only the first 40 characters are searched for, because a longer note may wrap and a
            // line end would break the match. Notes keep their order: those with an index below
            // fit.onLabel belong on page 1, the rest on the appendix.
            const std::string head = notes[i].text.substr(0, 40);
            EXPECT_NE((i < fit.onLabel ? first : rest).find(head), std::string::npos) << head;
        }
        // Checks that the decimal comma reaches the finished page, and that no "<0.5 g" with a
        // point is left on it. English is left out because the point is its own mark.
        if (std::string(code) != "en") {
            EXPECT_NE(first.find("<0,5 g"), std::string::npos) << first;
            EXPECT_EQ(first.find("<0.5 g"), std::string::npos);
        }
    }
}

}  // namespace
