// The import of reference foods into the user's ingredient tree, over real
// workspaces of a reference folder and a data directory: both modes, the
// name checks, the group chain of the preserve choice, refusals and Cancel.
#include <QTest>

#include <algorithm>

#include "../ingredients/treefixture.h"
#include "../shell/apptest.h"
#include "reference/referenceimport.h"
#include "referencefixture.h"

using namespace almanor;
using namespace almanor::reference;
using namespace almanor::reference::testing;
using almanor::app::Answer;
using almanor::app::testing::ScriptedInteraction;
using almanor::ingredients::IngredientTreeRules;
using almanor::ingredients::TreeNode;
using almanor::ingredients::TreeNodes;
using almanor::ingredients::testing::childTexts;
using almanor::ingredients::testing::GroupRow;
using almanor::ingredients::testing::IngredientRow;
using almanor::ingredients::testing::TreeData;

namespace {

// The user's tree: Dairy > Cheese (Cheddar); Bakery (Wholemeal flour, Rye
// bread). The reference tree of the standard folder, its groups open.
struct Import {
    // A group row is id, parent id and name, with parent 0 for a top group; an ingredient row is
    // id, group id and name. So {2, 1, "Cheese"} lies inside Dairy, and {10, 2, "Cheddar"} inside
    // Cheese. In the trees the same ids appear as the keys "A2" and "I10".
    explicit Import(std::vector<GroupRow> groups = {{1, 0, "Dairy"},
                                                    {2, 1, "Cheese"},
                                                    {3, 0, "Bakery"}},
                    std::vector<IngredientRow> ingredients = {{10, 2, "Cheddar"},
                                                              {11, 3, "Wholemeal flour"},
                                                              {12, 3, "Rye bread"}})
        : user(groups, ingredients) {
        folder = dir.filePath(QStringLiteral("mw")) + QLatin1Char('/');
        if (!makeReferenceFolder(folder)) {
            qFatal("no reference folder");
        }
        // The folder must be filled before its workspace is opened, and the rules need both the
        // workspace and the nodes they load into.
        referenceData = referenceWorkspace(folder);
        source = std::make_unique<ReferenceTreeRules>(*referenceData, referenceNodes);
        source->load();
        // Groups load their foods when they are opened. Expanding these two puts the dragged foods
        // into the reference nodes, while the user's groups below stay closed unless a test opens
        // them.
        source->tree().expand(QStringLiteral("A3"));
        source->tree().expand(QStringLiteral("A4"));
        userData = user.treeWorkspace();
        tree = std::make_unique<IngredientTreeRules>(*userData, userNodes);
        tree->load();
    }

    // Drops the reference node `key` onto the user's node `onto` ("" none)
    // and answers the import dialog with `answer`.
    bool drop(const QString& onto, const QString& key, ImportAnswer answer,
              const QString& sourceTree = ReferenceTreeRules::kTreeId) {
        // The import takes its target from the highlighted node, not from an argument, so the
        // highlight has to be set before dropFood runs.
        userNodes.setDropHighlight(onto);
        // This callback replaces the dialog. It records the name, width and preserve choice it was
        // offered, so a test can also prove that no dialog was reached by finding asked empty.
        ReferenceImport import(*tree, *source, [&](const QString& name, int width, bool preserve) {
            asked.push_back({name, width, preserve});
            return answer;
        });
        // The result tells whether the drop was taken, not whether a food was added: a cancelled
        // dialog or a refused name also gives true. Tests look at added for the outcome, which is
        // then empty.
        const bool taken = import.dropFood(sourceTree, key);
        added = import.added();
        return taken;
    }

    std::int64_t addedId() const { return IngredientTreeRules::keyId(added); }
    const TreeNode* node(const QString& key) const { return userNodes.node(key); }
    // The user's groups named `name`, as the tree's cursor has them.
    int groupsNamed(const std::string& name) const {
        // The walk moves the tree's shared group cursor and leaves it past the last row. A test
        // that reads a group's fields afterwards has to position it again with findGroup.
        int count = 0;
        data::Cursor& groups = tree->groups();
        for (bool more = groups.goTop(); more && !groups.eof(); more = groups.skip()) {
            count += groups.text("name") == name ? 1 : 0;
        }
        return count;
    }
    // Names and parents are compared exactly, and 0 means not found. As 0 is also the parent of
    // the top groups, a failed lookup passed on as the next parent would search the top level, so
    // callers check each id against 0.
    std::int64_t groupId(const std::string& name, std::int64_t parent) const {
        data::Cursor& groups = tree->groups();
        for (bool more = groups.goTop(); more && !groups.eof(); more = groups.skip()) {
            if (groups.text("name") == name && groups.integer("parentid") == parent) {
                return groups.integer("id");
            }
        }
        return 0;
    }

    struct Asked {
        QString name;
        int width;
        bool preserve;
    };
    // The order of the members matters for their destruction, which runs backwards: each tree's
    // rules go before the workspace and nodes they refer to, and the temporary directory outlives
    // the reference workspace opened inside it.
    std::vector<Asked> asked;
    QString added;
    QTemporaryDir dir;
    QString folder;
    TreeData user;
    TreeNodes referenceNodes;
    std::unique_ptr<data::Workspace> referenceData;
    std::unique_ptr<ReferenceTreeRules> source;
    TreeNodes userNodes;
    std::unique_ptr<data::Workspace> userData;
    std::unique_ptr<IngredientTreeRules> tree;
};

}  // namespace

// Each test starts from a fresh Import, so ids, open groups and the preserve choice begin the same
// way every time.
class ReferenceImportTest : public QObject {
    Q_OBJECT
  private slots:
    void withoutPreserveTheFoodGoesIntoTheTargetGroupAsAPendingChange() {
        ScriptedInteraction script;
        Import f;
        // The target group is still closed here, so the import has to load its two ingredients
        // itself before it can add a third.
        QVERIFY(f.node(QStringLiteral("A3"))->unloaded);
        QVERIFY(f.drop(QStringLiteral("A3"), QStringLiteral("I101"),
                       {false, QStringLiteral("Wholemeal flour, stoneground")}));
        QCOMPARE(f.asked.size(), std::size_t{1});
        QCOMPARE(f.asked.front().name, QStringLiteral("Wholemeal flour"));
        QCOMPARE(f.asked.front().width, 70);
        QVERIFY(!f.asked.front().preserve);
        QVERIFY(!f.tree->preserveReferenceGroups);
        // The group's own ingredients loaded once, the new one beside them.
        QCOMPARE(childTexts(f.userNodes, QStringLiteral("A3")),
                 (QStringList{"Rye bread", "Wholemeal flour", "Wholemeal flour, stoneground"}));
        const TreeNode* added = f.node(f.added);
        QVERIFY(added != nullptr);
        QCOMPARE(added->image, int{ingredients::kImageReferenceFood});
        QCOMPARE(f.userNodes.selected(), added);
        QVERIFY(f.userNodes.dropHighlight() == nullptr);
        // A new id of the user's table; every value of the reference row.
        QVERIFY(f.addedId() != 101);
        data::Cursor& foods = f.tree->ingredients();
        QVERIFY(f.tree->findIngredient(f.addedId()));
        QCOMPARE(foods.text("name"), std::string("Wholemeal flour, stoneground"));
        QCOMPARE(foods.text("prot"), std::string("12.7"));
        QCOMPARE(foods.text("shortdec"), std::string("Wholemeal flour (M&W)"));
        QCOMPARE(foods.integer("parentid"), std::int64_t{3});
        // The image is checked twice, on the node above and in the row here, because the row's
        // value is what a later load of the tree has to work from.
        QCOMPARE(foods.integer("image"), std::int64_t{1});
        // Nothing stored until the tree saves; the reference stays as it was.
        QCOMPARE(f.user.stored("nutridat", f.addedId(), "name"), std::string("<none>"));
        // Until this commit the new row lives in the tree's cursor alone, which is why the stored
        // table had no such id just before.
        QVERIFY(f.tree->commitChanges(false, true));
        QCOMPARE(f.user.stored("nutridat", f.addedId(), "prot"), std::string("12.7"));
        // The source row is read again after the commit, to show that the changed name went into
        // the copy and not back into the reference.
        QVERIFY(f.source->tree().findIngredient(101));
        QCOMPARE(f.source->tree().ingredients().text("name"), std::string("Wholemeal flour"));
        QCOMPARE(script.beeps, 0);
        ALMANOR_VERIFY_SCRIPT(script);
    }

    void withoutPreserveADropOntoAFoodGoesIntoItsGroup() {
        ScriptedInteraction script;
        Import f;
        // Cheddar has no node until its group is open, and without a node it could not be
        // highlighted as the target.
        f.tree->expand(QStringLiteral("A2"));
        QVERIFY(f.drop(QStringLiteral("I10"), QStringLiteral("I201"),
                       {false, QStringLiteral("Carrots, raw")}));
        QCOMPARE(f.node(f.added)->parent, f.node(QStringLiteral("A2")));
        QVERIFY(f.tree->findIngredient(f.addedId()));
        QCOMPARE(f.tree->ingredients().integer("parentid"), std::int64_t{2});
        ALMANOR_VERIFY_SCRIPT(script);
    }

    void withoutPreserveTheNameIsChecked() {
        {
            // The same name in the target group: refused with a warning.
            ScriptedInteraction script;
            Import f;
            script.expectMessage(QStringLiteral("Wholemeal flour"));
            // Letter case and trailing blanks do not make a name different: "wholemeal FLOUR  "
            // clashes with the group's "Wholemeal flour". The drop still counts as taken, since
            // the refusal comes after the dialog.
            QVERIFY(f.drop(QStringLiteral("A3"), QStringLiteral("I101"),
                           {false, QStringLiteral("wholemeal FLOUR  ")}));
            QVERIFY(f.added.isEmpty());
            QVERIFY(!f.tree->hasPendingChanges());
            QCOMPARE(script.messages.front().icon, app::MessageIcon::Warning);
            QVERIFY(f.userNodes.dropHighlight() == nullptr);
            ALMANOR_VERIFY_SCRIPT(script);
        }
        // Both answers start from their own fixture, as Yes leaves a pending food that would
        // disturb the other case.
        for (const Answer answer : {Answer::No, Answer::Yes}) {
            // Elsewhere: asked, with the other food's path when it is loaded.
            ScriptedInteraction script;
            Import f;
            // Opening Bakery loads the other food's node, from which the path in the question can
            // be built.
            f.tree->expand(QStringLiteral("A3"));
            script.setNextAnswer(answer, QStringLiteral("[Bakery\\Wholemeal flour]"));
            // Dairy holds no such name itself, so this is the case that asks and not the one that
            // refuses.
            QVERIFY(f.drop(QStringLiteral("A1"), QStringLiteral("I101"),
                           {false, QStringLiteral("Wholemeal flour")}));
            QCOMPARE(script.messages.front().buttons, app::MessageButtons::YesNo);
            // The comparison covers both directions: No leaves added empty and nothing pending,
            // Yes gives a key and a pending change.
            QCOMPARE(f.added.isEmpty(), answer == Answer::No);
            QCOMPARE(f.tree->hasPendingChanges(), answer == Answer::Yes);
            ALMANOR_VERIFY_SCRIPT(script);
        }
    }

    void groupsOtherTreesAndNoTargetAreRefusedBeforeTheDialog() {
        ScriptedInteraction script;
        Import f;
        // A group of the reference tree: refused (the tree beeps).
        QVERIFY(!f.drop(QStringLiteral("A3"), QStringLiteral("A3"), {false, QString()}));
        QVERIFY(f.userNodes.dropHighlight() == nullptr);
        // A food of another tree.
        QVERIFY(!f.drop(QStringLiteral("A3"), QStringLiteral("I101"), {false, QString()},
                        QStringLiteral("AMRT")));
        // No drop target: nothing happens.
        QVERIFY(f.drop(QString(), QStringLiteral("I101"), {false, QStringLiteral("X")}));
        // Checked after the three drops together: none of them got as far as asking for a name.
        QVERIFY(f.asked.empty());
        QVERIFY(!f.tree->hasPendingChanges());
        ALMANOR_VERIFY_SCRIPT(script);
    }

    void cancelChangesNothingAndKeepsTheLastChoice() {
        ScriptedInteraction script;
        Import f;
        // Set beforehand, so that the test can tell a kept choice from one that Cancel puts back
        // to false.
        f.tree->preserveReferenceGroups = true;
        // An answer without a preserve value is how the dialog reports Cancel.
        QVERIFY(f.drop(QStringLiteral("A3"), QStringLiteral("I101"), {std::nullopt, QString()}));
        QVERIFY(f.asked.front().preserve);
        QVERIFY(f.tree->preserveReferenceGroups);
        QVERIFY(f.added.isEmpty());
        QVERIFY(!f.tree->hasPendingChanges());
        QVERIFY(f.userNodes.dropHighlight() == nullptr);
        // With preserve still chosen, a group chain made before the dialog's answer would show up
        // here.
        QCOMPARE(f.groupsNamed("Cereals"), 0);
        ALMANOR_VERIFY_SCRIPT(script);
    }

    void preserveMakesTheGroupChainOnceWithoutANameCheck() {
        ScriptedInteraction script;
        Import f;
        // Bakery is just the place of the drop. With preserve the food goes under its reference
        // groups, starting at the top level, and not into the target.
        QVERIFY(f.drop(QStringLiteral("A3"), QStringLiteral("I101"),
                       {true, QStringLiteral("Wholemeal flour")}));
        QVERIFY(f.tree->preserveReferenceGroups);
        const std::int64_t cereals = f.groupId("Cereals", 0);
        const std::int64_t flours = f.groupId("Flours", cereals);
        const std::int64_t wheat = f.groupId("Wheat flours", flours);
        // Needed before the ids are used: a missing group gives 0, and the lookups built on it
        // would then search the top level.
        QVERIFY(cereals != 0 && flours != 0 && wheat != 0);
        QCOMPARE(f.userNodes.fullPath(f.added),
                 QStringLiteral("Cereals\\Flours\\Wheat flours\\Wholemeal flour"));
        QCOMPARE(f.node(IngredientTreeRules::groupKey(cereals))->image,
                 int{ingredients::kImageReferenceGroup});
        // The earlier lookups by name moved the cursor, so it is put back on the group before its
        // image is read.
        QVERIFY(f.tree->findGroup(wheat));
        QCOMPARE(f.tree->groups().integer("image"), std::int64_t{4});
        // Again from the same group, the same name too: the chain is found by
        // name and parent, and no name check asks anything.
        QVERIFY(f.drop(QStringLiteral("A1"), QStringLiteral("I101"),
                       {true, QStringLiteral("Wholemeal flour")}));
        QVERIFY(f.drop(QStringLiteral("A1"), QStringLiteral("I102"),
                       {true, QStringLiteral("White flour")}));
        QVERIFY(f.asked.back().preserve);
        for (const char* name : {"Cereals", "Flours", "Wheat flours"}) {
            QCOMPARE(f.groupsNamed(name), 1);
        }
        // Wholemeal flour stands there twice, from the first and second drop. The children come
        // sorted by name, so White flour is first although it was added last.
        QCOMPARE(childTexts(f.userNodes, IngredientTreeRules::groupKey(wheat)),
                 (QStringList{"White flour", "Wholemeal flour", "Wholemeal flour"}));
        // Saved with the tree's other changes, groups and foods together.
        QVERIFY(f.tree->commitChanges(false, true));
        // The group's parent id was itself new in this session, so this also proves that the saved
        // chain still links to the ids given before the commit.
        QCOMPARE(f.user.stored("foodgroups", wheat, "parentid"), std::to_string(flours));
        QCOMPARE(f.user.stored("nutridat", f.addedId(), "parentid"), std::to_string(wheat));
        ALMANOR_VERIFY_SCRIPT(script);
    }

    void preserveFindsGroupsOnlyByTheirExactName() {
        ScriptedInteraction script;
        // "cereals" differs in case: a second top group is made. " Flours "
        // under the exact "Cereals" is found with its blanks trimmed.
        Import f({{1, 0, "cereals"}, {2, 0, "Cereals"}, {3, 2, " Flours "}}, {});
        QVERIFY(f.drop(QStringLiteral("A1"), QStringLiteral("I102"),
                       {true, QStringLiteral("White flour")}));
        QCOMPARE(f.groupsNamed("cereals"), 1);
        QCOMPARE(f.groupsNamed("Cereals"), 1);
        // The count compares the raw text, so 0 means that no trimmed "Flours" was made beside "
        // Flours " and that the old name was left as it was.
        QCOMPARE(f.groupsNamed("Flours"), 0);
        // The parent 3 is the proof: the one missing link was added under the existing group with
        // the blanks.
        const std::int64_t wheat = f.groupId("Wheat flours", 3);
        QVERIFY(wheat != 0);
        QCOMPARE(f.node(f.added)->parent->key, IngredientTreeRules::groupKey(wheat));

        // Here there is no exact match at all, so the chain starts with a new top group beside
        // "cereals".
        Import g({{1, 0, "cereals"}}, {});
        QVERIFY(g.drop(QStringLiteral("A1"), QStringLiteral("I102"),
                       {true, QStringLiteral("White flour")}));
        QCOMPARE(g.groupsNamed("cereals"), 1);
        QCOMPARE(g.groupsNamed("Cereals"), 1);
        QCOMPARE(childTexts(g.userNodes), (QStringList{"Cereals", "cereals"}));
        ALMANOR_VERIFY_SCRIPT(script);
    }

    void preserveLoadsAnExistingGroupBeforeAddingToIt() {
        ScriptedInteraction script;
        // The whole chain of the food is already there, with the ids 5, 6 and 7, so no group has
        // to be made.
        Import f({{5, 0, "Cereals"}, {6, 5, "Flours"}, {7, 6, "Wheat flours"}, {8, 0, "Dairy"}},
                 {{50, 7, "Spelt flour"}});
        // Adding to a group that is still closed is the risk: its own ingredients could be missed,
        // or loaded a second time later.
        QVERIFY(f.node(QStringLiteral("A7"))->unloaded);
        QVERIFY(f.drop(QStringLiteral("A8"), QStringLiteral("I101"),
                       {true, QStringLiteral("Wholemeal flour")}));
        QVERIFY(!f.node(QStringLiteral("A7"))->unloaded);
        QCOMPARE(childTexts(f.userNodes, QStringLiteral("A7")),
                 (QStringList{"Spelt flour", "Wholemeal flour"}));
        // Expanding it again adds nothing twice.
        f.tree->collapse(QStringLiteral("A7"));
        f.tree->expand(QStringLiteral("A7"));
        // Spelt flour from the table and the pending Wholemeal flour, once each; a second load
        // would make this three or four.
        QCOMPARE(f.node(QStringLiteral("A7"))->children.size(), std::size_t{2});
        QCOMPARE(f.groupsNamed("Cereals"), 1);
        ALMANOR_VERIFY_SCRIPT(script);
    }

    void aFoodWithoutAGroupGoesToTheDropTargetEvenWithPreserve() {
        ScriptedInteraction script;
        Import f;
        // Having no group, this food has no node in the reference tree, so the import must find it
        // by the id in its key.
        QVERIFY(!f.referenceNodes.contains(QStringLiteral("I301")));
        QVERIFY(f.drop(QStringLiteral("A1"), QStringLiteral("I301"),
                       {true, QStringLiteral("Mystery food")}));
        QVERIFY(f.tree->preserveReferenceGroups);
        // There is no chain to copy, so the highlighted target decides although preserve was
        // chosen.
        QCOMPARE(f.node(f.added)->parent->key, QStringLiteral("A1"));
        QCOMPARE(f.groupsNamed("Cereals"), 0);
        ALMANOR_VERIFY_SCRIPT(script);
    }
};

ALMANOR_GUI_TEST_MAIN(ReferenceImportTest)
#include "tst_referenceimport.moc"
