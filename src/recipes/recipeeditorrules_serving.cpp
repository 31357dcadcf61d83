// The recipe editor's rules, the serving panel: portions, product type
// and the serving description of the loaded recipe; in the US panel the same
// `servings` holds the serving size weight in grams.
#include "recipes/recipeeditorrules.h"

#include "calc/data_source.h"
#include "recipes/cursor_place.h"
#include "recipes/texts.h"
#include "ui/interaction.h"

namespace almanor::recipes {

// Zero stands for no recipe, no row or nothing stored, and the panel shows it as blank.
double RecipeEditorRules::servings() const {
    return loadedId_ != 0 && !recipes_->eof() ? recipes_->number("servings") : 0.0;
}

int RecipeEditorRules::prodType() const {
    return loadedId_ != 0 && !recipes_->eof() ? static_cast<int>(recipes_->integer("prodtype")) : 0;
}

QString RecipeEditorRules::servText() const {
    return loadedId_ != 0 && !recipes_->eof() ? withoutTrailingBlanks(recipes_->text("servtext"))
                                              : QString();
}

// The common path for the panel's fields. The recipe cursor is positioned first, since the write
// goes to its current row. A failed write is reported and announces nothing; after a good one the
// notifier, if there is one, gets the row before servingChanged is sent.
template <typename V>
void RecipeEditorRules::setServingField(const char* field, V value) {
    if (!positionRecipe()) {
        return;
    }
    if (auto status = recipes_->replace(field, data::Value(value)); !status) {
        return fail(status.error(), "serving panel");
    }
    if (notifier_ != nullptr) {
        notifier_->announceRowChanged(QString::fromStdString(recipes_->alias()), recipes_->recno());
    }
    emit servingChanged();
}

// Setting the same value writes nothing, so the recipe does not count as changed.
void RecipeEditorRules::setServings(double value) {
    if (loadedId_ != 0 && servings() != value) {
        setServingField("servings", value);
    }
}

void RecipeEditorRules::setProdType(int value) {
    if (loadedId_ != 0 && prodType() != value) {
        setServingField("prodtype", static_cast<double>(value));
    }
}

// Blanks at the end are left out of the comparison, so typing just a space after the text is no
// change. When there is another change, the text is written as typed.
void RecipeEditorRules::setServText(const QString& value) {
    if (loadedId_ != 0 && servText() != withoutTrailingBlanks(value)) {
        setServingField("servtext", value.toStdString());
    }
}

// A stored value of 0 or below gives an empty box instead of a number.
QString RecipeEditorRules::servingWeightText() const {
    const double stored = servings();
    return stored > 0 ? amountText(stored) : QString();
}

// Leaves the reading to parseAmount and swaps its message for one about the serving weight. The
// cases are told apart by comparing the message texts, so those texts must stay different from
// each other. A plain 0 is a valid amount but is refused here, and -5 gets the same message as 0.
std::variant<std::int64_t, QString> RecipeEditorRules::parseServingWeight(const QString& typed) {
    const auto parsed = parseAmount(typed);
    if (const auto* message = std::get_if<QString>(&parsed)) {
        if (*message == texts::amountNegative()) {
            return texts::servingWeightNotAboveZero();
        }
        if (*message == texts::amountTooLarge()) {
            return texts::servingWeightTooLarge();
        }
        if (*message == texts::amountDecimals()) {
            return texts::servingWeightDecimals();
        }
        return texts::servingWeightNotNumber();
    }
    if (std::get<std::int64_t>(parsed) <= 0) {
        return texts::servingWeightNotAboveZero();
    }
    return parsed;
}

// True also covers a weight that equals the stored one, which is compared in hundredths and not
// written again. False means no recipe is loaded or the entry was refused with a warning.
bool RecipeEditorRules::setServingWeight(const QString& typed) {
    if (loadedId_ == 0) {
        return false;
    }
    const auto parsed = parseServingWeight(typed);
    if (const auto* message = std::get_if<QString>(&parsed)) {
        app::ui().beep();
        app::ui().warning(texts::badServingWeightTitle(), *message);
        return false;
    }
    const std::int64_t hundredths = std::get<std::int64_t>(parsed);
    if (calc::quantityFromStored(servings()) != hundredths) {
        setServingField("servings", calc::quantityToStored(hundredths));
    }
    return true;
}

}  // namespace almanor::recipes
