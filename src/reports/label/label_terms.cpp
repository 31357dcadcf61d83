#include "reports/label/label_terms.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace almanor::reports::label {

namespace {

// Where the words come from, for every language: Regulation (EU) No 1169/2011
// on the provision of food information to consumers, in that language's
// version (Official Journal L 304, 22.11.2011):
// - the nutrient names and their order: Annex XV (the expression and
//   presentation of the nutrition declaration); "of which" lines as there;
// - "ingredients": Article 18 (the heading of the list of ingredients);
// - "contains": Article 21(1) (the word before the allergens);
// - the reference intake statement: Annex XIII (reference intakes of an
//   average adult) with Article 32(5), energy as "8 400 kJ/2 000 kcal";
// - "nutrition declaration": Articles 9 and 30; "average values": Article
//   31(4); "per 100 g" and "per portion": Articles 32 and 33.
// The short form of "reference intake" (for the "% RI" column) and the words
// of the front-of-pack levels are not the Regulation's: they are the
// abbreviations and words labels in the language commonly print.
constexpr std::array<LabelTerms, 10> kLanguages = {{
    // English version.
    {"en",
     "English",
     '.',
     {"Energy", "Energy", "Fat", "of which saturates", "Carbohydrate", "of which sugars", "Fibre",
      "Protein", "Salt"},
     "Saturates",
     "Sugars",
     "Nutrition declaration",
     "Typical values",
     "Per 100",
     "Per portion",
     "Each portion (%1) contains",
     "Ingredients",
     "Contains",
     "Reference intake of an average adult (8 400 kJ/2 000 kcal)",
     "RI",
     "of RI",
     {"Low", "Medium", "High"}},
    // German version (Verordnung (EU) Nr. 1169/2011).
    {"de",
     "Deutsch",
     ',',
     {"Brennwert", "Brennwert", "Fett", "davon gesättigte Fettsäuren", "Kohlenhydrate",
      "davon Zucker", "Ballaststoffe", "Eiweiß", "Salz"},
     "Gesättigte Fettsäuren",
     "Zucker",
     "Nährwertdeklaration",
     "Durchschnittswerte",
     "Je 100",
     "Je Portion",
     "Jede Portion (%1) enthält",
     "Zutaten",
     "Enthält",
     "Referenzmenge für einen durchschnittlichen Erwachsenen (8 400 kJ/2 000 kcal)",
     "RM",
     "der RM",
     {"Niedrig", "Mittel", "Hoch"}},
    // French version (règlement (UE) no 1169/2011).
    {"fr",
     "Français",
     ',',
     {"Énergie", "Énergie", "Matières grasses", "dont acides gras saturés", "Glucides",
      "dont sucres", "Fibres alimentaires", "Protéines", "Sel"},
     "Acides gras saturés",
     "Sucres",
     "Déclaration nutritionnelle",
     "Valeurs moyennes",
     "Pour 100",
     "Par portion",
     "Chaque portion (%1) contient",
     "Ingrédients",
     "Contient",
     "Apport de référence pour un adulte-type (8 400 kJ/2 000 kcal)",
     "AR",
     "de l'AR",
     {"Faible", "Moyen", "Élevé"}},
    // Italian version (regolamento (UE) n. 1169/2011).
    {"it",
     "Italiano",
     ',',
     {"Energia", "Energia", "Grassi", "di cui acidi grassi saturi", "Carboidrati",
      "di cui zuccheri", "Fibre", "Proteine", "Sale"},
     "Acidi grassi saturi",
     "Zuccheri",
     "Dichiarazione nutrizionale",
     "Valori medi",
     "Per 100",
     "Per porzione",
     "Ogni porzione (%1) contiene",
     "Ingredienti",
     "Contiene",
     "Assunzioni di riferimento di un adulto medio (8 400 kJ/2 000 kcal)",
     "AR",
     "delle AR",
     {"Basso", "Medio", "Alto"}},
    // Spanish version (Reglamento (UE) n.o 1169/2011).
    {"es",
     "Español",
     ',',
     {"Valor energético", "Valor energético", "Grasas", "de las cuales saturadas",
      "Hidratos de carbono", "de los cuales azúcares", "Fibra alimentaria", "Proteínas", "Sal"},
     "Grasas saturadas",
     "Azúcares",
     "Información nutricional",
     "Valores medios",
     "Por 100",
     "Por porción",
     "Cada porción (%1) contiene",
     "Ingredientes",
     "Contiene",
     "Ingesta de referencia de un adulto medio (8 400 kJ/2 000 kcal)",
     "IR",
     "de la IR",
     {"Bajo", "Medio", "Alto"}},
    // Portuguese version (Regulamento (UE) n.o 1169/2011).
    {"pt",
     "Português",
     ',',
     {"Energia", "Energia", "Lípidos", "dos quais saturados", "Hidratos de carbono",
      "dos quais açúcares", "Fibra", "Proteínas", "Sal"},
     "Lípidos saturados",
     "Açúcares",
     "Declaração nutricional",
     "Valores médios",
     "Por 100",
     "Por porção",
     "Cada porção (%1) contém",
     "Ingredientes",
     "Contém",
     "Dose de referência para um adulto médio (8 400 kJ/2 000 kcal)",
     "DR",
     "da DR",
     {"Baixo", "Médio", "Alto"}},
    // Dutch version (Verordening (EU) nr. 1169/2011).
    {"nl",
     "Nederlands",
     ',',
     {"Energie", "Energie", "Vetten", "waarvan verzadigde vetzuren", "Koolhydraten",
      "waarvan suikers", "Vezels", "Eiwitten", "Zout"},
     "Verzadigde vetzuren",
     "Suikers",
     "Voedingswaardevermelding",
     "Gemiddelde waarden",
     "Per 100",
     "Per portie",
     "Elke portie (%1) bevat",
     "Ingrediënten",
     "Bevat",
     "Referentie-inname voor een gemiddelde volwassene (8 400 kJ/2 000 kcal)",
     "RI",
     "van de RI",
     {"Laag", "Gemiddeld", "Hoog"}},
    // Polish version (rozporządzenie (UE) nr 1169/2011).
    {"pl",
     "Polski",
     ',',
     {"Wartość energetyczna", "Wartość energetyczna", "Tłuszcz", "w tym kwasy tłuszczowe nasycone",
      "Węglowodany", "w tym cukry", "Błonnik", "Białko", "Sól"},
     "Kwasy tłuszczowe nasycone",
     "Cukry",
     "Informacja o wartości odżywczej",
     "Wartości średnie",
     "W 100",
     "W porcji",
     "Każda porcja (%1) zawiera",
     "Składniki",
     "Zawiera",
     "Referencyjna wartość spożycia dla przeciętnej osoby dorosłej (8 400 kJ/2 000 kcal)",
     "RWS",
     "RWS",
     {"Niska", "Średnia", "Wysoka"}},
    // Danish version (forordning (EU) nr. 1169/2011).
    {"da",
     "Dansk",
     ',',
     {"Energi", "Energi", "Fedt", "heraf mættede fedtsyrer", "Kulhydrat", "heraf sukkerarter",
      "Kostfibre", "Protein", "Salt"},
     "Mættede fedtsyrer",
     "Sukkerarter",
     "Næringsdeklaration",
     "Gennemsnitsværdier",
     "Pr. 100",
     "Pr. portion",
     "Hver portion (%1) indeholder",
     "Ingredienser",
     "Indeholder",
     "Referenceindtag for en gennemsnitlig voksen (8 400 kJ/2 000 kcal)",
     "RI",
     "af RI",
     {"Lav", "Middel", "Høj"}},
    // Swedish version (förordning (EU) nr 1169/2011).
    {"sv",
     "Svenska",
     ',',
     {"Energi", "Energi", "Fett", "varav mättat fett", "Kolhydrat", "varav sockerarter", "Fiber",
      "Protein", "Salt"},
     "Mättat fett",
     "Sockerarter",
     "Näringsdeklaration",
     "Genomsnittliga värden",
     "Per 100",
     "Per portion",
     "Varje portion (%1) innehåller",
     "Ingredienser",
     "Innehåller",
     "Referensintag för en genomsnittlig vuxen (8 400 kJ/2 000 kcal)",
     "RI",
     "av RI",
     {"Låg", "Medel", "Hög"}},
}};

}  // namespace

std::span<const LabelTerms> labelLanguages() {
    return kLanguages;
}

const LabelTerms* labelTerms(std::string_view code) {
    const auto it = std::find_if(kLanguages.begin(), kLanguages.end(),
                                 [&](const LabelTerms& t) { return t.code == code; });
    return it == kLanguages.end() ? nullptr : &*it;
}

const LabelTerms& englishTerms() {
    return kLanguages.front();
}

std::string labelLanguageCodes() {
    std::string out;
    for (const LabelTerms& t : kLanguages) {
        if (!out.empty()) {
            out += ", ";
        }
        out += t.code;
    }
    return out;
}

std::string_view termName(const LabelTerms& terms, Nutrient n) {
    return terms.nutrients.at(static_cast<std::size_t>(n));
}

std::string_view termStandaloneName(const LabelTerms& terms, Nutrient n) {
    switch (n) {
        case Nutrient::Saturates:
            return terms.saturatesAlone;
        case Nutrient::Sugars:
            return terms.sugarsAlone;
        default:
            return termName(terms, n);
    }
}

std::string localNumber(std::string_view shown, const LabelTerms& terms) {
    std::string out(shown);
    if (terms.decimalMark != '.') {
        // A figure's only point is its decimal point ("0.5 g", "<0.01 g").
        std::replace(out.begin(), out.end(), '.', terms.decimalMark);
    }
    return out;
}

std::string inLanguage(std::string_view labelText, const LabelTerms& terms) {
    const LabelTerms& english = englishTerms();
    for (const auto& [from, to] : {std::pair{english.ingredients, terms.ingredients},
                                   std::pair{english.contains, terms.contains}}) {
        if (labelText.starts_with(from) && labelText.substr(from.size()).starts_with(": ")) {
            return std::string(to).append(labelText.substr(from.size()));
        }
    }
    return std::string(labelText);
}

}  // namespace almanor::reports::label
