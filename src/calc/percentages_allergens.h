// The allergen words a component's declaration must carry: the words its
// full declaration marks bold and the allergens assigned to it. Where the text
// used (the short declaration, the name) lacks some, they are added as
// "Durum ^wheat^ semolina (contains ^egg^)".
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace almanor::calc {

// The runs of a text between paired bold marks, without surrounding blanks,
// in order; an unpaired mark's run goes to the end of the text.
std::vector<std::string_view> boldRuns(std::string_view text);

// The allergen words `text` lacks, in the order met, once each: every run
// that `fullDeclaration` marks bold and that no bold run of `text` holds, then
// every name of `allergenNames` that no bold run of `text` or of those words
// carries, by its own words or by a word for it ("wheat" for "Cereals
// containing gluten", "butter" for "Milk"). Words are compared without regard
// to letter case and a final "s".
std::vector<std::string> missingAllergenWords(std::string_view text,
                                              std::string_view fullDeclaration,
                                              std::span<const std::string> allergenNames);

// `text` with `words` added in bold: "text (contains ^a^, ^b^)"; `text`
// alone when there are none.
std::string withAllergenWords(std::string_view text, std::span<const std::string> words);
// The same, added to `text` in place.
void appendAllergenWords(std::string& text, std::span<const std::string> words);
// The same, where the text is the part of `text` from `from` on.
void appendAllergenWords(std::string& text, std::size_t from, std::span<const std::string> words);

}  // namespace almanor::calc
