// The bold-capable text display: paired marks make bold runs, an unpaired
// mark shows as it is, and nothing is read as markup.
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>

#include "../shell/apptest.h"
#include "ui/widgets/autotext.h"

using almanor::app::AutoText;

Q_DECLARE_METATYPE(QList<AutoText::Run>)

namespace {

// The shown text with bold parts in [ ], read from the display's document.
QString rendered(const AutoText& box) {
    // Blocks are joined by a bar, so text that ends in a line break ends in a bar here, from the
    // empty last block. Brackets are put round each fragment, so bold that runs over a line break
    // gets a pair in each block.
    QString out;
    for (QTextBlock block = box.document()->begin(); block.isValid(); block = block.next()) {
        if (block != box.document()->begin()) {
            out += QLatin1Char('|');
        }
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const bool bold = fragment.charFormat().fontWeight() >= QFont::Bold;
            out += bold ? QLatin1Char('[') + fragment.text() + QLatin1Char(']') : fragment.text();
        }
    }
    return out;
}

}  // namespace

// The two table-driven tests run once for each row of their _data slot, with new boxes each time,
// so no row depends on another.
class AutoTextTest : public QObject {
    Q_OBJECT
  private slots:
    void shownText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain") << "Flour (75%) (300g)"
                               << "Flour (75%) (300g)";
        QTest::newRow("one pair") << "Wheat ^Gluten^ flour"
                                  << "Wheat [Gluten] flour";
        QTest::newRow("two pairs") << "^Milk^, ^Egg^"
                                   << "[Milk], [Egg]";
        QTest::newRow("unpaired") << "Sugar ^ and salt"
                                  << "Sugar ^ and salt";
        // Marks pair up from the left: the first two enclose Soy and the third, left without a
        // partner, is shown.
        QTest::newRow("pair then unpaired") << "^Soy^ and ^ so"
                                            << "[Soy] and ^ so";
        // Both marks disappear although there is nothing between them to make bold.
        QTest::newRow("empty pair") << "a^^b"
                                    << "ab";
        QTest::newRow("markup stays text") << "<b>x</b> & ^y^"
                                           << "<b>x</b> & [y]";
        // Each \r\n counts as one break. Two of them make three blocks, the last one empty, hence
        // the closing bar.
        QTest::newRow("lines") << "A (50%) (1g)\r\n^B^ (50%) (1g)\r\n"
                               << "A (50%) (1g)|[B] (50%) (1g)|";
    }
    void shownText() {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        AutoText box;
        box.setText(text);
        QCOMPARE(rendered(box), shown);
        // text() gives back what was set, marks and \r\n included, while the document shows
        // neither.
        QCOMPARE(box.text(), text);
        QVERIFY(box.isReadOnly());
        // Set again with other text: nothing of the old one stays bold.
        box.setText(QStringLiteral("plain"));
        QCOMPARE(rendered(box), QStringLiteral("plain"));
    }

    // A text set over another shows exactly what it shows when set alone.
    void changedLines_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        const QString three = QStringLiteral("A (50%)\r\nB (30%)\r\nC (20%)\r\n");
        QTest::newRow("one line changes") << three << "A (50%)\r\nB (31%)\r\nC (20%)\r\n";
        QTest::newRow("order changes") << three << "B (50%)\r\nA (30%)\r\nC (20%)\r\n";
        QTest::newRow("line added first") << three << "Z\r\n" + three;
        QTest::newRow("line added inside") << three << "A (50%)\r\nX\r\nB (30%)\r\nC (20%)\r\n";
        QTest::newRow("line added last") << three << three + "D (0%)\r\n";
        // The text before ends in a break, so the tail fills a last line that was empty.
        QTest::newRow("text after the last break") << three << three + "tail";
        QTest::newRow("line removed first") << three << "B (30%)\r\nC (20%)\r\n";
        QTest::newRow("line removed inside") << three << "A (50%)\r\nC (20%)\r\n";
        QTest::newRow("tail removed") << three + "tail" << three;
        QTest::newRow("bold comes") << three << "A (50%)\r\n^B^ (30%)\r\nC (20%)\r\n";
        // The middle line keeps its shown characters, "B x", and differs only in weight, so
        // comparing the shown characters alone would miss it.
        QTest::newRow("bold goes") << "A\r\n^B^ x\r\nC\r\n"
                                   << "A\r\nB x\r\nC\r\n";
        // The pair opens on one line and closes on the next, so a change of marks in one line
        // affects how another is read.
        QTest::newRow("bold over lines") << three << "^A (50%)\r\nB^ (30%)\r\nC (20%)\r\n";
        QTest::newRow("to nothing") << three << "No Ingredients specified";
        QTest::newRow("from nothing") << "No Ingredients specified" << three;
        QTest::newRow("empty") << three << "";
        QTest::newRow("same") << three << three;
    }
    void changedLines() {
        QFETCH(QString, before);
        QFETCH(QString, after);
        AutoText kept;
        kept.setText(before);
        kept.setText(after);
        AutoText fresh;
        fresh.setText(after);
        // The fresh box supplies the expected result, which is why the rows hold none. The first
        // comparison covers the bold parts, the second the display's own account of its text.
        QCOMPARE(rendered(kept), rendered(fresh));
        QCOMPARE(kept.shownText(), fresh.shownText());
    }

    void runs() {
        // The marks themselves are in no run: five characters give three runs of one letter each.
        QCOMPARE(AutoText::runs(QStringLiteral("x^y^z")),
                 (QList<AutoText::Run>{{"x", false}, {"y", true}, {"z", false}}));
        // A lone mark is kept as plain text, whereas an empty string gives no run at all, not one
        // empty run.
        QCOMPARE(AutoText::runs(QStringLiteral("^")), (QList<AutoText::Run>{{"^", false}}));
        QVERIFY(AutoText::runs(QString()).isEmpty());
    }
};

ALMANOR_GUI_TEST_MAIN(AutoTextTest)
#include "tst_autotext.moc"
