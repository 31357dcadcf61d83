// Locating the reference folder (locateReferenceFolder of the application object): the
// stored folder, the chooser with its refusals, the registration with the
// encryption library and the setting; and forgetting the setting again.
#include <QTest>

#include "../shell/apptest.h"
#include "referencefixture.h"
#include "ui/texts.h"

using namespace almanor;
using almanor::app::testing::FakeGateway;
using almanor::app::testing::ScriptedInteraction;
using almanor::app::testing::TestPlace;

namespace {

// The application is declared last and so destroyed first, while the gateway and the temporary
// place it was built on still exist.
struct Place {
    Place() {
        data = place.makeDataDirectory(gateway, QStringLiteral("data"));
        place.storeDataDirectory(data);
        reference = place.dir.filePath(QStringLiteral("mw")) + QLatin1Char('/');
        if (!reference::testing::makeReferenceFolder(reference)) {
            qFatal("no reference folder");
        }
        empty = place.dir.filePath(QStringLiteral("empty")) + QLatin1Char('/');
        QDir().mkpath(empty);
    }
    // Kept out of the constructor so that a test can write the setting with store() before the
    // application exists.
    void start() { app = std::make_unique<app::Application>(gateway, place.location()); }
    QString setting() const {
        QString value;
        return app->settings.readKeyValue(QStringLiteral("MWDirectory"), value)
                   ? value
                   : QStringLiteral("<none>");
    }
    // Writes through the place's own registry, because app is still null when the tests call this.
    void store(const QString& folder) const {
        auto registry = place.store();
        registry->writeKeyValue(QStringLiteral("MWDirectory"), folder);
    }

    TestPlace place;
    FakeGateway gateway;
    QString data;
    QString reference;
    QString empty;
    std::unique_ptr<app::Application> app;
};

}  // namespace

// Qt Test runs the private slots in order; each builds its own Place, so no folder or setting
// carries over.
class ReferenceFolderTest : public QObject {
    Q_OBJECT
  private slots:
    // Qt Test calls this before each test function, so that error reporting state left by one test
    // does not reach the next.
    void init() { app::ErrorReporting::resetForTesting(); }

    void theChooserAsksUntilAFolderHoldsADatabase() {
        ScriptedInteraction script;
        Place p;
        p.start();
        // The current data directory (with blanks after it), a folder
        // without a database, then the reference folder without separator.
        script.setNextFolder(p.data + QStringLiteral("  "));
        script.expectMessage(app::texts::referenceIsCurrentData());
        script.setNextFolder(p.empty);
        script.expectMessage(app::texts::referenceHasNoData());
        // Dropping the final slash lets the next comparison prove that the separator is put back:
        // ".../mw" is chosen and ".../mw/" returned.
        script.setNextFolder(p.reference.chopped(1));
        QString folder;
        QVERIFY(p.app->locateReferenceFolder(folder));
        QCOMPARE(folder, p.reference);
        QCOMPARE(p.app->referenceFolder, p.reference);
        QCOMPARE(p.setting(), p.reference);
        // The encryption library gets a file pattern, the folder with "*.*" after it, not the bare
        // folder.
        QCOMPARE(p.gateway.registered.last(), p.reference + QStringLiteral("*.*"));
        for (const app::Message& message : script.messages) {
            QCOMPARE(message.title, app::texts::almanorProblem());
            QCOMPARE(message.icon, app::MessageIcon::Warning);
        }
        // One beep for each of the two refusals; the accepted third folder adds none.
        QCOMPARE(script.beeps, 2);
        // The data directory is the user's own still.
        QCOMPARE(p.app->dataDirectory, p.data);
        ALMANOR_VERIFY_SCRIPT(script);
    }

    void aStoredFolderWithADatabaseIsTakenWithoutAsking() {
        ScriptedInteraction script;
        Place p;
        p.store(p.reference);
        p.start();
        p.app->encrypt = false;
        // Counted after start(), so that just the registrations made by locateReferenceFolder
        // matter. With encryption off there must be none.
        const int registered = static_cast<int>(p.gateway.registered.size());
        QString folder;
        QVERIFY(p.app->locateReferenceFolder(folder));
        QCOMPARE(folder, p.reference);
        QCOMPARE(p.gateway.registered.size(), registered);
        ALMANOR_VERIFY_SCRIPT(script);
    }

    void aStoredFolderThatLostItsDatabaseOpensTheChooser() {
        ScriptedInteraction script;
        Place p;
        // The folder exists but holds no database, so being stored is not enough to be taken.
        p.store(p.empty);
        p.start();
        script.setNextFolder(p.reference);
        QString folder;
        QVERIFY(p.app->locateReferenceFolder(folder));
        QCOMPARE(p.setting(), p.reference);
        ALMANOR_VERIFY_SCRIPT(script);
    }

    void givingUpReturnsFalseAndKeepsEverything() {
        ScriptedInteraction script;
        Place p;
        p.store(p.empty);
        p.start();
        // An empty folder stands for a chooser closed without a choice.
        script.setNextFolder(QString());
        QString folder;
        QVERIFY(!p.app->locateReferenceFolder(folder));
        QVERIFY(folder.isEmpty());
        QVERIFY(p.app->referenceFolder.isEmpty());
        // The useless setting stays; giving up does not clear it.
        QCOMPARE(p.setting(), p.empty);
        ALMANOR_VERIFY_SCRIPT(script);
    }

    void removingTheSettingMakesTheNextOpeningAsk() {
        ScriptedInteraction script;
        Place p;
        p.store(p.reference);
        p.start();
        QString folder;
        QVERIFY(p.app->locateReferenceFolder(folder));
        p.app->forgetReferenceFolder();
        QCOMPARE(p.setting(), QStringLiteral("<none>"));
        QVERIFY(p.app->referenceFolder.isEmpty());
        // Removing what is not there is no failure.
        p.app->forgetReferenceFolder();
        // Had the setting survived, the stored folder would be taken without this question and the
        // call would succeed.
        script.setNextFolder(QString());
        QVERIFY(!p.app->locateReferenceFolder(folder));
        ALMANOR_VERIFY_SCRIPT(script);
    }
};

ALMANOR_GUI_TEST_MAIN(ReferenceFolderTest)
#include "tst_referencefolder.moc"
