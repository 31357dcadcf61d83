// The recipe editor's rules over a real workspace, without pixels: loading,
// line changes and the results that follow them, drops with their refusals,
// walking into sub-recipes and back, the all-or-nothing save, the recipe
// graph and the refreshes other windows ask for.
#include <QSignalSpy>

#include "../shell/apptest.h"
#include "calc/messages.h"
#include "data/nutrients.h"
#include "recipefixture.h"
#include "recipes/recipeeditorrules.h"
#include "recipes/texts.h"

using namespace almanor;
using namespace almanor::recipes;
using namespace almanor::recipes::testing;
using almanor::app::Answer;
using almanor::app::testing::ScriptedInteraction;

namespace {

// A recipe editor without its window: a workspace of its own over the shared book, and the rules
// opened on it. Several editors can stand on one BookData, each with its own unsaved changes. The
// neighbours are taken by value, so a test may change its copy afterwards without affecting this
// editor.
struct Editor {
    explicit Editor(const BookData& data, RecipeEditorRules::Neighbours neighbours = {})
        : workspace(data.editorWorkspace()) {
        auto opened = RecipeEditorRules::open(*workspace, std::move(neighbours));
        if (!opened) {
            // A constructor cannot report a failed test to its caller, so a failure to open ends
            // the whole run with the error's description.
            qFatal("editor did not open: %s", opened.error().describe().c_str());
        }
        logic = std::move(*opened);
    }
    // The line of an item (its record number), 0 when none.
    std::int64_t line(std::int64_t item, bool isRecipe = false) const {
        // Number and kind must both match, since itemid holds ingredient and recipe numbers alike.
        // The first match in visible order wins. Lines marked deleted are still visible, so they
        // are found as well, which the tests use to clear a mark; when an item was added again,
        // two rows match.
        data::Cursor& c = logic->lines();
        for (std::int64_t recno : c.visibleRecords()) {
            auto row = c.row(recno);
            if (data::valueInteger(row->value("itemid")) == item &&
                data::valueLogical(row->value("itemisrecipe")) == isRecipe) {
                return recno;
            }
        }
        return 0;
    }
    // Counts lines marked deleted too, until they are saved away.
    int lineCount() const { return static_cast<int>(logic->lines().visibleRecords().size()); }
    QString weight() const {
        return QString::fromStdString(logic->recipe().totalWeight().toString());
    }
    QString per100(int position) const {
        return QString::fromStdString(
                   logic->recipe().per100Totals()[static_cast<std::size_t>(position)])
            .trimmed();
    }
    // Declared before the logic so that it is destroyed after it: the rules work on this
    // workspace's cursors until their own end.
    std::unique_ptr<data::Workspace> workspace;
    std::unique_ptr<RecipeEditorRules> logic;
};

// Executes SQL directly on the database, past the cursors and the editor's rules, to play a change
// made elsewhere. A statement that fails ends the run, since the test after it would prove
// nothing.
void run(data::Workspace& ws, const std::string& sql) {
    auto statement = ws.database().connection().prepare(sql);
    if (!statement || !statement->run()) {
        qFatal("statement failed: %s", sql.c_str());
    }
}

}  // namespace

class RecipeEditTest : public QObject {
    Q_OBJECT
  private slots:
    void init() { app::ErrorReporting::resetForTesting(); }

    void loadingShowsTheLinesAndTheirResults() {
        ScriptedInteraction script;
        BookData data;
        Editor e(data);
        QVERIFY(e.logic->loadRecord(QStringLiteral("R10"), QStringLiteral("Sponge")));
        QCOMPARE(e.logic->loadedId(), 10);
        QCOMPARE(e.logic->recipeName(), QStringLiteral("Sponge"));
        QCOMPARE(e.lineCount(), 2);
        QVERIFY(!e.logic->calcIsValid);  // nothing shown: nothing worked out
        e.logic->calcValues();
        // Flour 300 g and Sugar 100 g. With 7.5 per 100 g, the whole 400 g hold 30 g of protein.
        QCOMPARE(e.weight(), QStringLiteral("400"));
        QCOMPARE(e.per100(data::kProtColumn), QStringLiteral("7.5"));
        // The totals row, where the ingredient editor reads them.
        QVERIFY(e.logic->positionTotals());
        // The totals are placed as a row in the workspace's own "nutridat" cursor, under the
        // recipe's name, so a reader of ingredients can show them like an ingredient.
        // positionTotals() must come first, as it moves the cursor to that row.
        data::Cursor& totals = *e.workspace->cursor("nutridat");
        QCOMPARE(totals.text("prot"), e.logic->recipe().fieldTotals()[data::kProtColumn]);
        QCOMPARE(totals.text("name"), std::string("Sponge"));
        QVERIFY(e.logic->recipesUsingThisRecipe().empty());
        QVERIFY(!e.logic->hasPendingChanges());
        // The tree's text names the recipe (a rename there may not be saved yet).
        e.logic->loadRecord(QStringLiteral("R11"), QStringLiteral("Glaze"));
        QCOMPARE(e.logic->recipeName(), QStringLiteral("Glaze"));
        ALMANOR_VERIFY_SCRIPT(script);
    }

    void everyLineChangeRefreshesOpenResults() {
        ScriptedInteraction script;
        BookData data;
        Editor e(data);
        e.logic->loadRecord(QStringLiteral("R14"), QStringLiteral("Pie"));
        // With result windows counted as open, each change recalculates at once. The spy is
        // attached after this call, so it counts just the signals of the changes below.
        e.logic->setResultsShown(true, true);
        QSignalSpy results(e.logic.get(), &RecipeEditorRules::resultsChanged);
        // Pie: Base 200 g (of a 100 g recipe), Egg 50 g, Filling 1 portion (100 g).
        QVERIFY(e.logic->setAmount(e.line(102), QStringLiteral("250")));
        QCOMPARE(results.count(), 1);
        // Base 200 + Egg 250 + Filling 100 = 550 g.
        QCOMPARE(e.weight(), QStringLiteral("550"));
        e.logic->toggleUnit(e.line(16, true));  // 1 g of Filling now
        QCOMPARE(results.count(), 2);
        // The amount stays 1 and its unit changes from portion to gram, so Filling falls from 100
        // g to 1 g: 200 + 250 + 1 = 451 g.
        QCOMPARE(e.weight(), QStringLiteral("451"));
        e.logic->toggleUnit(e.line(102));  // an ingredient line only beeps
        QCOMPARE(script.beeps, 1);
        QCOMPARE(results.count(), 2);
        e.logic->setExpand(e.line(13, true), true);
        QCOMPARE(results.count(), 3);
        // Flour (100) is no line of Pie. It appears among the calculation's weights because Base
        // is now expanded into its own ingredients.
        const auto& weights = e.logic->recipe().tempWeights();
        QVERIFY(std::any_of(weights.begin(), weights.end(),
                            [](const calc::TempWeightRow& r) { return r.id == 100; }));
        e.logic->deleteLine(e.line(102));
        QCOMPARE(results.count(), 4);
        // The marked line counts for nothing in the results: 200 + 1 = 201 g. Clearing the mark
        // below brings the 250 g back.
        QCOMPARE(e.weight(), QStringLiteral("201"));
        e.logic->toggleDeleted(e.line(102));  // the mark can be cleared again
        QCOMPARE(e.weight(), QStringLiteral("451"));
        // 0 is also what line() gives for an item that was not found. The count of 5 is from the
        // cleared mark just before; this call adds none.
        e.logic->deleteLine(0);  // no current line: nothing
        QCOMPARE(results.count(), 5);
        // Closed windows: changes no longer recalculate.
        e.logic->setResultsShown(false, false);
        e.logic->setAmount(e.line(102), QStringLiteral("10"));
        QCOMPARE(results.count(), 5);
        // The change still marks the old results as out of date, so they are worked out again when
        // next needed instead of being shown stale.
        QVERIFY(!e.logic->calcIsValid);
        ALMANOR_VERIFY_SCRIPT(script);
    }

    // Amounts are compared in hundredths of a unit, so "12.5" is 1250. At most two decimals count,
    // but trailing zeros do no harm: "1.500" is 150, while "1.005" is refused. The range runs from
    // 0 to 99999.99, both allowed.
    void typedAmounts_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<qint64>("hundredths");  // -1: refused
        QTest::addColumn<QString>("message");
        QTest::newRow("whole") << "250" << qint64{25000} << QString();
        QTest::newRow("decimals") << "12.5" << qint64{1250} << QString();
        QTest::newRow("trailing zeros") << "1.500" << qint64{150} << QString();
        QTest::newRow("blanks") << " 7 " << qint64{700} << QString();
        QTest::newRow("zero") << "0" << qint64{0} << QString();
        QTest::newRow("largest") << "99999.99" << qint64{9999999} << QString();
        QTest::newRow("too large") << "100000" << qint64{-1} << texts::amountTooLarge();
        QTest::newRow("far too large") << "123456789" << qint64{-1} << texts::amountTooLarge();
        QTest::newRow("negative") << "-5" << qint64{-1} << texts::amountNegative();
        QTest::newRow("comma") << "1,5" << qint64{-1} << texts::amountNotNumber();
        QTest::newRow("letters") << "abc" << qint64{-1} << texts::amountNotNumber();
        QTest::newRow("empty") << "" << qint64{-1} << texts::amountNotNumber();
        QTest::newRow("three decimals") << "1.005" << qint64{-1} << texts::amountDecimals();
    }
    void typedAmounts() {
        QFETCH(QString, typed);
        QFETCH(qint64, hundredths);
        QFETCH(QString, message);
        ScriptedInteraction script;
        // Nothing is saved here: the rows share one book.
        static BookData data;
        Editor e(data);
        e.logic->loadRecord(QStringLiteral("R10"), QStringLiteral("Sponge"));
        const std::int64_t flour = e.line(100);
        if (hundredths < 0) {
            // An answer is queued for refused rows only; an accepted amount must pass without a
            // message.
            script.setNextAnswer(Answer::Ok, message);
        }
        QCOMPARE(e.logic->setAmount(flour, typed), hundredths >= 0);
        const double stored = data::valueNumber(e.logic->lines().row(flour)->value("quan"));
        // The stored number is a double and is turned into whole hundredths before comparing, so
        // binary rounding plays no part. After a refusal the line keeps Flour's 300 g, which is
        // 30000.
        QCOMPARE(calc::quantityFromStored(stored), hundredths >= 0 ? hundredths : 30000);
        // An amount typed as it was is no change.
        QCOMPARE(e.logic->hasPendingChanges(), hundredths >= 0 && hundredths != 30000);
        ALMANOR_VERIFY_SCRIPT(script);
    }

    void dropsAndTheirRefusals() {
        ScriptedInteraction script;
        BookData data;
        QStringList asked;
        RecipeEditorRules::Neighbours neighbours;
        // Stands in for the source tree, which is asked before one of its entries is used. Tree
        // and key are joined, so Filling from the recipe tree is noted as "AMRTR16".
        neighbours.isOkToEdit = [&asked](const QString& tree, const QString& key) {
            asked << tree + key;
            return true;
        };
        Editor e(data, neighbours);
        e.logic->loadRecord(QStringLiteral("R13"), QStringLiteral("Base"));  // used by Pie, Tart
        // The recipes that have Base as a direct line: Pie (14) and Tart (15). Adding either of
        // them to Base would close a loop.
        QCOMPARE(e.logic->recipesUsingThisRecipe(), (std::vector<std::int64_t>{14, 15}));
        // Not from a tree, a heading: beeps only.
        QVERIFY(!e.logic->drop(QStringLiteral("MWNT"), QStringLiteral("I100"), "Flour"));
        QVERIFY(!e.logic->drop(QStringLiteral("AMRT"), QStringLiteral("A1"), " Cakes"));
        QCOMPARE(script.beeps, 2);
        // An ingredient that is a line already.
        script.setNextAnswer(Answer::Ok, QStringLiteral("Flour is already in the recipe."));
        QVERIFY(!e.logic->drop(QStringLiteral("AMNT"), QStringLiteral("I100"), "Flour"));
        // Itself.
        script.setNextAnswer(Answer::Ok, QStringLiteral("Cannot add Base to itself."));
        QVERIFY(!e.logic->drop(QStringLiteral("AMRT"), QStringLiteral("R13"), "Base"));
        // Pie uses Base: one message naming Pie.
        script.setNextAnswer(Answer::Ok, QStringLiteral("Base is a component of Pie"));
        QVERIFY(!e.logic->drop(QStringLiteral("AMRT"), QStringLiteral("R14"), "Pie"));
        QCOMPARE(script.messages.last().text, QStringLiteral("Base is a component of Pie"));
        // Tart uses Pie uses Base: two messages.
        script.setNextAnswer(Answer::Ok,
                             QStringLiteral("Base is a component of Pie which is itself a "
                                            "component of Tart"));
        // Tart reaches Base in two ways, through Pie and by a line of its own, and each way gets
        // its message. The answers are used in the order they are queued, so the longer way is
        // expected first.
        script.setNextAnswer(Answer::Ok, QStringLiteral("Base is a component of Tart"));
        QVERIFY(!e.logic->drop(QStringLiteral("AMRT"), QStringLiteral("R15"), "Tart"));
        QCOMPARE(script.messages.last().title, QStringLiteral("Cannot add Tart"));
        // After all the refusals Base still has its single line, Flour.
        QCOMPARE(e.lineCount(), 1);
        QVERIFY(!asked.contains(QStringLiteral("AMNTI100")));  // refused before asking
        // Pie contains Filling, which does not contain Base: accepted.
        QVERIFY(e.logic->drop(QStringLiteral("AMRT"), QStringLiteral("R16"), "Filling"));
        const std::int64_t added = e.line(16, true);
        QVERIFY(added != 0);
        auto row = e.logic->lines().row(added);
        // A dropped item starts as 1 gram, not 1 portion, belongs to the loaded recipe (13) and
        // has its own id already before the save.
        QCOMPARE(data::valueNumber(row->value("quan")), 1.0);
        QCOMPARE(data::valueInteger(row->value("recipeid")), 13);
        QVERIFY(!data::valueLogical(row->value("portion")));
        QVERIFY(data::valueInteger(row->value("id")) != 0);
        QVERIFY(asked.contains(QStringLiteral("AMRTR16")));
        // An ingredient again after its line was marked deleted.
        e.logic->deleteLine(e.line(100));
        QVERIFY(e.logic->drop(QStringLiteral("AMNT"), QStringLiteral("I100"), "Flour"));
        QCOMPARE(e.lineCount(), 3);  // the deleted line stays shown with its mark
        // A refused question of the source tree refuses the drop.
        neighbours.isOkToEdit = [](const QString&, const QString&) { return false; };
        Editor refusing(data, neighbours);
        refusing.logic->loadRecord(QStringLiteral("R13"), QStringLiteral("Base"));
        QVERIFY(!refusing.logic->drop(QStringLiteral("AMNT"), QStringLiteral("I102"), "Egg"));
        ALMANOR_VERIFY_SCRIPT(script);
    }

    void walkingInAndBack() {
        ScriptedInteraction script;
        BookData data;
        std::vector<std::int64_t> shown;
        RecipeEditorRules::Neighbours neighbours;
        neighbours.showIngredient = [&shown](std::int64_t id) { shown.push_back(id); };
        Editor e(data, neighbours);
        e.logic->loadRecord(QStringLiteral("R15"), QStringLiteral("Tart"));
        e.logic->walkInto(e.line(14, true));
        QCOMPARE(e.logic->loadedId(), 14);
        e.logic->walkInto(e.line(13, true));
        QCOMPARE(e.logic->loadedId(), 13);
        // The stack holds the recipes walked through, outermost first, without the one now loaded.
        // back() takes from its end: 14, then 15.
        QCOMPARE(e.logic->drillDown(), (std::vector<std::int64_t>{15, 14}));
        e.logic->walkInto(e.line(100));  // an ingredient line shows the ingredient
        QCOMPARE(shown, std::vector<std::int64_t>{100});
        QCOMPARE(e.logic->loadedId(), 13);
        // Cancel to the save question keeps the recipe and the stack.
        e.logic->setAmount(e.line(100), QStringLiteral("120"));
        // Leaving a changed recipe asks first. On Cancel back() returns false and must not have
        // taken anything off the stack, or the next step back would skip Pie.
        script.setNextAnswer(Answer::Cancel, QStringLiteral("Save changes to Base?"));
        QVERIFY(!e.logic->back());
        QCOMPARE(e.logic->loadedId(), 13);
        QCOMPARE(e.logic->drillDown().size(), std::size_t{2});
        script.setNextAnswer(Answer::No);
        QVERIFY(e.logic->back());
        QCOMPARE(e.logic->loadedId(), 14);
        QVERIFY(e.logic->back());
        QCOMPARE(e.logic->loadedId(), 15);
        QVERIFY(e.logic->drillDown().empty());
        // Each stored line reads "item:amount". Flour is still at 100 g because the typed 120 was
        // given up with No.
        QCOMPARE(data.storedLines(13), (std::vector<std::string>{"100:100"}));
        // The list of users loads one and empties the stack.
        e.logic->walkInto(e.line(14, true));
        e.logic->walkInto(e.line(13, true));
        const auto users = e.logic->usersByName();
        QCOMPARE(users.size(), std::size_t{2});
        QCOMPARE(users[0].second, QStringLiteral("Pie"));
        // Picking a user of the recipe is a fresh start, not a step back, so nothing remains to
        // return to. Tart itself is used by no recipe.
        QVERIFY(e.logic->loadUser(15));
        QVERIFY(e.logic->drillDown().empty());
        QVERIFY(e.logic->recipesUsingThisRecipe().empty());  // refilled from empty
        ALMANOR_VERIFY_SCRIPT(script);
    }

    void savingWritesLinesAndServingDataTogether() {
        ScriptedInteraction script;
        BookData data;
        {
            // The inner block ends this editor before the stored data is checked and the next
            // editor opens, so no state is carried over in memory.
            Editor e(data);
            e.logic->loadRecord(QStringLiteral("R10"), QStringLiteral("Sponge"));
            QCOMPARE(e.logic->servings(), 0.0);
            e.logic->setServings(0);  // as stored: no change
            QVERIFY(!e.logic->hasPendingChanges());
            e.logic->setAmount(e.line(100), QStringLiteral("250"));
            e.logic->setServings(8);
            e.logic->setProdType(2);
            e.logic->setServText(QStringLiteral("slice"));
            e.logic->drop(QStringLiteral("AMNT"), QStringLiteral("I102"), "Egg");
            e.logic->deleteLine(e.line(101));
            script.setNextAnswer(Answer::Yes, QStringLiteral("Save changes to Sponge?"));
            QVERIFY(e.logic->unloadRecord());
            QVERIFY(!e.logic->hasPendingChanges());
        }
        // Sugar (101) was marked deleted and is gone, Flour has its new amount, and Egg was stored
        // with the 1 g a drop gives.
        QCOMPARE(data.storedLines(10), (std::vector<std::string>{"100:250", "102:1"}));
        QCOMPARE(data.storedCount("nutridat"), 5);  // the totals row is never stored
        QCOMPARE(data.stored("recipegroup", 10, "servings"), std::string("8"));
        QCOMPARE(data.stored("recipegroup", 10, "prodtype"), std::string("2"));
        QCOMPARE(data.stored("recipegroup", 10, "servtext"), std::string("slice"));
        {
            // No abandons both halves.
            Editor e(data);
            e.logic->loadRecord(QStringLiteral("R10"), QStringLiteral("Sponge"));
            QCOMPARE(e.logic->servings(), 8.0);
            e.logic->setAmount(e.line(100), QStringLiteral("1"));
            e.logic->setServings(3);
            script.setNextAnswer(Answer::No);
            QVERIFY(e.logic->unloadRecord());
            // The serving data lives in "recipegroup" and the lines in "recipelist", but No gives
            // up both: the servings return to the stored 8, not 3.
            QCOMPARE(e.logic->servings(), 8.0);
            QVERIFY(!e.logic->hasPendingChanges());
        }
        QCOMPARE(data.storedLines(10), (std::vector<std::string>{"100:250", "102:1"}));
        {
            // A refused line store leaves the serving data unwritten too.
            Editor e(data);
            e.logic->loadRecord(QStringLiteral("R10"), QStringLiteral("Sponge"));
            e.logic->setAmount(e.line(102), QStringLiteral("2"));
            e.logic->setServings(5);
            auto other = data.otherUser();
            // Really removes the row the editor is about to update, so storing that line cannot
            // succeed.
            run(*other, "DELETE FROM recipelist WHERE recipeid = 10 AND itemid = 102");
            // Two answers for one unload: Yes to the save question, then Ok to the message that
            // the recipe was not written.
            script.setNextAnswer(Answer::Yes);
            script.setNextAnswer(Answer::Ok, texts::recipeNotWritten());
            QVERIFY(!e.logic->unloadRecord());
            // A failed save keeps the recipe loaded with all its edits, so the user loses nothing
            // and can try again. In the database the servings remain 8, which is checked below.
            QVERIFY(e.logic->hasPendingChanges());
            QCOMPARE(e.logic->servings(), 5.0);
        }
        QCOMPARE(data.stored("recipegroup", 10, "servings"), std::string("8"));
        ALMANOR_VERIFY_SCRIPT(script);
    }

    void aCycleStoredMeanwhileIsRefusedAtTheSave() {
        ScriptedInteraction script;
        BookData data;
        Editor e(data);
        e.logic->loadRecord(QStringLiteral("R16"), QStringLiteral("Filling"));
        // Accepted because at this moment Base holds just Flour, so no loop can be seen yet.
        QVERIFY(e.logic->drop(QStringLiteral("AMRT"), QStringLiteral("R13"), "Base"));
        // Another user makes Base use Filling before this save.
        auto other = data.otherUser();
        // Together with the unsaved line this would make Filling contain Base and Base contain
        // Filling. The check made at the drop cannot know of it, so the save has to look at the
        // stored recipes once more.
        addRow(*other->cursor("recipelist"), {{"recipeid", data::Value(std::int64_t{13})},
                                              {"itemid", data::Value(std::int64_t{16})},
                                              {"itemisrecipe", data::Value(true)},
                                              {"quan", data::Value(5.0)}});
        script.setNextAnswer(Answer::Yes);
        script.setNextAnswer(Answer::Ok, texts::recipeConflictWrite());
        QVERIFY(!e.logic->unloadRecord());
        QVERIFY(e.logic->hasPendingChanges());
        // The refused save wrote nothing: Filling still has its one Milk line and no line for
        // Base.
        QCOMPARE(data.storedLines(16), (std::vector<std::string>{"103:100"}));
        ALMANOR_VERIFY_SCRIPT(script);
    }

    void storedCycleIsReportedAndTheCalculationGoesOn() {
        ScriptedInteraction script;
        BookData data;
        auto other = data.otherUser();
        // Base now contains Tart, which closes the loop Tart, Pie, Base, Tart. It is stored past
        // the editor, whose own drop would refuse it.
        addRow(*other->cursor("recipelist"), {{"recipeid", data::Value(std::int64_t{13})},
                                              {"itemid", data::Value(std::int64_t{15})},
                                              {"itemisrecipe", data::Value(true)},
                                              {"quan", data::Value(10.0)}});
        Editor e(data);
        // Set before loading, so that loading itself calculates and meets the loop.
        e.logic->setResultsShown(true, false);
        // The expected text may be just a part of the message: the recipe's name follows it after
        // an empty line, as checked below.
        script.setNextAnswer(Answer::Ok, QString::fromUtf8(calc::kRecipeContainsItself.data()));
        e.logic->loadRecord(QStringLiteral("R15"), QStringLiteral("Tart"));
        QVERIFY(script.messages.last().text.contains(QStringLiteral("\n\nTart")));
        QVERIFY(e.logic->calcIsValid);
        QVERIFY(!e.logic->recipe().fieldTotals().empty());
        // The warning is not repeated on every change of the same recipe.
        e.logic->setAmount(e.line(14, true), QStringLiteral("2"));
        ALMANOR_VERIFY_SCRIPT(script);
    }

    void goneRecipesAndLines() {
        ScriptedInteraction script;
        BookData data;
        auto other = data.otherUser();
        run(*other, "UPDATE recipegroup SET _deleted = 1 WHERE id = 12");
        run(*other, "UPDATE nutridat SET _deleted = 1 WHERE id = 103");
        Editor e(data);
        e.logic->loadRecord(QStringLiteral("R11"), QStringLiteral("Icing"));
        // The line for Milk is still in "recipelist", but its ingredient is marked deleted, so the
        // editor leaves it out and the weight is that of the remaining 200 g line.
        QCOMPARE(e.lineCount(), 1);  // Milk is gone from the lines
        e.logic->calcValues();
        QCOMPARE(e.weight(), QStringLiteral("200"));
        script.setNextAnswer(Answer::Ok, texts::recipeGone());
        // Loading a recipe that is gone fails before the current one is given up: Icing stays
        // loaded.
        QVERIFY(!e.logic->loadRecipe(12));
        QCOMPARE(e.logic->loadedId(), 11);
        ALMANOR_VERIFY_SCRIPT(script);
    }

    void suggestUpdateWithAnIngredient() {
        ScriptedInteraction script;
        BookData data;
        Editor e(data);
        e.logic->loadRecord(QStringLiteral("R14"), QStringLiteral("Pie"));
        e.logic->setResultsShown(true, false);
        e.logic->calcValues();
        const QString before = e.per100(data::kProtColumn);
        QSignalSpy results(e.logic.get(), &RecipeEditorRules::resultsChanged);
        auto other = data.otherUser();
        // Flour is used only inside Base: it still refreshes.
        run(*other, "UPDATE nutridat SET prot = '40' WHERE id = 100");
        e.logic->suggestUpdate(100);
        QCOMPARE(results.count(), 1);
        // The signal alone would not prove that new values were read; the changed figure does.
        QVERIFY(e.per100(data::kProtColumn) != before);
        e.logic->suggestUpdate(104);  // Salt is used nowhere in Pie
        e.logic->suggestUpdate(101);  // nor is Sugar
        // An ingredient found neither in the lines nor in the recipes below them causes no
        // recalculation, so the count stays at 1.
        QCOMPARE(results.count(), 1);
        e.logic->suggestUpdate(102);  // Egg is a line of Pie
        QCOMPARE(results.count(), 2);
        ALMANOR_VERIFY_SCRIPT(script);
    }

    void suggestUpdateWithoutAnIngredient() {
        ScriptedInteraction script;
        BookData data;
        Editor e(data);
        e.logic->loadRecord(QStringLiteral("R10"), QStringLiteral("Sponge"));
        auto other = data.otherUser();
        run(*other, "UPDATE nutridat SET name = 'Plain flour' WHERE id = 100");
        // Without changes the lines are read again.
        e.logic->suggestUpdate();
        QCOMPARE(data::valueText(e.logic->lines().row(e.line(100))->value("name")),
                 std::string("Plain flour"));
        QVERIFY(!e.logic->hasPendingChanges());
        // With changes only the names are refreshed, and that is no change.
        e.logic->setAmount(e.line(101), QStringLiteral("90"));
        run(*other, "UPDATE nutridat SET name = 'Fine flour' WHERE id = 100");
        e.logic->suggestUpdate();
        // Reading the lines again would lose the unsaved 90 g of Sugar, so here just the shown
        // names are brought up to date.
        QCOMPARE(data::valueText(e.logic->lines().row(e.line(100))->value("name")),
                 std::string("Fine flour"));
        // The one pending row is Sugar's amount. If the new name of Flour counted as well, the
        // user would be asked to save something they never changed.
        QCOMPARE(e.logic->lines().pendingCount(), std::size_t{1});
        QCOMPARE(data::valueNumber(e.logic->lines().row(e.line(101))->value("quan")), 90.0);
        ALMANOR_VERIFY_SCRIPT(script);
    }
};

ALMANOR_GUI_TEST_MAIN(RecipeEditTest)
#include "tst_recipeedit.moc"
