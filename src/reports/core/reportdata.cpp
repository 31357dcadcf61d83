/*
 * Turns calculation results into the strings that the recipe and ingredient reports print. Both
 * builders walk one table of sections, look up each field's slot in a vector of value texts and
 * keep a section only if it got a row. The recipe builder works on the caller's Recipe object: it
 * recalculates with units on, reads the results, then recalculates with the earlier settings, so
 * its reads must stay between the two passes. The ingredient builder changes only its own copy of
 * the values. Portion figures are worked out from the finished total texts.
 */
#include "reports/core/reportdata.h"

#include <array>
#include <cmath>
#include <optional>
#include <utility>

#include "calc/energy.h"
#include "calc/value_text.h"
#include "data/nutrients.h"
#include "data/text.h"
#include "reports/core/value_notes.h"

namespace almanor::reports {

namespace {

// One section: its heading and the field names of its rows, in printing order. The views point at
// string literals, which live as long as the program; text built at run time would need an owner.
struct GroupDef {
    std::string_view title;
    std::vector<std::string_view> fields;
};

// The report's sections, in the order of the ingredient editor's pages.
const std::vector<GroupDef>& groupDefs() {
    // Built once, at the first call, and shared by both reports. Each name here is passed to
    // position(), so it has to be one that data::nutrientPosition knows.
    static const std::vector<GroupDef> defs{
        {"Energy and Proximates",
         {"kj", "kcals", "prot", "fat", "satfod", "monofod", "polyfod", "transfat", "cho", "totsug",
          "addsug", "star", "engfib", "aoacfib", "chol", "water", "totnit", "alco"}},
        {"Vitamins",
         {"ret", "carequ", "vitd", "vite", "vitk1", "thia", "ribo", "niac", "tryp60", "vitb6",
          "vitb12", "folt", "panto", "biot", "vitc"}},
        {"Inorganic", {"na", "k", "ca", "mg", "p", "fe", "cu", "zn", "cl", "mn", "se", "i"}},
        {"Sugars, Carotenoids, Tocopherols and Phytosterols",
         {"gluc", "fruct", "sucr", "malt", "lact", "acar", "bcar", "crypt", "atoph", "btoph",
          "gtoph", "dtoph", "brasphyto", "camphyto", "stigphyto", "bsitphyto", "d5aven",
          "ocholphyto", "totalphyto"}},
        {"Labelling Values", {"lprot", "lcho", "lstar", "ltotsug", "lkj", "lkcals"}},
    };
    return defs;
}

// Shown on every report, whatever their value: the values of a nutrition label.
bool isKeyField(std::string_view field) {
    // Eight of these fields are in the first section and "na" is in "Inorganic", so those two
    // sections print even when all their values are blank.
    static constexpr std::array<std::string_view, 9> kKey{
        "kj", "kcals", "prot", "fat", "satfod", "cho", "totsug", "aoacfib", "na"};
    for (std::string_view k : kKey) {
        if (k == field) {
            return true;
        }
    }
    return false;
}

// Empty, or a plain zero (no qualifier, not "not determined"): nothing to show.
bool isNothing(std::string_view text) {
    text = data::trimBlanks(text);
    if (text.empty()) {
        return true;
    }
    // Anything that doesn't start with a digit, such as "Tr" or a bracketed figure, carries
    // information even if its amount is zero, and so does "0*". These stay in the report, while
    // "0" and "0.0" go on to the zero test.
    if (text.front() < '0' || text.front() > '9' || text.find('*') != std::string_view::npos) {
        return false;
    }
    const auto amount = calc::leadingNumber(text);
    return amount && amount->isZero();
}

// The result indexes the value vectors without a range check, and a negative position would turn
// into a huge index here.
std::size_t position(std::string_view field) {
    return static_cast<std::size_t>(data::nutrientPosition(field));
}

// The adjusted energy text with its unit, inside a closing bracket if any.
std::string withUnit(const std::string& text, std::string_view unit) {
    // The unit goes before the closing bracket: "(120)" with "kJ" becomes "(120kJ)", while "120"
    // becomes "120kJ".
    if (!text.empty() && (text.back() == ')' || text.back() == '>')) {
        return text.substr(0, text.size() - 1) + std::string(unit) + text.back();
    }
    return text + std::string(unit);
}

// Written by hand because std::to_string has no overload for 128-bit integers. The digits are
// taken from the last to the first, each inserted at the front.
std::string int128Text(calc::Int128 value) {
    if (value == 0) {
        return "0";
    }
    const bool negative = value < 0;
    std::string digits;
    while (value != 0) {
        // The remainder of a negative number is negative or zero, so the sign is dropped digit by
        // digit. Negating the whole value first would overflow for the smallest Int128. For -305
        // the digits come as 5, 0, 3 and the minus is added at the end.
        const auto digit = static_cast<int>(value % 10);
        digits.insert(digits.begin(), static_cast<char>('0' + (digit < 0 ? -digit : digit)));
        value /= 10;
    }
    return negative ? "-" + digits : digits;
}

// The report definition and the title of each kind, in ReportKind's order.
struct KindTexts {
    std::string_view name;
    std::string_view title;
};
// Indexed by the numeric value of ReportKind, so a new kind needs its entry at the matching place.
constexpr std::array<KindTexts, 3> kKindTexts = {{
    {"RECIPEEDIT", "Recipe Report"},
    {"FULLREPORT", "Full Recipe Report"},
    {"nutridat", "Ingredient Report"},
}};

// Portions per recipe as a Decimal, nullopt for none (0, below or not a number).
std::optional<calc::Decimal> portionsOf(double portions) {
    // Written as a negated comparison so that NaN is turned away too. The upper limit keeps the
    // multiplied value well within the range of std::llround.
    if (!(portions > 0) || portions > 1e9) {
        return std::nullopt;
    }
    // Stored with at most two decimals (a numeric field).
    return calc::Decimal::fromHundredths(std::llround(portions * 100));
}

}  // namespace

// Divides a total that is already formatted by the number of portions: takes the marker and sign
// off, divides the number, and has writeAmount put marker and unit back.
std::string perPortionText(std::string_view total, std::string_view unit, calc::Decimal portions) {
    std::string_view text = data::trimBlanks(total);
    // These have nothing to divide and come back trimmed but otherwise unchanged, as does any
    // total when portions is zero or negative.
    if (text.empty() || text == calc::kOverflowText || text == "Tr" || portions.sign() <= 0) {
        return std::string(text);
    }
    char type = calc::kTypePlain;
    // The leading marker is removed so that the number comes first, and is kept in type for the
    // result. What follows the number, a unit or closing bracket, can stay because only the
    // leading number is read.
    if (text.front() == calc::kTypeEstimated || text.front() == calc::kTypeBracketed) {
        type = text.front();
        text.remove_prefix(1);
    } else if (text.back() == '*') {
        type = calc::kTypeNotDetermined;
    }
    // The sign is set aside and put back at the end, so rounding works on the magnitude and -10
    // over 4 portions mirrors 10 over 4.
    const bool negative = !text.empty() && text.front() == '-';
    const std::optional<calc::Decimal> amount =
        calc::leadingNumber(negative ? text.substr(1) : text);
    // A text without a readable number gives the overflow text, not a zero that would look like a
    // real value.
    if (!amount) {
        return std::string(calc::kOverflowText);
    }
    // amount / portions, rounded once at the precision it is shown with.
    const int places = calc::isWholeNumberUnit(unit) ? 0 : 1;
    // The quotient is counted in the smallest unit shown, ones or tenths, and step is the raw
    // Decimal size of that unit.
    const calc::Int128 unitsPerOne = places == 0 ? 1 : 10;
    const calc::Int128 step = calc::Decimal::kScale / unitsPerOne;
    calc::Int128 shown = 0;
    // Both raw values carry the same scale, which cancels out, leaving a count of shown units. For
    // 10 over 4 portions with one decimal that is 10 * 10 / 4 = 25 tenths, and 25 * step is 2.5.
    if (!calc::mulDivRaw(amount->raw(), unitsPerOne, portions.raw(), shown)) {
        return std::string(calc::kOverflowText);
    }
    return calc::writeAmount(calc::Decimal::fromRaw((negative ? -shown : shown) * step), type,
                             unit);
}

std::string_view reportName(ReportKind kind) {
    // at() throws std::out_of_range for a kind that has no entry in the table, and so does the
    // lookup in reportTitle.
    return kKindTexts.at(static_cast<std::size_t>(kind)).name;
}

std::string_view reportTitle(ReportKind kind) {
    return kKindTexts.at(static_cast<std::size_t>(kind)).title;
}

std::string wholeText(calc::Decimal value) {
    return int128Text(value.roundedInteger());
}

std::string quantityText(std::int64_t hundredths) {
    const bool negative = hundredths < 0;
    // Subtracting from zero in unsigned arithmetic gives the right magnitude even for the smallest
    // int64, whose negation would overflow as a signed value.
    const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(hundredths)
                                             : static_cast<std::uint64_t>(hundredths);
    std::string text = std::to_string(magnitude / 100);
    const std::uint64_t cents = magnitude % 100;
    // Trailing zeros are left out: 1200 gives "12", 1250 gives "12.5" and 1205 gives "12.05".
    if (cents != 0) {
        text += '.';
        text += static_cast<char>('0' + cents / 10);
        if (cents % 10 != 0) {
            text += static_cast<char>('0' + cents % 10);
        }
    }
    return negative ? "-" + text : text;
}

// Recalculates the caller's recipe and source for recipeId, so earlier results held in the recipe
// are replaced. There is no guard object behind the restoring at the end: a new early return has
// to restore the settings as well.
RecipeReportData buildRecipeReport(calc::Recipe& recipe, calc::CalcDataSource& source,
                                   std::int64_t recipeId, std::string_view recipeName,
                                   ReportKind kind, FooterTexts footer, ServingData serving) {
    RecipeReportData data;
    data.kind = kind;
    data.recipeId = recipeId;
    data.footer = std::move(footer);
    data.recipeName = std::string(data::trimBlanksRight(recipeName));

    // Remembered so that the end of the method knows whether units have to be switched off again.
    const bool hadUnits = recipe.showUnits();
    if (!hadUnits) {
        recipe.setShowUnits(true);
    }
    recipe.calcValues(recipeId, true);
    const bool full = kind == ReportKind::Full;
    if (full) {
        recipe.calcPercents(recipeId, true);
    }

    // A copy, because the full report overwrites its two energy entries below. The per 100 and
    // unit texts are only bound by reference, so they must be read before the recipe is calculated
    // again.
    std::vector<std::string> totals = recipe.fieldTotals();
    const std::vector<std::string>& per100 = recipe.per100Totals();
    const std::vector<std::string>& units = recipe.unitStrings();
    const std::size_t kj = position("kj");
    const std::size_t kcals = position("kcals");
    if (full) {
        // Both figures are computed before either entry is overwritten. From here on the energy
        // fields, the portion figures and the nutrient rows all take the adjusted texts from
        // totals.
        const calc::EnergyTexts adjusted = calc::Recipe::adjustCalories(totals);
        totals[kj] = withUnit(adjusted.kj, units[kj]);
        totals[kcals] = withUnit(adjusted.kcal, units[kcals]);
    }
    data.energyKj = totals[kj];
    data.energyKcal = totals[kcals];
    data.per100Kj = per100[kj];
    data.per100Kcal = per100[kcals];
    // Without a usable number of portions, all portion fields, here and in the rows below, are
    // left unset.
    const std::optional<calc::Decimal> portions = portionsOf(serving.portions);
    if (portions) {
        data.portions = portions->toString();
        data.portionText = std::string(data::trimWhiteSpace(serving.description));
        data.portionWeight = recipe.weightOverflow()
                                 ? std::string(calc::kOverflowText)
                                 : perPortionText(recipe.totalWeight().toString(), "g", *portions);
        data.perPortionKj = perPortionText(totals[kj], units[kj], *portions);
        data.perPortionKcal = perPortionText(totals[kcals], units[kcals], *portions);
    }

    data.totalWeight = (recipe.weightOverflow() ? std::string(calc::kOverflowText)
                                                : wholeText(recipe.totalWeight())) +
                       "g";
    data.allergens = recipe.allergenText();
    data.allergensLine = "Allergens: " + data.allergens;
    data.unquantified = valueNotesText(recipe.unquantifiedList());

    std::vector<calc::RecipeLine> lines;
    source.editorLines(lines);
    for (const calc::RecipeLine& line : lines) {
        // The source still hands over lines marked as deleted; they must not be printed.
        if (line.deleted) {
            continue;
        }
        LineRow row;
        row.amount = quantityText(line.quan);
        row.unit = line.portion ? "Portions" : "Grammes";
        row.item = std::string(data::trimBlanksRight(line.name));
        row.isRecipe = line.itemisrecipe;
        // The full report marks each sub-recipe as expanded whatever the line says, in step with
        // the true passed to calcPercents above. Other kinds follow the line's own choice.
        row.expanded = line.itemisrecipe && (full || line.expandthis);
        data.lines.push_back(std::move(row));
    }

    for (const GroupDef& def : groupDefs()) {
        NutrientGroup group;
        group.title = std::string(def.title);
        for (std::string_view field : def.fields) {
            const std::size_t x = position(field);
            if (!isKeyField(field) && isNothing(totals[x])) {
                continue;
            }
            NutrientRow row;
            row.field = std::string(field);
            row.caption = std::string(data::trimBlanks(source.fieldCaption(field)));
            row.unit = units[x];
            row.value = totals[x];
            row.per100 = per100[x];
            if (portions) {
                row.perPortion = perPortionText(totals[x], units[x], *portions);
            }
            group.rows.push_back(std::move(row));
        }
        // A section whose rows were all skipped is left out, so no heading stands over an empty
        // table.
        if (!group.rows.empty()) {
            data.groups.push_back(std::move(group));
        }
    }

    if (full) {
        // These rows come from the calcPercents call that expands everything, so they have to be
        // copied before the call at the end replaces them.
        for (const calc::TempWeightRow& share : recipe.tempWeights()) {
            ShareRow row;
            row.name = std::string(data::trimBlanksRight(share.name));
            if (share.overflow) {
                row.weight = std::string(calc::kOverflowText);
                row.percent = row.weight;
            } else {
                row.weight = wholeText(share.weight);
                // A zero percentage prints as "<1", because the ingredient is in the recipe and
                // "0" would suggest that it is not.
                row.percent = share.percent.isZero() ? "<1" : wholeText(share.percent);
            }
            row.declaration = std::string(data::trimWhiteSpace(share.declare));
            data.ingredients.push_back(std::move(row));
        }
    }
    // The recipe's results as every other screen reads them: without units
    // where they had none, the percentages with each line's own expand choice.
    if (!hadUnits) {
        recipe.setShowUnits(false);
        // Switching the flag back isn't enough: the texts were written with units, so they are
        // calculated again. As in the first pass, values come before percentages.
        recipe.calcValues(recipeId, true);
    }
    if (full) {
        recipe.calcPercents(recipeId, false);
    }
    return data;
}

IngredientReportData buildIngredientReport(const IngredientInput& input, FieldCatalogue& catalogue,
                                           FooterTexts footer) {
    IngredientReportData data;
    data.footer = std::move(footer);
    data.name = std::string(data::trimBlanksRight(input.name));
    data.shortDeclaration = std::string(data::trimWhiteSpace(input.shortDeclaration));
    data.fullDeclaration = std::string(data::trimWhiteSpace(input.fullDeclaration));
    data.allergens = input.allergens;
    std::vector<std::string> values = input.values;
    // Shorter input is padded with empty texts and longer input is cut, so the positions used
    // below exist even for an incomplete list.
    values.resize(calc::kFieldCount);
    // The energy, labelling and phytosterol calculations run before the derived texts are stored
    // below, so none of them picks up a figure stored there.
    const calc::EnergyTexts energy = calc::energyTexts(values);
    data.energyKj = energy.kj;
    data.energyKcal = energy.kcal;
    const calc::EnergyTexts labelling = calc::calcLabelValues(values);
    data.labelEnergyKj = labelling.kj;
    data.labelEnergyKcal = labelling.kcal;
    data.totalPhytosterols = calc::calcTotalPhytosterols(values);
    // The derived values print as the editor computes them.
    values[position("kj")] = data.energyKj;
    // Whatever the input held in these derived slots is replaced, so the rows agree with the
    // separate energy fields of the report.
    values[position("kcals")] = data.energyKcal;
    values[position("lkj")] = data.labelEnergyKj;
    values[position("lkcals")] = data.labelEnergyKcal;
    values[position("totalphyto")] = data.totalPhytosterols;

    for (const GroupDef& def : groupDefs()) {
        NutrientGroup group;
        group.title = std::string(def.title);
        for (std::string_view field : def.fields) {
            const std::size_t x = position(field);
            const std::string_view text = data::trimBlanks(values[x]);
            // Only blank values are skipped here. An entered "0" is printed, whereas the recipe
            // report drops a plain zero outside the key fields.
            if (!isKeyField(field) && text.empty()) {
                continue;
            }
            NutrientRow row;
            row.field = std::string(field);
            row.caption = std::string(data::trimBlanks(catalogue.caption(field)));
            row.unit = std::string(data::trimBlanks(catalogue.unit(field)));
            row.value = std::string(text);
            group.rows.push_back(std::move(row));
        }
        if (!group.rows.empty()) {
            data.groups.push_back(std::move(group));
        }
    }
    return data;
}

}  // namespace almanor::reports
