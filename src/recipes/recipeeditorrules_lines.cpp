// The recipe editor's rules, the lines of the grid: typed amounts, the
// unit, the expansion, deletion, and the drops from the trees.
#include "recipes/recipeeditorrules.h"

#include <QRegularExpression>

#include "recipes/texts.h"
#include "ui/interaction.h"

namespace almanor::recipes {

// Record number 0 means no line, which is also what the window passes when no row is current. On
// success the line cursor stands on the row, and the callers then read and write through it.
bool RecipeEditorRules::goLine(std::int64_t recno) {
    return recno != 0 && lines_->goRecord(recno) && !lines_->eof();
}

// The flag is cleared before the result windows are updated: with none open, updateResultWindows
// returns early and the cleared flag is what brings the calculation about later.
void RecipeEditorRules::lineWasChanged() {
    announceLine();
    calcIsValid = false;
    updateResultWindows();
}

// Works in whole hundredths so that no binary rounding shows, and drops a trailing zero: 200 gives
// 2, 150 gives 1.5 and 205 gives 2.05.
QString RecipeEditorRules::amountText(double quan) {
    const std::int64_t hundredths = calc::quantityFromStored(quan);
    QString text = QString::number(hundredths / 100);
    if (hundredths % 100 != 0) {
        // The remainder takes the sign of the number, so it is turned positive before it is
        // written after the point.
        const std::int64_t rest = hundredths % 100 < 0 ? -(hundredths % 100) : hundredths % 100;
        QString decimals = QStringLiteral("%1").arg(rest, 2, 10, QLatin1Char('0'));
        if (decimals.endsWith(QLatin1Char('0'))) {
            decimals.chop(1);
        }
        // Dividing -50 by 100 gives 0 and loses the sign, so it is put back by hand and the result
        // reads -0.5.
        if (hundredths < 0 && hundredths / 100 == 0) {
            text = QStringLiteral("-0");
        }
        text += QLatin1Char('.') + decimals;
    }
    return text;
}

// Returns the amount in hundredths, or the message that says why it was refused. Digits may be
// missing on one side of the point but not on both: .5 and 5. are accepted, a single point is not.
// For 007.250 the whole part becomes 7, the decimals 25, and the result is 725.
std::variant<std::int64_t, QString> RecipeEditorRules::parseAmount(const QString& typed) {
    const QString text = typed.trimmed();
    static const QRegularExpression number(QStringLiteral("^([+-]?)(\\d*)(?:\\.(\\d*))?$"));
    const QRegularExpressionMatch match = number.match(text);
    if (!match.hasMatch() || (match.captured(2).isEmpty() && match.captured(3).isEmpty())) {
        return texts::amountNotNumber();
    }
    QString whole = match.captured(2);
    QString decimals = match.captured(3);
    // Zeros at the end go before the decimals are counted, so 1.500 is accepted while 1.505 is
    // refused.
    while (decimals.endsWith(QLatin1Char('0'))) {
        decimals.chop(1);
    }
    while (whole.size() > 1 && whole.startsWith(QLatin1Char('0'))) {
        whole.remove(0, 1);
    }
    if (decimals.size() > 2) {
        return texts::amountDecimals();
    }
    // Leading zeros are gone by now, so this counts digits that matter. The test comes before the
    // conversion, which therefore cannot overflow on a very long entry.
    if (whole.size() > 5) {
        return match.captured(1) == QStringLiteral("-") ? texts::amountNegative()
                                                        : texts::amountTooLarge();
    }
    // Filled up to two digits so that .5 counts as 50 hundredths and not as 5.
    decimals = decimals.leftJustified(2, QLatin1Char('0'));
    const std::int64_t hundredths = whole.toLongLong() * 100 + decimals.toLongLong();
    // A minus sign before zero is let through, and -0 is taken as 0.
    if (match.captured(1) == QStringLiteral("-") && hundredths != 0) {
        return texts::amountNegative();
    }
    if (hundredths > kMaxAmount) {
        return texts::amountTooLarge();
    }
    return hundredths;
}

// True means the line holds the typed amount, whether or not a write was needed. Comparing in
// hundredths keeps an unchanged amount from marking the line as changed and starting a
// calculation.
bool RecipeEditorRules::setAmount(std::int64_t recno, const QString& text) {
    if (!goLine(recno)) {
        return false;
    }
    const auto parsed = parseAmount(text);
    if (const auto* message = std::get_if<QString>(&parsed)) {
        app::ui().beep();
        app::ui().warning(texts::badAmountTitle(), *message);
        return false;
    }
    const std::int64_t hundredths = std::get<std::int64_t>(parsed);
    if (calc::quantityFromStored(lines_->number("quan")) == hundredths) {
        return true;
    }
    if (auto status = lines_->replace("quan", data::Value(calc::quantityToStored(hundredths)));
        !status) {
        app::ui().beep();
        app::ui().warning(texts::badAmountTitle(), texts::amountTooLarge());
        return false;
    }
    lineWasChanged();
    return true;
}

// The portion flag can be switched on recipe lines alone; on an ingredient line there is a beep
// and nothing is written.
void RecipeEditorRules::toggleUnit(std::int64_t recno) {
    if (!goLine(recno)) {
        return;
    }
    if (!lines_->logical("itemisrecipe")) {
        app::ui().beep();
        return;
    }
    if (auto status = lines_->replace("portion", data::Value(!lines_->logical("portion")));
        !status) {
        return fail(status.error(), "toggleUnit");
    }
    lineWasChanged();
}

// Does nothing when the line already has the wanted state, so no pending change arises from it.
void RecipeEditorRules::setExpand(std::int64_t recno, bool on) {
    if (!goLine(recno) || !lines_->logical("itemisrecipe") || lines_->logical("expandthis") == on) {
        return;
    }
    if (auto status = lines_->replace("expandthis", data::Value(on)); !status) {
        return fail(status.error(), "setExpand");
    }
    lineWasChanged();
}

// Deleting only marks the line, so a second call takes the mark away again.
void RecipeEditorRules::toggleDeleted(std::int64_t recno) {
    if (!goLine(recno)) {
        return;
    }
    auto status = lines_->deleted() ? lines_->recall() : lines_->deleteRow();
    if (!status) {
        return fail(status.error(), "toggleDeleted");
    }
    lineWasChanged();
}

// Unlike toggleDeleted, this never brings a line back: for a line already marked it does nothing.
void RecipeEditorRules::deleteLine(std::int64_t recno) {
    if (!goLine(recno) || lines_->deleted()) {
        return;
    }
    if (auto status = lines_->deleteRow(); !status) {
        return fail(status.error(), "deleteLine");
    }
    lineWasChanged();
}

// All the tests come before the append, so a refused drop leaves no half-filled line behind. The
// first letter of the key tells the kind and the rest is the id: R12 is recipe 12. Keys that begin
// with A are refused, and other letters are taken as ingredients.
bool RecipeEditorRules::drop(const QString& treeId, const QString& key, const QString& text) {
    if (treeId != kRecipeTreeId && treeId != kIngredientTreeId) {
        app::ui().beep();
        return false;
    }
    if (key.isEmpty() || key.startsWith(QLatin1Char('A')) || loadedId_ == 0) {
        app::ui().beep();
        return false;
    }
    // Cleared before the remaining tests, so even a drop refused by one of them makes the next
    // request for values calculate afresh.
    calcIsValid = false;
    const bool isRecipe = key.startsWith(QLatin1Char('R'));
    const std::int64_t itemId = key.mid(1).toLongLong();
    if (isAlreadyHere(isRecipe, itemId, text)) {
        return false;
    }
    if (neighbours_.isOkToEdit && !neighbours_.isOkToEdit(treeId, key)) {
        return false;
    }
    if (isRecipe) {
        // The tree may just have saved: the users are read afresh.
        fillUsers();
        if (checkConflict(itemId, text)) {
            return false;
        }
    }
    // The id is fetched before the row is appended, so a failure here leaves the lines untouched.
    auto id = workspace_.nextId(lines_->baseTable());
    if (!id) {
        fail(id.error(), "drop");
        return false;
    }
    if (auto status = lines_->append(); !status) {
        fail(status.error(), "drop");
        return false;
    }
    for (auto [field, value] : std::initializer_list<std::pair<const char*, data::Value>>{
             {"id", data::Value(*id)},
             {"recipeid", data::Value(loadedId_)},
             {"itemid", data::Value(itemId)},
             {"itemisrecipe", data::Value(isRecipe)},
             {"quan", data::Value(1.0)},
             {"portion", data::Value(false)},
             {"expandthis", data::Value(false)},
             {"name", data::Value(text.toStdString())}}) {
        if (auto status = lines_->replace(field, value); !status) {
            fail(status.error(), "drop");
            return false;
        }
    }
    // The grid model reloads on linesReset, so it knows the new row before that row is announced.
    emit linesReset();
    announceLine();
    updateResultWindows();
    return true;
}

}  // namespace almanor::recipes
