// The import dialog: what OK, Cancel, Escape and the close box give, with
// real clicks and keys on the real dialog.
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "../shell/apptest.h"
#include "reference/referenceimportdialog.h"

using namespace almanor;
using almanor::app::Answer;
using almanor::app::testing::ScriptedInteraction;
using almanor::reference::ReferenceImportDialog;

// Most cases go through ask(), which opens the dialog and waits for it. A handler given to the
// script beforehand acts as the user on the open dialog and returns its result; the test then
// looks at what ask() gave back.
class ImportDialogTest : public QObject {
    Q_OBJECT
  private slots:
    void offersTheTrimmedNameAndTheLastChoice() {
        ReferenceImportDialog dialog(QStringLiteral("  Carrots, raw  "), 70, true);
        QCOMPARE(dialog.nameBox()->text(), QStringLiteral("Carrots, raw"));
        // With the box ticked at the start the name may have one character less than the limit of
        // 70; the unticked dialog below allows all 70.
        QCOMPARE(dialog.nameBox()->maxLength(), 69);
        QVERIFY(dialog.preserveBox()->isChecked());
        QCOMPARE(dialog.preserveBox()->objectName(), QStringLiteral("Check1"));
        QCOMPARE(dialog.preserveBox()->text(), QStringLiteral("Preserve M&W Tree Structure"));
        QVERIFY(dialog.allergenBox()->isHidden());
        ReferenceImportDialog plain(QStringLiteral("Parsnip"), 70, false);
        QCOMPARE(plain.nameBox()->maxLength(), 70);
        QVERIFY(!plain.preserveBox()->isChecked());
    }

    void okGivesTheTypedNameAndTheChoice() {
        ScriptedInteraction script;
        script.setNextDialog([](QDialog& d) {
            // A cast to a reference throws if some other dialog has opened, so the test cannot go
            // on with the wrong one.
            auto& dialog = dynamic_cast<ReferenceImportDialog&>(d);
            dialog.nameBox()->setText(QStringLiteral("Carrots, organic  "));
            // A click reverses the box, so the true expected below depends on the false passed to
            // ask().
            QTest::mouseClick(dialog.preserveBox(), Qt::LeftButton);
            QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
            return d.result();
        });
        const auto answer = ReferenceImportDialog::ask(QStringLiteral("Carrots, raw"), 70, false);
        QCOMPARE(answer.preserve, std::optional<bool>(true));
        QCOMPARE(answer.name, QStringLiteral("Carrots, organic"));
        ALMANOR_VERIFY_SCRIPT(script);
    }

    void okRefusesABlankName() {
        ScriptedInteraction script;
        script.setNextDialog([&script](QDialog& d) {
            auto& dialog = dynamic_cast<ReferenceImportDialog&>(d);
            // Has to be announced before the click, because the message appears while the click is
            // being handled.
            script.expectMessage(QStringLiteral("Please enter a name"));
            dialog.nameBox()->setText(QStringLiteral("   "));
            QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
            // Still open: typed again and OK.
            dialog.nameBox()->setText(QStringLiteral("Parsnip"));
            QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
            return d.result();
        });
        const auto answer = ReferenceImportDialog::ask(QStringLiteral("Old"), 70, false);
        QCOMPARE(answer.name, QStringLiteral("Parsnip"));
        QCOMPARE(answer.preserve, std::optional<bool>(false));
        ALMANOR_VERIFY_SCRIPT(script);
    }

    void cancelAndEscapeGiveNoChoice() {
        // A new script is made for each pass, so nothing expected in one carries over to the
        // other.
        for (const bool escape : {false, true}) {
            ScriptedInteraction script;
            script.setNextDialog([escape](QDialog& d) {
                auto& dialog = dynamic_cast<ReferenceImportDialog&>(d);
                dialog.nameBox()->setText(QStringLiteral("Something else"));
                if (escape) {
                    QTest::keyClick(dialog.nameBox(), Qt::Key_Escape);
                } else {
                    QTest::mouseClick(dialog.cancelButton(), Qt::LeftButton);
                }
                return d.result();
            });
            const auto answer = ReferenceImportDialog::ask(QStringLiteral("Parsnip"), 70, true);
            // An empty choice is how the caller learns that the import was given up; false would
            // mean an import without the tree structure. The typed name is dropped in favour of
            // the one passed in.
            QVERIFY(!answer.preserve.has_value());
            QCOMPARE(answer.name, QStringLiteral("Parsnip"));
            ALMANOR_VERIFY_SCRIPT(script);
        }
    }

    void theCloseBoxGoesOnWithTheImport_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("tick");
        QTest::addColumn<int>("answer");  // -1: no question
        QTest::addColumn<QString>("name");
        // Trailing blanks alone do not count as a change, so no question comes.
        QTest::newRow("unchanged")
            << QStringLiteral("Parsnip  ") << false << -1 << QStringLiteral("Parsnip");
        QTest::newRow("changed, Yes") << QStringLiteral("Parsnips") << false << int(Answer::Yes)
                                      << QStringLiteral("Parsnips");
        // No discards only the typed name: the import still goes ahead, under "Parsnip".
        QTest::newRow("changed, No")
            << QStringLiteral("Parsnips") << false << int(Answer::No) << QStringLiteral("Parsnip");
        // A tick is enough to bring up the question, even with the name left as it was.
        QTest::newRow("ticked, Yes")
            << QStringLiteral("Parsnip") << true << int(Answer::Yes) << QStringLiteral("Parsnip");
    }
    void theCloseBoxGoesOnWithTheImport() {
        QFETCH(QString, typed);
        QFETCH(bool, tick);
        QFETCH(int, answer);
        QFETCH(QString, name);
        ScriptedInteraction script;
        script.setNextDialog([&](QDialog& d) {
            auto& dialog = dynamic_cast<ReferenceImportDialog&>(d);
            dialog.nameBox()->setText(typed);
            dialog.preserveBox()->setChecked(tick);
            // close() stands in for the close box and, unlike Cancel, must still lead to a choice.
            dialog.close();
            return d.result();
        });
        // An answer is prepared only where a question is due. The column holds plain integers so
        // that -1 can mean none, which needs the values of Answer used here to be zero or above.
        if (answer >= 0) {
            script.setNextAnswer(static_cast<Answer>(answer), QStringLiteral("new name"));
        }
        const auto result = ReferenceImportDialog::ask(QStringLiteral("Parsnip"), 70, false);
        // The tick is kept in each row, after No as well.
        QCOMPARE(result.preserve, std::optional<bool>(tick));
        QCOMPARE(result.name, name);
        ALMANOR_VERIFY_SCRIPT(script);
    }
};

// The class with Q_OBJECT is defined in this source file, so the generated moc code has to be
// included after it.
ALMANOR_GUI_TEST_MAIN(ImportDialogTest)
#include "tst_importdialog.moc"
