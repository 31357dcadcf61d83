#include "reports/label/recipe_label.h"

#include <utility>

#include "calc/messages.h"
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
        return refused(calcWarnings.front().message);
    }
    if (recipe.weightOverflow()) {
        return refused(calc::kRecipeNumberTooLarge);
    }

    IngredientBook book(source);
    LineBook lineBook(recipe);
    const bool badServings = request.portion == PortionChoice::Servings && sgn(row.servings) <= 0;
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
        return refused(kNoServings);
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
    label.ingredients = ingredientList(recipe.tempWeights());
    if (!recipe.allergenText().empty()) {
        label.allergens = "Contains: " + recipe.allergenText();
    }

    label.warnings = valueWarnings(book, fibreShown, label.ingredientNames);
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
