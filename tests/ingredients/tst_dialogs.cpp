// The rename dialog and the find dialog, with real clicks and keys.
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "../shell/apptest.h"
#include "tree/finddialog.h"
#include "tree/renamedialog.h"
#include "treefixture.h"

using namespace almanor;
using namespace almanor::ingredients;
using namespace almanor::ingredients::testing;
using almanor::app::Answer;
using almanor::app::testing::ScriptedInteraction;

// Drives the rename dialog and the find dialog as a user would and checks the value that result()
// gives once they have closed. Several tests are table driven: a slot ending in _data fills rows,
// and Qt Test runs the slot of the same name once per row on a fresh dialog. Where a question or a
// message may come up, a ScriptedInteraction is made first and told the answer or the text before
// the click or close that triggers it. The row loading behind the find dialog is checked
// separately, against a small database.
class DialogsTest : public QObject {
    Q_OBJECT
  private slots:
    // The limit of 70 covers the stored form of the name, so whatever the box does not show is
    // taken off it: two carets leave 68 and a leading blank leaves 69. Trailing blanks are dropped
    // and cost nothing, so "Carrot  " keeps the full 70.
    void renameOpensOnTheBareName_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("allergen");
        QTest::addColumn<int>("maxLength");
        QTest::newRow("plain") << "Carrot  "
                               << "Carrot" << false << 70;
        QTest::newRow("allergen") << "^Milk^"
                                  << "Milk" << true << 68;
        QTest::newRow("leading blank") << " Aged gouda"
                                       << "Aged gouda" << false << 69;
    }
    void renameOpensOnTheBareName() {
        QFETCH(QString, name);
        QFETCH(QString, shown);
        QFETCH(bool, allergen);
        QFETCH(int, maxLength);
        RenameDialog dialog(name, 70);
        QCOMPARE(dialog.nameBox()->text(), shown);
        // The whole text starts selected, so the first key typed replaces the old name.
        QCOMPARE(dialog.nameBox()->selectedText(), shown);
        QCOMPARE(dialog.allergenBox()->isChecked(), allergen);
        // The carets need two characters of the field.
        QCOMPARE(dialog.nameBox()->maxLength(), maxLength);
        QTest::mouseClick(dialog.allergenBox(), Qt::LeftButton);
        // The click flips the tick, so the room for the carets is given back or taken away: 68
        // becomes 70 for Milk, 70 becomes 68 for Carrot, and 69 becomes 67 for the name with a
        // leading blank.
        QCOMPARE(dialog.nameBox()->maxLength(), allergen ? maxLength + 2 : maxLength - 2);
    }

    // OK trims the typed text and then restores what the box leaves out: carets if the tick is
    // set, and the leading blank the name came with. Cancel returns the original name whole,
    // whatever was typed.
    void renameResults_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("typed");  // "" = leave the text
        QTest::addColumn<bool>("toggle");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("result");
        QTest::newRow("OK") << "Carrot"
                            << " Beet root " << false << "ok"
                            << "Beet root";
        QTest::newRow("untick allergen") << "^Milk^"
                                         << "" << true << "ok"
                                         << "Milk";
        QTest::newRow("tick allergen") << "Milk"
                                       << "" << true << "ok"
                                       << "^Milk^";
        QTest::newRow("keeps leading blank") << " Aged"
                                             << "Old" << false << "ok"
                                             << " Old";
        QTest::newRow("cancel") << "^Milk^"
                                << "Cream" << false << "cancel"
                                << "^Milk^";
        QTest::newRow("cancel, leading blank") << " Aged"
                                               << "Old" << false << "cancel"
                                               << " Aged";
    }
    void renameResults() {
        QFETCH(QString, name);
        QFETCH(QString, typed);
        QFETCH(bool, toggle);
        QFETCH(QString, button);
        QFETCH(QString, result);
        ScriptedInteraction script;
        RenameDialog dialog(name, 70);
        dialog.show();
        if (!typed.isEmpty()) {
            // The keys go to the box one by one, so the old text has to be selected for them to
            // replace it.
            dialog.nameBox()->selectAll();
            QTest::keyClicks(dialog.nameBox(), typed);
        }
        if (toggle) {
            QTest::mouseClick(dialog.allergenBox(), Qt::LeftButton);
        }
        QTest::mouseClick(button == QLatin1String("ok") ? dialog.okButton() : dialog.cancelButton(),
                          Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), result);
        ALMANOR_VERIFY_SCRIPT(script);
    }

    void renameRefusesABlankName() {
        ScriptedInteraction script;
        RenameDialog dialog(QStringLiteral("Carrot"), 70);
        dialog.show();
        dialog.nameBox()->setText(QStringLiteral("   "));
        // The expectation must be in place before the click, because the message comes up while
        // the click is still being handled.
        script.expectMessage(QStringLiteral("enter a name"));
        QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
        QVERIFY(dialog.isVisible());
        // A refused OK leaves both the dialog open and the result at the name it was given.
        QCOMPARE(dialog.result(), QStringLiteral("Carrot"));
        ALMANOR_VERIFY_SCRIPT(script);
    }

    void renameCloseBox() {
        ScriptedInteraction script;
        {
            // Unchanged: no question, the name given.
            RenameDialog dialog(QStringLiteral("^Milk^"), 70);
            dialog.show();
            dialog.close();
            QCOMPARE(dialog.result(), QStringLiteral("^Milk^"));
        }
        {
            RenameDialog dialog(QStringLiteral("^Milk^"), 70);
            dialog.show();
            dialog.nameBox()->setText(QStringLiteral("Cream"));
            // The text was changed, so close() asks a question; its answer has to be scripted
            // beforehand.
            script.setNextAnswer(Answer::Yes, QStringLiteral("new name"));
            dialog.close();
            QCOMPARE(dialog.result(), QStringLiteral("^Cream^"));  // built as OK builds it
        }
        {
            RenameDialog dialog(QStringLiteral("Milk"), 70);
            dialog.show();
            dialog.nameBox()->setText(QStringLiteral("Cream"));
            script.setNextAnswer(Answer::No, QStringLiteral("new name"));
            dialog.close();
            // No drops the typed text, so the result falls back to the name passed in.
            QCOMPARE(dialog.result(), QStringLiteral("Milk"));
        }
        ALMANOR_VERIFY_SCRIPT(script);
    }

    void findListsStoredRowsByName() {
        // The ids run against the alphabet on purpose of the check below: banana has 10 and Apple
        // 11, so a list in id order would fail.
        const TreeData data({{1, 0, "Group"}},
                            {{10, 1, "banana"}, {11, 1, "Apple"}, {12, 1, " Zest"}},
                            {{100, "Soup", 10}});
        // A row added but not saved is not found.
        auto workspace = data.treeWorkspace();
        data::Cursor& pending = *workspace->cursor("nutridat");
        // The new row stays in this workspace's buffer, while loadFindRows is handed the database
        // and so reads stored rows.
        QVERIFY(pending.append());
        QVERIFY(pending.replace("name", data::Value(std::string("Aardvark"))));
        std::vector<FindRow> rows = loadFindRows(workspace->database(), QStringLiteral("IN"));
        QStringList names;
        for (const FindRow& row : rows) {
            names << row.name;
        }
        // The leading blank is kept in the name and sorts before the letters. Had the pending row
        // been read, Aardvark would stand between " Zest" and "Apple" and also shift the index
        // used next.
        QCOMPARE(names, (QStringList{" Zest", "Apple", "banana"}));
        QCOMPARE(rows.at(1).id, std::int64_t{11});
        rows = loadFindRows(workspace->database(), QStringLiteral("R"));
        QCOMPARE(rows.size(), std::size_t{1});
        QCOMPARE(rows.front().name, QStringLiteral("Soup"));
        // The reference foods are the foods of the database given (the
        // reference folder's).
        QCOMPARE(loadFindRows(workspace->database(), QStringLiteral("IM")).size(), std::size_t{3});
    }

    void findReturnsTheChosenId_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<qlonglong>("id");
        QTest::newRow("OK") << "ok" << 11LL;
        QTest::newRow("double click") << "double" << 11LL;
        QTest::newRow("Enter") << "enter" << 11LL;
        // Closing the window counts as accepting the selection, unlike Cancel, which gives 0.
        QTest::newRow("close box") << "close" << 11LL;
        QTest::newRow("Cancel") << "cancel" << 0LL;
        QTest::newRow("nothing selected") << "none" << 0LL;
    }
    void findReturnsTheChosenId() {
        QFETCH(QString, how);
        QFETCH(qlonglong, id);
        // Both intervals belong to the whole application, so they are noted here and compared
        // after the inner block has destroyed the dialog.
        const int doubleClick = QApplication::doubleClickInterval();
        const int keyboard = QApplication::keyboardInputInterval();
        {
            FindDialog dialog(QStringLiteral("IN"),
                              {{10, "Apple"}, {11, "Banana"}, {12, "Cherry"}});
            QCOMPARE(dialog.windowTitle(), QStringLiteral("Find Ingredient"));
            QCOMPARE(QApplication::doubleClickInterval(), 2000);
            // This interval decides how long typed keys still join into one search text, so "Ban"
            // is matched as a whole.
            QCOMPARE(QApplication::keyboardInputInterval(), 2000);
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            dialog.list()->setFocus();
            QTest::keyClicks(dialog.list(), QStringLiteral("Ban"));  // incremental search
            QCOMPARE(dialog.list()->currentItem()->text(), QStringLiteral("Banana"));
            // visualItemRect gives viewport coordinates, which is why the mouse events below go to
            // the viewport and not to the list.
            const QPoint at = dialog.list()->visualItemRect(dialog.list()->currentItem()).center();
            if (how == QLatin1String("ok")) {
                QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
            } else if (how == QLatin1String("double")) {
                // The item view takes a double click on an item that was not pressed before as a
                // plain press, so a press and release come first.
                QTest::mousePress(dialog.list()->viewport(), Qt::LeftButton, {}, at);
                QTest::mouseRelease(dialog.list()->viewport(), Qt::LeftButton, {}, at);
                QTest::mouseDClick(dialog.list()->viewport(), Qt::LeftButton, {}, at);
            } else if (how == QLatin1String("enter")) {
                QTest::keyClick(dialog.list(), Qt::Key_Return);
            } else if (how == QLatin1String("close")) {
                dialog.close();
            } else if (how == QLatin1String("cancel")) {
                QTest::mouseClick(dialog.cancelButton(), Qt::LeftButton);
            } else {
                // clearSelection leaves the current item where it is, so a result of 0 shows that
                // the selection decides, not the current item.
                dialog.list()->clearSelection();
                QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
            }
            QVERIFY(!dialog.isVisible());
            // QCOMPARE needs both sides to have the same type, hence the cast to the column's
            // qlonglong.
            QCOMPARE(qlonglong(dialog.result()), id);
        }
        QCOMPARE(QApplication::doubleClickInterval(), doubleClick);
        QCOMPARE(QApplication::keyboardInputInterval(), keyboard);
        // Made after the intervals were compared, since opening a find dialog changes them again.
        // An empty row list is accepted.
        FindDialog recipes(QStringLiteral("R"), {});
        QCOMPARE(recipes.windowTitle(), QStringLiteral("Find Recipe"));
    }
};

ALMANOR_GUI_TEST_MAIN(DialogsTest)
#include "tst_dialogs.moc"
