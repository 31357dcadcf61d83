// The words of a pack label in the languages of the EU: the nutrient names of
// the nutrition declaration, the words before the ingredient list and the
// allergens, the reference intake statement, and how a number is written
// (decimal point or comma). One table for every language; the ingredient
// texts are the user's and are never translated.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "reports/label/label_rules.h"

namespace almanor::reports::label {

struct LabelTerms {
    std::string_view code;      // "en", "de", ... (ISO 639-1)
    std::string_view language;  // the language's own name: "English", "Deutsch", ...
    char decimalMark = '.';
    // The lines of the declaration in Nutrient's order (energy twice: kJ
    // and kcal share one line).
    std::array<std::string_view, kDeclarationOrder.size()> nutrients;
    // Saturates and sugars standing on their own (the front-of-pack boxes);
    // the others as `nutrients`.
    std::string_view saturatesAlone;
    std::string_view sugarsAlone;
    std::string_view declaration;            // "Nutrition declaration"
    std::string_view averageValues;          // the column of names: "Typical values"
    std::string_view per100;                 // "Per 100" (the unit follows)
    std::string_view perPortion;             // "Per portion"
    std::string_view eachPortion;            // "Each portion (%1) contains"
    std::string_view ingredients;            // "Ingredients"
    std::string_view contains;               // "Contains"
    std::string_view referenceIntake;        // the statement, with the energy in brackets
    std::string_view riShort;                // "RI": the column "% RI*"
    std::string_view ofRi;                   // after a box's per cent: "of RI"
    std::array<std::string_view, 3> levels;  // Low, Medium, High
};

// Every language there is, English first.
std::span<const LabelTerms> labelLanguages();
// The terms of a language code ("de"); nullptr for a code there is none of.
const LabelTerms* labelTerms(std::string_view code);
// English, the default.
const LabelTerms& englishTerms();
// The codes of every language, joined by ", ": "en, de, fr, ...".
std::string labelLanguageCodes();

// The name of a declaration line and of a front-of-pack box in `terms`.
std::string_view termName(const LabelTerms& terms, Nutrient n);
std::string_view termStandaloneName(const LabelTerms& terms, Nutrient n);

// A figure as shown ("0.5 g", "<0.5 g", "1046 kJ", "12%") in the language's
// number format: its decimal point written as the language's mark ("0,5 g").
std::string localNumber(std::string_view shown, const LabelTerms& terms);

// A text of the label that begins with its English head ("Ingredients: ...",
// "Contains: ...") with the head in the language; the rest is the user's.
std::string inLanguage(std::string_view labelText, const LabelTerms& terms);

}  // namespace almanor::reports::label
