// Help from every screen of the program: F1 (a real key press) on the screen
// and on each of its controls that has its own topic, the toolbar's "?" and
// the screens' Help buttons open a page and an anchor that the help pages
// beside the program hold; no two screens share a topic.
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>

#include <functional>

#include "../reference/referencefixture.h"
#include "allergens/allergenformattingwindow.h"
#include "allergens/allergenlistwindow.h"
#include "allergens/declarationswindow.h"
#include "allergens/screens.h"
#include "apptest.h"
#include "ingredients/ingredienteditorwindow.h"
#include "ingredients/ingredienttreewindow.h"
#include "maintenance/cleanupscreen.h"
#include "recipes/percentageswindow.h"
#include "recipes/recipeeditorwindow.h"
#include "recipes/recipetreewindow.h"
#include "reference/referencedescriptionwindow.h"
#include "reference/referencetreewindow.h"
#include "reports/labelwindow/labelwindow.h"
#include "shell/aboutbox.h"
#include "shell/help_pages.h"
#include "shell/startup.h"
#include "ui/screenregister.h"

using namespace almanor;
using namespace almanor::app;
using namespace almanor::app::testing;

namespace {

// The base of the program's help file in HelpShell and of the check in pageHoldsAnchor; both must
// use the same folder, or good pages would be reported as foreign.
const QString kHelpFolder = QStringLiteral(ALMANOR_BUILD_HELP);

// The program's screens over a data directory, with a reference folder, the
// help pages of the build.
struct HelpShell : ShellFixture {
    // MadeLater leaves the set-up to this constructor, which keeps an order: the data directory is
    // stored before the Application is built, and the screens are registered before open(), whose
    // first activation opens the trees.
    HelpShell() : ShellFixture(MadeLater{}) {
        folder = place.makeDataDirectory(gateway, QStringLiteral("data"));
        place.storeDataDirectory(folder);
        // The string with its closing slash is the key in gateway.databases and later the folder
        // the script answers with, so both must be spelled alike.
        reference = place.dir.filePath(QStringLiteral("mw")) + QLatin1Char('/');
        // qFatal ends the program. A QVERIFY here would just leave the constructor, and the test
        // would go on with a half-built shell.
        if (!reference::testing::makeReferenceFolder(reference)) {
            qFatal("no reference folder");
        }
        gateway.databases.insert(reference, {});
        app = std::make_unique<Application>(gateway, place.location());
        app->helpFile = kHelpFolder + QStringLiteral("/index.html");
        registerProgramScreens(*app);
        open();  // the first activation opens the trees
        if (!app->closeAllScreens()) {
            qFatal("the trees did not close");
        }
    }
    QString reference;
};

// Whether the local page of `url` is one of the shipped pages and holds its
// anchor; `why` says what is missing.
bool pageHoldsAnchor(const QUrl& url, QString& why) {
    const QFileInfo page(url.toLocalFile());
    if (page.absolutePath() != QFileInfo(kHelpFolder).absoluteFilePath()) {
        why = QStringLiteral("not a page of the help folder: ") + url.toString();
        return false;
    }
    QFile file(page.absoluteFilePath());
    if (!file.open(QIODevice::ReadOnly)) {
        why = QStringLiteral("no such page: ") + url.toString();
        return false;
    }
    // An empty fragment fails before the file is read. The closing quote belongs to the searched
    // text, so topic99 is not found in a page that has just id="topic990".
    if (url.fragment().isEmpty() ||
        !file.readAll().contains(QStringLiteral("id=\"%1\"").arg(url.fragment()).toUtf8())) {
        why = QStringLiteral("no anchor: ") + url.toString();
        return false;
    }
    return true;
}

// F1 pressed on `target` (focused first) while the script records; the URL
// it opened.
QUrl pressF1(ScriptedInteraction& script, QWidget* target) {
    const qsizetype before = script.openedUrls.size();
    QWidget* window = target->window();
    // A widget gets the application's focus only in the active window, so the window is shown and
    // activated before setFocus; otherwise focusWidget() would not be the target.
    window->show();
    QApplication::setActiveWindow(window);
    target->setFocus(Qt::OtherFocusReason);
    if (QApplication::focusWidget() != target) {
        return QUrl(QStringLiteral("no-focus:") + target->objectName());
    }
    QTest::keyClick(target, Qt::Key_F1);
    return script.openedUrls.size() == before + 1 ? script.openedUrls.last() : QUrl();
}

QString fragmentOf(int topic) {
    return QStringLiteral("topic%1").arg(topic);
}

}  // namespace

class HelpTopicsTest : public QObject {
    Q_OBJECT
  private:
    // The screens walked, by their topic, and what was wrong.
    QMap<int, QString> screenTopics_;
    // Collected instead of failing at the first one, so a single run can list several wrong
    // topics; everyScreenOpensItsOwnSection prints and checks the list at its end.
    QStringList problems_;

    // Compares the fragment first, so a wrong topic is told as such, and looks into the page only
    // when the topic is right. It notes problems and does not fail the test itself.
    void expectPage(const QString& where, const QUrl& url, int topic) {
        QString why;
        if (url.fragment() != fragmentOf(topic)) {
            problems_ << where + QStringLiteral(": opened ") + url.toString() +
                             QStringLiteral(" for topic ") + QString::number(topic);
        } else if (!pageHoldsAnchor(url, why)) {
            problems_ << where + QStringLiteral(": ") + why;
        }
    }

    // F1 on the screen and on each of its controls with a topic of its own.
    void checkScreen(ScriptedInteraction& script, BaseForm* form) {
        const QString name = form->objectName();
        QVERIFY2(form->helpContextId > 0, qPrintable(name + QStringLiteral(" has no topic")));
        QVERIFY2(!screenTopics_.contains(form->helpContextId),
                 qPrintable(name + QStringLiteral(" shares its topic with ") +
                            screenTopics_.value(form->helpContextId)));
        // Inserted after the check above, as insert() would replace the name of the screen that
        // already has this topic.
        screenTopics_.insert(form->helpContextId, name);
        expectPage(name, pressF1(script, form), form->helpContextId);
        for (QWidget* control : form->findChildren<QWidget*>()) {
            // A control without the property gives an invalid QVariant, which toInt() turns into
            // 0, and is skipped below.
            const int topic = control->property("HelpContextID").toInt();
            // isVisibleTo asks about the control and its parents up to the form, so a control on a
            // hidden tab page is left out; it could not take the focus F1 needs.
            if (topic <= 0 || !control->isVisibleTo(form) ||
                control->focusPolicy() == Qt::NoFocus) {
                continue;
            }
            if (!control->isEnabled()) {  // no focus, no F1: its page at least
                expectPage(name + QLatin1Char('/') + control->objectName(),
                           MainWindow::helpUrl(topic), topic);
                continue;
            }
            expectPage(name + QLatin1Char('/') + control->objectName(), pressF1(script, control),
                       topic);
        }
    }

  private slots:
    // Runs once before the tests, so the providers are in place before a HelpShell calls
    // registerProgramScreens.
    void initTestCase() {
        addScreenProvider(&ingredients::registerScreens);
        addScreenProvider(&allergens::registerScreens);
        addScreenProvider(&recipes::registerScreens);
        addScreenProvider(&reference::registerScreens);
    }

    void everyScreenOpensItsOwnSection() {
        ScriptedInteraction script;
        HelpShell shell;
        const QStringList keys = shell.app->screenKeys();
        // Without these two checks a provider that registered nothing would shorten the walk below
        // and the test could still pass.
        QVERIFY(keys.contains(screens::kIngredientTree));
        QVERIFY(keys.contains(screens::kReferenceTree));
        // The screens that run modally, F1 pressed while they run.
        const QStringList modal = {screens::kDataDirectory};
        for (const QString& key : keys) {
            if (modal.contains(key)) {
                // openScreen comes back from a modal screen after it has ended and without a form,
                // so the checks run in this callback, which has to be set before the call.
                script.setNextDialog([&](QDialog& dialog) {
                    auto* form = dialog.findChild<BaseForm*>();
                    if (form == nullptr) {
                        return int(QDialog::Rejected);
                    }
                    checkScreen(script, form);
                    return int(QDialog::Rejected);
                });
                QVERIFY(shell.app->openScreen(key) == nullptr);
                QVERIFY2(script.done(), qPrintable(key + QLatin1Char(' ') + script.report()));
                continue;
            }
            // The reference tree asks for its folder while it opens, so the answer is queued
            // first; script.done() below fails if it was not used.
            if (key == QLatin1String(screens::kReferenceTree)) {
                script.setNextFolder(shell.reference);
            }
            BaseForm* form = shell.app->openScreen(key);
            QVERIFY2(form != nullptr, qPrintable(key));
            // The "?" button takes its topic from the active screen, so this one is made active
            // before the click below.
            shell.app->mainWindow()->mdiArea()->setActiveSubWindow(
                qobject_cast<QMdiSubWindow*>(form->frame()));
            checkScreen(script, form);
            // A failed check in checkScreen has left just that helper; without this return the
            // walk would go on with a failed screen.
            if (QTest::currentTestFailed()) {
                return;
            }
            // The toolbar's "?": the screen's topic plus 99, on its page.
            const qsizetype before = script.openedUrls.size();
            QTest::mouseClick(shell.find<QToolButton>(QStringLiteral("H")), Qt::LeftButton);
            QCOMPARE(script.openedUrls.size(), before + 1);
            expectPage(key + QStringLiteral(" ?"), script.openedUrls.last(),
                       form->helpContextId + 99);
            // The screen's own Help button.
            if (auto* help = form->findChild<QPushButton*>(QStringLiteral("cmdHelp"))) {
                QTest::mouseClick(help, Qt::LeftButton);
                expectPage(key + QStringLiteral(" Help"), script.openedUrls.last(),
                           help->property("HelpContextID").toInt());
            }
            QVERIFY2(script.done(), qPrintable(key + QLatin1Char(' ') + script.report()));
            QVERIFY(shell.app->closeAllScreens());  // the cleanup wants the data alone
        }
        // The about box, from the menu.
        script.setNextDialog([&](QDialog& dialog) {
            if (auto* form = dialog.findChild<BaseForm*>()) {
                checkScreen(script, form);
            }
            return int(QDialog::Accepted);
        });
        shell.action(QStringLiteral("action_about"))->trigger();
        ALMANOR_VERIFY_SCRIPT(script);
        // The topic is in the map only if a screen with it got past the first checks of
        // checkScreen; a dialog without a form would otherwise go unnoticed.
        QVERIFY(screenTopics_.contains(20700));
        for (const QString& problem : problems_) {
            qWarning("%s", qPrintable(problem));
        }
        QVERIFY2(problems_.isEmpty(), "help that does not reach its section (above)");
    }

    void everyScreenClassHasATopicOfItsOwn() {
        // Screens that open from others, with those the walk opens.
        const QList<QPair<const char*, int>> topics = {
            {"ingredient tree", ingredients::IngredientTreeWindow::kHelpTopic},
            {"ingredient editor", ingredients::IngredientEditorWindow::kHelpTopic},
            {"recipe tree", recipes::RecipeTreeWindow::kHelpTopic},
            {"recipe editor", recipes::RecipeEditorWindow::kHelpTopic},
            {"percentages", recipes::PercentagesWindow::kHelpTopic},
            {"reference tree", reference::ReferenceTreeWindow::kHelpTopic},
            {"reference description", reference::ReferenceDescriptionWindow::kHelpTopic},
            {"declarations", allergens::DeclarationsWindow::kHelpTopic},
            {"allergens list", allergens::AllergenListWindow::kHelpTopic},
            {"allergen formatting", allergens::AllergenFormattingWindow::kHelpTopic},
            {"label", reports::LabelWindow::kHelpTopic},
            {"cleanup", maintenance::CleanupScreen::kHelpTopic},
        };
        // Not named again but needed until the end: helpUrl is static and gets just a number,
        // while this shell has set the help file it works from.
        HelpShell shell;  // the help pages of the build
        QMap<int, QString> seen;
        for (const auto& [name, topic] : topics) {
            QVERIFY2(!seen.contains(topic),
                     qPrintable(QStringLiteral("%1 and %2 share %3")
                                    .arg(QLatin1String(name), seen.value(topic))
                                    .arg(topic)));
            seen.insert(topic, QLatin1String(name));
            // Both anchors must exist: the topic itself for F1 and the topic plus 99 for the
            // toolbar's "?", for example 20000 and 20099.
            for (int anchor : {topic, topic + 99}) {
                QString why;
                QVERIFY2(pageHoldsAnchor(MainWindow::helpUrl(anchor), why), qPrintable(why));
            }
        }
    }

    // The numbers are written out here because the walk above takes the expected topic from the
    // button itself and could not notice a wrong one.
    void helpButtonsOpenTheirOwnTopic_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("topic");
        QTest::newRow("backup") << QString(screens::kBackup) << 12402;
        QTest::newRow("restore") << QString(screens::kRestore) << 12503;
    }

    void helpButtonsOpenTheirOwnTopic() {
        QFETCH(QString, key);
        QFETCH(int, topic);
        ScriptedInteraction script;
        HelpShell shell;
        BaseForm* form = shell.app->openScreen(key);
        QVERIFY(form != nullptr);
        QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("cmdHelp")), Qt::LeftButton);
        // Exactly one page for one click; this also makes first() below valid.
        QCOMPARE(script.openedUrls.size(), 1);
        QCOMPARE(script.openedUrls.first().fragment(), fragmentOf(topic));
        ALMANOR_VERIFY_SCRIPT(script);
    }

    void topicsFileNamesThePage() {
        // One line per anchor; a topic it does not name opens on the first page.
        QTemporaryDir dir;
        const QString contents = dir.filePath(QStringLiteral("index.html"));
        QFile topics(dir.filePath(kHelpTopicsFile));
        QVERIFY(topics.open(QIODevice::WriteOnly));
        // Besides a plain line this has an empty line, one with extra spaces around its parts and
        // one that does not start with a number; none of them may disturb the lookup of the
        // others.
        topics.write("20000 ingredient-tree.html\n\n  12402   backup.html \nbad line here\n");
        // Closed before the lookups, so that the buffered text is in the file when helpTopicUrl
        // reads it.
        topics.close();
        QCOMPARE(helpTopicUrl(contents, 20000).toLocalFile(),
                 dir.filePath(QStringLiteral("ingredient-tree.html")));
        QCOMPARE(helpTopicUrl(contents, 20000).fragment(), QStringLiteral("topic20000"));
        QCOMPARE(helpTopicUrl(contents, 12402).toLocalFile(),
                 dir.filePath(QStringLiteral("backup.html")));
        // A topic without a line falls back to the first page but keeps its fragment, so 99 still
        // asks for topic99 there.
        QCOMPARE(helpTopicUrl(contents, 99).toLocalFile(), contents);
        QCOMPARE(helpTopicUrl(contents, 99).fragment(), QStringLiteral("topic99"));
        // Topic 0 means no topic: the first page without a fragment.
        QCOMPARE(helpTopicUrl(contents, 0), QUrl::fromLocalFile(contents));
        // With the file gone, topic 20000 opens on the first page although it was found before, so
        // an earlier lookup must not be remembered.
        QVERIFY(topics.remove());
        QCOMPARE(helpTopicUrl(contents, 20000).toLocalFile(), contents);
    }
};

ALMANOR_GUI_TEST_MAIN(HelpTopicsTest)
#include "tst_helptopics.moc"
