// The recipe editor's rules, the calculation: the values and percentages
// of the loaded recipe, the totals row, and the result windows kept in step.
#include "recipes/recipeeditorrules.h"

#include "calc/messages.h"
#include "data/cursorguard.h"
#include "data/nutrients.h"
#include "recipes/texts.h"
#include "ui/interaction.h"

namespace almanor::recipes {

// Works out the values again only when calcIsValid is false, so a caller that wants fresh figures
// clears that flag first, as suggestUpdate does. With neither result window open it does nothing
// and sends no signal.
void RecipeEditorRules::refreshOpenResults() {
    if (!totalsShown_ && !percentsShown_) {
        return;
    }
    if (!calcIsValid) {
        calcValues();
    }
    if (percentsShown_) {
        calcPercents();
    }
    emit resultsChanged();
}

// A warning is told apart by its code together with its recipe id. The insert into warned_ fails
// for a pair already there, so repeated calculations do not show the same message again.
void RecipeEditorRules::showWarnings(const std::vector<calc::CalcWarning>& warnings) {
    for (const calc::CalcWarning& warning : warnings) {
        if (!warned_.insert({static_cast<int>(warning.code), warning.recipeId}).second) {
            continue;
        }
        QString text = QString::fromUtf8(warning.message.data(),
                                         static_cast<qsizetype>(warning.message.size()));
        if (warning.code == calc::CalcWarningCode::RecipeContainsItself) {
            text += QStringLiteral("\n\n") + storedRecipeName(warning.recipeId);
        }
        app::ui().warning(texts::calcWarningTitle(recipeName_), text);
    }
}

// The source is refreshed before the calculation, and its read status is asked again afterwards,
// because calcValues on the recipe returns warnings and no read errors. Either failure returns
// before the flag is set and before the totals row is touched. The row is filled before the
// warnings, so it already holds the new totals while a message waits.
void RecipeEditorRules::calcValues() {
    if (auto status = source_->refresh(); !status) {
        return fail(status.error(), "CalcValues");
    }
    const std::vector<calc::CalcWarning>& warnings = recipe_->calcValues(loadedId_, true);
    if (auto status = source_->readStatus(); !status) {
        return fail(status.error(), "CalcValues");
    }
    calcIsValid = true;
    copyTotals();
    showWarnings(warnings);
}

void RecipeEditorRules::checkStoredReads(const char* method) {
    if (auto status = source_->readStatus(); !status) {
        fail(status.error(), method);
    }
}

// A row number of 0 means there is no totals row. The null test has to come first, since the later
// tests use the cursor.
bool RecipeEditorRules::positionTotals() {
    return totals_ != nullptr && totalsRow_ != 0 && totals_->goRecord(totalsRow_) &&
           !totals_->eof();
}

void RecipeEditorRules::copyTotals() {
    if (!positionTotals()) {
        return;
    }
    // Field by field in position order; the name is the recipe's.
    const std::vector<std::string>& totals = recipe_->fieldTotals();
    for (std::size_t i = 0; i < totals.size() && i < data::kNutrientFields.size(); ++i) {
        // One look-up of the field by name, for the comparison and the write.
        const std::string_view field = data::kNutrientFields[i].name;
        const int index = totals_->fieldIndex(field);
        // Values are compared as text, and a field that already holds the total is not written
        // again.
        if (index >= 0 && data::valueText(totals_->value(index)) == totals[i]) {
            continue;
        }
        auto status = index >= 0 ? totals_->replace(index, data::Value(totals[i]))
                                 : totals_->replace(field, data::Value(totals[i]));
        if (!status) {
            return fail(status.error(), "CalcValues");
        }
    }
    if (auto status = totals_->replace("name", data::Value(recipeName_.toStdString())); !status) {
        return fail(status.error(), "CalcValues");
    }
}

// Percentages build on the values, so these are calculated first when they are out of date. No
// signal is sent from here: the caller emits resultsChanged or opens the window itself.
void RecipeEditorRules::calcPercents() {
    if (!calcIsValid) {
        calcValues();
    }
    const std::vector<calc::CalcWarning>& warnings = recipe_->calcPercents(loadedId_, false);
    if (auto status = source_->readStatus(); !status) {
        return fail(status.error(), "CalcPercents");
    }
    showWarnings(warnings);
}

// Calculates every time, whatever calcIsValid says. With no result window open it returns at once,
// which leaves the flag as the caller set it and puts the work off until the values are asked for.
void RecipeEditorRules::updateResultWindows() {
    if (!totalsShown_ && !percentsShown_) {
        return;
    }
    const data::CursorGuard keep(*lines_);
    calcValues();
    if (percentsShown_) {
        calcPercents();
    }
    emit resultsChanged();
}

}  // namespace almanor::recipes
