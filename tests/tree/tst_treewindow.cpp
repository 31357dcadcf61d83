// The item windows of a tree window (its declarations and allergen choice):
// made once through the concrete tree's hook, moved with the selection,
// asked for their ticks only while open, and closed before the tree.
#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

#include "tree/treewindow.h"
#include "treetest.h"
#include "ui/screenregister.h"

using namespace almanor;
using ItemWindow = ingredients::TreeWindow::ItemWindow;

namespace {

// Shows each form in a frame of its own.
class FakeScreens : public app::ScreenRegister {
  public:
    void registerScreen(const QString&, ScreenFactory, const QString&) override {}
    bool screenAvailable(const QString&) const override { return false; }
    app::BaseForm* openScreen(const QString&) override { return nullptr; }
    // The new frame becomes the form's Qt parent, so the form is destroyed with its frame. The
    // frames stay in the vector until the fixture goes, which keeps a form's frame() valid after
    // the call returns.
    bool showForm(app::BaseForm* form) override {
        auto frame = std::make_unique<QWidget>();
        form->setParent(frame.get());
        frame->show();
        frames.push_back(std::move(frame));
        return true;
    }
    int showModalForm(app::BaseForm*) override { return 0; }
    QList<app::BaseForm*> openForms() const override { return {}; }
    void registerForm(app::BaseForm*, const QString&) override {}
    void unregisterForm(app::BaseForm*) override {}
    void addWindowEntry(app::BaseForm*) override {}
    void removeWindowEntry(const QString&) override {}
    void showStatus(const QString&) override {}

    // One entry per form shown, so the size tells how often a window was really opened.
    std::vector<std::unique_ptr<QWidget>> frames;
};

// What the tree asked of its hooks, in order.
struct Calls {
    QStringList log;
};

// An item window that logs its own release, which lets a test compare the order in which windows
// close.
class ItemForm : public app::BaseForm {
  public:
    ItemForm(const app::ScreenContext& context, app::BaseForm* owner, Calls& calls, QString name)
        : BaseForm(context, owner), calls_(calls), name_(std::move(name)) {
        setRememberPosition(false);
    }
    void unload() override {
        // Logged before the base class unloads, so entries stand in the order in which the unloads
        // begin.
        calls_.log << QStringLiteral("release %1").arg(name_);
        BaseForm::unload();
    }

  private:
    Calls& calls_;
    QString name_;
};

// Replaces the item window hooks with log entries. The using declarations make the base methods
// callable from the tests.
class TestTreeWindow : public ingredients::TreeWindow {
  public:
    TestTreeWindow(const app::ScreenContext& context, Calls& calls)
        : TreeWindow(context), calls_(calls) {}

    using TreeWindow::applyAllergenTicks;
    using TreeWindow::followSelection;
    using TreeWindow::showAllergens;
    using TreeWindow::showDeclarations;

  protected:
    // Builds the form with the tree as owner and does not show it; the frame comes later through
    // showForm of the screen register. A call for item 1 logs "make declarations 1".
    app::BaseForm* makeItemWindow(ItemWindow which, std::int64_t itemId) override {
        calls_.log << QStringLiteral("make %1 %2").arg(nameOf(which)).arg(itemId);
        return new ItemForm(context(), this, calls_, nameOf(which));
    }
    void moveItemWindow(ItemWindow which, app::BaseForm&, std::int64_t itemId) override {
        calls_.log << QStringLiteral("move %1 %2").arg(nameOf(which)).arg(itemId);
    }
    void takeAllergenTicks(app::BaseForm&) override { calls_.log << QStringLiteral("ticks"); }

  private:
    // The make, move and release entries share these names, so entries about one window can be
    // matched.
    static QString nameOf(ItemWindow which) {
        return which == ItemWindow::Declarations ? QStringLiteral("declarations")
                                                 : QStringLiteral("allergens");
    }
    Calls& calls_;
};

// Member order matters: the tree is built last, from the address of screens and a reference to
// calls, and is destroyed first, while both still exist.
struct Fixture {
    Fixture() : tree(app::ScreenContext{nullptr, &screens, nullptr, nullptr}, calls) {}
    FakeScreens screens;
    Calls calls;
    TestTreeWindow tree;
};

}  // namespace

class TreeWindowTest : public QObject {
    Q_OBJECT
  private slots:
    void itemWindowsAreMadeOnceAndFollowTheSelection() {
        Fixture f;
        f.tree.applyAllergenTicks();  // none open: no hook
        // With no item window open, a changed selection must not create one.
        f.tree.followSelection(1);
        QVERIFY(f.calls.log.isEmpty());

        f.tree.showDeclarations(1);
        f.tree.showDeclarations(2);  // the open window moves to the item
        f.tree.showAllergens(2);
        f.tree.showAllergens(3);  // the open window stays on its item
        QCOMPARE(f.calls.log,
                 (QStringList{"make declarations 1", "move declarations 2", "make allergens 2"}));
        // Four show calls leave two frames, because the second call of each kind reuses the open
        // window.
        QCOMPARE(f.screens.frames.size(), std::size_t{2});
        QVERIFY(f.tree.itemWindow(ItemWindow::Declarations)->frame()->isVisible());

        f.calls.log.clear();
        // Both windows move to item 4. The allergen window is expected first although it was
        // opened second, so the order is not that of opening.
        f.tree.followSelection(4);
        f.tree.applyAllergenTicks();
        QCOMPARE(f.calls.log, (QStringList{"move allergens 4", "move declarations 4", "ticks"}));
    }

    void aClosedItemWindowIsMadeAgainAndTheTreeClosesTheOpenOnesFirst() {
        Fixture f;
        f.tree.showAllergens(1);
        f.tree.showDeclarations(1);
        // Releases one window and leaves the other open. The log is cleared afterwards so that the
        // opening and release entries do not mix with what follows.
        f.tree.itemWindow(ItemWindow::AllergenChoice)->release();
        f.calls.log.clear();
        f.tree.followSelection(2);
        f.tree.applyAllergenTicks();  // released: no ticks
        f.tree.showAllergens(2);
        // No "move allergens 2" appears, since a released window no longer follows the selection.
        // Showing it again calls the make hook instead of reusing the old form.
        QCOMPARE(f.calls.log, (QStringList{"move declarations 2", "make allergens 2"}));

        f.calls.log.clear();
        f.tree.unload();
        QCOMPARE(f.calls.log, (QStringList{"release allergens", "release declarations"}));
        // The tree still hands out the window after unload, so its released state can be asked
        // for.
        QVERIFY(f.tree.itemWindow(ItemWindow::Declarations)->isReleased());
    }
};

ALMANOR_TREE_TEST_MAIN(TreeWindowTest)
#include "tst_treewindow.moc"
