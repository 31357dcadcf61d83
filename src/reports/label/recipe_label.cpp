#include "reports/label/recipe_label.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "calc/messages.h"
#include "calc/rational.h"
#include "calc/value_text.h"
#include "data/text.h"

namespace almanor::reports::label {

namespace {

// The value fields a label reads, per ingredient.
enum Input : std::size_t {
    kInProt,
    kInLprot,
    kInFat,
    kInSat,
    kInCho,
    kInLcho,
    kInSug,
    kInLsug,
    kInFibre,
    kInAlco,
    kInNa,
    kInputCount
};
constexpr std::array<std::string_view, kInputCount> kInputFields = {
    "prot", "lprot", "fat", "satfod", "cho", "lcho", "totsug", "ltotsug", "aoacfib", "alco", "na"};

// What the label sums: the declared amounts as the label takes them.
enum Sum : std::size_t { kFat, kSat, kCarb, kSugars, kProt, kFibre, kAlco, kNa, kSumCount };

// The text a declared sum takes from an ingredient: a labelling value where
// the ingredient has one, else its composition value.
struct Source {
    Sum sum;
    Input composition;
    std::optional<Input> labelling;
    Nutrient nutrient;
};
constexpr std::array<Source, 7> kSources = {{
    {kFat, kInFat, std::nullopt, Nutrient::Fat},
    {kSat, kInSat, std::nullopt, Nutrient::Saturates},
    {kCarb, kInCho, kInLcho, Nutrient::Carbohydrate},
    {kSugars, kInSug, kInLsug, Nutrient::Sugars},
    {kFibre, kInFibre, std::nullopt, Nutrient::Fibre},
    {kProt, kInProt, kInLprot, Nutrient::Protein},
    {kNa, kInNa, std::nullopt, Nutrient::Salt},
}};

// A value text that holds a value: not empty and not "N" (not determined).
bool hasValue(std::string_view text) {
    return !text.empty() && text.front() != 'N';
}
bool hasValue(char first) {
    return first != '\0' && first != 'N';
}

Exact hundredths(std::int64_t value) {
    Exact q(value, 100);
    q.canonicalize();
    return q;
}

// Positions of the fields read, in the calculation's field order.
const std::array<std::size_t, kInputCount>& inputPositions() {
    static const std::array<std::size_t, kInputCount> positions = [] {
        std::array<std::size_t, kInputCount> p{};
        for (std::size_t i = 0; i < kInputCount; ++i) {
            p[i] = static_cast<std::size_t>(data::nutrientPosition(kInputFields[i]));
        }
        return p;
    }();
    return positions;
}

struct IngredientFacts {
    bool exists = false;
    std::string name;
    // First character of each trimmed value text ('\0' for an empty one):
    // all the warnings need of it.
    std::array<char, kInputCount> first{};
    std::array<Input, kSumCount> chosen{};
    // The chosen value per 100 g at 9 places, as the calculation reads it.
    std::array<std::uint64_t, kSumCount> nano{};
};

// Each ingredient read once, in the order first met.
class IngredientBook {
  public:
    explicit IngredientBook(calc::CalcDataSource& source) : source_(source) {
        ingredients_.reserve(256);
        order_.reserve(256);
    }

    const IngredientFacts& read(std::int64_t id) {
        const auto [it, added] = ingredients_.try_emplace(id);
        IngredientFacts& f = it->second;
        if (!added) {
            return f;
        }
        const calc::IngredientRecord* record = source_.ingredient(id);
        if (record == nullptr) {
            missing_.push_back(id);
            return f;
        }
        f.exists = true;
        f.name = std::string(data::trimBlanks(record->name));
        const auto& positions = inputPositions();
        std::array<std::string_view, kInputCount> text;
        for (std::size_t i = 0; i < kInputCount; ++i) {
            text[i] = data::trimBlanks(record->values[positions[i]]);
            f.first[i] = text[i].empty() ? '\0' : text[i].front();
        }
        for (const Source& s : kSources) {
            f.chosen[s.sum] =
                s.labelling && hasValue(text[*s.labelling]) ? *s.labelling : s.composition;
        }
        f.chosen[kAlco] = kInAlco;
        for (std::size_t sum = 0; sum < kSumCount; ++sum) {
            if (!calc::detail::exValNano(text[f.chosen[sum]], f.nano[sum])) {
                tooLarge_ = true;
            }
        }
        order_.push_back(id);
        return f;
    }

    const std::vector<std::int64_t>& order() const { return order_; }
    const IngredientFacts& facts(std::int64_t id) const { return ingredients_.at(id); }
    const std::vector<std::int64_t>& missing() const { return missing_; }
    bool tooLarge() const { return tooLarge_; }

  private:
    calc::CalcDataSource& source_;
    std::unordered_map<std::int64_t, IngredientFacts> ingredients_;
    std::vector<std::int64_t> order_;
    std::vector<std::int64_t> missing_;
    bool tooLarge_ = false;
};

// The recipe's lines, each sub-recipe's once (by id), for either pass.
class LineBook {
  public:
    explicit LineBook(calc::CalcDataSource& source) : source_(source) {}
    const std::vector<calc::RecipeLine>& linesOf(std::int64_t recipeId) {
        const auto [it, added] = lines_.try_emplace(recipeId);
        if (added) {
            source_.recipeLines(recipeId, it->second);
        }
        return it->second;
    }

  private:
    calc::CalcDataSource& source_;
    std::unordered_map<std::int64_t, std::vector<calc::RecipeLine>> lines_;
};

struct Sums {
    Exact weight;
    std::array<Exact, kSumCount> amount;
};

// The exact pass: fractions throughout.
class ExactWalker {
  public:
    ExactWalker(IngredientBook& ingredients, LineBook& lines)
        : ingredients_(ingredients), lines_(lines) {}

    void addLine(Sums& into, const calc::RecipeLine& line) {
        if (line.itemisrecipe) {
            addRecipe(into, line);
        } else {
            addIngredient(into, line);
        }
    }

  private:
    void addIngredient(Sums& into, const calc::RecipeLine& line) {
        const IngredientFacts& f = ingredients_.read(line.itemid);
        if (!f.exists) {
            return;
        }
        const Exact q = hundredths(line.quan);
        into.weight += q;
        for (std::size_t sum = 0; sum < kSumCount; ++sum) {
            if (f.nano[sum] != 0) {
                // value per 100 g x grams / 100
                Exact part(
                    mpz_class(calc::toMpz(static_cast<calc::Int128>(f.nano[sum]) * line.quan)),
                    kUnitsPerGram);
                part.canonicalize();
                into.amount[sum] += part;
            }
        }
    }

    void addRecipe(Sums& into, const calc::RecipeLine& line) {
        const std::int64_t s = line.itemid;
        if (std::find(path_.begin(), path_.end(), s) != path_.end()) {
            return;  // the calculation reports the cycle; the label is refused
        }
        auto found = recipes_.find(s);
        if (found == recipes_.end()) {
            Sums sub;
            path_.push_back(s);
            for (const calc::RecipeLine& l : lines_.linesOf(s)) {
                addLine(sub, l);
            }
            path_.pop_back();
            found = recipes_.emplace(s, std::move(sub)).first;
        }
        const Sums& sub = found->second;
        const Exact q = hundredths(line.quan);
        Exact factor(1);
        Exact added(0);
        if (line.portion) {
            factor = q;
            added = sub.weight * q;
        } else if (sgn(sub.weight) > 0) {
            factor = q / sub.weight;
            added = q;
        }
        into.weight += added;
        for (std::size_t sum = 0; sum < kSumCount; ++sum) {
            if (sgn(sub.amount[sum]) != 0) {
                into.amount[sum] += sub.amount[sum] * factor;
            }
        }
    }

    // nano (10^-9) x hundredths (10^-2) / 100 g
    inline static const mpz_class kUnitsPerGram{"10000000000000", 10};

    IngredientBook& ingredients_;
    LineBook& lines_;
    std::unordered_map<std::int64_t, Sums> recipes_;
    std::vector<std::int64_t> path_;
};

// The fast pass: 13-place fixed point, as the calculation sums, with a bound
// on how far each division may have moved a sum (in units of the last place).
// Where a bound leaves any decision about a figure open, the exact pass runs.
struct FastSums {
    calc::Int128 weight = 0;
    std::array<calc::Int128, kSumCount> amount{};
    std::array<double, kSumCount> error{};
};

class FastWalker {
  public:
    FastWalker(IngredientBook& ingredients, LineBook& lines)
        : ingredients_(ingredients), lines_(lines) {}

    // False when a sum leaves the fixed point's range or the weight is not exact.
    bool addLine(FastSums& into, const calc::RecipeLine& line) {
        return line.itemisrecipe ? addRecipe(into, line) : addIngredient(into, line);
    }

  private:
    static bool inRange(calc::Int128 v) {
        return v <= calc::Decimal::kMaxRaw && v >= -calc::Decimal::kMaxRaw;
    }

    bool addIngredient(FastSums& into, const calc::RecipeLine& line) {
        const IngredientFacts& f = ingredients_.read(line.itemid);
        if (!f.exists) {
            return true;
        }
        constexpr std::int64_t kLimit = 1'000'000'000'000'000;
        if (line.quan > kLimit || line.quan < -kLimit) {
            return false;
        }
        into.weight += calc::Int128{line.quan} * (calc::Decimal::kScale / 100);
        for (std::size_t sum = 0; sum < kSumCount; ++sum) {
            into.amount[sum] += static_cast<calc::Int128>(f.nano[sum]) * line.quan;
            if (!inRange(into.amount[sum])) {
                return false;
            }
        }
        return inRange(into.weight);
    }

    bool addRecipe(FastSums& into, const calc::RecipeLine& line) {
        const std::int64_t s = line.itemid;
        if (std::find(path_.begin(), path_.end(), s) != path_.end()) {
            return true;
        }
        auto found = recipes_.find(s);
        if (found == recipes_.end()) {
            FastSums sub;
            path_.push_back(s);
            bool ok = true;
            for (const calc::RecipeLine& l : lines_.linesOf(s)) {
                ok = addLine(sub, l) && ok;
            }
            path_.pop_back();
            if (!ok) {
                return false;
            }
            found = recipes_.emplace(s, sub).first;
        }
        const FastSums& sub = found->second;
        calc::Int128 mul = 1;
        calc::Int128 div = 1;
        calc::Int128 added = 0;
        if (line.portion) {
            mul = line.quan;
            div = 100;
            bool exact = true;
            if (!calc::mulDivRaw(sub.weight, mul, div, added, exact) || !exact) {
                return false;
            }
        } else if (sub.weight > 0) {
            mul = calc::Int128{line.quan} * (calc::Decimal::kScale / 100);
            div = sub.weight;
            added = mul;
        }
        into.weight += added;
        const double ratio = std::fabs(static_cast<double>(mul) / static_cast<double>(div));
        for (std::size_t sum = 0; sum < kSumCount; ++sum) {
            into.error[sum] += sub.error[sum] * ratio;
            if (sub.amount[sum] == 0) {
                continue;
            }
            calc::Int128 part = 0;
            bool exact = true;
            if (!calc::mulDivRaw(sub.amount[sum], mul, div, part, exact)) {
                return false;
            }
            into.amount[sum] += part;
            if (!exact) {
                into.error[sum] += 0.5;
            }
            if (!inRange(into.amount[sum])) {
                return false;
            }
        }
        return inRange(into.weight);
    }

    IngredientBook& ingredients_;
    LineBook& lines_;
    std::unordered_map<std::int64_t, FastSums> recipes_;
    std::vector<std::int64_t> path_;
};

// A fixed-point figure and its bound.
struct Approx {
    calc::Int128 raw = 0;
    double error = 0;
};

// Every decision about a figure (thresholds, ranges, rounding halves at up to
// two places, per cents of reference intakes, front-of-pack limits) falls on
// a multiple of 5 x 10^-5. A figure whose bound keeps it off every such point
// is decided alike by its exact value.
bool decidedAlike(const Approx& a) {
    if (a.error <= 0) {
        return true;
    }
    constexpr calc::Int128 kGrid = 500'000'000;  // 5 x 10^-5 at 13 places
    calc::Int128 rest = a.raw % kGrid;
    if (rest < 0) {
        rest += kGrid;
    }
    const calc::Int128 distance = std::min(rest, kGrid - rest);
    return static_cast<double>(distance) > a.error * (1 + 1e-9) + 1;
}

Exact exactOf(calc::Int128 raw) {
    Exact q(calc::toMpz(raw), calc::toMpz(calc::Decimal::kScale));
    q.canonicalize();
    return q;
}

// amount x mul / div at 13 places, with its bound; false when it does not fit.
bool scaled(const Approx& a, calc::Int128 mul, calc::Int128 div, Approx& out) {
    bool exact = true;
    if (!calc::mulDivRaw(a.raw, mul, div, out.raw, exact)) {
        return false;
    }
    out.error = a.error * std::fabs(static_cast<double>(mul) / static_cast<double>(div)) +
                (exact ? 0.0 : 0.5);
    return true;
}

// An exact portion weight at 13 places, when it has one.
std::optional<calc::Int128> fixedPoint(const Exact& x) {
    const Exact scaledValue = x * Exact(calc::toMpz(calc::Decimal::kScale));
    if (scaledValue.get_den() != 1) {
        return std::nullopt;
    }
    return calc::fromMpz(scaledValue.get_num());
}

std::string_view warningName(Nutrient n) {
    switch (n) {
        case Nutrient::Saturates:
            return "Saturates";
        case Nutrient::Sugars:
            return "Sugars";
        case Nutrient::Salt:
            return "Salt (sodium)";
        default:
            return nutrientName(n);
    }
}

std::string warningText(WarningKind kind, Nutrient n, const std::vector<std::string>& names,
                        const std::vector<std::size_t>& items) {
    const std::string what(warningName(n));
    std::vector<std::string_view> list;
    list.reserve(items.size());
    for (std::size_t i : items) {
        list.push_back(names[i]);
    }
    const std::string who = joinNames(list);
    switch (kind) {
        case WarningKind::NoValue:
            return what + ": no value (counted as 0) for " + who + ".";
        case WarningKind::NotDetermined:
            return what + ": not determined (N, counted as 0) for " + who + ".";
        case WarningKind::Estimate:
            return what + ": only an estimate for " + who + ".";
        case WarningKind::Bracketed:
            return what + ": only a bracketed value for " + who + ".";
        case WarningKind::Trace:
            return what + ": only a trace (counted as 0) for " + who + ".";
        case WarningKind::CompositionUsed:
            return what + ": no labelling value, so the composition value was used, for " + who +
                   ".";
        default:
            return who;
    }
}

WarningKind kindOfText(char first, bool& warn) {
    warn = true;
    switch (first) {
        case '\0':
            return WarningKind::NoValue;
        case 'N':
            return WarningKind::NotDetermined;
        case '(':
            return WarningKind::Estimate;
        case '<':
            return WarningKind::Bracketed;
        case 'T':
            return WarningKind::Trace;
        default:
            warn = false;
            return WarningKind::NoValue;
    }
}

// The warnings about the ingredients' values; `names` receives the distinct
// ingredient names the warnings refer to by position.
std::vector<LabelWarning> valueWarnings(const IngredientBook& book, bool fibreShown,
                                        std::vector<std::string>& names) {
    // Each ingredient's name, by position in names (equal names once).
    std::unordered_map<std::string_view, std::size_t> nameIndex;
    std::vector<std::size_t> nameOf;
    nameOf.reserve(book.order().size());
    for (std::int64_t id : book.order()) {
        const std::string& name = book.facts(id).name;
        const auto [it, added] = nameIndex.try_emplace(name, names.size());
        if (added) {
            names.push_back(name);
        }
        nameOf.push_back(it->second);
    }
    // By kind, then by nutrient in declaration order: the ingredients, each
    // once, in the order first met. Gathered flat, then placed by counting.
    constexpr std::size_t kKinds = static_cast<std::size_t>(WarningKind::CompositionUsed) + 1;
    constexpr std::size_t kNutrients = kDeclarationOrder.size();
    struct Note {
        std::size_t group;  // kind x kNutrients + nutrient
        std::size_t name;
    };
    std::vector<Note> notes;
    notes.reserve(book.order().size() * 4);
    std::array<std::size_t, kKinds * kNutrients> counts{};
    const auto note = [&](WarningKind kind, Nutrient n, std::size_t name) {
        const std::size_t group =
            static_cast<std::size_t>(kind) * kNutrients + static_cast<std::size_t>(n);
        notes.push_back({group, name});
        ++counts[group];
    };
    for (std::size_t i = 0; i < book.order().size(); ++i) {
        const IngredientFacts& f = book.facts(book.order()[i]);
        for (const Source& s : kSources) {
            if (s.sum == kFibre && !fibreShown) {
                continue;
            }
            const Input used = f.chosen[s.sum];
            if (s.labelling && used == s.composition) {
                note(WarningKind::CompositionUsed, s.nutrient, nameOf[i]);
            }
            bool warn = false;
            const WarningKind kind = kindOfText(f.first[used], warn);
            if (warn) {
                note(kind, s.nutrient, nameOf[i]);
            }
        }
    }
    std::array<std::vector<std::size_t>, kKinds * kNutrients> grouped;
    for (std::size_t g = 0; g < grouped.size(); ++g) {
        grouped[g].reserve(counts[g]);
    }
    const bool namesUnique = names.size() == book.order().size();
    for (const Note& n : notes) {
        auto& list = grouped[n.group];
        if (namesUnique || std::find(list.begin(), list.end(), n.name) == list.end()) {
            list.push_back(n.name);
        }
    }
    std::vector<LabelWarning> out;
    for (std::size_t g = 0; g < grouped.size(); ++g) {
        if (grouped[g].empty()) {
            continue;
        }
        LabelWarning w;
        w.kind = static_cast<WarningKind>(g / kNutrients);
        w.nutrient = static_cast<Nutrient>(g % kNutrients);
        w.ingredients = std::move(grouped[g]);
        w.text = warningText(w.kind, *w.nutrient, names, w.ingredients);
        out.push_back(std::move(w));
    }
    return out;
}

std::string oneLine(std::string_view text) {
    std::string out;
    bool space = false;
    for (char c : text) {
        if (c == '\r' || c == '\n' || c == '\t') {
            space = true;
            continue;
        }
        if (space && !out.empty() && out.back() != ' ') {
            out.push_back(' ');
        }
        space = false;
        out.push_back(c);
    }
    return std::string(data::trimBlanks(out));
}

Figure percentFigureOf(Nutrient n, const Exact& amount) {
    return *referenceIntakePercent(n, amount);
}

}  // namespace

const DeclarationLine* Label::line(Nutrient n) const {
    for (const DeclarationLine& l : lines) {
        if (l.nutrient == n) {
            return &l;
        }
    }
    return nullptr;
}

std::vector<std::string> Label::namesOf(const LabelWarning& w) const {
    std::vector<std::string> out;
    out.reserve(w.ingredients.size());
    for (std::size_t i : w.ingredients) {
        out.push_back(ingredientNames.at(i));
    }
    return out;
}

std::string joinNames(const std::vector<std::string_view>& names) {
    std::string out;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) {
            out += i + 1 == names.size() ? " and " : ", ";
        }
        out += names[i];
    }
    return out;
}

std::string ingredientList(const std::vector<calc::TempWeightRow>& rows) {
    std::string out = "Ingredients: ";
    bool first = true;
    for (const calc::TempWeightRow& row : rows) {
        std::string text = oneLine(row.declare);
        if (text.empty()) {
            text = oneLine(row.name);
        }
        if (std::count(text.begin(), text.end(), '^') % 2 != 0) {
            text.push_back('^');
        }
        if (!row.overflow) {
            text += row.percent.isZero() ? " (<1%)" : " (" + row.percent.toFixed(0) + "%)";
        }
        if (!first) {
            out += ", ";
        }
        first = false;
        out += text;
    }
    return out;
}

namespace {

template <class Value>
using ByNutrient = std::array<Value, kDeclarationOrder.size()>;
using NutrientAmounts = ByNutrient<Exact>;

constexpr std::size_t at(Nutrient n) {
    return static_cast<std::size_t>(n);
}

// The declared nutrients from the sums of one basis (per 100 g or per portion).
template <class Value, class Times>
ByNutrient<Value> derive(const std::array<Value, kSumCount>& v, Value salt, Times times) {
    ByNutrient<Value> out;
    out[at(Nutrient::Fat)] = v[kFat];
    out[at(Nutrient::Saturates)] = v[kSat];
    out[at(Nutrient::Carbohydrate)] = v[kCarb];
    out[at(Nutrient::Sugars)] = v[kSugars];
    out[at(Nutrient::Protein)] = v[kProt];
    out[at(Nutrient::Fibre)] = v[kFibre];
    out[at(Nutrient::Salt)] = salt;
    // Labelling energy by the label factors per gram.
    out[at(Nutrient::EnergyKj)] = times(v, std::array<int, kSumCount>{37, 0, 17, 0, 17, 8, 29, 0});
    out[at(Nutrient::EnergyKcal)] = times(v, std::array<int, kSumCount>{9, 0, 4, 0, 4, 2, 7, 0});
    return out;
}

NutrientAmounts deriveExact(const std::array<Exact, kSumCount>& v) {
    Exact salt = v[kNa] * Exact(1, 400);  // mg of sodium x 2.5 / 1000
    return derive(v, salt, [](const std::array<Exact, kSumCount>& x, std::array<int, kSumCount> f) {
        Exact e;
        for (std::size_t i = 0; i < kSumCount; ++i) {
            if (f[i] != 0) {
                e += x[i] * f[i];
            }
        }
        return e;
    });
}

bool deriveFast(const std::array<Approx, kSumCount>& v, ByNutrient<Approx>& out) {
    Approx salt;
    if (!scaled(v[kNa], 1, 400, salt)) {
        return false;
    }
    out = derive(v, salt, [](const std::array<Approx, kSumCount>& x, std::array<int, kSumCount> f) {
        Approx e;
        for (std::size_t i = 0; i < kSumCount; ++i) {
            e.raw += x[i].raw * f[i];
            e.error += x[i].error * f[i];
        }
        return e;
    });
    return true;
}

struct Amounts {
    bool exact = false;  // by the exact pass, or the fast pass met no division
    Exact weight;
    NutrientAmounts per100;
    std::optional<Exact> portionGrams;
    NutrientAmounts perPortion;
};

// How the portion is had: nullopt none; else its weight in grams.
std::optional<Exact> portionOf(const LabelRecipe& row, const LabelRequest& request,
                               const Exact& weight) {
    switch (request.portion) {
        case PortionChoice::Servings:
            return weight / row.servings;
        case PortionChoice::Grams:
            return request.portionGrams;
        case PortionChoice::None:
            break;
    }
    return std::nullopt;
}

// The fast pass; false when it cannot decide every figure alike.
bool fastAmounts(FastWalker& walker, const std::vector<calc::RecipeLine>& lines,
                 const LabelRecipe& row, const LabelRequest& request, bool weightOnly,
                 Amounts& out) {
    FastSums top;
    for (const calc::RecipeLine& l : lines) {
        if (!walker.addLine(top, l)) {
            return false;
        }
    }
    out.weight = exactOf(top.weight);
    if (weightOnly || top.weight <= 0) {
        return true;
    }
    out.exact = true;
    constexpr calc::Int128 kScale = calc::Decimal::kScale;
    std::array<Approx, kSumCount> per100;
    for (std::size_t s = 0; s < kSumCount; ++s) {
        if (!scaled({top.amount[s], top.error[s]}, 100 * kScale, top.weight, per100[s])) {
            return false;
        }
    }
    ByNutrient<Approx> fast100;
    if (!deriveFast(per100, fast100)) {
        return false;
    }
    ByNutrient<Approx> fastPortion;
    std::optional<Approx> portion;
    if (request.portion != PortionChoice::None) {
        // amount x portion / weight: amount / servings, or amount x grams / weight.
        calc::Int128 mul = 1;
        calc::Int128 div = 1;
        if (request.portion == PortionChoice::Servings) {
            const std::optional<calc::Int128> servings = fixedPoint(row.servings);
            if (!servings || *servings <= 0) {
                return false;
            }
            mul = kScale;
            div = *servings;
        } else {
            const std::optional<calc::Int128> grams = fixedPoint(request.portionGrams);
            if (!grams) {
                return false;
            }
            mul = *grams;
            div = top.weight;
        }
        Approx p;
        std::array<Approx, kSumCount> perPortion;
        if (!scaled({top.weight, 0}, mul, div, p)) {
            return false;
        }
        for (std::size_t s = 0; s < kSumCount; ++s) {
            if (!scaled({top.amount[s], top.error[s]}, mul, div, perPortion[s])) {
                return false;
            }
        }
        if (!deriveFast(perPortion, fastPortion)) {
            return false;
        }
        portion = p;
    }
    if (portion && !decidedAlike(*portion)) {
        return false;
    }
    for (std::size_t n = 0; n < fast100.size(); ++n) {
        if (!decidedAlike(fast100[n]) || (portion && !decidedAlike(fastPortion[n]))) {
            return false;
        }
    }
    for (std::size_t n = 0; n < fast100.size(); ++n) {
        out.exact = out.exact && fast100[n].error <= 0;
        out.per100[n] = exactOf(fast100[n].raw);
        if (portion) {
            out.exact = out.exact && fastPortion[n].error <= 0;
            out.perPortion[n] = exactOf(fastPortion[n].raw);
        }
    }
    if (portion) {
        out.portionGrams = portionOf(row, request, out.weight);
    }
    return true;
}

void exactAmounts(ExactWalker& walker, const std::vector<calc::RecipeLine>& lines,
                  const LabelRecipe& row, const LabelRequest& request, bool weightOnly,
                  Amounts& out) {
    Sums top;
    for (const calc::RecipeLine& l : lines) {
        walker.addLine(top, l);
    }
    out.exact = true;
    out.weight = top.weight;
    if (weightOnly || sgn(top.weight) <= 0) {
        return;
    }
    std::array<Exact, kSumCount> per100;
    for (std::size_t s = 0; s < kSumCount; ++s) {
        per100[s] = top.amount[s] * 100 / top.weight;
    }
    out.per100 = deriveExact(per100);
    out.portionGrams = portionOf(row, request, top.weight);
    if (out.portionGrams) {
        std::array<Exact, kSumCount> perPortion;
        for (std::size_t s = 0; s < kSumCount; ++s) {
            perPortion[s] = top.amount[s] * *out.portionGrams / top.weight;
        }
        out.perPortion = deriveExact(perPortion);
    }
}

}  // namespace

LabelOutcome makeLabel(calc::CalcDataSource& source, calc::Recipe& recipe, const LabelRecipe& row,
                       const LabelRequest& request) {
    LabelOutcome outcome;
    const auto refuse = [&](std::string_view why) {
        outcome.refusal = std::string(why);
        return outcome;
    };

    std::vector<calc::RecipeLine> lines;
    source.editorLines(lines);
    std::erase_if(lines, [](const calc::RecipeLine& l) { return l.deleted; });
    if (lines.empty()) {
        return refuse(kNoLines);
    }

    const std::vector<calc::CalcWarning>& calcWarnings = recipe.calcValues(row.id, true);
    if (!calcWarnings.empty()) {
        // A cut cycle, a number too large or a weight below zero leaves figures
        // that are not the recipe's: no label rests on them.
        return refuse(calcWarnings.front().message);
    }
    if (recipe.weightOverflow()) {
        return refuse(calc::kRecipeNumberTooLarge);
    }

    IngredientBook book(source);
    LineBook lineBook(source);
    const bool badServings = request.portion == PortionChoice::Servings && sgn(row.servings) <= 0;
    const bool badGrams = request.portion == PortionChoice::Grams && sgn(request.portionGrams) <= 0;
    Amounts amounts;
    FastWalker fast(book, lineBook);
    if (request.exactValues ||
        !fastAmounts(fast, lines, row, request, badServings || badGrams, amounts)) {
        amounts = Amounts();
        ExactWalker exact(book, lineBook);
        exactAmounts(exact, lines, row, request, badServings || badGrams, amounts);
    }
    if (book.tooLarge()) {
        return refuse(calc::kRecipeNumberTooLarge);
    }
    if (sgn(amounts.weight) == 0) {
        return refuse(kNoWeight);
    }
    if (sgn(amounts.weight) < 0) {
        return refuse(kNegativeWeight);
    }
    if (badServings) {
        return refuse(kNoServings);
    }
    if (badGrams) {
        return refuse(kBadPortion);
    }

    Label label;
    label.recipeId = row.id;
    label.name = row.name;
    label.kind = productKind(row.prodtype);
    label.weight = amounts.weight;
    label.servings = row.servings;
    label.portionChoice = request.portion;
    label.portionGrams = amounts.portionGrams;
    label.exactValues = amounts.exact;

    bool fibreShown = false;
    for (std::int64_t id : book.order()) {
        fibreShown = fibreShown || hasValue(book.facts(id).first[kInFibre]);
    }

    label.lines.reserve(kDeclarationOrder.size());
    for (Nutrient n : kDeclarationOrder) {
        if (n == Nutrient::Fibre && !fibreShown) {
            continue;
        }
        const Exact& a = amounts.per100[at(n)];
        if (sgn(a) < 0) {
            return refuse(kNegativeFigure);
        }
        DeclarationLine line;
        line.nutrient = n;
        line.per100 = declaredFigure(n, a);
        if (referenceIntake(n)) {
            line.riPer100 = percentFigureOf(n, a);
        }
        if (label.portionGrams) {
            const Exact& portion = amounts.perPortion[at(n)];
            line.perPortion = declaredFigure(n, portion);
            if (referenceIntake(n)) {
                line.riPerPortion = percentFigureOf(n, portion);
            }
        }
        label.lines.push_back(std::move(line));
    }
    // Energy's per cent is one figure, from kcal: the kJ line carries the same.
    DeclarationLine& kj = label.lines[0];
    const DeclarationLine& kcal = label.lines[1];
    kj.riPer100 = kcal.riPer100;
    kj.riPerPortion = kcal.riPerPortion;

    for (Nutrient n : kFrontOfPack) {
        FrontOfPackEntry e;
        e.nutrient = n;
        const DeclarationLine* l = label.line(n);
        e.per100 = l->per100;
        e.perPortion = l->perPortion;
        std::optional<Exact> portionAmount;
        if (l->perPortion) {
            portionAmount = l->perPortion->exact;
        }
        e.level =
            frontOfPackLevel(label.kind, n, l->per100.exact, label.portionGrams, portionAmount);
        label.frontOfPack.push_back(std::move(e));
    }

    const std::vector<calc::CalcWarning>& percentWarnings = recipe.calcPercents(row.id, false);
    if (!percentWarnings.empty()) {
        return refuse(percentWarnings.front().message);
    }
    label.ingredients = ingredientList(recipe.tempWeights());
    if (!recipe.Allergens().empty()) {
        label.allergens = "Contains: " + recipe.Allergens();
    }

    label.warnings = valueWarnings(book, fibreShown, label.ingredientNames);
    if (!book.missing().empty()) {
        LabelWarning w;
        w.kind = WarningKind::MissingIngredient;
        std::vector<std::string> ids;
        for (std::int64_t id : book.missing()) {
            ids.push_back(std::to_string(id));
        }
        w.text = "Lines of sub-recipes name ingredients that no longer exist (ids " +
                 joinNames(std::vector<std::string_view>(ids.begin(), ids.end())) +
                 "); they add nothing.";
        label.warnings.push_back(std::move(w));
    }
    if (!recipe.unquantifiedList().empty()) {
        LabelWarning w;
        w.kind = WarningKind::Unquantified;
        w.text = "Values not determined or estimated:\r\n" + recipe.unquantifiedList();
        label.warnings.push_back(std::move(w));
    }
    outcome.label = std::move(label);
    return outcome;
}

}  // namespace almanor::reports::label
