// The program's texts go through Qt's translation: a translator loaded from
// a compiled .qm file changes what a real window shows, and a text the
// translation does not hold stays in English.
#include <QCoreApplication>
#include <QPushButton>
#include <QTranslator>

#include "apptest.h"
#include "shell/mainwindow.h"
#include "ui/texts.h"
#include "ui/wording.h"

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

    // A message of the core is translated under its scope, then its arguments
    // fill the places; the command line's English is the same text filled.
    void theCoresMessagesAreWordedInTheUsersLanguage() {
        const almanor::data::Message message = almanor::data::message(
            ALMANOR_TEXT("almanor::data", "cannot read the folder %1: %2"), {"/x/%2", "denied"});
        QCOMPARE(QString::fromStdString(message.english()),
                 QStringLiteral("cannot read the folder /x/%2: denied"));
        QCOMPARE(wording(message), QString::fromStdString(message.english()));
        QTranslator german;
        QVERIFY(german.load(QStringLiteral(":/i18n/translationcheck_de.qm")));
        QCoreApplication::installTranslator(&german);
        QCOMPARE(wording(message),
                 QStringLiteral("der Ordner /x/%2 kann nicht gelesen werden: denied"));
        const almanor::data::Error error =
            almanor::data::makeError(almanor::data::ErrorCode::Io, message);
        QCOMPARE(wording(error),
                 QStringLiteral("der Ordner /x/%2 kann nicht gelesen werden: denied"));
        QCoreApplication::removeTranslator(&german);
        QCOMPARE(wording(error), QString::fromStdString(error.message));
    }
};

QTEST_MAIN(TranslationTest)
#include "tst_translation.moc"
