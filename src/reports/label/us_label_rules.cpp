/*
 * Rounds exact amounts into the text printed on the US label. A figure is made in two steps: the
 * unrounded value picks a tier from a table, then that tier gives a fixed text, a zero or a step
 * to round to. Amounts and per cents take a path in 128-bit integers when numerator and
 * denominator fit a machine word, and fall back to GMP fractions otherwise. Both paths must give
 * the same text, so a change to tier choice or rounding belongs in both. The tables are constant
 * and no state is kept between calls.
 */
#include "reports/label/us_label_rules.h"

#include <algorithm>

#include "calc/rational.h"

namespace almanor::reports::label {

namespace {

using Tiers = std::array<UsTier, 3>;

// Bounds and steps are in hundredths: 47 calories are 4700, at or below 5000, so the step of 500
// applies and gives 45. Exactly 5 calories are not below the first bound and show as 5, not 0.
constexpr Tiers kCalorieTiers = {
    {{500, false, 0, {}}, {5000, true, 500, {}}, {-1, false, 1000, {}}}};
constexpr Tiers kFatTiers = {{{50, false, 0, {}}, {500, false, 50, {}}, {-1, false, 100, {}}}};
constexpr Tiers kCholesterolTiers = {
    {{200, false, 0, {}}, {500, true, 0, "less than 5mg"}, {-1, false, 500, {}}}};
constexpr Tiers kSodiumTiers = {
    {{500, false, 0, {}}, {14000, true, 500, {}}, {-1, false, 1000, {}}}};
constexpr Tiers kGramTiers = {
    {{50, false, 0, {}}, {100, false, 0, "less than 1g"}, {-1, false, 100, {}}}};
// One tier is filled here and in kTenTiers; the other two are defaults with step 0, which would
// show 0. The rules that use these tables therefore set tierCount to 1.
constexpr Tiers kTenthTiers = {{{-1, false, 10, {}}}};
constexpr Tiers kTenTiers = {{{-1, false, 1000, {}}}};

using P = UsPercentRule;
// The rows must stand in the order of UsNutrient, because usRule uses the enum value as the index.
// A daily value of 0 goes with P::None, which keeps it from being used as a divisor.
const std::array<UsNutrientRule, kUsNutrientCount> kRules = {{
    {UsNutrient::Calories, "calories", "Calories", "", kCalorieTiers, 3, 0, P::None, 0},
    {UsNutrient::TotalFat, "total_fat", "Total Fat", "g", kFatTiers, 3, 78, P::Whole, 0},
    {UsNutrient::SaturatedFat, "saturated_fat", "Saturated Fat", "g", kFatTiers, 3, 20, P::Whole,
     1},
    {UsNutrient::TransFat, "trans_fat", "Trans Fat", "g", kFatTiers, 3, 0, P::None, 1},
    {UsNutrient::Cholesterol, "cholesterol", "Cholesterol", "mg", kCholesterolTiers, 3, 300,
     P::Whole, 0},
    {UsNutrient::Sodium, "sodium", "Sodium", "mg", kSodiumTiers, 3, 2300, P::Whole, 0},
    {UsNutrient::TotalCarbohydrate, "total_carbohydrate", "Total Carbohydrate", "g", kGramTiers, 3,
     275, P::Whole, 0},
    {UsNutrient::DietaryFiber, "dietary_fiber", "Dietary Fiber", "g", kGramTiers, 3, 28, P::Whole,
     1},
    {UsNutrient::TotalSugars, "total_sugars", "Total Sugars", "g", kGramTiers, 3, 0, P::None, 1},
    {UsNutrient::AddedSugars, "added_sugars", "Added Sugars", "g", kGramTiers, 3, 50, P::Whole, 2},
    {UsNutrient::Protein, "protein", "Protein", "g", kGramTiers, 3, 0, P::None, 0},
    {UsNutrient::VitaminD, "vitamin_d", "Vitamin D", "mcg", kTenthTiers, 1, 20, P::Micronutrient,
     0},
    {UsNutrient::Calcium, "calcium", "Calcium", "mg", kTenTiers, 1, 1300, P::Micronutrient, 0},
    {UsNutrient::Iron, "iron", "Iron", "mg", kTenthTiers, 1, 18, P::Micronutrient, 0},
    {UsNutrient::Potassium, "potassium", "Potassium", "mg", kSodiumTiers, 3, 4700, P::Micronutrient,
     0},
}};

constexpr std::array<UsTier, 4> kMicronutrientPercentTiers = {
    {{200, false, 0, {}}, {1000, true, 200, {}}, {5000, true, 500, {}}, {-1, false, 1000, {}}}};
constexpr std::array<UsTier, 3> kServingsTiers = {
    {{200, false, 25, {}}, {500, true, 50, {}}, {-1, false, 100, {}}}};

// The tier of `tiers` that holds `x` (in whole units).
template <std::size_t N>
const UsTier& tierOf(const std::array<UsTier, N>& tiers, std::size_t count, const Exact& x) {
    // The last tier is never compared, since its bound of -1 is a marker and not an amount. Bounds
    // must rise along the table, as the first match wins.
    for (std::size_t i = 0; i + 1 < count; ++i) {
        const UsTier& t = tiers[i];
        // x x 100 against upTo, as x against upTo / 100
        const int c = mpq_cmp_si(x.get_mpq_t(), t.upTo, 100);
        if (c < 0 || (c == 0 && t.inclusive)) {
            return t;
        }
    }
    return tiers[count - 1];
}

// The value of a tier for `x`: 0, or `x` to the tier's step.
Exact tierValue(const UsTier& t, const Exact& x) {
    if (t.step == 0) {
        return Exact(0);
    }
    return nearestStep(x, Exact(t.step, 100));
}

// The same on a fraction num / den of machine integers (num >= 0, den > 0),
// as every amount of a recipe is: no numbers made on the way.
struct Small {
    // The extra width leaves room for the products below: a 63-bit numerator times 200, or a
    // denominator times a step of 1000, stays far below 127 bits.
    calc::Int128 num = 0;
    calc::Int128 den = 1;
};

bool smallOf(const Exact& x, Small& out) {
    // Negative values are turned away because integer division truncates towards zero, which
    // equals the floor only from 0 upwards, and because hundredthsText writes no sign.
    if (sgn(x) < 0 || !mpz_fits_slong_p(x.get_num_mpz_t()) ||
        !mpz_fits_slong_p(x.get_den_mpz_t())) {
        return false;
    }
    out.num = mpz_get_si(x.get_num_mpz_t());
    out.den = mpz_get_si(x.get_den_mpz_t());
    return true;
}

template <std::size_t N>
const UsTier& smallTierOf(const std::array<UsTier, N>& tiers, std::size_t count, const Small& x) {
    for (std::size_t i = 0; i + 1 < count; ++i) {
        const UsTier& t = tiers[i];
        // x x 100 against upTo
        const calc::Int128 hundredths = x.num * 100;
        const calc::Int128 bound = calc::Int128{t.upTo} * x.den;
        if (hundredths < bound || (hundredths == bound && t.inclusive)) {
            return t;
        }
    }
    return tiers[count - 1];
}

// tierValue in hundredths: floor(x / step + 1/2) steps, as nearestStep.
calc::Int128 smallTierHundredths(const UsTier& t, const Small& x) {
    if (t.step == 0) {
        return 0;
    }
    // For 47 calories and a step of 500: qa = 500, (200 x 47 + 500) / 1000 = 9 whole steps, and 9
    // x 500 = 4500 hundredths, that is 45.
    const calc::Int128 qa = x.den * t.step;
    const calc::Int128 whole = (200 * x.num + qa) / (2 * qa);
    return whole * t.step;
}

// decimalText(hundredths / 100, 2) of a count of hundredths at or above 0.
std::string hundredthsText(calc::Int128 hundredths) {
    std::string text;
    calc::Int128 whole = hundredths / 100;
    const int rest = static_cast<int>(hundredths % 100);
    // The loop runs at least once so that a whole part of 0 still writes its "0". Digits come out
    // lowest first and are reversed afterwards.
    do {
        text.push_back(static_cast<char>('0' + static_cast<int>(whole % 10)));
        whole /= 10;
    } while (whole > 0);
    std::reverse(text.begin(), text.end());
    // Trailing zeros are dropped but inner ones kept: 450 gives "4.5", 405 gives "4.05" and 400
    // gives "4".
    if (rest != 0) {
        text.push_back('.');
        text.push_back(static_cast<char>('0' + rest / 10));
        if (rest % 10 != 0) {
            text.push_back(static_cast<char>('0' + rest % 10));
        }
    }
    return text;
}

// A step of 100 hundredths is one per cent, so the plain daily values can share
// smallTierHundredths with the micronutrients.
constexpr UsTier kWholePercent{-1, false, 100, {}};

}  // namespace

const std::array<UsNutrientRule, kUsNutrientCount>& usNutrientRules() {
    return kRules;
}

const UsNutrientRule& usRule(UsNutrient n) {
    return kRules[static_cast<std::size_t>(n)];
}

const std::array<UsTier, 4>& usMicronutrientPercentTiers() {
    return kMicronutrientPercentTiers;
}

const std::array<UsTier, 3>& usServingsTiers() {
    return kServingsTiers;
}

Exact nearestStep(const Exact& x, const Exact& step) {
    // floor(x / step + 1/2) with x = p/q and step = a/b: floor((2pb + qa) / 2qa).
    const mpz_class qa = x.get_den() * step.get_num();
    mpz_class whole = 2 * x.get_num() * step.get_den() + qa;
    // The floor division rounds towards minus infinity, so halves go up for negative values too.
    // For 2.25 and a step of 0.5: qa = 4, (36 + 4) / 8 = 5 steps, giving 2.5. The step must be
    // above 0.
    mpz_fdiv_q(whole.get_mpz_t(), whole.get_mpz_t(), mpz_class(2 * qa).get_mpz_t());
    Exact out(whole * step.get_num(), step.get_den());
    out.canonicalize();
    return out;
}

std::string usNumberText(const Exact& x) {
    return decimalText(x, 2);
}

Figure usAmount(UsNutrient n, const Exact& amount) {
    const UsNutrientRule& r = usRule(n);
    Small small;
    const bool isSmall = smallOf(amount, small);
    const UsTier& t =
        isSmall ? smallTierOf(r.tiers, r.tierCount, small) : tierOf(r.tiers, r.tierCount, amount);
    Figure f;
    f.exact = amount;
    // A fixed text wins over the step and already holds its unit, so nothing is appended: 0.7 g of
    // fibre reads "less than 1g".
    if (!t.lessThan.empty()) {
        f.shown = std::string(t.lessThan);
        f.below = true;
        return f;
    }
    f.shown = isSmall ? hundredthsText(smallTierHundredths(t, small))
                      : usNumberText(tierValue(t, amount));
    f.shown += r.unit;
    return f;
}

std::optional<Figure> usDailyValuePercent(UsNutrient n, const Exact& amount) {
    const UsNutrientRule& r = usRule(n);
    // This test must come before the division: the rows without a per cent have a daily value of
    // 0.
    if (r.percent == UsPercentRule::None) {
        return std::nullopt;
    }
    Figure f;
    // 160 mg of sodium against 2300 gives 160/23, about 6.96, shown as "7%". The micronutrient
    // tier is also chosen from this unrounded per cent: 3 falls in the 2 % steps and shows as
    // "4%".
    f.exact = Exact(amount.get_num() * 100, amount.get_den() * r.dailyValue);
    f.exact.canonicalize();
    if (Small small; smallOf(f.exact, small)) {
        const UsTier& t =
            r.percent == UsPercentRule::Whole
                ? kWholePercent
                : smallTierOf(kMicronutrientPercentTiers, kMicronutrientPercentTiers.size(), small);
        f.shown = hundredthsText(smallTierHundredths(t, small)) + "%";
        return f;
    }
    Exact shown;
    if (r.percent == UsPercentRule::Whole) {
        shown = nearestStep(f.exact, Exact(1));
    } else {
        shown = tierValue(
            tierOf(kMicronutrientPercentTiers, kMicronutrientPercentTiers.size(), f.exact),
            f.exact);
    }
    f.shown = usNumberText(shown) + "%";
    return f;
}

Exact usCalories(const Exact& protein, const Exact& carbohydrate, const Exact& fat,
                 const Exact& alcohol) {
    return protein * 4 + carbohydrate * 4 + fat * 9 + alcohol * 7;
}

Figure usServingsPerContainer(const Exact& servings) {
    Figure f;
    f.exact = servings;
    const Exact shown =
        tierValue(tierOf(kServingsTiers, kServingsTiers.size(), servings), servings);
    f.shown = usNumberText(shown);
    // Set whichever way the rounding went: 2.3 servings show as "2.5" and count as rounded, while
    // exactly 2.5 do not.
    f.below = shown != servings;
    return f;
}

}  // namespace almanor::reports::label
