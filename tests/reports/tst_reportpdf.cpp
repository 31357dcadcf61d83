// The report pages as PDF: the text layer read back by pdftotext, the fonts by
// pdffonts; bold runs in a bold font; page numbers; a failed write leaves no
// file under the chosen name.
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <string>
#include <variant>

#include "reportfixture.h"
#include "reports/core/reportdata.h"
#include "reports/core/reporttemplate.h"
#include "reports/reportdocument.h"
#include "reports/reportrun.h"

#include <sys/stat.h>

using namespace almanor::reports;
using almanor::reports::testing::CrumbleBook;
using almanor::reports::testing::kCrumble;
using almanor::reports::testing::kCrumbleName;

namespace {

// A program that cannot be started or takes longer than a minute gives an empty text, so a check
// for expected words then fails. Only standard output is read.
QString run(const QString& program, const QStringList& args) {
    QProcess process;
    process.start(program, args);
    if (!process.waitForFinished(60000)) {
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The text layer, with the typesetter's ligatures read as their letters.
QString pdfText(const QString& pdf) {
    // The -layout option keeps texts that stand side by side on one line, and "-" sends the result
    // to standard output. Without the two replacements below, a word such as "flour" set with a
    // ligature would not be found.
    QString text =
        run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    text.replace(QChar(0xFB01), QStringLiteral("fi"));
    text.replace(QChar(0xFB02), QStringLiteral("fl"));
    return text;
}

QString pdfFonts(const QString& pdf) {
    return run(QStringLiteral("pdffonts"), {pdf});
}

// A layout that cannot be loaded comes back as an empty text, without a failure recorded here.
std::string layout(ReportKind kind) {
    auto text = loadTemplate(kind, {ALMANOR_REPORT_TEMPLATE_DIR});
    return std::holds_alternative<std::string>(text) ? std::get<std::string>(text) : std::string();
}

// The fault goes to the test log and the caller gets an empty page, so one check for emptiness is
// enough and the reason can still be read.
QString html(const std::variant<std::string, TemplateError>& rendered) {
    if (const auto* fault = std::get_if<TemplateError>(&rendered)) {
        qWarning("%s", fault->describe().c_str());
        return {};
    }
    return QString::fromStdString(std::get<std::string>(rendered));
}

}  // namespace

// Qt Test calls the private slots one after another and takes the rows of a test from the slot of
// the same name with _data at its end.
class ReportPdfTest : public QObject {
    Q_OBJECT

  private slots:
    void everyReportPrintsItsData_data();
    void everyReportPrintsItsData();
    void boldRunsPrintInABoldFont();
    void longReportsNumberTheirPages();
    void noPageEndsOnAHeading_data();
    void noPageEndsOnAHeading();
    void failedWriteLeavesNoFile();
    void neverOverTheDataFolderOrASpecialFile();
    void resourcesOnlyFromTheLayoutsFolder();
    void pageSizes();

  private:
    // All the tests write into this one folder, so each uses file names of its own. It is removed
    // together with the test object when main ends.
    QTemporaryDir dir_;
};

void ReportPdfTest::everyReportPrintsItsData_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("expected");
    // These are the texts a reader sees: the escapes of the page are characters again, and the
    // single caret of the name is still there.
    QTest::newRow("standard") << static_cast<int>(ReportKind::Standard)
                              << QStringList{QStringLiteral("Apple <Crumble> & \"Co\" ^5"),
                                             QStringLiteral("Recipe Report"),
                                             QStringLiteral("450g"),
                                             QStringLiteral("Crumble mix"),
                                             QStringLiteral("Grammes"),
                                             QStringLiteral("30.3g"),
                                             QStringLiteral("6.7g"),
                                             QStringLiteral("(43.6g)"),
                                             QStringLiteral("Acme <Foods> Ltd"),
                                             QStringLiteral("Not for resale"),
                                             QStringLiteral("Page 1 of 1")};
    QTest::newRow("full") << static_cast<int>(ReportKind::Full)
                          << QStringList{
                                 QStringLiteral("Apple <Crumble> & \"Co\" ^5"),
                                 QStringLiteral("Full Recipe Report"),
                                 QStringLiteral("450g"),
                                 QStringLiteral("Allergens: Cereals containing gluten, Milk"),
                                 QStringLiteral("Wheat flour"),
                                 QStringLiteral("300 g"),
                                 QStringLiteral("67 %"),
                                 QStringLiteral("(7088kJ)"),
                                 QStringLiteral("6.7g"),
                                 QStringLiteral("Acme <Foods> Ltd"),
                                 QStringLiteral("Not for resale")};
    // The first energy is 17 x 0.5 + 37 x 80 = 2968.5 kJ, printed as 2969, and 2969 / 4.184 =
    // 709.6, printed as 710. The label's energy has no protein, because lprot is not set in the
    // test, so only the fat counts: 2960 and 720. The sterols 12 and "(3)" give "(15)".
    QTest::newRow("ingredient") << static_cast<int>(ReportKind::Ingredient)
                                << QStringList{QStringLiteral("Butter & \"cream\""),
                                               QStringLiteral("Ingredient Report"),
                                               QStringLiteral("(2969) kJ / (710) kcal"),
                                               // labelling energy: 37 kJ and 9 kcal a gram of fat
                                               QStringLiteral("(2960) kJ / (720) kcal"),
                                               QStringLiteral("(15) mg"),  // tempTotPhytos
                                               QStringLiteral("Milk,Eggs"), QStringLiteral("(80)"),
                                               QStringLiteral("Tr"),
                                               QStringLiteral("Acme <Foods> Ltd")};
}

void ReportPdfTest::everyReportPrintsItsData() {
    QFETCH(int, kind);
    // The column names here must be those of the data slot. The kind travels as a number and is
    // turned back into the enumeration below.
    QFETCH(QStringList, expected);
    const auto k = static_cast<ReportKind>(kind);
    const FooterTexts footer{"Acme <Foods> Ltd\nHigh Street", "Not for resale"};
    CrumbleBook book;
    QString page;
    if (k == ReportKind::Ingredient) {
        IngredientInput input;
        input.values.assign(almanor::calc::kFieldCount, std::string());
        input.values[static_cast<std::size_t>(almanor::data::nutrientPosition("prot"))] = "0.5";
        input.values[static_cast<std::size_t>(almanor::data::nutrientPosition("fat"))] = "(80)";
        input.values[static_cast<std::size_t>(almanor::data::nutrientPosition("na"))] = "Tr";
        input.values[static_cast<std::size_t>(almanor::data::nutrientPosition("brasphyto"))] = "12";
        input.values[static_cast<std::size_t>(almanor::data::nutrientPosition("camphyto"))] = "(3)";
        input.name = "Butter & \"cream\"";
        input.allergens = "Milk,Eggs";
        page = html(renderIngredientReport(
            layout(k), buildIngredientReport(input, book.source, footer), "22/12/2026"));
    } else {
        almanor::calc::Recipe recipe(book.source);
        page = html(renderRecipeReport(
            layout(k), buildRecipeReport(recipe, book.source, kCrumble, kCrumbleName, k, footer),
            "22/12/2026"));
    }
    // An empty page means that the layout was not found or has a fault, which html() has then
    // logged.
    QVERIFY(!page.isEmpty());
    const QString pdf = dir_.filePath(QStringLiteral("report-%1.pdf").arg(kind));
    const ReportDocument document(page, QStringLiteral("Crumble"));
    // writePdf returns the reason for a failure, so an empty text is success.
    QCOMPARE(document.writePdf(pdf, QPageSize(QPageSize::A4)), QString());
    const QString text = pdfText(pdf);
    for (const QString& e : expected) {
        QVERIFY2(text.contains(e), qPrintable(e + QStringLiteral(" not in:\n") + text));
    }
    // An entity in the text layer would mean that something was escaped twice, and a visible tag
    // that markup was escaped as if it were data.
    QVERIFY(!text.contains(QStringLiteral("&amp;")));
    QVERIFY(!text.contains(QStringLiteral("<b>")));
}

void ReportPdfTest::boldRunsPrintInABoldFont() {
    // A layout with no bold of its own: only the data's marked runs are bold.
    QTemporaryDir own;
    // The loader looks for a file by the name that belongs to the kind of report, so the plain
    // layout has to carry that name to be found as the standard one.
    QFile file(own.filePath(QStringLiteral("RECIPEEDIT.html")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("<p>{{#lines}}{{item}} {{/lines}}</p>");
    // Closing the file writes out what is still buffered, before the layout is read back.
    file.close();
    auto plainLayout = loadTemplate(ReportKind::Standard, {own.path().toStdString()});
    QVERIFY(std::holds_alternative<std::string>(plainLayout));

    // A recipe with a single line of the given name goes all the way through to a PDF, and its
    // fonts and its text are read back. The calls share one file, so both must be read before the
    // next call writes over it.
    const auto fontsFor = [&](const std::string& name) {
        almanor::calc::MemoryDataSource source;
        source.addIngredient(1, name, {{"prot", "1"}});
        auto line = almanor::reports::testing::line(1, 9, 1, 100);
        line.name = name;
        source.setEditorLines({line});
        almanor::calc::Recipe recipe(source);
        const QString page = html(renderRecipeReport(
            std::get<std::string>(plainLayout),
            buildRecipeReport(recipe, source, 9, "R", ReportKind::Standard, {}), "today"));
        const QString pdf = dir_.filePath(QStringLiteral("bold.pdf"));
        ReportDocument(page, QStringLiteral("R")).writePdf(pdf, QPageSize(QPageSize::A4));
        return std::make_pair(pdfFonts(pdf), pdfText(pdf));
    };
    const auto [boldFonts, boldText] = fontsFor("^Milk^ powder");
    // The marked name should bring a bold face into the file. The same name without marks, tried
    // next, must not, which shows that the bold comes from the marks and not from the layout.
    QVERIFY2(boldFonts.contains(QStringLiteral("Bold")), qPrintable(boldFonts));
    QVERIFY(boldText.contains(QStringLiteral("Milk powder")));
    const auto [plainFonts, plainText] = fontsFor("Milk powder");
    QVERIFY2(!plainFonts.contains(QStringLiteral("Bold")), qPrintable(plainFonts));
    // An unpaired mark is printed, and nothing after it is bold.
    const auto [oddFonts, oddText] = fontsFor("Milk ^powder");
    QVERIFY(!oddFonts.contains(QStringLiteral("Bold")));
    QVERIFY(oddText.contains(QStringLiteral("Milk ^powder")));
}

void ReportPdfTest::longReportsNumberTheirPages() {
    QString page = QStringLiteral("<h1>Long</h1>");
    // 400 paragraphs are far more than a page holds. The number of pages depends on the fonts at
    // hand, so it is counted below and not fixed in advance.
    for (int i = 0; i < 400; ++i) {
        page += QStringLiteral("<p>Line %1</p>").arg(i);
    }
    const QString pdf = dir_.filePath(QStringLiteral("long.pdf"));
    QCOMPARE(
        ReportDocument(page, QStringLiteral("Long title")).writePdf(pdf, QPageSize(QPageSize::A4)),
        QString());
    const QString text = pdfText(pdf);
    // pdftotext ends every page with a form feed, so their number is the number of pages.
    const int pages = static_cast<int>(text.count(QLatin1Char('\f')));
    QVERIFY2(pages > 2, qPrintable(text.left(200)));
    QVERIFY(text.contains(QStringLiteral("Page 1 of %1").arg(pages)));
    // arg() replaces every %1 in the text, so with 5 pages this looks for "Page 5 of 5", the last
    // page.
    QVERIFY(text.contains(QStringLiteral("Page %1 of %1").arg(pages)));
    // The title is printed once on each page. The heading in the body says only "Long", so it adds
    // nothing to the count.
    QCOMPARE(text.count(QStringLiteral("Long title")), pages);
    // The last paragraph shows that the text runs to its end and is not cut off after a full page.
    QVERIFY(text.contains(QStringLiteral("Line 399")));
}

// A recipe report of `lines` lines whose nutrient sections have four rows
// each, or an ingredient report whose declaration runs to `lines` lines: as
// the count grows, every heading after them comes to lie at a page's foot.
QString headingFixture(ReportKind kind, int lines) {
    // The data is filled in by hand, without a recipe or a calculation, so that the number of
    // lines is the only thing that changes from one page to the next.
    if (kind == ReportKind::Ingredient) {
        IngredientReportData data;
        data.name = "Spelt";
        for (int i = 0; i < lines; ++i) {
            data.fullDeclaration += "Declaration line " + std::to_string(i) + "\n";
        }
        for (const char* title : {"Energy and Proximates", "Vitamins", "Inorganic",
                                  "Sugars, Carotenoids, Tocopherols and Phytosterols"}) {
            NutrientGroup group{title, {}};
            for (int r = 0; r < 4; ++r) {
                group.rows.push_back({"f", "Nutrient " + std::to_string(r), "g", "1.5", "", ""});
            }
            data.groups.push_back(group);
        }
        return html(renderIngredientReport(layout(kind), data, "today"));
    }
    RecipeReportData data;
    data.kind = kind;
    data.recipeName = "Bread";
    data.totalWeight = "900g";
    data.portions = "4";  // a column more
    data.portionWeight = "225g";
    for (int i = 0; i < lines; ++i) {
        data.lines.push_back({"10", "Grammes", "Item " + std::to_string(i), false, false});
        // The full report grows by a recipe line and an ingredient with each step, so a smaller
        // range of counts is enough to move its headings down the page.
        if (kind == ReportKind::Full) {
            data.ingredients.push_back({"Ingredient " + std::to_string(i), "10", "1", "Flour"});
        }
    }
    for (const char* title :
         {"Energy and Proximates", "Vitamins", "Inorganic",
          "Sugars, Carotenoids, Tocopherols and Phytosterols", "Labelling Values"}) {
        NutrientGroup group{title, {}};
        for (int r = 0; r < 4; ++r) {
            group.rows.push_back({"f", "Nutrient " + std::to_string(r), "g", "1.5", "0.2", "0.4"});
        }
        data.groups.push_back(group);
    }
    return html(renderRecipeReport(layout(kind), data, "today"));
}

void ReportPdfTest::noPageEndsOnAHeading_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    // Both ends of the range are used. Each count shifts what follows by about a line, and the
    // range has to be wide enough to bring the headings past the foot of a page.
    QTest::newRow("standard") << static_cast<int>(ReportKind::Standard) << 20 << 50;
    QTest::newRow("full") << static_cast<int>(ReportKind::Full) << 8 << 30;
    QTest::newRow("ingredient") << static_cast<int>(ReportKind::Ingredient) << 20 << 62;
}

void ReportPdfTest::noPageEndsOnAHeading() {
    QFETCH(int, kind);
    QFETCH(int, from);
    QFETCH(int, to);
    // A row counts as a heading only when its whole trimmed text is one of these, so "Ingredient
    // 3" or a sentence with the word in it does not.
    const QStringList headings{QStringLiteral("Recipe"),
                               QStringLiteral("Nutritional values"),
                               QStringLiteral("Nutritional values per 100 g"),
                               QStringLiteral("Ingredients"),
                               QStringLiteral("Energy and Proximates"),
                               QStringLiteral("Vitamins"),
                               QStringLiteral("Inorganic"),
                               QStringLiteral("Sugars, Carotenoids, Tocopherols and Phytosterols"),
                               QStringLiteral("Labelling Values")};
    int pageEnds = 0;
    for (int lines = from; lines <= to; ++lines) {
        const QString page = headingFixture(static_cast<ReportKind>(kind), lines);
        QVERIFY(!page.isEmpty());
        const QString pdf = dir_.filePath(QStringLiteral("headings.pdf"));
        QCOMPARE(ReportDocument(page, QStringLiteral("Headings"))
                     .writePdf(pdf, QPageSize(QPageSize::A4)),
                 QString());
        // The form feed after the last page would leave an empty piece behind it, which is
        // skipped.
        const QStringList pages = pdfText(pdf).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
        // The last page is left out, because it ends where the report ends and not at a page
        // break.
        for (qsizetype p = 0; p + 1 < pages.size(); ++p) {
            QStringList rows = pages[p].split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            // Blank rows and the line with the page number, such as "Page 1 of 3", do not belong
            // to the body. None of the headings contains " of ", so the filter cannot hide one of
            // them.
            rows.removeIf([](const QString& r) {
                return r.trimmed().isEmpty() || r.contains(QStringLiteral(" of "));
            });
            // A page without any rows left has no last one to look at, so the test must stop
            // before it is asked for.
            QVERIFY(!rows.isEmpty());
            QVERIFY2(!headings.contains(rows.last().trimmed()),
                     qPrintable(QStringLiteral("%1 lines: page %2 ends on \"%3\"")
                                    .arg(lines)
                                    .arg(p + 1)
                                    .arg(rows.last().trimmed())));
            ++pageEnds;
        }
    }
    // If every report fitted on one page, the loop would have checked nothing and passed. At least
    // one page end must have been looked at.
    QVERIFY(pageEnds > 0);
}

void ReportPdfTest::failedWriteLeavesNoFile() {
    // One document serves all the writes below, so a failed write must leave it fit for the next
    // one.
    const ReportDocument document(QStringLiteral("<p>x</p>"), QStringLiteral("x"));
    // A folder that does not exist.
    const QString missing = dir_.filePath(QStringLiteral("no/such/report.pdf"));
    QVERIFY(!document.writePdf(missing, QPageSize(QPageSize::A4)).isEmpty());
    QVERIFY(!QFile::exists(missing));
    // Under a file, which no user can write into.
    const QString blocker = dir_.filePath(QStringLiteral("plain.txt"));
    QFile plain(blocker);
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();
    const QString underFile = blocker + QStringLiteral("/report.pdf");
    QVERIFY(document.writePdf(underFile, QPageSize(QPageSize::A4))
                .contains(QStringLiteral("could not be written")));
    QVERIFY(!QFile::exists(underFile));
    // The plain file that stood in the way is still there and still empty, so the attempt did not
    // write into it.
    QCOMPARE(QFileInfo(blocker).size(), qint64{0});
    const QString locked = dir_.filePath(QStringLiteral("folder"));
    QVERIFY(QDir().mkpath(locked));
    // The name of a folder: the folder stays as it was.
    QVERIFY(!document.writePdf(locked, QPageSize(QPageSize::A4)).isEmpty());
    QVERIFY(QFileInfo(locked).isDir());
    // An earlier report under the name is replaced only by a whole new one.
    const QString kept = dir_.filePath(QStringLiteral("kept.pdf"));
    QCOMPARE(document.writePdf(kept, QPageSize(QPageSize::A4)), QString());
    QVERIFY(pdfText(kept).contains(QLatin1Char('x')));
}

// Three targets must be refused for different reasons: the first lies in the folder to be kept,
// the second is not a regular file, and the third has a harmless name but leads into the kept
// folder.
void ReportPdfTest::neverOverTheDataFolderOrASpecialFile() {
    const ReportDocument document(QStringLiteral("<p>x</p>"), QStringLiteral("x"));
    const QString data = dir_.filePath(QStringLiteral("data"));
    QVERIFY(QDir().mkpath(data));
    const QString database = data + QStringLiteral("/nutri.dbc");
    QFile db(database);
    QVERIFY(db.open(QIODevice::WriteOnly));
    db.write("the database");
    db.close();
    const QString fifo = dir_.filePath(QStringLiteral("pipe.pdf"));
    // Opening a pipe for writing normally waits until someone reads from it, so the target has to
    // be refused before it is opened or the test would hang here.
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString link = dir_.filePath(QStringLiteral("link.pdf"));
    QVERIFY(QFile::link(database, link));
    // The folder is named, not the database, so the refusal covers whatever lies in it.
    const std::vector<std::filesystem::path> kept{data.toStdString()};
    for (const QString& target : {database, fifo, link}) {
        const QString fault = writePdfFile(document, target, QPageSize(QPageSize::A4), kept);
        // The message names the file the user chose. For the link that is "link.pdf" and not the
        // file it leads to.
        QVERIFY2(fault.contains(QFileInfo(target).fileName()), qPrintable(target + ": " + fault));
    }
    QVERIFY(db.open(QIODevice::ReadOnly));
    // The contents are compared because a file emptied or replaced on the way to an error would
    // still exist under its name.
    QCOMPARE(db.readAll(), QByteArray("the database"));
    // A report put in place of the pipe would be a regular file and make this true.
    QCOMPARE(QFileInfo(fifo).isFile(), false);
    const QString fine = dir_.filePath(QStringLiteral("fine.pdf"));
    // The same list of kept folders does not stop a file beside them, so it is the target that
    // decides.
    QCOMPARE(writePdfFile(document, fine, QPageSize(QPageSize::A4), kept), QString());
    QVERIFY(pdfText(fine).contains(QLatin1Char('x')));
}

void ReportPdfTest::resourcesOnlyFromTheLayoutsFolder() {
    const QString layouts = dir_.filePath(QStringLiteral("layouts"));
    QVERIFY(QDir().mkpath(layouts));
    // The same picture is saved inside and outside the layouts folder. Both files can be read, so
    // only their place can make the difference.
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QVERIFY(picture.save(layouts + QStringLiteral("/logo.png")));
    QVERIFY(picture.save(dir_.filePath(QStringLiteral("elsewhere.png"))));
    const QString elsewhere = dir_.filePath(QStringLiteral("elsewhere.png"));
    const QString pdf = dir_.filePath(QStringLiteral("pictures.pdf"));
    // The third argument is the folder that relative names are looked up in, and the only one that
    // pictures and style sheets may come from.
    const ReportDocument own(QStringLiteral("<img src=\"logo.png\"><p>Shown</p>"),
                             QStringLiteral("x"), layouts);
    QCOMPARE(own.writePdf(pdf, QPageSize(QPageSize::A4)), QString());
    QVERIFY(pdfText(pdf).contains(QStringLiteral("Shown")));
    // The file from the first write has to go, or the checks below that no PDF exists would find
    // this one.
    QVERIFY(QFile::remove(pdf));
    // Three ways lead out of the folder: a full path, a relative one that climbs up, and a file
    // address in a style sheet link. The last shows that the rule covers more than pictures.
    for (const QString& markup :
         {QStringLiteral("<img src=\"%1\">").arg(elsewhere),
          QStringLiteral("<img src=\"../elsewhere.png\">"),
          QStringLiteral("<link rel=\"stylesheet\" type=\"text/css\" href=\"%1\">")
              .arg(QUrl::fromLocalFile(elsewhere).toString())}) {
        const ReportDocument document(markup + QStringLiteral("<p>Text</p>"), QStringLiteral("x"),
                                      layouts);
        const QString fault = document.writePdf(pdf, QPageSize(QPageSize::A4));
        // A forbidden resource makes the whole write fail and is named in the message. The report
        // is not printed with a gap where the picture should be.
        QVERIFY2(fault.contains(QStringLiteral("elsewhere.png")), qPrintable(markup + fault));
        QVERIFY(!QFile::exists(pdf));
    }
    // Without a layout folder nothing is taken.
    const ReportDocument none(QStringLiteral("<img src=\"%1/logo.png\">").arg(layouts),
                              QStringLiteral("x"));
    QVERIFY(!none.writePdf(pdf, QPageSize(QPageSize::A4)).isEmpty());
}

void ReportPdfTest::pageSizes() {
    const ReportDocument document(QStringLiteral("<p>x</p>"), QStringLiteral("x"));
    const QString a4 = dir_.filePath(QStringLiteral("a4.pdf"));
    const QString letter = dir_.filePath(QStringLiteral("letter.pdf"));
    // The names are given as "a4" and "Letter", so a size is found by a lower-case name as well.
    QCOMPARE(document.writePdf(a4, pageSizeNamed(QStringLiteral("a4"))), QString());
    QCOMPARE(document.writePdf(letter, pageSizeNamed(QStringLiteral("Letter"))), QString());
    QVERIFY(run(QStringLiteral("pdfinfo"), {a4}).contains(QStringLiteral("(A4)")));
    // US Letter is 8.5 x 11 inches, and at 72 points to the inch that is 612 x 792.
    QVERIFY(run(QStringLiteral("pdfinfo"), {letter}).contains(QStringLiteral("612 x 792")));
    // A name that is not offered gives an invalid size, not a default one, so the caller can tell
    // and has to check before printing.
    QVERIFY(!pageSizeNamed(QStringLiteral("A5")).isValid());
}

// The application object must exist before a document is laid out, because Qt's fonts depend on
// it. It is made before the test object, so it also outlives it.
int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    ReportPdfTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_reportpdf.moc"
