// The rule by which the filter box of a tree matches names, without Qt:
// letter case and accents are ignored ("creme" finds "Crème"), and every word
// of the filter must occur somewhere in the name, in any order ("milk
// skimmed" finds "Skimmed milk"). Texts are UTF-16, as the trees hold them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace almanor::ingredients {

// The text as names are compared: decomposed, the combining marks dropped,
// case folded (ICU's full folding, so "ß" becomes "ss").
std::u16string foldForSearch(std::u16string_view text);

class NameMatcher {
  public:
    NameMatcher() = default;
    // The words of `filter`, split at white space; none: everything matches.
    explicit NameMatcher(std::u16string_view filter);

    bool isEmpty() const { return words_.empty(); }
    const std::vector<std::u16string>& words() const { return words_; }
    // Whether a name folded by foldForSearch holds every word.
    bool matchesFolded(std::u16string_view folded) const;
    bool matches(std::u16string_view name) const { return matchesFolded(foldForSearch(name)); }

  private:
    std::vector<std::u16string> words_;
};

}  // namespace almanor::ingredients
