// The allergen words a component's declaration must carry, and their
// addition to a text that lacks some.
#include "calc/percentages_allergens.h"

#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <unordered_map>
#include <utility>

#include "calc/recipe.h"
#include "data/text.h"

namespace almanor::calc {

namespace {

using Words = std::vector<std::string>;

// The words of a text as compared: ASCII letters in lower case, a final "s"
// dropped; words are runs of letters, digits and bytes beyond ASCII.
Words wordsOf(std::string_view text) {
    Words out;
    std::string word;
    const auto finish = [&] {
        if (word.size() > 3 && word.back() == 's') {
            word.pop_back();
        }
        if (!word.empty()) {
            out.push_back(std::move(word));
        }
        word.clear();
    };
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x80 || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z')) {
            word.push_back(c);
        } else if (c >= 'A' && c <= 'Z') {
            word.push_back(static_cast<char>(c - 'A' + 'a'));
        } else {
            finish();
        }
    }
    finish();
    return out;
}

// Whether a word as written is `normal` (a word as wordsOf gives it).
bool sameWord(std::string_view normal, std::string_view raw) {
    std::size_t n = raw.size();
    if (n > 3 && (raw.back() == 's' || raw.back() == 'S')) {
        --n;
    }
    if (n != normal.size()) {
        return false;
    }
    for (std::size_t i = 0; i < n; ++i) {
        const char c =
            raw[i] >= 'A' && raw[i] <= 'Z' ? static_cast<char>(raw[i] - 'A' + 'a') : raw[i];
        if (c != normal[i]) {
            return false;
        }
    }
    return true;
}

bool inWord(char c) {
    return static_cast<unsigned char>(c) >= 0x80 || (c >= '0' && c <= '9') ||
           (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Bold runs as their words as written, one list, with where each run ends.
struct Runs {
    std::vector<std::string_view> words;
    std::vector<std::size_t> ends;

    void add(std::string_view run) {
        std::size_t i = 0;
        while (i < run.size()) {
            while (i < run.size() && !inWord(run[i])) {
                ++i;
            }
            const std::size_t start = i;
            while (i < run.size() && inWord(run[i])) {
                ++i;
            }
            if (i > start) {
                words.push_back(run.substr(start, i - start));
            }
        }
        ends.push_back(words.size());
    }

    // Whether `needle` stands, word for word, in one of the runs.
    bool holds(const Words& needle) const {
        if (needle.empty()) {
            return true;
        }
        std::size_t begin = 0;
        for (const std::size_t end : ends) {
            for (std::size_t at = begin; at + needle.size() <= end; ++at) {
                std::size_t k = 0;
                while (k < needle.size() && sameWord(needle[k], words[at + k])) {
                    ++k;
                }
                if (k == needle.size()) {
                    return true;
                }
            }
            begin = end;
        }
        return false;
    }
};

// Words that name one of the allergens the law lists, beside its own name.
struct AllergenFamily {
    std::string_view name;   // as wordsOf gives it, joined by blanks
    std::string_view words;  // the words for it, separated by blanks (read by wordsOf)
};

constexpr std::array<AllergenFamily, 14> kFamilies{{
    {"celery", "celery celeriac"},
    {"cereal containing gluten", "wheat rye barley oat spelt kamut gluten"},
    {"crustacean", "crustacean prawn shrimp crab lobster crayfish langoustine scampi"},
    {"egg", "egg"},
    {"fish", "fish salmon cod tuna haddock anchovy anchovies mackerel trout sardine pollock hake"},
    {"lupin", "lupin lupine"},
    {"milk", "milk butter buttermilk cream cheese yoghurt yogurt whey casein lactose ghee"},
    {"mollusc", "mollusc mussel oyster squid clam scallop octopus snail whelk cuttlefish"},
    {"mustard", "mustard"},
    {"peanut", "peanut arachis groundnut"},
    {"sesame", "sesame"},
    {"soya", "soya soy soybean"},
    {"sulphur dioxide and sulphite",
     "sulphite sulfite sulphur sulfur metabisulphite metabisulfite bisulphite bisulfite"},
    {"tree nut", "nut almond hazelnut walnut cashew pecan brazil pistachio macadamia chestnut"},
}};

// The families' words as compared, each a naming of one word, read once.
const std::vector<std::pair<std::string_view, std::vector<Words>>>& familyNamings() {
    static const auto namings = [] {
        std::vector<std::pair<std::string_view, std::vector<Words>>> out;
        for (const AllergenFamily& family : kFamilies) {
            std::vector<Words> words;
            for (std::string& w : wordsOf(family.words)) {
                words.push_back(Words{std::move(w)});
            }
            out.emplace_back(family.name, std::move(words));
        }
        return out;
    }();
    return namings;
}

// Hashes names as views, so that a lookup needs no copy of the name.
struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const noexcept {
        return std::hash<std::string_view>{}(name);
    }
};

// The ways of naming an allergen: its own words, and the words for it; kept
// per name, as the same few names come back for every component.
const std::vector<Words>& namingsOf(std::string_view name) {
    thread_local std::unordered_map<std::string, std::vector<Words>, NameHash, std::equal_to<>>
        known;
    if (const auto found = known.find(name); found != known.end()) {
        return found->second;
    }
    std::vector<Words>& out = known[std::string(name)];
    Words own = wordsOf(name);
    std::string joined;
    for (const std::string& w : own) {
        joined.append(joined.empty() ? "" : " ").append(w);
    }
    out.push_back(std::move(own));
    for (const auto& [family, words] : familyNamings()) {
        if (family == joined) {
            out.insert(out.end(), words.begin(), words.end());
        }
    }
    return out;
}

// Calls f(run) for each bold run of `text`, as boldRuns lists them.
template <class F>
void forEachBoldRun(std::string_view text, const F& f) {
    std::size_t at = text.find('^');
    while (at != std::string_view::npos) {
        const std::size_t end = text.find('^', at + 1);
        const std::string_view run = data::trimWhiteSpace(text.substr(
            at + 1, end == std::string_view::npos ? std::string_view::npos : end - at - 1));
        if (!run.empty()) {
            f(run);
        }
        if (end == std::string_view::npos) {
            break;
        }
        at = text.find('^', end + 1);
    }
}

char lowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Whether two words as written are one word as wordsOf compares them.
bool sameRawWord(std::string_view a, std::string_view b) {
    const auto stem = [](std::string_view w) {
        return w.size() > 3 && (w.back() == 's' || w.back() == 'S') ? w.size() - 1 : w.size();
    };
    const std::size_t n = stem(a);
    if (n != stem(b)) {
        return false;
    }
    for (std::size_t i = 0; i < n; ++i) {
        if (lowerAscii(a[i]) != lowerAscii(b[i])) {
            return false;
        }
    }
    return true;
}

// Runs as their words as written, as Runs holds them, but in place: up to a
// fixed number of words and runs, beyond which `overflow` is set.
template <std::size_t kWords, std::size_t kRuns>
struct FixedRuns {
    std::array<std::string_view, kWords> words;
    std::array<std::size_t, kRuns> ends;
    std::size_t wordCount = 0;
    std::size_t runCount = 0;
    bool overflow = false;

    void add(std::string_view run) {
        if (overflow || runCount == kRuns) {
            overflow = true;
            return;
        }
        std::size_t i = 0;
        while (i < run.size()) {
            while (i < run.size() && !inWord(run[i])) {
                ++i;
            }
            const std::size_t start = i;
            while (i < run.size() && inWord(run[i])) {
                ++i;
            }
            if (i > start) {
                if (wordCount == kWords) {
                    overflow = true;
                    return;
                }
                words[wordCount++] = run.substr(start, i - start);
            }
        }
        ends[runCount++] = wordCount;
    }

    // Whether `count` words, the k-th matching a word as written when
    // same(k, word), stand word for word in one of the runs.
    template <class Same>
    bool holds(std::size_t count, const Same& same) const {
        if (count == 0) {
            return true;
        }
        std::size_t begin = 0;
        for (std::size_t r = 0; r < runCount; ++r) {
            const std::size_t end = ends[r];
            for (std::size_t at = begin; at + count <= end; ++at) {
                std::size_t k = 0;
                while (k < count && same(k, words[at + k])) {
                    ++k;
                }
                if (k == count) {
                    return true;
                }
            }
            begin = end;
        }
        return false;
    }
};

// missingAllergenWords worked out in place, the words compared as written:
// nothing is copied but the missing words. False where the runs and words
// are more than that holds (`missing` is then incomplete).
bool missingInPlace(std::string_view text, std::string_view fullDeclaration,
                    std::span<const std::string> allergenNames, std::vector<std::string>& missing) {
    FixedRuns<64, 16> carried;
    forEachBoldRun(text, [&](std::string_view run) { carried.add(run); });
    bool ok = !carried.overflow;
    forEachBoldRun(fullDeclaration, [&](std::string_view run) {
        if (!ok) {
            return;
        }
        FixedRuns<32, 1> needle;
        needle.add(run);
        if (needle.overflow) {
            ok = false;
            return;
        }
        if (!carried.holds(needle.wordCount, [&](std::size_t k, std::string_view word) {
                return sameRawWord(needle.words[k], word);
            })) {
            missing.emplace_back(run);
            carried.add(run);
            ok = !carried.overflow;
        }
    });
    if (!ok) {
        return false;
    }
    for (const std::string& name : allergenNames) {
        const std::string_view trimmed = data::trimWhiteSpace(name);
        if (trimmed.empty()) {
            continue;
        }
        const std::vector<Words>& namings = namingsOf(trimmed);
        if (std::none_of(namings.begin(), namings.end(), [&](const Words& w) {
                return carried.holds(w.size(), [&](std::size_t k, std::string_view word) {
                    return sameWord(w[k], word);
                });
            })) {
            missing.emplace_back(trimmed);
            carried.add(trimmed);
            if (carried.overflow) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace

std::vector<std::string_view> boldRuns(std::string_view text) {
    std::vector<std::string_view> out;
    forEachBoldRun(text, [&](std::string_view run) { out.push_back(run); });
    return out;
}

std::vector<std::string> missingAllergenWords(std::string_view text,
                                              std::string_view fullDeclaration,
                                              std::span<const std::string> allergenNames) {
    std::vector<std::string> missing;
    if (allergenNames.empty() && fullDeclaration.find('^') == std::string_view::npos) {
        return missing;
    }
    if (missingInPlace(text, fullDeclaration, allergenNames, missing)) {
        return missing;
    }
    // More runs or words than the text's usual few: with lists that grow.
    missing.clear();
    Runs carried;
    for (const std::string_view run : boldRuns(text)) {
        carried.add(run);
    }
    for (const std::string_view run : boldRuns(fullDeclaration)) {
        if (!carried.holds(wordsOf(run))) {
            missing.emplace_back(run);
            carried.add(run);
        }
    }
    for (const std::string& name : allergenNames) {
        const std::string_view trimmed = data::trimWhiteSpace(name);
        if (trimmed.empty()) {
            continue;
        }
        const std::vector<Words>& namings = namingsOf(trimmed);
        if (std::none_of(namings.begin(), namings.end(),
                         [&](const Words& w) { return carried.holds(w); })) {
            missing.emplace_back(trimmed);
            carried.add(trimmed);
        }
    }
    return missing;
}

std::string withAllergenWords(std::string_view text, std::span<const std::string> words) {
    std::string out(text);
    appendAllergenWords(out, words);
    return out;
}

void appendAllergenWords(std::string& out, std::span<const std::string> words) {
    appendAllergenWords(out, 0, words);
}

void appendAllergenWords(std::string& out, std::size_t from, std::span<const std::string> words) {
    if (words.empty()) {
        return;
    }
    // A bold run left open in the text ends before the addition.
    const auto begin = out.begin() + static_cast<std::ptrdiff_t>(std::min(from, out.size()));
    if (std::count(begin, out.end(), '^') % 2 != 0) {
        out.push_back('^');
    }
    out.append(out.size() <= from ? "(contains " : " (contains ");
    for (std::size_t i = 0; i < words.size(); ++i) {
        out.append(i == 0 ? "^" : ", ^").append(words[i]).append("^");
    }
    out.push_back(')');
}

const std::vector<std::int64_t>& Recipe::subRecipeAllergens(std::int64_t recipeId) {
    if (const auto found = subRecipeAllergens_.find(recipeId); found != subRecipeAllergens_.end()) {
        return found->second;
    }
    // Marked as worked out before its lines are, so that a cycle ends here.
    subRecipeAllergens_[recipeId];
    std::vector<std::int64_t> ids;
    source_.allergenLinks(recipeId, true, ids);
    buildTempListIndex();
    if (const auto lines = tempListIndex_.find(recipeId); lines != tempListIndex_.end()) {
        const std::vector<TempListRow>& rows = tempList_.rows();
        for (const std::size_t r : lines->second) {
            const RecipeLine& line = rows[r].line;
            const std::vector<std::int64_t>& inner = line.itemisrecipe
                                                         ? subRecipeAllergens(line.itemid)
                                                         : ingredientValues(line.itemid).allergens;
            ids.insert(ids.end(), inner.begin(), inner.end());
        }
    }
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    std::vector<std::int64_t>& kept = subRecipeAllergens_[recipeId];
    kept = std::move(ids);
    return kept;
}

std::vector<std::string> Recipe::allergenNamesOf(const TempWeightRow& row) {
    const std::vector<std::int64_t>& ids =
        row.itemIsRecipe ? subRecipeAllergens(row.id) : ingredientValues(row.id).allergens;
    std::vector<std::string> names;
    names.reserve(ids.size());
    for (const std::int64_t id : ids) {
        if (std::optional<std::string> name = source_.allergenName(id)) {
            names.emplace_back(data::trimBlanks(*name));
        }
    }
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

ComponentDeclaration Recipe::declarationOf(const TempWeightRow& row, bool shortOne) {
    ComponentDeclaration out;
    if (row.declared && row.shortDeclaration == shortOne &&
        row.declaredLength <= row.declare.size()) {
        // As the percentages chose it.
        out.found = true;
        out.name = row.name;
        out.text = row.declare.substr(0, row.declaredLength);
        out.addedAllergens = row.addedAllergens;
        return out;
    }
    // The views hold until the source is read again, after the last use here.
    std::string_view name;
    std::string_view text;
    std::string_view fulldec;
    if (row.itemIsRecipe) {
        if (const RecipeRecord* r = source_.recipeRow(row.id)) {
            out.found = true;
            name = r->name;
            text = shortOne ? r->shortdec : r->fulldec;
            fulldec = r->fulldec;
        }
    } else if (const IngredientRecord* i = source_.ingredient(row.id)) {
        out.found = true;
        name = i->name;
        text = shortOne ? i->shortdec : i->fulldec;
        fulldec = i->fulldec;
    }
    if (!out.found) {
        return out;
    }
    const std::string_view used = data::trimWhiteSpace(text).empty() ? name : text;
    out.addedAllergens = missingAllergenWords(used, fulldec, row.allergenNames);
    out.name = std::string(name);
    out.text = std::string(text);
    return out;
}

}  // namespace almanor::calc
