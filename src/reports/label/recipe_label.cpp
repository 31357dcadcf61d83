#include "reports/label/recipe_label.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <utility>

#include "calc/messages.h"
#include "data/text.h"
#include "reports/label/approx.h"
#include "reports/label/ingredientbook.h"
#include "reports/label/label_amounts.h"
#include "reports/label/label_warnings.h"
#include "reports/label/linebook.h"

namespace almanor::reports::label {

namespace {

LabelOutcome refused(data::TextSource text) {
    LabelOutcome outcome;
    outcome.wording = data::message(text);
    outcome.refusal = outcome.wording.english();
    return outcome;
}

// A refusal the calculation words.
LabelOutcome refused(std::string_view text) {
    LabelOutcome outcome;
    outcome.refusal = std::string(text);
    return outcome;
}

Figure percentFigureOf(Nutrient n, const Exact& amount) {
    // Callers must have checked that the nutrient has a reference intake; for fibre there would be
    // no figure to dereference.
    return *referenceIntakePercent(n, amount);
}

// Whether any ingredient has a value for fibre: the declaration shows it then.
bool fibreShownBy(const IngredientBook& book) {
    for (std::size_t i = 0; i < book.order().size(); ++i) {
        if (hasValue(book.facts(i).first[InFibre])) {
            return true;
        }
    }
    return false;
}

// The declaration's lines from the amounts; false when a figure comes to
// less than nothing.
bool declareLines(Label& label, const Amounts& amounts, bool fibreShown) {
    label.lines.reserve(kDeclarationOrder.size());
    for (Nutrient n : kDeclarationOrder) {
        if (n == Nutrient::Fibre && !fibreShown) {
            continue;
        }
        const Exact& a = amounts.per100[positionOf(n)];
        if (sgn(a) < 0) {
            return false;
        }
        DeclarationLine line;
        line.nutrient = n;
        line.per100 = declaredFigure(n, a);
        if (referenceIntake(n)) {
            line.riPer100 = percentFigureOf(n, a);
        }
        if (label.portionGrams) {
            const Exact& portion = amounts.perPortion[positionOf(n)];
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
    return true;
}

// The front-of-pack levels from the declaration's lines.
void levelFrontOfPack(Label& label) {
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
}

// A name as a sentence shows it (on one line, without bold marks), added to `out`.
void appendPlainName(std::string& out, std::string_view name) {
    if (std::none_of(name.begin(), name.end(),
                     [](char c) { return c == '^' || c == '\r' || c == '\n' || c == '\t'; }) &&
        name.find("  ") == std::string_view::npos) {
        out += data::trimBlanks(name);
        return;
    }
    std::string plain;
    plain.reserve(name.size());
    for (const char c : name) {
        if (c == '^') {
            continue;
        }
        const char shown = c == '\r' || c == '\n' || c == '\t' ? ' ' : c;
        if (shown != ' ' || (!plain.empty() && plain.back() != ' ')) {
            plain.push_back(shown);
        }
    }
    out += data::trimBlanks(plain);
}

std::string plainName(std::string_view name) {
    std::string out;
    appendPlainName(out, name);
    return out;
}

// A warning about a component of the ingredient list, its wording built in
// place: the component's name, then `detail` where there is one.
LabelWarning componentWarning(WarningKind kind, data::TextSource text, std::string_view name,
                              std::string* detail = nullptr) {
    LabelWarning w;
    w.kind = kind;
    w.component = plainName(name);
    w.wording.source = text;
    w.wording.arguments.reserve(detail != nullptr ? 2 : 1);
    w.wording.arguments.push_back(w.component);
    if (detail != nullptr) {
        w.wording.arguments.push_back(std::move(*detail));
    }
    w.text = w.wording.english();
    return w;
}

// The warning that the ingredient list adds `words` to a component's
// declaration, naming them as joinNames joins them.
LabelWarning allergensAddedWarning(std::string_view name, std::span<const std::string> words) {
    std::string detail;
    std::size_t size = 0;
    for (const std::string& word : words) {
        size += word.size() + 5;  // and what comes before it, at most " and "
    }
    detail.reserve(size);
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (i > 0) {
            detail += i + 1 == words.size() ? " and " : ", ";
        }
        appendPlainName(detail, words[i]);
    }
    return componentWarning(WarningKind::AllergensAdded, kAllergensAdded, name, &detail);
}

// The refusal of a recipe that includes itself, naming the recipe.
LabelOutcome refusedCycle(calc::CalcDataSource& source, const LabelRecipe& row,
                          std::int64_t repeated) {
    LabelOutcome outcome;
    std::string repeatedName;
    if (repeated != row.id) {
        if (const calc::RecipeRecord* r = source.recipeRow(repeated)) {
            repeatedName = plainName(r->name);
        }
    }
    outcome.wording = repeatedName.empty()
                          ? data::message(kRecipeIncludesItself, {plainName(row.name)})
                          : data::message(kSubRecipeIncludesItself,
                                          {std::move(repeatedName), plainName(row.name)});
    outcome.refusal = outcome.wording.english();
    return outcome;
}

// The ingredient list, and its warnings: a component under the label's share
// takes its short declaration, every other its full one; allergen words the
// declaration lacks are added. Its warnings are appended to `warnings`.
std::string listIngredients(calc::Recipe& recipe, const Exact& shortBelow,
                            std::vector<LabelWarning>& warnings) {
    const std::vector<calc::TempWeightRow>& rows = recipe.tempWeights();
    calc::Int128 sum = 0;
    bool summed = true;
    for (const calc::TempWeightRow& r : rows) {
        summed = summed && !__builtin_add_overflow(sum, r.exactWeight.raw(), &sum);
    }
    Exact total = summed ? exactOf(sum) : Exact();
    for (std::size_t i = 0; !summed && i < rows.size(); ++i) {
        total += exactOf(rows[i].exactWeight.raw());
    }
    // The weight under which a share is small, in units of the last place;
    // rows near it are compared exactly.
    const Exact cut = shortBelow * total / 100;
    const double cutRaw = Exact(cut * Exact(static_cast<long>(calc::Decimal::kScale))).get_d();
    const auto under = [&](const calc::TempWeightRow& r) {
        const auto raw = static_cast<double>(r.exactWeight.raw());
        if (raw < cutRaw - std::fabs(cutRaw) * 1e-9 - 1) {
            return true;
        }
        if (raw > cutRaw + std::fabs(cutRaw) * 1e-9 + 1) {
            return false;
        }
        return exactOf(r.exactWeight.raw()) < cut;
    };
    std::string text = "Ingredients: ";
    std::size_t size = text.size();
    for (const calc::TempWeightRow& r : rows) {
        size += r.declare.size() + r.name.size() + 20;
    }
    text.reserve(size);
    // Room for a warning a component, and the label's last two.
    warnings.reserve(warnings.size() + rows.size() + 2);
    bool first = true;
    for (const calc::TempWeightRow& r : rows) {
        const bool small = !r.overflow && sgn(total) > 0 && under(r);
        ListedComponent c;
        calc::ComponentDeclaration d;
        if (r.declared && r.shortDeclaration == small) {
            // As the percentages chose it.
            c.name = r.name;
            c.declaration = std::string_view(r.declare).substr(0, r.declaredLength);
            c.addedAllergens = r.addedAllergens;
        } else {
            d = recipe.declarationOf(r, small);
            c.name = d.found ? std::string_view(d.name) : std::string_view(r.name);
            c.declaration = d.text;
            c.addedAllergens = d.addedAllergens;
        }
        c.percent = r.percent;
        c.overflow = r.overflow;
        if (!c.addedAllergens.empty()) {
            warnings.push_back(allergensAddedWarning(c.name, c.addedAllergens));
        }
        if (!first) {
            text += ", ";
        }
        first = false;
        if (appendComponentEntry(text, c)) {
            warnings.push_back(
                componentWarning(WarningKind::UnnamedCompound, kUnnamedCompound, c.name));
        }
    }
    return text;
}

}  // namespace

const DeclarationLine* Label::line(Nutrient n) const {
    for (const DeclarationLine& l : lines) {
        if (l.nutrient == n) {
            return &l;
        }
    }
    // The result for a nutrient the label leaves out, such as fibre when no ingredient has a value
    // for it.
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

LabelOutcome makeLabel(calc::CalcDataSource& source, calc::Recipe& recipe, const LabelRecipe& row,
                       const LabelRequest& request) {
    std::vector<calc::RecipeLine> lines;
    source.editorLines(lines);
    std::erase_if(lines, [](const calc::RecipeLine& l) { return l.deleted; });
    if (lines.empty()) {
        return refused(kNoLines);
    }

    const std::vector<calc::CalcWarning>& calcWarnings = recipe.calcValues(row.id, true);
    if (!calcWarnings.empty()) {
        // A cut cycle, a number too large or a weight below zero leaves figures
        // that are not the recipe's: no label rests on them.
        if (calcWarnings.front().code == calc::CalcWarningCode::RecipeContainsItself) {
            return refusedCycle(source, row, calcWarnings.front().recipeId);
        }
        return refused(calcWarnings.front().message);
    }
    if (recipe.weightOverflow()) {
        return refused(calc::kRecipeNumberTooLarge);
    }

    IngredientBook book(source, &recipe);
    LineBook lineBook(recipe);
    const bool badServings = request.portion == PortionChoice::Servings && row.servings < 1;
    const bool badGrams = request.portion == PortionChoice::Grams && sgn(request.portionGrams) <= 0;
    const Amounts amounts =
        labelAmounts(book, lineBook, lines, row, request, badServings || badGrams);
    if (book.tooLarge()) {
        return refused(calc::kRecipeNumberTooLarge);
    }
    if (sgn(amounts.weight) == 0) {
        return refused(kNoWeight);
    }
    if (sgn(amounts.weight) < 0) {
        return refused(kNegativeWeight);
    }
    if (badServings) {
        LabelOutcome outcome;
        outcome.wording = data::message(kNoServings, {decimalText(row.servings)});
        outcome.refusal = outcome.wording.english();
        return outcome;
    }
    if (badGrams) {
        return refused(kBadPortion);
    }

    Label label;
    label.recipeId = row.id;
    label.name = row.name;
    label.kind = productKind(row.productType);
    label.weight = amounts.weight;
    label.servings = row.servings;
    label.portionChoice = request.portion;
    label.portionGrams = amounts.portionGrams;
    label.exactValues = amounts.exact;

    const bool fibreShown = fibreShownBy(book);
    if (!declareLines(label, amounts, fibreShown)) {
        return refused(kNegativeFigure);
    }
    levelFrontOfPack(label);

    const std::vector<calc::CalcWarning>& percentWarnings = recipe.calcPercents(row.id, false);
    if (!percentWarnings.empty()) {
        return refused(percentWarnings.front().message);
    }
    // The values' warnings, then the ingredient list's, each put in place once.
    label.warnings = valueWarnings(book, fibreShown, label.ingredientNames);
    label.ingredients = listIngredients(recipe, request.shortDeclarationBelow, label.warnings);
    if (!recipe.allergenText().empty()) {
        label.allergens = "Contains: " + recipe.allergenText();
    }
    if (!book.missing().empty()) {
        label.warnings.push_back(missingIngredientsWarning(book.missing()));
    }
    if (!recipe.unquantifiedList().empty()) {
        label.warnings.push_back(unquantifiedWarning(recipe.unquantifiedList()));
    }
    LabelOutcome outcome;
    outcome.label = std::move(label);
    return outcome;
}

}  // namespace almanor::reports::label
