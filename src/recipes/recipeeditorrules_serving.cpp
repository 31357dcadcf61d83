// The recipe editor's rules, the serving panel: portions, product type
// and the serving description of the loaded recipe.
#include "recipes/recipeeditorrules.h"

#include "recipes/cursor_place.h"

namespace almanor::recipes {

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

void RecipeEditorRules::setServText(const QString& value) {
    if (loadedId_ != 0 && servText() != withoutTrailingBlanks(value)) {
        setServingField("servtext", value.toStdString());
    }
}

}  // namespace almanor::recipes
