// The ingredient editor's rules over a real workspace shared with the tree,
// without pixels: the entry check, the energy, storing one food at a time
// while the tree's own changes stay pending, the failed store, the read-only
// modes and the allergen names.
#include "../shell/apptest.h"
#include "calc/memory_data_source.h"
#include "calc/recipe.h"
#include "ingredients/edittexts.h"
#include "ingredients/ingredienteditorrules.h"
#include "treefixture.h"

using namespace almanor;
using namespace almanor::ingredients;
using namespace almanor::ingredients::testing;
using almanor::app::Answer;
using almanor::app::testing::ScriptedInteraction;

namespace {

// Dairy > Cheese (Parmesan with values, Cheddar), Vegetables (Carrot, a
// reference food).
TreeData editorData() {
    // Ingredients 10 and 11 lie in group 2, which lies in group 1; 20 lies in the reference group
    // 3. The tests rely on these ids, both as numbers and in node keys such as I10 and A3.
    TreeData data(
        {{1, 0, "Dairy"}, {2, 1, "Cheese"}, {3, 0, "Vegetables", kImageReferenceGroup}},
        {{10, 2, "Parmesan"}, {11, 2, "Cheddar"}, {20, 3, "Carrot", kImageReferenceFood}});
    // The values are written through a workspace of their own, so the one a test opens later finds
    // them stored and has nothing pending.
    auto other = data.otherUser();
    data::Cursor* n = other->cursor("nutridat");
    auto set = [n](std::int64_t id,
                   const std::vector<std::pair<std::string, std::string>>& values) {
        // replace writes to the row the cursor stands on, so locate has to succeed first. A
        // failure here stops the whole run, so that a broken fixture is not mistaken for a fault
        // in the editor.
        if (!n->locate([id](const data::Cursor& c) { return c.integer("id") == id; })) {
            qFatal("no ingredient %lld", static_cast<long long>(id));
        }
        for (const auto& [field, text] : values) {
            if (!n->replace(field, data::Value(text))) {
                qFatal("cannot write %s", field.c_str());
            }
        }
    };
    set(10, {{"prot", "10"}, {"fat", "5"}, {"cho", "20"}, {"camphyto", "10"}});
    set(20, {{"prot", "1"}});
    return data;
}

// Joins the tree rules and the editor rules over one workspace and one set of nodes, so a change
// made through either is seen by the other. Calls the editor makes to its neighbours end up in
// suggested, and fatal is what it gets told about earlier fatal errors.
struct Editing {
    explicit Editing(const TreeData& data, EditorMode mode = EditorMode::Ingredient)
        : workspace(data.treeWorkspace()), tree(*workspace, nodes) {
        // The tree is loaded before groups are opened; the tests then work with the nodes I10, I11
        // and I20 found under A2 and A3.
        tree.load();
        tree.expand(QStringLiteral("A2"));
        tree.expand(QStringLiteral("A3"));
        IngredientEditorRules::Neighbours neighbours;
        // Both callbacks hold this, so an Editing must stay where it was built. hadFatalError
        // reads the member at the time of the call, which lets a test set fatal long after
        // construction.
        neighbours.suggestUpdate = [this](std::int64_t id) { suggested.push_back(id); };
        neighbours.hadFatalError = [this] { return fatal; };
        editor = std::make_unique<IngredientEditorRules>(*workspace, mode, &nodes, neighbours);
    }
    // As the tree does: position the row, then load.
    bool load(std::int64_t id, const QString& name) {
        // This moves the shared record pointer before the editor has agreed to leave its old food.
        // If that food cannot be stored, load returns false although the tree was already sent to
        // the new row.
        tree.findIngredient(id);
        return editor->loadFood(IngredientTreeRules::ingredientKey(id), name);
    }
    // The cursor is the tree's own, with its pending changes, and not a second view of the table.
    data::Cursor& rows() const { return tree.ingredients(); }
    // The field as the workspace has it (pending changes included).
    std::string pending(std::int64_t id, const std::string& field) {
        // Walks the rows by record number instead of using locate, which would move the record
        // pointer that some tests are checking.
        for (std::int64_t recno : rows().visibleRecords()) {
            auto row = rows().row(recno);
            if (row && data::valueInteger(row->value("id")) == id) {
                return row->text(field);
            }
        }
        // Differs from the empty text, which is a proper result for a field without a value, so a
        // missing row cannot pass for an empty field.
        return "<none>";
    }

    // The order of these members matters: they are built from top to bottom, and tree is given the
    // workspace and nodes declared above it, while the editor is made last from all of them.
    std::unique_ptr<data::Workspace> workspace;
    TreeNodes nodes;
    IngredientTreeRules tree;
    std::unique_ptr<IngredientEditorRules> editor;
    std::vector<std::int64_t> suggested;
    bool fatal = false;
};

// Makes every later write of an ingredient row fail, as a database that
// cannot be written would.
void refuseWrites(const TreeData& data) {
    // The trigger is part of the database schema, so it also binds connections that are already
    // open, such as the one held by a test's Editing. Call it after the setup has stored its rows,
    // and once per database, since a second trigger of the same name cannot be created.
    auto ws = data::Workspace::open(data.directory(), std::nullopt);
    // RAISE(ABORT) undoes the statement and reports an error to the caller. The trigger covers
    // UPDATE and not INSERT, so rows can still be appended.
    auto status = (*ws)->database().connection().exec(
        "CREATE TRIGGER refuse_writes BEFORE UPDATE ON nutridat BEGIN "
        "SELECT RAISE(ABORT, 'the database is read-only'); END");
    if (!status) {
        qFatal("cannot create the trigger");
    }
}

}  // namespace

// Most checks compare two views of one row: pending() shows the buffer that the tree and the
// editor share, and stored() shows what the database holds. Tests that open an Editing make their
// own database first, so nothing stored carries over. Answers and messages are scripted before the
// call that needs them, usually a load() of another food, because loading first has to leave the
// present one.
class IngredientEditorTest : public QObject {
    Q_OBJECT
  private slots:
    // Runs before every test function and every data row. Error reporting is shared by the whole
    // process, so an error left by one of the failed store tests would otherwise reach the next
    // test.
    void init() { app::ErrorReporting::resetForTesting(); }

    void entryCheck_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("kept");
        // kept is what the editor holds after an accepted entry; for a refused one it is not
        // looked at, so those rows pass an empty value.
        auto row = [](const char* name, const QString& typed, bool accepted, const QString& kept) {
            QTest::newRow(name) << typed << accepted << kept;
        };
        row("plain", QStringLiteral("12.5"), true, QStringLiteral("12.5"));
        row("not determined", QStringLiteral("N"), true, QStringLiteral("N"));
        row("trace", QStringLiteral("Tr"), true, QStringLiteral("Tr"));
        row("estimated", QStringLiteral("(2.5)"), true, QStringLiteral("(2.5)"));
        row("bracketed", QStringLiteral("<0.1>"), true, QStringLiteral("<0.1>"));
        // Brackets with nothing in them are accepted and kept as typed, whereas blanks alone are
        // reduced to an empty value.
        row("empty brackets", QStringLiteral("()"), true, QStringLiteral("()"));
        row("empty", QString(), true, QString());
        row("blanks", QStringLiteral("    "), true, QString());
        row("leading blanks", QStringLiteral("  12"), true, QStringLiteral("12"));
        // Ten characters is the longest entry, matching the width of 10 that fieldWidth gives for
        // this field; the row with eleven characters tests the other side of that limit.
        row("ten digits", QStringLiteral("1234567890"), true, QStringLiteral("1234567890"));
        row("leading point", QStringLiteral(".5"), true, QStringLiteral(".5"));
        row("two points", QStringLiteral("12..5"), false, {});
        row("two points in brackets", QStringLiteral("(1.2.3)"), false, {});
        row("letters", QStringLiteral("abc"), false, {});
        row("eleven characters", QStringLiteral("12345678901"), false, {});
        // The letters are case sensitive: "N" and "Tr" pass, while "n", "tr" and a word that
        // merely starts with "Tr" do not.
        row("lower n", QStringLiteral("n"), false, {});
        row("lower tr", QStringLiteral("tr"), false, {});
        row("trace spelt", QStringLiteral("Trace"), false, {});
        row("open bracket", QStringLiteral("(3"), false, {});
        row("open angle", QStringLiteral("<3"), false, {});
        row("minus", QStringLiteral("-1"), false, {});
        row("comma", QStringLiteral("1,5"), false, {});
        row("exponent", QStringLiteral("1e5"), false, {});
        row("unit", QStringLiteral("12g"), false, {});
        // These characters are digits to QChar::isDigit, so a check built on it would let them
        // through. Just the ASCII digits may pass.
        row("arabic digits", QString::fromUtf8("\u0661\u0662"), false, {});
        row("full-width digits", QString::fromUtf8("\uff11\uff12"), false, {});
    }

    void entryCheck() {
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        QFETCH(QString, kept);
        ScriptedInteraction script;
        TreeData data = editorData();
        Editing e(data);
        // Parmesan starts with 10 for protein, which is the value a refused entry has to leave in
        // place.
        QVERIFY(e.load(10, QStringLiteral("Parmesan")));
        const IngredientEditorRules::Entry entry = e.editor->enter("prot", typed);
        QCOMPARE(entry.accepted, accepted);
        if (accepted) {
            // The value is read back from the editor, so this sees the trimmed text: "  12" comes
            // back as "12".
            QCOMPARE(e.editor->value("prot"), kept);
            QVERIFY(entry.message.isEmpty());
        } else {
            // The message names the field by its catalogue caption; nothing
            // reached the buffer.
            QCOMPARE(entry.message,
                     QStringLiteral("Invalid Value for Protein\nA value is a number, \"N\", "
                                    "\"Tr\", or a number in brackets such as \"(2.5)\" or "
                                    "\"<0.5>\"."));
            QCOMPARE(e.editor->value("prot"), QStringLiteral("10"));
            QVERIFY(!e.rows().hasPendingChanges());
            // The energy is still that of the old value, 675, so a refused entry does not start a
            // calculation either.
            QCOMPARE(e.editor->kj(), QStringLiteral("675"));
        }
        ALMANOR_VERIFY_SCRIPT(script);
    }

    void energyFollowsEveryAcceptedEntry() {
        ScriptedInteraction script;
        TreeData data = editorData();
        Editing e(data);
        QVERIFY(e.load(10, QStringLiteral("Parmesan")));
        // The figures agree with 17 kJ per gram of protein, 37 of fat and 16 of carbohydrate: 170
        // + 185 + 320 = 675. Divided by 4.184 that is 161.3, shown as 161 kcal.
        QCOMPARE(e.editor->kj(), QStringLiteral("675"));
        QCOMPARE(e.editor->kcals(), QStringLiteral("161"));
        QVERIFY(e.editor->enter("prot", QStringLiteral("(10)")).accepted);
        // One bracketed input is enough to put brackets round the result, although the number
        // itself is unchanged.
        QCOMPARE(e.editor->kj(), QStringLiteral("(675)"));
        QCOMPARE(e.editor->kcals(), QStringLiteral("(161)"));
        QVERIFY(e.editor->enter("prot", QStringLiteral("N")).accepted);
        QVERIFY(e.editor->enter("fat", QStringLiteral("Tr")).accepted);
        // "N" and "Tr" add nothing and do not bracket the result, so the 20 g of carbohydrate
        // remain: 20 x 16 = 320. The brackets went with the "(10)" that was replaced.
        QCOMPARE(e.editor->kj(), QStringLiteral("320"));
        QCOMPARE(e.editor->kcals(), QStringLiteral("76"));
        // A sugar value computes nothing; a phytosterol changes the total.
        QVERIFY(e.editor->enter("gluc", QStringLiteral("Tr")).accepted);
        QCOMPARE(e.editor->kj(), QStringLiteral("320"));
        // The fixture gives Parmesan one phytosterol, camphyto at 10, so that is the whole total.
        // Adding "(5)" below makes 15 and brings the brackets along.
        QCOMPARE(e.editor->totalPhytosterols(), QStringLiteral("10"));
        QVERIFY(e.editor->enter("d5aven", QStringLiteral("(5)")).accepted);
        QCOMPARE(e.editor->totalPhytosterols(), QStringLiteral("(15)"));
        ALMANOR_VERIFY_SCRIPT(script);
    }

    void captionsAndUnitsComeFromTheCatalogue() {
        TreeData data = editorData();
        Editing e(data);
        QCOMPARE(e.editor->fieldCaption("engfib"), QStringLiteral("Fibre (NSP)"));
        QCOMPARE(e.editor->fieldUnit("chol"), QStringLiteral("mg"));
        QCOMPARE(e.editor->fieldUnit("vitb12"), QStringLiteral("ug"));
        // A field without a unit gives an empty text.
        QCOMPARE(e.editor->fieldUnit("edpor"), QString());
        QCOMPARE(e.editor->fieldWidth("prot"), 10);
    }

    // Moving on: Yes stores this row's values with its energy texts and
    // phytosterol total, and nothing that belongs to the tree.
    void yesStoresTheValuesOnly() {
        ScriptedInteraction script;
        TreeData data = editorData();
        Editing e(data);
        QVERIFY(e.load(10, QStringLiteral("Parmesan")));
        QCOMPARE(e.editor->caption(), QStringLiteral("Ingredient: Parmesan (Per 100g)"));
        QVERIFY(e.editor->enter("prot", QStringLiteral("12.5")).accepted);
        // The tree renames it and moves it to another group meanwhile.
        QVERIFY(e.tree.writeChange(QStringLiteral("I10"), QStringLiteral("Parmigiano")));
        // moveDroppedNode is given just the node to move and takes its target from the drop
        // highlight, so the highlight must be set first.
        e.nodes.setDropHighlight(QStringLiteral("A3"));
        e.tree.moveDroppedNode(QStringLiteral("I10"));
        QCOMPARE(e.pending(10, "parentid"), std::string("3"));
        // The question uses the name the food was loaded under, not the new name from the tree.
        script.setNextAnswer(Answer::Yes, QStringLiteral("Save changes to :Ingredient: Parmesan"));
        QVERIFY(e.load(11, QStringLiteral("Cheddar")));
        QCOMPARE(script.messages.last().title, QStringLiteral("Nutritional Data Update"));
        QCOMPARE(data.stored("nutridat", 10, "prot"), std::string("12.5"));
        // With 12.5 g of protein the sum is 212.5 + 185 + 320 = 717.5, stored as 718. The energy
        // texts are written along with the value typed.
        QCOMPARE(data.stored("nutridat", 10, "kj"), std::string("718"));
        QCOMPARE(data.stored("nutridat", 10, "kcals"), std::string("172"));
        QCOMPARE(data.stored("nutridat", 10, "totalphyto"), std::string("10"));
        // The stored row keeps its old name and group while the buffer still holds the new ones,
        // so the store picked out the editor's fields.
        QCOMPARE(data.stored("nutridat", 10, "name"), std::string("Parmesan"));
        QCOMPARE(data.stored("nutridat", 10, "parentid"), std::string("2"));
        QCOMPARE(e.pending(10, "name"), std::string("Parmigiano"));
        QCOMPARE(e.pending(10, "parentid"), std::string("3"));
        // A store made on leaving a food names it to the recipe editor once.
        QCOMPARE(e.suggested, std::vector<std::int64_t>{10});
        QCOMPARE(e.editor->nodeKey(), QStringLiteral("I11"));
        // The tree's save stores what it still holds.
        QVERIFY(e.tree.commitChanges(false, true));
        QCOMPARE(data.stored("nutridat", 10, "name"), std::string("Parmigiano"));
        QCOMPARE(data.stored("nutridat", 10, "parentid"), std::string("3"));
        // The later save by the tree must not bring back the old protein value.
        QCOMPARE(data.stored("nutridat", 10, "prot"), std::string("12.5"));
        ALMANOR_VERIFY_SCRIPT(script);
    }

    void noRevertsTheValuesOnly() {
        ScriptedInteraction script;
        TreeData data = editorData();
        Editing e(data);
        QVERIFY(e.load(20, QStringLiteral("Carrot")));
        QVERIFY(e.editor->enter("fat", QStringLiteral("3")).accepted);
        // A rename of the reference food changes its picture too.
        QVERIFY(e.tree.writeChange(QStringLiteral("I20"), QStringLiteral("Carrots")));
        script.setNextAnswer(Answer::No, QStringLiteral("Save changes to"));
        QVERIFY(e.load(10, QStringLiteral("Parmesan")));
        // Carrot had no fat value, so reverting gives an empty text.
        QCOMPARE(e.pending(20, "fat"), std::string(""));
        QCOMPARE(e.pending(20, "name"), std::string("Carrots"));
        // The picture went from 1 to 2 because of the rename, which is still pending, so No must
        // leave both the field and the node's picture alone.
        QCOMPARE(e.pending(20, "image"), std::string("2"));
        QCOMPARE(e.nodes.node(QStringLiteral("I20"))->image, int{kImageReferenceEdited});
        QCOMPARE(data.stored("nutridat", 20, "image"), std::string("1"));
        // Nothing was stored, so the recipe editor is not told of a change.
        QVERIFY(e.suggested.empty());
        ALMANOR_VERIFY_SCRIPT(script);
    }

    // A value typed and left pending is stored by the tree's own save with
    // energy texts that match it.
    void theTreesSaveStoresMatchingDerivedTexts() {
        ScriptedInteraction script;
        TreeData data = editorData();
        Editing e(data);
        QVERIFY(e.load(10, QStringLiteral("Parmesan")));
        QVERIFY(e.editor->enter("fat", QStringLiteral("(6)")).accepted);
        QVERIFY(e.editor->enter("bsitphyto", QStringLiteral("2")).accepted);
        QVERIFY(e.tree.commitChanges(false, true));
        QCOMPARE(data.stored("nutridat", 10, "fat"), std::string("(6)"));
        // The fat of "(6)" gives 170 + 222 + 320 = 712, bracketed because the fat is. The derived
        // texts have to be in the buffer when the value is entered, since the tree's save does not
        // ask the editor.
        QCOMPARE(data.stored("nutridat", 10, "kj"), std::string("(712)"));
        QCOMPARE(data.stored("nutridat", 10, "kcals"), std::string("(170)"));
        // The 10 already there plus the 2 just typed.
        QCOMPARE(data.stored("nutridat", 10, "totalphyto"), std::string("12"));
        // Nothing is left for the editor to ask about.
        QVERIFY(e.load(11, QStringLiteral("Cheddar")));
        ALMANOR_VERIFY_SCRIPT(script);
    }

    void onlyANameChangedAsksNothing() {
        ScriptedInteraction script;
        TreeData data = editorData();
        Editing e(data);
        QVERIFY(e.load(10, QStringLiteral("Parmesan")));
        QVERIFY(e.tree.writeChange(QStringLiteral("I10"), QStringLiteral("Parmigiano")));
        // The row does have a pending change, but not in a field of the editor, so leaving it
        // raises no question and stores nothing.
        QVERIFY(e.load(11, QStringLiteral("Cheddar")));
        QVERIFY(script.messages.isEmpty());
        QCOMPARE(e.pending(10, "name"), std::string("Parmigiano"));
        QCOMPARE(data.stored("nutridat", 10, "name"), std::string("Parmesan"));
        ALMANOR_VERIFY_SCRIPT(script);
    }

    void yesForAReferenceFoodMarksItEdited() {
        ScriptedInteraction script;
        TreeData data = editorData();
        Editing e(data);
        QVERIFY(e.load(20, QStringLiteral("Carrot")));
        QVERIFY(e.editor->enter("cho", QStringLiteral("7")).accepted);
        script.setNextAnswer(Answer::Yes, QStringLiteral("Carrot"));
        // leaveFood asks the same question that loading another food does, here without a food to
        // go to.
        QVERIFY(e.editor->leaveFood());
        QCOMPARE(data.stored("nutridat", 20, "image"), std::string("2"));
        QCOMPARE(e.nodes.node(QStringLiteral("I20"))->image, int{kImageReferenceEdited});
        // The new picture was stored together with the values; left in the buffer, it would still
        // count as a pending change.
        QVERIFY(!e.rows().hasPendingChanges());
        ALMANOR_VERIFY_SCRIPT(script);
    }

    // A store that fails keeps everything pending and the editor on the food.
    void failedStoreKeepsEverythingPending() {
        ScriptedInteraction script;
        TreeData data = editorData();
        Editing e(data);
        QVERIFY(e.load(20, QStringLiteral("Carrot")));
        QVERIFY(e.editor->enter("prot", QStringLiteral("12.5")).accepted);
        QVERIFY(e.tree.writeChange(QStringLiteral("I20"), QStringLiteral("Carrots")));
        // Set after both changes are in the buffer, so the first write to fail is the one that Yes
        // starts.
        refuseWrites(data);
        // The question comes first and the failure message after it, both inside the one load()
        // call below.
        script.setNextAnswer(Answer::Yes, QStringLiteral("Save changes to"));
        script.expectMessage(QStringLiteral("Couldn't write changes"));
        QVERIFY(!e.load(10, QStringLiteral("Parmesan")));
        QCOMPARE(script.beeps, 1);
        QCOMPARE(e.editor->nodeKey(), QStringLiteral("I20"));
        // The editor stays on Carrot even though load() had already sent the tree to row 10, so
        // its value has to come from its own id.
        QCOMPARE(e.editor->currentId(), std::int64_t{20});
        QCOMPARE(e.editor->caption(), QStringLiteral("Ingredient: Carrot (Per 100g)"));
        QCOMPARE(e.editor->value("prot"), QStringLiteral("12.5"));
        QCOMPARE(e.pending(20, "name"), std::string("Carrots"));
        // The picture belongs to a change that is still pending, so the failed store may not set
        // it back to 1.
        QCOMPARE(e.pending(20, "image"), std::string("2"));
        QCOMPARE(e.nodes.node(QStringLiteral("I20"))->image, int{kImageReferenceEdited});
        QCOMPARE(data.stored("nutridat", 20, "prot"), std::string("1"));
        // No suggestion may go out for values that never reached the database.
        QVERIFY(e.suggested.empty());
        // The close check refuses as well.
        script.setNextAnswer(Answer::Yes, QStringLiteral("Save changes to"));
        script.expectMessage(QStringLiteral("Couldn't write changes"));
        // mayClose goes through the same question and the same failure, and answers false so that
        // the window stays open with the changes.
        QVERIFY(!e.editor->mayClose());
        ALMANOR_VERIFY_SCRIPT(script);
    }

    void afterAFatalErrorLeavingDiscards() {
        ScriptedInteraction script;
        TreeData data = editorData();
        Editing e(data);
        QVERIFY(e.load(10, QStringLiteral("Parmesan")));
        QVERIFY(e.editor->enter("prot", QStringLiteral("3")).accepted);
        // Set after the entry, so the change is pending when the editor next asks about fatal
        // errors.
        e.fatal = true;
        QVERIFY(e.load(11, QStringLiteral("Cheddar")));
        // The typed 3 is gone and the stored 10 is back, with no question asked and no attempt to
        // write.
        QCOMPARE(e.pending(10, "prot"), std::string("10"));
        QVERIFY(script.messages.isEmpty());
        ALMANOR_VERIFY_SCRIPT(script);
    }

    void updateKeepsTheNodeAndTellsTheRecipeEditor() {
        ScriptedInteraction script;
        TreeData data = editorData();
        Editing e(data);
        QVERIFY(e.load(11, QStringLiteral("Cheddar")));
        // Nothing changed: nothing is stored, the recipe editor still hears.
        QVERIFY(e.editor->storeNow());
        // An id of 0 is sent when there was no food to store.
        QCOMPARE(e.suggested, std::vector<std::int64_t>{0});
        QVERIFY(e.editor->enter("fat", QStringLiteral("33")).accepted);
        QVERIFY(e.editor->storeNow());
        QCOMPARE(data.stored("nutridat", 11, "fat"), std::string("33"));
        // Cheddar has no other values, so the energy is the fat alone: 33 x 37 = 1221.
        QCOMPARE(data.stored("nutridat", 11, "kj"), std::string("1221"));
        QCOMPARE(e.editor->nodeKey(), QStringLiteral("I11"));
        // The second storeNow adds two calls: 11 for the food it stored, then the 0 that ends
        // every successful storeNow here.
        QCOMPARE((e.suggested), (std::vector<std::int64_t>{0, 11, 0}));
        // A failed store later still belongs to this node.
        QVERIFY(e.editor->enter("fat", QStringLiteral("34")).accepted);
        refuseWrites(data);
        script.expectMessage(QStringLiteral("Couldn't write changes"));
        // storeNow asks no question, so the failure message is the one thing scripted. It returns
        // false and the typed 34 stays pending.
        QVERIFY(!e.editor->storeNow());
        QCOMPARE(e.editor->nodeKey(), QStringLiteral("I11"));
        QCOMPARE(e.pending(11, "fat"), std::string("34"));
        ALMANOR_VERIFY_SCRIPT(script);
    }

    // Another window moves the record pointer: the editor still reads and
    // writes its own food, and leaves the pointer where it is.
    void bindsItsFoodByIdNotByThePointer() {
        ScriptedInteraction script;
        TreeData data = editorData();
        Editing e(data);
        QVERIFY(e.load(10, QStringLiteral("Parmesan")));
        // Stands for another window that moves the shared pointer while Parmesan is being edited.
        QVERIFY(e.tree.findIngredient(20));
        QCOMPARE(e.editor->value("prot"), QStringLiteral("10"));
        QVERIFY(e.editor->enter("water", QStringLiteral("30")).accepted);
        // The entry went to row 10 without disturbing the pointer; the two checks that follow make
        // sure Carrot did not receive the value.
        QCOMPARE(e.rows().integer("id"), std::int64_t{20});
        QCOMPARE(e.pending(10, "water"), std::string("30"));
        QCOMPARE(e.pending(20, "water"), std::string(""));
        // A new row appended and stored elsewhere renumbers nothing of ours.
        QVERIFY(e.rows().append());
        QVERIFY(e.rows().replace("name", data::Value(std::string("Brie"))));
        QVERIFY(e.rows().tableUpdate(false, false));
        QCOMPARE(e.editor->value("water"), QStringLiteral("30"));
        script.setNextAnswer(Answer::Yes, QStringLiteral("Parmesan"));
        QVERIFY(e.editor->leaveFood());
        // The value typed before the append still reaches the right row.
        QCOMPARE(data.stored("nutridat", 10, "water"), std::string("30"));
        ALMANOR_VERIFY_SCRIPT(script);
    }

    void aFoodDeletedInTheTreeIsTheTrees() {
        ScriptedInteraction script;
        TreeData data = editorData();
        Editing e(data);
        QVERIFY(e.load(11, QStringLiteral("Cheddar")));
        QVERIFY(e.editor->enter("fat", QStringLiteral("33")).accepted);
        // deleteNode takes no key and works on the selected node, so the selection comes first.
        e.nodes.setSelected(QStringLiteral("I11"));
        e.tree.deleteNode();
        QVERIFY(!e.editor->foodPresent());
        // No question, nothing stored: the deletion stays for the tree.
        QVERIFY(e.editor->leaveFood());
        QVERIFY(script.messages.isEmpty());
        QCOMPARE(data.stored("nutridat", 11, "fat"), std::string(""));
        // The deletion itself is still pending: the database keeps the row until the tree saves.
        QVERIFY(!data.storedDeleted("nutridat", 11));
        ALMANOR_VERIFY_SCRIPT(script);
    }

    void referenceFoodsCannotBeChanged() {
        ScriptedInteraction script;
        TreeData data = editorData();
        Editing e(data, EditorMode::Reference);
        // The mode alone makes the editor read only; the same foods can be changed in the
        // ingredient mode.
        QVERIFY(e.editor->justRead());
        QVERIFY(e.load(20, QStringLiteral("Carrot")));
        QCOMPARE(e.editor->caption(), QStringLiteral("M&W: Carrot (Per 100g)"));
        // "3" is a valid entry, so the refusal comes from the mode and not from the entry check.
        QVERIFY(!e.editor->enter("prot", QStringLiteral("3")).accepted);
        QCOMPARE(e.editor->value("prot"), QStringLiteral("1"));
        QVERIFY(e.load(10, QStringLiteral("Parmesan")));
        // Loading two foods one after the other must not write derived texts or anything else into
        // the buffer.
        QVERIFY(!e.rows().hasPendingChanges());
        QVERIFY(script.messages.isEmpty());
        ALMANOR_VERIFY_SCRIPT(script);
    }

    void recipeTotals() {
        // A calculation with a value not determined and an estimate.
        calc::MemoryDataSource source;
        // The "N" for cho is what puts an entry into the unquantified list.
        source.addIngredient(1, "Flour", {{"prot", "10"}, {"cho", "N"}});
        source.addIngredient(2, "Salt", {{"na", "(39000)"}});
        source.addRecipe(100, "Bread");
        source.addAllergen(7, "Cereals containing gluten");
        source.linkAllergen(7, 1, false);
        // The two amounts, 24000 and 1000, add up to 25000, which the caption shows as 250g, so
        // they are in hundredths of a gram.
        source.setEditorLines({{1, 100, 24000, false, 1, false, false, "Flour", false},
                               {2, 100, 1000, false, 2, false, false, "Salt", false}});
        calc::Recipe recipe(source);
        // The calculation has to run before showRecipe, which takes the weight, the unquantified
        // list and the allergens from its results.
        recipe.calcValues(100, true);
        // Guards the comparison further down, which would also pass if both lists were empty.
        QVERIFY(!recipe.unquantifiedList().empty());
        TreeData data = editorData();
        Editing e(data, EditorMode::Recipe);
        // The recipe editor's totals row.
        QVERIFY(e.tree.findIngredient(10));
        e.editor->showRecipe(recipe, QStringLiteral(" Bread "));
        // The blanks round the name given are trimmed for the caption.
        QCOMPARE(e.editor->caption(), QStringLiteral("Recipe: Total values for 250g of Bread"));
        QCOMPARE(e.editor->unquantifiedCaption(), QStringLiteral("Unquantified for: Bread"));
        QCOMPARE(e.editor->unquantifiedList(), QString::fromStdString(recipe.unquantifiedList()));
        // This is the energy of row 10, which shows that the values are read from the row and not
        // from the calculation.
        QCOMPARE(e.editor->kj(), QStringLiteral("675"));
        // The calculation's allergens, not those of the row's ingredient.
        QVERIFY(e.editor->showsAllergens());
        QCOMPARE(e.editor->allergenText(), QStringLiteral("Cereals containing gluten"));
        QVERIFY(!e.editor->enter("prot", QStringLiteral("1")).accepted);
        // This form is given the list, the weight and the name directly. 99.5 is rounded to 100g,
        // and the list and allergens of the recipe shown before must not remain.
        e.editor->showRecipe(QString(), 99.5, QStringLiteral("Rolls"));
        QCOMPARE(e.editor->caption(), QStringLiteral("Recipe: Total values for 100g of Rolls"));
        QVERIFY(e.editor->unquantifiedList().isEmpty());
        QCOMPARE(e.editor->allergenText(), QString());
        // Leaving in recipe mode succeeds without a question, as there is nothing of the user's to
        // store.
        QVERIFY(e.editor->leaveFood());
    }

    void allergenNames() {
        TreeData data = editorData();
        {
            // The links are written through a separate workspace whose block ends before the
            // Editing is made, so the editor finds them stored.
            auto ws = data::Workspace::open(data.directory(), std::nullopt);
            auto* a = *(*ws)->use("allergens", "", kDirect);
            auto* l = *(*ws)->use("alookup", "", kDirect);
            TreeData::add(*a, {{"id", data::Value(std::int64_t{1})},
                               {"name", data::Value(std::string("Milk"))}});
            // The trailing blank must not show up in the joined text, which is expected as
            // "Milk,Nuts".
            TreeData::add(*a, {{"id", data::Value(std::int64_t{2})},
                               {"name", data::Value(std::string("Nuts "))}});
            TreeData::add(*l, {{"allergen", data::Value(std::int64_t{1})},
                               {"itemid", data::Value(std::int64_t{10})}});
            TreeData::add(*l, {{"allergen", data::Value(std::int64_t{2})},
                               {"itemid", data::Value(std::int64_t{10})}});
            // This link belongs to a recipe that happens to have the same id, 10. If the lookup
            // ignored itemisrecipe, Nuts would be listed twice.
            TreeData::add(*l, {{"allergen", data::Value(std::int64_t{2})},
                               {"itemid", data::Value(std::int64_t{10})},
                               {"itemisrecipe", data::Value(true)}});
        }
        Editing e(data);
        QVERIFY(e.load(10, QStringLiteral("Parmesan")));
        // The record number is noted so that the check below can show that looking up the names
        // leaves the shared pointer alone.
        const std::int64_t before = e.rows().recno();
        QCOMPARE(e.editor->foodAllergens(), QStringLiteral("Milk,Nuts"));
        QCOMPARE(e.editor->allergenText(), QStringLiteral("Milk,Nuts"));
        QCOMPARE(e.rows().recno(), before);
        QVERIFY(e.load(11, QStringLiteral("Cheddar")));
        // A food without links gives an empty text.
        QCOMPARE(e.editor->foodAllergens(), QString());
    }

    void printedAllergensFollowTheMode() {
        // Ingredient 10 has Milk in the user's links; in the other modes the
        // row's id is not one of the user's ingredients, so its links do not
        // belong to what is printed.
        TreeData data = editorData();
        {
            auto ws = data::Workspace::open(data.directory(), std::nullopt);
            auto* a = *(*ws)->use("allergens", "", kDirect);
            auto* l = *(*ws)->use("alookup", "", kDirect);
            TreeData::add(*a, {{"id", data::Value(std::int64_t{1})},
                               {"name", data::Value(std::string("Milk"))}});
            TreeData::add(*l, {{"allergen", data::Value(std::int64_t{1})},
                               {"itemid", data::Value(std::int64_t{10})}});
        }
        {
            // The three blocks share one database with the link from ingredient 10 to Milk, and
            // differ in the mode they open the editor in.
            Editing e(data);
            QVERIFY(e.load(10, QStringLiteral("Parmesan")));
            QCOMPARE(e.editor->reportAllergens(), QStringLiteral("Milk"));
            QCOMPARE(e.editor->reportName(), QStringLiteral("Parmesan"));
            // The report gets one value for each field of the calculation, including fields that
            // are empty for this food.
            QCOMPARE(e.editor->reportValues().size(), calc::kFieldCount);
        }
        {
            Editing e(data, EditorMode::Reference);
            QVERIFY(e.load(10, QStringLiteral("Parmesan")));
            QCOMPARE(e.editor->foodAllergens(), QStringLiteral("Milk"));  // the fault
            // Printing takes the mode into account where foodAllergens does not, so the same row
            // gives no allergens here.
            QCOMPARE(e.editor->reportAllergens(), QString());
        }
        {
            calc::MemoryDataSource source;
            source.addIngredient(1, "Egg", {{"prot", "12"}});
            source.addAllergen(5, "Eggs");
            // The calculation has an allergen of its own, Eggs, so a result of Milk would show
            // that the row's links were used instead.
            source.linkAllergen(5, 1, false);
            source.addRecipe(100, "Omelette");
            source.setEditorLines({{1, 100, 10000, false, 1, false, false, "Egg", false}});
            calc::Recipe recipe(source);
            recipe.calcValues(100, true);
            Editing e(data, EditorMode::Recipe);
            QVERIFY(e.tree.findIngredient(10));  // the totals row stands where ingredient 10 is
            e.editor->showRecipe(recipe, QStringLiteral("Omelette"));
            // Both the allergens and the name come from what showRecipe was given, although the
            // pointer stands on Parmesan.
            QCOMPARE(e.editor->reportAllergens(), QStringLiteral("Eggs"));
            QCOMPARE(e.editor->reportName(), QStringLiteral("Omelette"));
            QVERIFY(e.editor->leaveFood());
        }
    }
};

// The class is declared with Q_OBJECT in a .cpp file, so the moc output has to be included after
// it for the slots to be found.
ALMANOR_GUI_TEST_MAIN(IngredientEditorTest)
#include "tst_ingredienteditor.moc"
