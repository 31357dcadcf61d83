/*
 * Builds a US label from a calculated recipe, or a refusal that says why there is none. The checks
 * run first, from cheap ones on the lines and the serving to those that need the calculated
 * weight, and each returns at once with no label. The walker that gathers the sums also supplies
 * the ingredients for the warnings, so figures and warnings rest on the same values. Warnings do
 * not stop the label; they are collected beside it.
 */
#include "reports/label/us_label.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <functional>
#include <utility>

#include "calc/messages.h"
#include "reports/label/ingredient_list.h"
#include "reports/label/label_fields.h"
#include "reports/label/us_label_amounts.h"
#include "reports/label/us_label_sums.h"

namespace almanor::reports::label {

namespace {

// The English text is taken before the wording is moved from; the other order would read an
// emptied message.
UsLabelOutcome refused(data::Message wording) {
    UsLabelOutcome outcome;
    outcome.refusal = wording.english();
    outcome.wording = std::move(wording);
    return outcome;
}

// For a reason that exists only as plain text: `wording` stays empty and `refusal` alone carries
// it.
UsLabelOutcome refused(std::string_view text) {
    UsLabelOutcome outcome;
    outcome.refusal = std::string(text);
    return outcome;
}

// A text on one line without bold marks.
std::string plainText(std::string_view text) {
    // Line breaks and tabs count as spaces, a run of spaces shrinks to one and leading ones are
    // dropped, because a space is kept only after a character that is not one. So " Milk^\r\n
    // powder " becomes "Milk powder"; the one space left at the end is removed after the loop.
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (c == '^') {
            continue;
        }
        const char shown = c == '\r' || c == '\n' || c == '\t' ? ' ' : c;
        if (shown != ' ' || (!out.empty() && out.back() != ' ')) {
            out.push_back(shown);
        }
    }
    while (!out.empty() && out.back() == ' ') {
        out.pop_back();
    }
    return out;
}

// Whether a declaration lists several ingredients (a comma outside brackets).
bool isBareList(std::string_view text) {
    // "flour, salt" is a list, while the comma in "flour (wheat, malt)" sits at depth 1 and does
    // not count. Round and square brackets share one depth. A stray closing bracket is ignored,
    // since a negative depth would hide the commas after it.
    int depth = 0;
    for (const char c : text) {
        if (c == '(' || c == '[') {
            ++depth;
        } else if ((c == ')' || c == ']') && depth > 0) {
            --depth;
        } else if (c == ',' && depth == 0) {
            return true;
        }
    }
    return false;
}

// In these sentences %1 is the nutrient and %2 the joined ingredient names, the order in which
// valueWarnings passes them. The kinds that do not come from a value text have their wording where
// they are raised.
data::TextSource warningSentence(UsWarningKind kind) {
    switch (kind) {
        case UsWarningKind::NoValue:
            return ALMANOR_TEXT("almanor::reports", "%1: no value (counted as 0) for %2.");
        case UsWarningKind::NotDetermined:
            return ALMANOR_TEXT("almanor::reports", "%1: not determined (N, counted as 0) for %2.");
        case UsWarningKind::Estimate:
            return ALMANOR_TEXT("almanor::reports", "%1: only an estimate for %2.");
        case UsWarningKind::Bracketed:
            return ALMANOR_TEXT("almanor::reports", "%1: only a bracketed value for %2.");
        case UsWarningKind::Trace:
            return ALMANOR_TEXT("almanor::reports", "%1: only a trace (counted as 0) for %2.");
        default:
            return data::TextSource{"almanor::reports", "%2"};
    }
}

// The positions must agree with the numbers kindOf returns, as valueWarnings collects names by
// that number and reads the kind back from here. They also set the order of the warnings within
// one nutrient.
constexpr std::array<std::pair<char, UsWarningKind>, 5> kTextKinds = {{
    {'\0', UsWarningKind::NoValue},
    {'N', UsWarningKind::NotDetermined},
    {'(', UsWarningKind::Estimate},
    {'<', UsWarningKind::Bracketed},
    {'T', UsWarningKind::Trace},
}};

// The position in kTextKinds of the kind a value text calls for, by its
// first character; -1 for none.
int kindOf(char first) {
    switch (first) {
        case '\0':
            return 0;
        case 'N':
            return 1;
        case '(':
            return 2;
        case '<':
            return 3;
        case 'T':
            return 4;
        default:
            return -1;
    }
}

UsWarning warningOf(UsWarningKind kind, std::optional<UsNutrient> n, data::Message wording,
                    std::vector<std::string> names = {}) {
    UsWarning w;
    w.kind = kind;
    w.nutrient = n;
    w.ingredients = std::move(names);
    w.text = wording.english();
    w.wording = std::move(wording);
    return w;
}

// Each ingredient's name as a position in `names` (equal names once, in the
// order first met), through one open-addressed table: no node a name.
void nameDealing(const std::vector<UsIngredient>& ingredients, std::vector<std::string_view>& names,
                 std::vector<std::size_t>& nameOf) {
    // The size stays a power of two so that a mask can replace the remainder. It is at least twice
    // the number of ingredients, so a free slot is always left and the search below ends: 20
    // ingredients give 64 slots, of which at most 20 are taken.
    std::size_t size = 16;
    while (size < 2 * ingredients.size()) {
        size *= 2;
    }
    constexpr std::size_t kFree = static_cast<std::size_t>(-1);
    std::vector<std::size_t> table(size, kFree);  // positions in `names`
    const std::hash<std::string_view> hash;
    names.reserve(ingredients.size());
    nameOf.assign(ingredients.size(), 0);
    for (std::size_t i = 0; i < ingredients.size(); ++i) {
        // The names are views, not copies, so the text behind them must stay alive and unchanged
        // for as long as `names` is used.
        const std::string_view name = ingredients[i].name;
        std::size_t slot = hash(name) & (size - 1);
        // A slot held by another name sends the search to the next one, wrapping at the end. It
        // stops at the same name, whose position is reused, or at a free slot, where the name is
        // new.
        while (table[slot] != kFree && names[table[slot]] != name) {
            slot = (slot + 1) & (size - 1);
        }
        if (table[slot] == kFree) {
            table[slot] = names.size();
            names.push_back(name);
        }
        nameOf[i] = table[slot];
    }
}

// The warnings about the ingredients' values, by nutrient, then by kind.
void valueWarnings(const UsSumWalker& walker, const std::vector<bool>& noFigure,
                   std::vector<UsWarning>& out) {
    const std::vector<UsIngredient>& ingredients = walker.ingredients();
    std::vector<std::string_view> names;
    std::vector<std::size_t> nameOf;
    nameDealing(ingredients, names, nameOf);
    // The kind each existing ingredient's value of each sum calls for (-1 none).
    std::vector<std::array<std::int8_t, UsSumCount>> kinds;
    std::vector<std::size_t> existing;
    kinds.reserve(ingredients.size());
    existing.reserve(ingredients.size());
    for (std::size_t i = 0; i < ingredients.size(); ++i) {
        const UsIngredient& f = ingredients[i];
        // Ingredients that no longer exist are reported by makeUsLabel in a warning of their own.
        // Skipping them keeps `kinds` and `existing` in step: kinds[e] belongs to
        // ingredients[existing[e]].
        if (!f.exists) {
            continue;
        }
        std::array<std::int8_t, UsSumCount>& k = kinds.emplace_back();
        for (std::size_t s = 0; s < UsSumCount; ++s) {
            // Only the value chosen for the sum is judged, by its first character; the
            // ingredient's other values raise no warning here.
            k[s] = static_cast<std::int8_t>(kindOf(f.first[f.chosen[s]]));
        }
        existing.push_back(i);
    }
    // The names of a line's warnings, by kind, each once (`stamps` marks the
    // line a name was last listed for).
    std::array<std::vector<std::size_t>, kTextKinds.size()> byKind;
    std::array<std::vector<std::size_t>, kTextKinds.size()> stamps;
    // Stamps hold the line's index plus 1, so the starting 0 means "not listed yet" even for the
    // first line, and nothing has to be cleared between lines.
    for (auto& stamp : stamps) {
        stamp.assign(names.size(), 0);
    }
    std::vector<std::string_view> views;
    out.reserve(out.size() + usLineSources().size() * kTextKinds.size());
    const auto& lineSources = usLineSources();
    for (std::size_t l = 0; l < lineSources.size(); ++l) {
        const UsLineSource& source = lineSources[l];
        const std::string_view name = usRule(source.nutrient).name;
        // `noFigure` runs parallel to usLineSources(), without Calories. A line with no figure
        // gets this one warning, and the warnings by kind are skipped, as they would name the
        // ingredients over again.
        if (noFigure[l]) {
            out.push_back(warningOf(
                UsWarningKind::NoFigure, source.nutrient,
                data::message(ALMANOR_TEXT("almanor::reports",
                                           "%1: no ingredient of the recipe has a value, so the "
                                           "label shows none. Please enter the values."),
                              {std::string(name)})));
            continue;
        }
        for (auto& k : byKind) {
            k.clear();
        }
        for (std::size_t e = 0; e < existing.size(); ++e) {
            const std::size_t n = nameOf[existing[e]];
            // A line can draw on two sums. An ingredient that is empty in both is still named
            // once, because the stamp is kept by kind and name and not by sum.
            for (const int sum : source.sums) {
                if (sum < 0) {
                    continue;
                }
                const int kind = kinds[e][static_cast<std::size_t>(sum)];
                if (kind < 0) {
                    continue;
                }
                const auto k = static_cast<std::size_t>(kind);
                std::size_t& stamp = stamps[k][n];
                // Two ingredients called "Salt" share one position in `names`. At line index 3 the
                // first sets the stamp to 4 and the second finds 4 and is passed over; at the next
                // line the stamp is compared with 5, so the name can be listed again.
                if (stamp != l + 1) {
                    stamp = l + 1;
                    byKind[k].push_back(n);
                }
            }
        }
        for (std::size_t k = 0; k < kTextKinds.size(); ++k) {
            if (byKind[k].empty()) {
                continue;
            }
            // The warning outlives the views, so it gets its own copies of the names; the views
            // serve only to join them.
            std::vector<std::string> listed;
            listed.reserve(byKind[k].size());
            views.clear();
            for (const std::size_t n : byKind[k]) {
                listed.emplace_back(names[n]);
                views.push_back(names[n]);
            }
            const UsWarningKind kind = kTextKinds[k].second;
            std::vector<std::string> arguments;
            arguments.reserve(2);
            arguments.emplace_back(name);
            arguments.push_back(joinNames(views));
            out.push_back(warningOf(kind, source.nutrient,
                                    data::Message{warningSentence(kind), std::move(arguments)},
                                    std::move(listed)));
        }
    }
}

// The full declaration of a component's ingredient or sub-recipe ("" when
// there is none); the view holds until the source is read again.
std::string_view fullDeclaration(calc::CalcDataSource& source, const calc::TempWeightRow& r) {
    // Ids of recipes and ingredients are looked up in different places, so the flag has to be
    // tested first. An id that is not found gives an empty text, and listIngredients then falls
    // back on the name.
    if (r.itemIsRecipe) {
        const calc::RecipeRecord* found = source.recipeRow(r.id);
        return found != nullptr ? found->fulldec : std::string_view();
    }
    const calc::IngredientRecord* found = source.ingredient(r.id);
    return found != nullptr ? found->fulldec : std::string_view();
}

// "Ingredients: " and the components largest first, each its declaration
// (its name when it has none), without per cents.
std::string listIngredients(calc::CalcDataSource& source, calc::Recipe& recipe) {
    std::string text = "Ingredients: ";
    bool first = true;
    for (const calc::TempWeightRow& r : recipe.tempWeights()) {
        std::string declaration;
        if (r.declared) {
            // Of the component's own declaration only the first `declaredLength` characters are
            // used.
            declaration = plainText(std::string_view(r.declare).substr(0, r.declaredLength));
        } else {
            // The full declaration as recipe.declarationOf(r, false) reads it,
            // without the allergen words it lacks, which the list does not use.
            declaration = plainText(fullDeclaration(source, r));
        }
        const std::string name = plainText(r.name);
        std::string entry = declaration.empty() ? name : declaration;
        // A bare list would read as separate ingredients of this recipe, so it is put in brackets
        // after the name: "Margarine" declared as "oils, water" becomes "Margarine (oils, water)".
        // A declaration such as "wheat flour (wheat, iron)" has no outer comma and stands alone.
        if (!declaration.empty() && isBareList(declaration)) {
            entry = name + " (" + declaration + ")";
        }
        text += first ? "" : ", ";
        text += entry;
        first = false;
    }
    return text;
}

std::string lowerAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        // tolower is undefined for negative values other than EOF, which a plain char can hold for
        // letters outside ASCII; hence the cast to unsigned char.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

// "Contains: " and the US names of the recipe's allergens; a warning for an
// allergen that has none but may be wheat.
std::string listAllergens(const calc::Recipe& recipe, const std::vector<data::AllergenNames>& all,
                          std::vector<UsWarning>& warnings) {
    std::vector<std::string> names;
    for (const std::int64_t id : recipe.allergenIds()) {
        const auto found = std::find_if(all.begin(), all.end(),
                                        [id](const data::AllergenNames& a) { return a.id == id; });
        if (found == all.end()) {
            continue;
        }
        if (!found->usName.empty()) {
            // Several allergens may share a US name, which is then printed once, at the place
            // where it was first met.
            if (std::find(names.begin(), names.end(), found->usName) == names.end()) {
                names.push_back(found->usName);
            }
        } else if (lowerAscii(found->name).find("gluten") != std::string::npos) {
            // Such an allergen is not added to the "Contains" text; the user is asked to settle
            // it. The search ignores the case of ASCII letters, so "Gluten" matches as well.
            warnings.push_back(warningOf(
                UsWarningKind::WheatUnnamed, std::nullopt,
                data::message(ALMANOR_TEXT("almanor::reports",
                                           "The recipe has the allergen \"%1\", which has no US "
                                           "name: where it is wheat, the label must say "
                                           "\"wheat\". Please mark wheat where it is present."),
                              {plainText(found->name)})));
        }
    }
    // An empty text, so that the label does not carry a "Contains: ." with nothing in it.
    if (names.empty()) {
        return {};
    }
    std::string text = "Contains: ";
    for (std::size_t i = 0; i < names.size(); ++i) {
        text += (i == 0 ? "" : ", ") + names[i];
    }
    return text + ".";
}

std::string servingSizeText(const std::string& household, const Exact& grams) {
    // Below 5 g the weight keeps one decimal place, from 5 g on it is rounded to whole grams: 4.26
    // gives "4.3g" and 55.4 gives "55g". The unrounded weight decides, so 4.97 is still rounded to
    // one place.
    const std::string weight = decimalText(roundedTo(grams, sgn(grams - 5) < 0 ? 1 : 0), 1) + "g";
    const std::string measure = plainText(household);
    return measure.empty() ? "Serving size " + weight
                           : "Serving size " + measure + " (" + weight + ")";
}

}  // namespace

UsLabelOutcome makeUsLabel(calc::CalcDataSource& source, calc::Recipe& recipe,
                           const LabelRecipe& row, const UsLabelRequest& request) {
    std::vector<calc::RecipeLine> lines;
    source.editorLines(lines);
    // Lines marked deleted must go before the test for emptiness and before the sums; a recipe
    // with nothing but deleted lines counts as having none.
    std::erase_if(lines, [](const calc::RecipeLine& l) { return l.deleted; });
    if (lines.empty()) {
        return refused(data::message(kNoLines));
    }
    // A serving in the request wins even when it is 0 or negative. It is then refused, and the
    // recipe's own serving does not step in.
    const Exact serving = request.servingGrams ? *request.servingGrams : row.servings;
    if (sgn(serving) <= 0) {
        return refused(data::message(kBadServing, {decimalText(serving, 2)}));
    }
    const std::vector<calc::CalcWarning>& calcWarnings = recipe.calcValues(row.id, true);
    // Any warning of the calculation refuses the label; only the first one is shown.
    if (!calcWarnings.empty()) {
        return refused(calcWarnings.front().message);
    }
    if (recipe.weightOverflow()) {
        return refused(calc::kRecipeNumberTooLarge);
    }
    UsSumWalker walker(source, recipe);
    const UsAmounts amounts = usAmounts(walker, recipe, lines, serving, request.exactValues);
    const Exact& weight = amounts.weight;
    // Asked before the weight is judged, so that numbers too large to sum are not reported as a
    // zero or negative weight.
    if (walker.tooLarge()) {
        return refused(calc::kRecipeNumberTooLarge);
    }
    // For a weight of 0 or less usAmounts returns without filling the amounts per serving. Both
    // cases must therefore be refused before any figure is read.
    if (sgn(weight) == 0) {
        return refused(data::message(kNoWeight));
    }
    if (sgn(weight) < 0) {
        return refused(data::message(kNegativeWeight));
    }
    // The weight is above 0 here. With a recipe of 50 g a serving of 5000 g still passes and 5001
    // g is refused.
    if (serving > weight * 100) {
        return refused(
            data::message(kServingTooLarge, {decimalText(serving, 2), decimalText(weight, 2)}));
    }
    const std::vector<calc::CalcWarning>& percentWarnings = recipe.calcPercents(row.id, false);
    if (!percentWarnings.empty()) {
        return refused(percentWarnings.front().message);
    }

    // Which sums any ingredient has a value for.
    std::array<bool, UsSumCount> valued{};
    // A sum of 0 cannot tell an entered zero from nothing entered, so this is worked out from the
    // value texts. One existing ingredient with a value is enough; a missing ingredient does not
    // count.
    for (const UsIngredient& f : walker.ingredients()) {
        for (std::size_t s = 0; s < UsSumCount; ++s) {
            valued[s] = valued[s] || (f.exists && hasValue(f.first[f.chosen[s]]));
        }
    }
    const std::array<Exact, UsSumCount>& served = amounts.served;
    const auto perServing = [&](std::size_t s) -> const Exact& { return served[s]; };

    UsLabel label;
    label.recipeId = row.id;
    label.name = row.name;
    label.weight = weight;
    label.servingGrams = serving;
    label.servingTyped = request.servingGrams.has_value();
    label.exactValues = amounts.exact;
    label.servingSize = servingSizeText(request.servingText, serving);
    // The quotient is passed on unrounded: 500 g in servings of 200 g is 2.5.
    label.servingsPerContainer = usServingsPerContainer(weight / serving);
    const bool oneServing =
        !label.servingsPerContainer.below && label.servingsPerContainer.shown == "1";
    label.servingsText = (label.servingsPerContainer.below ? "about " : "") +
                         label.servingsPerContainer.shown +
                         (oneServing ? " serving per container" : " servings per container");

    UsLine calories;
    calories.nutrient = UsNutrient::Calories;
    // One of the four sums behind the calories having a value is enough for a figure. With none
    // the amount stays empty, which is not the same as 0.
    if (valued[UsSumProtein] || valued[UsSumCarbohydrate] || valued[UsSumFat] ||
        valued[UsSumAlcohol]) {
        calories.amount =
            usAmount(UsNutrient::Calories,
                     usCalories(perServing(UsSumProtein), perServing(UsSumCarbohydrate),
                                perServing(UsSumFat), perServing(UsSumAlcohol)));
    }
    // UsLabel::line() uses the nutrient's number as an index into `lines`, so Calories goes first
    // and the others follow in the order of usLineSources().
    label.lines.push_back(std::move(calories));
    std::vector<bool> noFigure;
    for (const UsLineSource& from : usLineSources()) {
        UsLine line;
        line.nutrient = from.nutrient;
        bool any = false;
        Exact amount;
        // The parts are added before rounding: 20.3 g of carbohydrate and 2.4 g of fibre reach
        // usAmount as 22.7, not as two rounded numbers.
        for (const int s : from.sums) {
            if (s >= 0) {
                any = any || valued[static_cast<std::size_t>(s)];
                amount += perServing(static_cast<std::size_t>(s));
            }
        }
        // One negative sum refuses the whole label, including the lines already built.
        if (sgn(amount) < 0) {
            return refused(data::message(kNegativeFigure));
        }
        if (any) {
            line.amount = usAmount(from.nutrient, amount);
            // The per cent is taken from the unrounded amount, not from the figure just made, so
            // no rounding is applied on top of another.
            line.dailyValue = usDailyValuePercent(from.nutrient, amount);
        }
        // Pushed for every source, with or without a figure, because valueWarnings finds the entry
        // by position.
        noFigure.push_back(!any);
        label.lines.push_back(std::move(line));
    }

    label.ingredients = listIngredients(source, recipe);
    // Each step appends to the same list, so this order is the order of the warnings: values, then
    // allergens, then missing ingredients.
    valueWarnings(walker, noFigure, label.warnings);
    label.allergens = listAllergens(recipe, request.allergenNames, label.warnings);
    if (!walker.missing().empty()) {
        std::vector<std::string> ids;
        for (const std::int64_t id : walker.missing()) {
            ids.push_back(std::to_string(id));
        }
        // Built only once `ids` is complete: a vector that grows moves its strings, and views
        // taken earlier could be left dangling.
        std::vector<std::string_view> views(ids.begin(), ids.end());
        label.warnings.push_back(warningOf(
            UsWarningKind::MissingIngredient, std::nullopt,
            data::message(ALMANOR_TEXT("almanor::reports",
                                       "Lines of sub-recipes name ingredients that no longer "
                                       "exist (ids %1); they add nothing."),
                          {joinNames(views)})));
    }
    UsLabelOutcome outcome;
    outcome.label = std::move(label);
    return outcome;
}

}  // namespace almanor::reports::label
