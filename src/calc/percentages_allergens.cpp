// The allergen words a component's declaration must carry, and their
// addition to a text that lacks some.
#include "calc/percentages_allergens.h"

#include <algorithm>
#include <array>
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

// Whether `needle` stands, word for word, in one of `runs`.
bool holds(const std::vector<Words>& runs, const Words& needle) {
    if (needle.empty()) {
        return true;
    }
    for (const Words& run : runs) {
        if (std::search(run.begin(), run.end(), needle.begin(), needle.end()) != run.end()) {
            return true;
        }
    }
    return false;
}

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

// The ways of naming an allergen: its own words, and the words for it.
std::vector<Words> namingsOf(std::string_view name) {
    std::vector<Words> out;
    Words own = wordsOf(name);
    std::string joined;
    for (const std::string& w : own) {
        joined.append(joined.empty() ? "" : " ").append(w);
    }
    out.push_back(std::move(own));
    for (const AllergenFamily& family : kFamilies) {
        if (family.name == joined) {
            for (std::string& w : wordsOf(family.words)) {
                out.push_back(Words{std::move(w)});
            }
        }
    }
    return out;
}

std::vector<Words> runWords(std::string_view text) {
    std::vector<Words> out;
    for (const std::string_view run : boldRuns(text)) {
        out.push_back(wordsOf(run));
    }
    return out;
}

}  // namespace

std::vector<std::string_view> boldRuns(std::string_view text) {
    std::vector<std::string_view> out;
    std::size_t at = text.find('^');
    while (at != std::string_view::npos) {
        const std::size_t end = text.find('^', at + 1);
        const std::string_view run = data::trimWhiteSpace(text.substr(
            at + 1, end == std::string_view::npos ? std::string_view::npos : end - at - 1));
        if (!run.empty()) {
            out.push_back(run);
        }
        if (end == std::string_view::npos) {
            break;
        }
        at = text.find('^', end + 1);
    }
    return out;
}

std::vector<std::string> missingAllergenWords(std::string_view text,
                                              std::string_view fullDeclaration,
                                              std::span<const std::string> allergenNames) {
    std::vector<std::string> missing;
    std::vector<Words> carried = runWords(text);
    for (const std::string_view run : boldRuns(fullDeclaration)) {
        Words words = wordsOf(run);
        if (!holds(carried, words)) {
            missing.emplace_back(run);
            carried.push_back(std::move(words));
        }
    }
    for (const std::string& name : allergenNames) {
        const std::string_view trimmed = data::trimWhiteSpace(name);
        if (trimmed.empty()) {
            continue;
        }
        const std::vector<Words> namings = namingsOf(trimmed);
        if (std::none_of(namings.begin(), namings.end(),
                         [&](const Words& w) { return holds(carried, w); })) {
            missing.emplace_back(trimmed);
            carried.push_back(namings.front());
        }
    }
    return missing;
}

std::string withAllergenWords(std::string_view text, std::span<const std::string> words) {
    std::string out(text);
    if (words.empty()) {
        return out;
    }
    // A bold run left open in the text ends before the addition.
    if (std::count(out.begin(), out.end(), '^') % 2 != 0) {
        out.push_back('^');
    }
    out.append(out.empty() ? "(contains " : " (contains ");
    for (std::size_t i = 0; i < words.size(); ++i) {
        out.append(i == 0 ? "^" : ", ^").append(words[i]).append("^");
    }
    out.push_back(')');
    return out;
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
    std::string fulldec;
    if (row.itemIsRecipe) {
        if (const RecipeRecord* r = source_.recipeRow(row.id)) {
            out.found = true;
            out.name = std::string(r->name);
            out.text = std::string(shortOne ? r->shortdec : r->fulldec);
            fulldec = std::string(r->fulldec);
        }
    } else if (const IngredientRecord* i = source_.ingredient(row.id)) {
        out.found = true;
        out.name = std::string(i->name);
        out.text = std::string(shortOne ? i->shortdec : i->fulldec);
        fulldec = std::string(i->fulldec);
    }
    if (!out.found) {
        return out;
    }
    const std::string_view used = data::trimWhiteSpace(out.text).empty()
                                      ? std::string_view(out.name)
                                      : std::string_view(out.text);
    out.addedAllergens = missingAllergenWords(used, fulldec, row.allergenNames);
    return out;
}

}  // namespace almanor::calc
