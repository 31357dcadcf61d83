// The program's texts go through Qt's translation: a translator loaded from
// a compiled .qm file changes what a real window shows, and a text the
// translation does not hold stays in English.
#include <QCoreApplication>
#include <QPushButton>
#include <QTranslator>

#include "apptest.h"
#include "shell/mainwindow.h"
#include "ui/texts.h"

using namespace almanor::app;
using namespace almanor::app::testing;

class TranslationTest : public QObject {
    Q_OBJECT
  private slots:
    void init() { ErrorReporting::resetForTesting(); }

    void theProgramCarriesItsTranslations() {
        // English (the source language) and German are built into the program.
        QVERIFY(QFile::exists(QStringLiteral(":/i18n/almanor_en.qm")));
        QVERIFY(QFile::exists(QStringLiteral(":/i18n/almanor_de.qm")));
    }

    void aLoadedTranslatorChangesTheWindowsCaption() {
        QTranslator german;
        QVERIFY(german.load(QStringLiteral(":/i18n/translationcheck_de.qm")));
        QVERIFY(QCoreApplication::installTranslator(&german));
        {
            ScriptedInteraction script;
            ShellFixture shell(true);
            MainWindow* main = shell.openQuietly();
            QVERIFY(main->windowTitle().startsWith(QStringLiteral("Almanor Nährwertverwaltung")));
            // Untranslated texts keep their English wording.
            QCOMPARE(texts::quitQuestion(), QStringLiteral("Do you want to quit Almanor?"));
        }
        QCoreApplication::removeTranslator(&german);
        QCOMPARE(texts::mainCaption(), QStringLiteral("Almanor Nutritional Data Management"));
    }
};

QTEST_MAIN(TranslationTest)
#include "tst_translation.moc"
