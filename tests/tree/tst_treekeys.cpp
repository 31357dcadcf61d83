// The keys and the context menu of a tree window, driven by real key and
// mouse events on a real view inside a window of buttons: Return opens as a
// double click does, Delete and the menu's entries press the window's
// buttons (disabled ones not), the right button selects before the menu
// opens, Ctrl+F finds; and the access letters every window's buttons get.
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QVBoxLayout>

#include "tree/treekeys.h"
#include "tree/treeview.h"
#include "treetest.h"
#include "ui/accessletters.h"
#include "ui/baseform.h"

using namespace almanor;
using namespace almanor::ingredients;

namespace {

// Records each rename instead of carrying it out, so a test can tell that the hook was reached,
// how often and for which node. The drop hook stays empty because no test here drops anything.
class TestTree : public TreeView {
  public:
    explicit TestTree(TreeNodes& nodes, QWidget* parent)
        : TreeView(QStringLiteral("AMNT"), nodes, {}, parent) {}
    QStringList renamed;
    void changeName(TreeNode* node) override { renamed << node->key; }
    void handleDrop(const TreeDragPayload&) override {}
};

// A window with a tree of two groups and the buttons behind the menu; each
// button counts its clicks.
struct Window {
    // The order matters: the nodes exist before the tree shows them, and the buttons exist before
    // TreeKeys is built, because button() finds them by object name and gives null for a name that
    // is not there yet.
    Window() {
        nodes.setRootSorted(true);
        for (int g = 1; g <= 2; ++g) {
            const QString group = QStringLiteral("A%1").arg(g);
            nodes.add({}, {group, QStringLiteral("Group %1").arg(g), 5, true});
            // Keys follow from the group number: group A1 holds I10 and A2 holds I20, which are
            // the keys the tests use.
            nodes.add(group, {QStringLiteral("I%1").arg(g * 10), QStringLiteral("Item a"), 3});
        }
        tree = new TestTree(nodes, &window);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(tree);
        for (const char* name :
             {"cmdedit", "cmdadd", "cmddelete", "cmdusage", "cmdallergens", "cmddecs", "cmdfind"}) {
            // The caption is the name without its first three letters, so "cmdedit" reads "edit".
            // The menu's texts differ from these captions ("&Open", "D&eclarations"), so a test
            // can't confuse the two.
            auto* button = new QPushButton(QString::fromLatin1(name).mid(3), &window);
            button->setObjectName(QLatin1String(name));
            layout->addWidget(button);
            // The lambda copies the pointer, not a reference to the loop variable. It points into
            // a string literal, so it is still valid when a click comes after the loop.
            QObject::connect(button, &QPushButton::clicked,
                             [this, name] { clicks << QLatin1String(name); });
        }
        new TreeKeys(&window, tree,
                     {.open = button("cmdedit"),
                      .rename = true,
                      .add = button("cmdadd"),
                      .remove = button("cmddelete"),
                      .usage = button("cmdusage"),
                      .allergens = button("cmdallergens"),
                      .declarations = button("cmddecs"),
                      .find = button("cmdfind")});
        window.resize(300, 400);
        window.show();
        window.activateWindow();
        // Only an active window gives its child real keyboard focus, so the wait comes before
        // setFocus() below.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // Items inside a closed group have no rectangle to click on, and the test of Return on a
        // group needs that group open at the start.
        tree->expandAll();
        tree->setFocus();
    }
    // Hides a menu that a test left open while the window, the nodes and the tree still exist; the
    // members go only after this body has run.
    ~Window() {
        if (QMenu* shown = menu(); shown != nullptr && shown->isVisible()) {
            shown->hide();
        }
    }
    QPushButton* button(const char* name) const {
        return window.findChild<QPushButton*>(QLatin1String(name));
    }
    // Looks the menu up afresh by its object name and gives null if the window has none. The tests
    // use the result unchecked, so renaming the menu breaks them here.
    QMenu* menu() const { return window.findChild<QMenu*>(QStringLiteral("treemenu")); }
    QAction* entry(const char* name) const {
        return window.findChild<QAction*>(QLatin1String(name));
    }
    // The point is in the coordinates of the tree's viewport, so mouse events made from it must go
    // to the viewport and not to the tree itself.
    QPoint centre(const QString& key) const { return tree->nodeRect(key).center(); }
    // Lists what a user would see: hidden entries are left out and a disabled one gets a trailing
    // "-", so a disabled "&Usage" reads "&Usage-". One comparison thus checks order, visibility
    // and state together.
    QStringList shownEntries() const {
        QStringList texts;
        for (const QAction* action : menu()->actions()) {
            if (action->isVisible()) {
                texts << action->text() + (action->isEnabled() ? QString() : QStringLiteral("-"));
            }
        }
        return texts;
    }
    app::BaseForm window;
    TreeNodes nodes;
    // Owned by the window through its Qt parent, so nothing here deletes it.
    TestTree* tree = nullptr;
    // Object names of the clicked buttons in click order. The list is never emptied, so later
    // checks in a test count the earlier clicks too.
    QStringList clicks;
};

}  // namespace

class TreeKeysTest : public QObject {
    Q_OBJECT
  private slots:
    // The last column is read only for keys that begin with "A"; for the items its value has no
    // effect.
    void returnAndEnterOpenAsADoubleClick_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("node");
        QTest::addColumn<bool>("expandedAfter");
        QTest::newRow("return on an item") << int(Qt::Key_Return) << "I10" << false;
        QTest::newRow("enter on an item") << int(Qt::Key_Enter) << "I10" << false;
        QTest::newRow("return on an open group closes it") << int(Qt::Key_Return) << "A1" << false;
    }
    void returnAndEnterOpenAsADoubleClick() {
        QFETCH(int, key);
        QFETCH(QString, node);
        QFETCH(bool, expandedAfter);
        Window w;
        QSignalSpy opened(w.tree, &TreeView::nodeDoubleClicked);
        w.nodes.setSelected(node);
        QTest::keyClick(w.tree, Qt::Key(key));
        QCOMPARE(opened.count(), 1);
        QCOMPARE(opened.first().first().toString(), node);
        if (node.startsWith(QLatin1Char('A'))) {
            // The window opened every group at the start, so a closed group here shows that Return
            // toggled it as a double click does.
            QCOMPARE(w.nodes.node(node)->expanded, expandedAfter);
        }
        // Nothing selected: nothing opens.
        w.nodes.setSelected({});
        // The spy keeps its earlier signal, so a count that stays at 1 means this second key
        // opened nothing.
        QTest::keyClick(w.tree, Qt::Key(key));
        QCOMPARE(opened.count(), 1);
    }

    void deletePressesTheDeleteButtonOnlyWhenItIsEnabled() {
        Window w;
        w.nodes.setSelected(QStringLiteral("I10"));
        QTest::keyClick(w.tree, Qt::Key_Delete);
        QCOMPARE(w.clicks, QStringList{QStringLiteral("cmddelete")});
        w.button("cmddelete")->setEnabled(false);
        QTest::keyClick(w.tree, Qt::Key_Delete);
        QCOMPARE(w.clicks.size(), 1);
    }

    void f2AndTheMenusRenameRenameTheSelectedNode() {
        Window w;
        w.nodes.setSelected(QStringLiteral("I20"));
        QTest::keyClick(w.tree, Qt::Key_F2);
        // The entry is triggered without the menu having been opened, so the entries must exist
        // beforehand. There is no rename button either: both ways must reach changeName() on the
        // tree.
        w.entry("menurename")->trigger();
        QCOMPARE(w.tree->renamed, (QStringList{QStringLiteral("I20"), QStringLiteral("I20")}));
    }

    void theRightButtonSelectsAndOpensTheMenuOfTheButtons() {
        Window w;
        w.nodes.setSelected(QStringLiteral("A1"));
        // A disabled button must give a disabled entry and a hidden button no entry at all, hence
        // "&Usage-" and no allergens in the list below.
        w.button("cmdusage")->setEnabled(false);
        w.button("cmdallergens")->hide();
        QSignalSpy clicked(w.tree, &TreeView::nodeClicked);
        QTest::mouseClick(w.tree->viewport(), Qt::RightButton, {}, w.centre(QStringLiteral("I20")));
        QCOMPARE(w.nodes.selected()->key, QStringLiteral("I20"));
        QCOMPARE(clicked.count(), 1);  // the window follows as after a left click
        QVERIFY(w.tree->renamed.isEmpty());
        QVERIFY(w.menu()->isVisible());
        QCOMPARE(w.shownEntries(),
                 (QStringList{"&Open", "&Rename", "&Add", "&Delete", "&Usage-", "D&eclarations"}));
        // The keyboard picks an entry by its letter: the button's own click.
        QTest::keyClick(w.menu(), Qt::Key_D);
        // The menu may need a few turns of the event loop to close. D is unambiguous because
        // Delete has it and "D&eclarations" uses E.
        QTRY_VERIFY(!w.menu()->isVisible());
        QCOMPARE(w.clicks, QStringList{QStringLiteral("cmddelete")});
        // A disabled entry does nothing.
        w.entry("menuusage")->trigger();
        QCOMPARE(w.clicks.size(), 1);
    }

    void theMenuKeyOpensTheMenuByTheSelectedNode_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("menu key") << int(Qt::Key_Menu) << int(Qt::NoModifier);
        QTest::newRow("shift+F10") << int(Qt::Key_F10) << int(Qt::ShiftModifier);
    }
    void theMenuKeyOpensTheMenuByTheSelectedNode() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        Window w;
        w.nodes.setSelected(QStringLiteral("I10"));
        QTest::keyClick(w.tree, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QVERIFY(w.menu()->isVisible());
        const QRect node = w.tree->nodeRect(QStringLiteral("I10"));
        // The menu is a window of its own with a global position, so it is mapped into the
        // viewport before it is compared with the node's rectangle.
        const QPoint at = w.tree->viewport()->mapFromGlobal(w.menu()->pos());
        // The menu's top edge has to meet the node's lower edge within two pixels; on failure the
        // measured y is printed.
        QVERIFY2(qAbs(at.y() - node.bottom()) <= 2, qPrintable(QString::number(at.y())));
        // Down and Return run the first entry: Open, a double click.
        QSignalSpy opened(w.tree, &TreeView::nodeDoubleClicked);
        QTest::keyClick(w.menu(), Qt::Key_Down);
        QTest::keyClick(w.menu(), Qt::Key_Return);
        QTRY_COMPARE(opened.count(), 1);
        // Open works through the tree's double click signal and not through a click on cmdedit,
        // although that button was passed as .open. The button decides whether the entry is
        // enabled, as the next test shows.
        QVERIFY(w.clicks.isEmpty());
    }

    void openIsDisabledWhereTheOpenButtonIs() {
        Window w;
        w.nodes.setSelected(QStringLiteral("A1"));
        w.button("cmdedit")->setEnabled(false);
        // The button was disabled after TreeKeys was built, so the entry's state must be brought
        // up to date no later than this request.
        w.tree->contextMenuRequested(QPoint(10, 10));
        QVERIFY(!w.entry("menuopen")->isEnabled());
        QVERIFY(w.entry("menurename")->isEnabled());
    }

    void ctrlFPressesFind() {
        Window w;
        QTest::keyClick(w.tree, Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(w.clicks, QStringList{QStringLiteral("cmdfind")});
    }

    void lettersGoToTheWordsFirstLettersThenAnyFreeOne_data() {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QStringList>("marked");
        QTest::newRow("first letters")
            << QStringList{"Add", "Delete", "Edit"} << QStringList{"&Add", "&Delete", "&Edit"};
        // Texts are served one after another: Delete takes D, Decs finds D taken and gets E, and
        // Edit finds E and D taken and gets I. Edit loses its own first letter because Decs came
        // earlier.
        QTest::newRow("a taken first letter moves on")
            << QStringList{"Delete", "Decs", "Edit"} << QStringList{"&Delete", "D&ecs", "Ed&it"};
        QTest::newRow("a word's first letter before inner letters")
            << QStringList{"Cancel", "Close", "Show Percent"}
            << QStringList{"&Cancel", "C&lose", "&Show Percent"};
        // Letters already marked are collected before any are given out: Add comes first in the
        // list, yet A belongs to Allergens, so Add gets D.
        QTest::newRow("own letters are kept and count as taken")
            << QStringList{"Add", "&Allergens"} << QStringList{"A&dd", "&Allergens"};
        QTest::newRow("a plain ampersand is no letter")
            << QStringList{"M&&W", "Mix"} << QStringList{"&M&&W", "M&ix"};
        // Upper and lower case count as the same letter, so "a" finds its only letter taken. A
        // text without a free letter stays as it is.
        QTest::newRow("no letter left")
            << QStringList{"A", "a", "..."} << QStringList{"&A", "a", "..."};
    }
    void lettersGoToTheWordsFirstLettersThenAnyFreeOne() {
        QFETCH(QStringList, texts);
        QFETCH(QStringList, marked);
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        QList<QPushButton*> buttons;
        for (const QString& text : texts) {
            buttons << new QPushButton(text, &window);
            layout->addWidget(buttons.last());
        }
        app::giveAccessLetters(&window);
        QStringList result;
        for (const QPushButton* b : buttons) {
            result << b->text();
        }
        QCOMPARE(result, marked);
        for (qsizetype i = 0; i < texts.size(); ++i) {
            // Marking may add an access letter but must not change the caption itself. Both sides
            // are stripped because some texts come with a letter of their own.
            QCOMPARE(app::withoutAccessLetter(result[i]), app::withoutAccessLetter(texts[i]));
        }
    }
};

ALMANOR_TREE_TEST_MAIN(TreeKeysTest)
#include "tst_treekeys.moc"
