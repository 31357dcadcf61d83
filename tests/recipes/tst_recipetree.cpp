// The recipe tree's rules over a real workspace, without pixels: loading,
// the name rule, adding, renaming, moving, deleting, making a recipe ready
// for editing, finding, and the all-or-nothing save.
#include "../shell/apptest.h"
#include "recipefixture.h"
#include "recipes/recipetreerules.h"
#include "recipes/texts.h"

using namespace almanor;
using namespace almanor::recipes;
using namespace almanor::recipes::testing;
using almanor::app::Answer;
using almanor::app::testing::ScriptedInteraction;

namespace {

// Holds a workspace, the nodes and the rules over them, so that a test drives the recipe tree by
// calls alone. The constructor already loads the tree, and a test then changes it through logic
// and reads the outcome from nodes. What is on disk is asked of the BookData instead, which does
// not show pending changes.
struct Tree {
    explicit Tree(const BookData& data, RecipeTreeRules::Neighbours neighbours = {})
        : workspace(data.treeWorkspace()), logic(*workspace, nodes, std::move(neighbours)) {
        logic.load();
    }
    // Lists the direct children of one node in the order the tree holds them, as key, equals sign
    // and text. A heading's text starts with a blank, so heading 1 gives "A1= Cakes" where recipe
    // 10 gives "R10=Sponge". An empty key means the root; any other key must be in the tree, since
    // the node found is used without a null check.
    QStringList children(const QString& key = {}) const {
        QStringList texts;
        const TreeNode* node = key.isEmpty() ? nodes.root() : nodes.node(key);
        for (const TreeNode* child : node->children) {
            texts << child->key + QLatin1Char('=') + child->text;
        }
        return texts;
    }
    // Members are built from top to bottom and destroyed in reverse. The rules are made from the
    // workspace and the nodes, so logic has to stay the last of the three.
    std::unique_ptr<data::Workspace> workspace;
    TreeNodes nodes;
    RecipeTreeRules logic;
};

// Answers the rules' request for a new name with a fixed one, whatever the node's present name is.
// The lambda keeps its own copy of the name, because it is called long after this function has
// returned.
RecipeTreeRules::Neighbours renamingTo(const QString& name) {
    RecipeTreeRules::Neighbours neighbours;
    neighbours.rename = [name](const QString&, int) { return name; };
    return neighbours;
}

}  // namespace

// Each test builds its own book and tree, so the tests do not depend on their order. An answer is
// scripted before the call that asks for it, as the question is put and answered inside that call.
class RecipeTreeTest : public QObject {
    Q_OBJECT
  private slots:
    // Qt Test calls init() before every test function. The error reporting state belongs to the
    // class and not to an object, so it would otherwise carry over from one test to the next.
    void init() { app::ErrorReporting::resetForTesting(); }

    void loadsHeadingsBeforeRecipes() {
        ScriptedInteraction script;
        BookData data;
        Tree t(data);
        // Siblings are ordered by name and not by id: Empty with id 4 stands before Sauces with id
        // 2, and below Cakes, Icing with id 11 stands before Sponge with id 10.
        QCOMPARE(t.children(), (QStringList{"A1= Cakes", "A4= Empty", "A2= Sauces"}));
        QCOMPARE(t.children(QStringLiteral("A1")),
                 (QStringList{"A3= Sub", "R11=Icing", "R10=Sponge"}));
        QCOMPARE(t.children(QStringLiteral("A3")),
                 (QStringList{"R13=Base", "R16=Filling", "R14=Pie", "R15=Tart"}));
        QCOMPARE(t.nodes.node(QStringLiteral("R10"))->image, int{kImageRecipe});
        // The tree shows names in order, but the record cursor itself is left in id order after
        // loading.
        QCOMPARE(t.logic.recipes().order(), std::string("id"));
        ALMANOR_VERIFY_SCRIPT(script);
    }

    void addingHeadingsAndRecipes() {
        ScriptedInteraction script;
        BookData data;
        Tree t(data);
        // Nothing selected: a heading at the top level, only.
        const QString pastry = t.logic.add(AddKind::Heading, QStringLiteral(" Pastry "), {});
        // The letter in front of a key tells the kind, A for a heading and R for a recipe, and
        // keyId() gives the number behind it. When add() refuses, it returns an empty key.
        QVERIFY(pastry.startsWith(QLatin1Char('A')));
        QVERIFY(t.logic.add(AddKind::Recipe, QStringLiteral("Loose"), {}).isEmpty());
        const QString victoria =
            t.logic.add(AddKind::Recipe, QStringLiteral("Victoria sponge"), pastry);
        QVERIFY(victoria.startsWith(QLatin1Char('R')));
        QCOMPARE(t.nodes.node(victoria)->parent->key, pastry);
        // With a recipe selected, its heading is the place.
        const QString scones = t.logic.add(AddKind::Recipe, QStringLiteral("Scones"), victoria);
        QCOMPARE(t.nodes.node(scones)->parent->key, pastry);
        const QString sub = t.logic.add(AddKind::SubHeading, QStringLiteral("Tarts"), pastry);
        QCOMPARE(t.nodes.node(sub)->parent->key, pastry);
        // The sub-heading was added after both recipes and still comes first, and add() put the
        // leading blank before "Tarts" itself.
        QCOMPARE(t.children(pastry).first(), sub + QStringLiteral("= Tarts"));
        // With false as the first argument the changes are saved without a question. The ids in
        // the keys handed out before this save are the ids the records are stored under, which the
        // lookups below rely on.
        QVERIFY(t.logic.commitChanges(false, true));
        // " Pastry " was typed with a blank on both sides. It is stored with one blank in front,
        // the mark of a heading, and not with two.
        QCOMPARE(data.stored("recipegroup", RecipeTreeRules::keyId(pastry), "name"),
                 std::string(" Pastry"));
        QCOMPARE(data.stored("recipegroup", RecipeTreeRules::keyId(victoria), "name"),
                 std::string("Victoria sponge"));
        // The image field is what tells the kinds apart in the table: 2 for a recipe, 1 for a
        // heading.
        QCOMPARE(data.stored("recipegroup", RecipeTreeRules::keyId(victoria), "image"),
                 std::string("2"));
        QCOMPARE(data.stored("recipegroup", RecipeTreeRules::keyId(sub), "parentid"),
                 std::to_string(RecipeTreeRules::keyId(pastry)));
        ALMANOR_VERIFY_SCRIPT(script);
    }

    void theNameRule() {
        ScriptedInteraction script;
        BookData data;
        Tree t(data);
        // Same parent, any letter case and blanks: refused.
        script.setNextAnswer(Answer::Ok, texts::nameUsedAtThisLevel());
        // The blanks around the name and the case of its letters are left out of the comparison,
        // so "  sPONGE " meets the stored "Sponge". The message carries the name already in the
        // tree as its title, not the one typed.
        QVERIFY(t.logic.add(AddKind::Recipe, QStringLiteral("  sPONGE "), QStringLiteral("A1"))
                    .isEmpty());
        QCOMPARE(script.messages.last().title, QStringLiteral("Sponge"));
        // A heading cannot share a recipe's name under the same parent.
        script.setNextAnswer(Answer::Ok, texts::nameUsedAtThisLevel());
        // As a heading the new node would read " Icing" and the recipe reads "Icing". The blank in
        // front does not make them different names.
        QVERIFY(t.logic.add(AddKind::SubHeading, QStringLiteral("Icing"), QStringLiteral("A1"))
                    .isEmpty());
        // Elsewhere: asked, with the other node's path.
        script.setNextAnswer(Answer::No, QStringLiteral("( Cakes\\Sponge)"));
        // The question names the path of the other Sponge, whose heading brings its leading blank
        // along. No leaves the tree as it was, while Yes allows the same name under a second
        // heading.
        QVERIFY(
            t.logic.add(AddKind::Recipe, QStringLiteral("Sponge"), QStringLiteral("A2")).isEmpty());
        QCOMPARE(script.messages.last().title, QStringLiteral("SPONGE"));
        script.setNextAnswer(Answer::Yes);
        QVERIFY(!t.logic.add(AddKind::Recipe, QStringLiteral("Sponge"), QStringLiteral("A2"))
                     .isEmpty());
        // Too long for the field (a heading's blank counts).
        script.setNextAnswer(Answer::Ok, QStringLiteral("at most 70"));
        // 70 letters and the heading's blank make 71 characters, one more than the field holds.
        QVERIFY(
            t.logic.add(AddKind::SubHeading, QString(70, QLatin1Char('x')), QStringLiteral("A2"))
                .isEmpty());
        // Records deleted but not saved do not count.
        t.nodes.setSelected(QStringLiteral("R12"));
        t.logic.deleteNode();
        // Custard is gone from the tree but still stored, as nothing has been saved. The name is
        // free all the same, so no answer is scripted here.
        QVERIFY(!t.logic.add(AddKind::Recipe, QStringLiteral("Custard"), QStringLiteral("A2"))
                     .isEmpty());
        ALMANOR_VERIFY_SCRIPT(script);
    }

    void renaming() {
        ScriptedInteraction script;
        BookData data;
        {
            Tree t(data, renamingTo(QStringLiteral("SPONGE")));
            // Only the letter case: refused as a name used at this level.
            script.setNextAnswer(Answer::Ok, texts::nameUsedAtThisLevel());
            t.logic.renameNode(QStringLiteral("R10"));
            // A refused rename leaves the node's text alone.
            QCOMPARE(t.nodes.node(QStringLiteral("R10"))->text, QStringLiteral("Sponge"));
        }
        {
            // The name comes with its heading blank already in front, and the node must not end up
            // with two.
            Tree t(data, renamingTo(QStringLiteral(" Baking")));
            t.logic.renameNode(QStringLiteral("A1"));
            QCOMPARE(t.nodes.node(QStringLiteral("A1"))->text, QStringLiteral(" Baking"));
            QVERIFY(t.logic.writeChange(QStringLiteral("R10"), QStringLiteral("Genoise")));
            // writeChange() sets the name without asking for one and puts the node in its new
            // place: as Sponge it stood after Icing, as Genoise it stands before it.
            QCOMPARE(t.children(QStringLiteral("A1")),
                     (QStringList{"A3= Sub", "R10=Genoise", "R11=Icing"}));
            QVERIFY(t.logic.commitChanges(false, true));
        }
        QCOMPARE(data.stored("recipegroup", 1, "name"), std::string(" Baking"));
        QCOMPARE(data.stored("recipegroup", 10, "name"), std::string("Genoise"));
        ALMANOR_VERIFY_SCRIPT(script);
    }

    void moving() {
        ScriptedInteraction script;
        BookData data;
        Tree t(data);
        // A heading onto one of its own sub-headings only beeps.
        t.nodes.setDropHighlight(QStringLiteral("A3"));
        // The highlighted node is the target, and the call names the tree the drag came from and
        // the node dragged. Sub lies inside Cakes, so this move would cut both off from the root
        // in a ring.
        t.logic.dropNode(QStringLiteral("AMRT"), QStringLiteral("A1"));
        QCOMPARE(script.beeps, 1);
        QCOMPARE(t.nodes.node(QStringLiteral("A1"))->parent, t.nodes.root());
        // A recipe onto a recipe goes under that recipe's heading.
        t.nodes.setDropHighlight(QStringLiteral("R12"));
        t.logic.dropNode(QStringLiteral("AMRT"), QStringLiteral("R10"));
        QCOMPARE(t.nodes.node(QStringLiteral("R10"))->parent->key, QStringLiteral("A2"));
        // A finished drop also clears the highlight, so a later drop needs its target set again.
        QVERIFY(t.nodes.dropHighlight() == nullptr);
        // From another tree: beep, nothing moves.
        t.nodes.setDropHighlight(QStringLiteral("A2"));
        t.logic.dropNode(QStringLiteral("AMNT"), QStringLiteral("R11"));
        QCOMPARE(script.beeps, 2);
        QVERIFY(t.logic.commitChanges(false, true));
        QCOMPARE(data.stored("recipegroup", 10, "parentid"), std::string("2"));
        QCOMPARE(data.stored("recipegroup", 11, "parentid"), std::string("1"));
        ALMANOR_VERIFY_SCRIPT(script);
    }

    void deletingRecipes() {
        ScriptedInteraction script;
        BookData data;
        {
            Tree t(data);
            // Unused: no question.
            t.nodes.setSelected(QStringLiteral("R10"));
            t.logic.deleteNode();
            QVERIFY(!t.nodes.contains(QStringLiteral("R10")));
            // Used by Pie: asked; Cancel keeps it.
            t.nodes.setSelected(QStringLiteral("R13"));
            script.setNextAnswer(Answer::Cancel, texts::recipeUsedElsewhere());
            t.logic.deleteNode();
            QVERIFY(t.nodes.contains(QStringLiteral("R13")));
            QCOMPARE(script.messages.last().title, QStringLiteral("Delete Base?"));
            script.setNextAnswer(Answer::Ok, texts::deleteAnyway());
            // Cancel left Base selected, so the second attempt needs no new selection.
            t.logic.deleteNode();
            QVERIFY(!t.nodes.contains(QStringLiteral("R13")));
            QCOMPARE(data.stored("recipegroup", 13, "name"), std::string("Base"));  // pending
            QVERIFY(t.logic.commitChanges(false, true));
        }
        // The two deletions are stored by the one save above, together with the recipes' own
        // lines.
        QCOMPARE(data.stored("recipegroup", 10, "name"), std::string("<deleted>"));
        QCOMPARE(data.stored("recipegroup", 13, "name"), std::string("<deleted>"));
        QVERIFY(data.storedLines(10).empty());
        QVERIFY(data.storedLines(13).empty());
        // Pie lost its Base line and kept the others.
        QCOMPARE(data.storedLines(14), (std::vector<std::string>{"102:50", "16:1rp"}));
        ALMANOR_VERIFY_SCRIPT(script);
    }

    void aUseStoredByTheEditorMeanwhileIsSeen() {
        ScriptedInteraction script;
        BookData data;
        Tree t(data);
        auto other = data.otherUser();
        // itemisrecipe marks itemid 10 as a recipe, so this line makes Custard a user of Sponge.
        // It is stored after the tree was loaded, and the deletion must still find it.
        addRow(*other->cursor("recipelist"), {{"recipeid", data::Value(std::int64_t{12})},
                                              {"itemid", data::Value(std::int64_t{10})},
                                              {"itemisrecipe", data::Value(true)},
                                              {"quan", data::Value(5.0)}});
        t.nodes.setSelected(QStringLiteral("R10"));
        script.setNextAnswer(Answer::Ok, texts::recipeUsedElsewhere());
        t.logic.deleteNode();
        QVERIFY(t.logic.commitChanges(false, true));
        // The save also removes the line the other user added and keeps Custard's two ingredient
        // lines.
        QCOMPARE(data.storedLines(12), (std::vector<std::string>{"102:100", "103:400"}));
        ALMANOR_VERIFY_SCRIPT(script);
    }

    void deletingHeadings() {
        ScriptedInteraction script;
        BookData data;
        Tree t(data);
        // Cakes holds recipes (also two levels down): refused.
        t.nodes.setSelected(QStringLiteral("A1"));
        script.setNextAnswer(Answer::Ok, texts::headingHoldsRecipes());
        t.logic.deleteNode();
        QVERIFY(t.nodes.contains(QStringLiteral("A1")));
        // Empty holds only a sub-heading: both go.
        t.nodes.setSelected(QStringLiteral("A4"));
        t.logic.deleteNode();
        QVERIFY(!t.nodes.contains(QStringLiteral("A4")));
        QVERIFY(t.logic.commitChanges(false, true));
        QCOMPARE(data.stored("recipegroup", 4, "name"), std::string("<deleted>"));
        // Heading 5 was never selected. It goes because it lies under heading 4.
        QCOMPARE(data.stored("recipegroup", 5, "name"), std::string("<deleted>"));
        // Nothing selected: a beep.
        t.nodes.setSelected({});
        t.logic.deleteNode();
        QCOMPARE(script.beeps, 1);
        ALMANOR_VERIFY_SCRIPT(script);
    }

    void deletingAHeadingChecksWhatOthersStored() {
        ScriptedInteraction script;
        BookData data;
        Tree t(data);
        const QString empty = RecipeTreeRules::headingKey(4);
        // Expects the deletion of Empty to be refused and nothing to be left pending. A failed
        // check in here returns from the lambda alone, not from the test.
        auto refused = [&] {
            t.nodes.setSelected(empty);
            script.setNextAnswer(Answer::Ok, texts::headingHoldsRecipes());
            t.logic.deleteNode();
            QVERIFY(t.nodes.contains(empty));
            QVERIFY(!t.logic.hasPendingChanges());
        };
        // Meanwhile another user files a heading under Empty child and a
        // recipe under that one.
        auto other = data.otherUser();
        data::Cursor& theirs = *other->cursor("recipegroup");
        addRow(theirs, {{"id", data::Value(std::int64_t{30})},
                        {"parentid", data::Value(std::int64_t{5})},
                        {"name", data::Value(std::string(" Newer"))},
                        {"image", data::Value(1.0)}});
        // The recipe lies three levels below Empty: 31 in 30, 30 in 5, 5 in 4. The loaded tree
        // knows neither 30 nor 31, so the check has to follow the stored parents all the way down.
        addRow(theirs, {{"id", data::Value(std::int64_t{31})},
                        {"parentid", data::Value(std::int64_t{30})},
                        {"name", data::Value(std::string("Scones"))},
                        {"image", data::Value(2.0)}});
        refused();
        // They delete that recipe and move Custard under Empty instead.
        QVERIFY(theirs.deleteRow());
        QVERIFY(theirs.locate([](const data::Cursor& c) { return c.integer("id") == 12; }));
        // Only the stored record changes; the tree loaded earlier still has Custard under Sauces.
        QVERIFY(theirs.replace("parentid", data::Value(std::int64_t{4})));
        refused();
        // Custard moved here under Cakes, pending: Empty holds no recipe then.
        t.nodes.setDropHighlight(RecipeTreeRules::headingKey(1));
        // The tree's own pending move counts for more than the stored parent 4, so Empty can be
        // deleted now.
        t.logic.dropNode(QStringLiteral("AMRT"), RecipeTreeRules::recipeKey(12));
        t.nodes.setSelected(empty);
        t.logic.deleteNode();
        QVERIFY(!t.nodes.contains(empty));
        t.logic.revertAll();
        ALMANOR_VERIFY_SCRIPT(script);
    }

    void aNewRecipeIsSavedBeforeEditing() {
        ScriptedInteraction script;
        BookData data;
        Tree t(data);
        QVERIFY(t.logic.isOkToEdit(QStringLiteral("R10")));  // stored: no question
        const QString key = t.logic.add(AddKind::Recipe, QStringLiteral("Scones"), "A1");
        script.setNextAnswer(Answer::Cancel, texts::saveListBeforeEditing());
        QVERIFY(!t.logic.isOkToEdit(key));
        QCOMPARE(data.stored("recipegroup", RecipeTreeRules::keyId(key), "name"),
                 std::string("<none>"));
        script.setNextAnswer(Answer::Ok, texts::saveListBeforeEditing());
        QVERIFY(t.logic.isOkToEdit(key));
        QCOMPARE(data.stored("recipegroup", RecipeTreeRules::keyId(key), "name"),
                 std::string("Scones"));
        // A new name alone needs no save.
        QVERIFY(t.logic.writeChange(QStringLiteral("R11"), QStringLiteral("Glaze")));
        // Icing has a stored record the editor can load, so its pending name raises no question.
        QVERIFY(t.logic.isOkToEdit(QStringLiteral("R11")));
        ALMANOR_VERIFY_SCRIPT(script);
    }

    void savingIsAllOrNothing() {
        ScriptedInteraction script;
        BookData data;
        int suggested = 0;
        RecipeTreeRules::Neighbours neighbours;
        // Counts how often the rules tell the editor to refresh. The counter is declared before
        // the tree because the callback holds a reference to it.
        neighbours.suggestUpdate = [&suggested] { ++suggested; };
        Tree t(data, neighbours);
        QVERIFY(t.logic.commitChanges(true, false));  // nothing pending: no question
        QVERIFY(t.logic.writeChange(QStringLiteral("R10"), QStringLiteral("Genoise")));
        t.nodes.setSelected(QStringLiteral("R13"));
        script.setNextAnswer(Answer::Ok);
        t.logic.deleteNode();
        // Another user renames Sponge meanwhile: the tree's save is refused.
        auto other = data.otherUser();
        // The cursor is fetched twice, once to find the record and once to change it. This works
        // because both calls give the same cursor, still standing on record 10.
        other->cursor("recipegroup")->locate([](const data::Cursor& c) {
            return c.integer("id") == 10;
        });
        (void)other->cursor("recipegroup")->replace("name", data::Value(std::string("Madeira")));
        script.setNextAnswer(Answer::Yes, texts::saveTreeChanges());
        script.setNextAnswer(Answer::Ok, texts::treeConflict());
        QVERIFY(!t.logic.commitChanges(true, false));
        QVERIFY(t.logic.hasPendingChanges());
        // Only Sponge is in conflict, yet the deletion of Base is held back too, Pie keeps its
        // three lines, and the editor is told nothing.
        QCOMPARE(data.stored("recipegroup", 13, "name"), std::string("Base"));
        QCOMPARE(data.storedLines(14).size(), std::size_t{3});
        QCOMPARE(suggested, 0);
        // Cancel keeps everything; No abandons all three tables.
        script.setNextAnswer(Answer::Cancel);
        QVERIFY(!t.logic.commitChanges(true, false));
        QVERIFY(t.logic.hasPendingChanges());
        script.setNextAnswer(Answer::No);
        // True means the caller may go on, whether the changes were saved or abandoned; a conflict
        // or Cancel gives false.
        QVERIFY(t.logic.commitChanges(true, false));
        QVERIFY(!t.logic.hasPendingChanges());
        ALMANOR_VERIFY_SCRIPT(script);
    }

    void finding() {
        ScriptedInteraction script;
        BookData data;
        Tree t(data);
        QVERIFY(t.logic.selectItem(13));
        QCOMPARE(t.nodes.selected()->key, QStringLiteral("R13"));
        // Base lies in Sub inside Cakes, and both are opened so that the selected node can be
        // seen.
        QVERIFY(t.nodes.node(QStringLiteral("A3"))->expanded);
        QVERIFY(t.nodes.node(QStringLiteral("A1"))->expanded);
        script.setNextAnswer(Answer::Ok, texts::recipeUsedElsewhere());
        t.logic.deleteNode();
        script.setNextAnswer(Answer::Ok, texts::recipeNotAvailable());
        // The deletion is only pending, but the recipe already counts as not available.
        QVERIFY(!t.logic.selectItem(13));
        ALMANOR_VERIFY_SCRIPT(script);
    }
};

// The moc file is included below because a class with Q_OBJECT is defined in this source file and
// not in a header.
ALMANOR_GUI_TEST_MAIN(RecipeTreeTest)
#include "tst_recipetree.moc"
