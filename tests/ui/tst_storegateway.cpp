// The gateway over the program's own store, on a real enciphered database:
// what the shell relies on when it runs on the user's data.
#include <fstream>

#include "../shell/apptest.h"
#include "../testkit/serverdatabase.h"
#include "data/database.h"
#include "data/datadir.h"
#include "data/encryption.h"
#include "data/passphrase.h"
#include "data/server_config.h"
#include "data/upgrade.h"
#include "platform/qt_path.h"
#include "shell/datadirectoryrules.h"
#include "shell/startup.h"
#include "ui/folders.h"
#include "ui/storegateway.h"

using namespace almanor::app;
using namespace almanor::app::testing;

namespace {

// The empty folder "data" of the test place.
QString emptyDataFolder(const TestPlace& place) {
    // The closing slash matters, since the tests build file names and patterns by appending
    // straight to the folder, as in folder + "*.*".
    const QString folder = place.dir.filePath(QStringLiteral("data")) + QLatin1Char('/');
    QDir().mkpath(folder);
    return folder;
}

// The cipher of a data directory under the program's default pass phrase.
almanor::data::CipherSettings defaultCipher() {
    almanor::data::CipherSettings cipher;
    cipher.passPhrase = std::string(almanor::data::kDefaultPassPhrase);
    return cipher;
}

// The folder `name` of the test place holding "server.conf" with `connection`.
QString serverConfFolder(const TestPlace& place, const QString& name, const char* connection) {
    const QString folder = place.dir.filePath(name) + QLatin1Char('/');
    QDir().mkpath(folder);
    // The stream is a temporary, destroyed at the end of the statement, so the file is closed and
    // complete before the folder is returned.
    std::ofstream(almanor::platform::toPath(folder) / almanor::data::kServerConfigFileName)
        << connection;
    return folder;
}

// The store's gateway with one more warning for every directory that names a
// server: how the shell tells them is seen without a remote server.
class WarningGateway : public StoreGateway {
  public:
    // The store's own warnings come first and stay as they are; a directory that names no server
    // gets nothing added.
    QStringList connectionWarnings(const QString& directory) override {
        QStringList warnings = StoreGateway::connectionWarnings(directory);
        if (namesServer(directory)) {
            warnings << QStringLiteral("the test's own warning");
        }
        return warnings;
    }
};

// A macro and not a function, because QSKIP returns from the function it stands in: inside a
// helper it would leave just the helper, and the test would go on without a server.
#define REQUIRE_TEST_SERVER()                                                    \
    if (almanor::testing::testServer().empty()) {                                \
        QSKIP("ALMANOR_TEST_SERVER is not set (scripts/test starts a cluster)"); \
    }

}  // namespace

// Each test builds a data directory inside its own TestPlace, then reaches it either straight
// through a StoreGateway or by constructing an Application, which takes up the stored directory in
// its constructor. The directory therefore has to be created and stored first, and expected
// messages scripted before the construction. Two kinds of directory occur: one holding its
// database file and one whose server.conf names a server. The tests that need a live server skip
// themselves when none is set.
class StoreGatewayTest : public QObject {
    Q_OBJECT
  private slots:
    void init() {
        ErrorReporting::resetForTesting();
        // The registry is shared by the whole process. A pattern left by an earlier test could
        // open a database that the next test expects to stay closed.
        almanor::data::EncryptionRegistry::global().clear();
    }

    void opensAnEncipheredDatabaseOnceRegistered() {
        TestPlace place;
        const QString folder = emptyDataFolder(place);
        // Creating takes the cipher directly and registers nothing with the gateway, which is why
        // the first open below still fails.
        QVERIFY(almanor::data::Database::create(folder.toStdString(), defaultCipher()).ok());

        StoreGateway gateway;
        QVERIFY(gateway.cipherEnginePresent());
        DataError error;
        QVERIFY(gateway.openDatabase(folder, error) == nullptr);  // not registered yet
        QVERIFY(error.number != 0);

        // The pattern covers the files in the folder and ties them to the pass phrase the database
        // was created with.
        gateway.registerPattern(folder + QStringLiteral("*.*"),
                                QString::fromLatin1(almanor::data::kDefaultPassPhrase.data()));
        auto database = gateway.openDatabase(folder, error);
        QVERIFY2(database != nullptr, qPrintable(error.text));
        QCOMPARE(database->comment().trimmed(), expectedStructureVersion());
        // The unknown name is dropped and the known one comes back in the spelling it was asked
        // for, "NutriDat", although the test names the same table "nutridat" elsewhere.
        QCOMPARE(database->existingTables({QStringLiteral("NutriDat"), QStringLiteral("nosuch")}),
                 QStringList{QStringLiteral("NutriDat")});
        QVERIFY(database->isView(QStringLiteral("recipeedit")));
        QVERIFY(!database->isView(QStringLiteral("nutridat")));

        // The source is the table "nutridat", opened under the name "ingredients"; it is that name
        // the dump has to show.
        auto workspace =
            database->openWorkspace({{QStringLiteral("ingredients"), QStringLiteral("nutridat"),
                                      QString(), Buffering::OptimisticTable}},
                                    error);
        QVERIFY2(workspace != nullptr, qPrintable(error.text));
        QVERIFY2(workspace->dump().contains(QStringLiteral("ingredients")),
                 qPrintable(workspace->dump()));
        // A source that does not exist gives no workspace at all, not an empty one.
        QVERIFY(database->openWorkspace(
                    {{QString(), QStringLiteral("nosuch"), QString(), Buffering::OptimisticTable}},
                    error) == nullptr);

        // The database opened above is still held at this point. Taking the pattern away makes the
        // next open fail all the same.
        gateway.unregisterPattern(folder + QStringLiteral("*.*"));
        QVERIFY(gateway.openDatabase(folder, error) == nullptr);
    }

    void applicationStartsOnARealDataDirectory() {
        TestPlace place;
        const QString folder = emptyDataFolder(place);
        QVERIFY(almanor::data::Database::create(folder.toStdString(), defaultCipher()).ok());
        place.storeDataDirectory(folder);
        StoreGateway gateway;
        ScriptedInteraction script;
        // The test registers no pattern and init() has emptied the registry, so the start itself
        // has to see to the cipher before it can open the database.
        Application app(gateway, place.location());
        QCOMPARE(app.dataDirectory, folder);
        // No message was scripted either: a sound directory is taken up in silence.
        QVERIFY(!app.isBadData());
        ALMANOR_VERIFY_SCRIPT(script);
    }

    // An older database is brought up to date at start, and stays so.
    void applicationUpgradesAnOlderDataDirectoryAtStart() {
        TestPlace place;
        const QString folder = emptyDataFolder(place);
        // Builds the database with the structure of version 40 in place of the current one, so
        // that the start has something to upgrade.
        QVERIFY(almanor::data::Database::create(folder.toStdString(), defaultCipher(),
                                                almanor::data::structureAtVersion(40))
                    .ok());
        place.storeDataDirectory(folder);
        StoreGateway gateway;
        {
            // The block ends the Application before the database is opened again, so the checks
            // after it see what was stored, not what the running program held.
            ScriptedInteraction script;
            Application app(gateway, place.location());
            QCOMPARE(app.dataDirectory, folder);
            QVERIFY(app.structuresAreOk);
            ALMANOR_VERIFY_SCRIPT(script);
        }
        // Registered here so that the check does not depend on what the ended Application left in
        // the registry.
        gateway.registerPattern(folder + QStringLiteral("*.*"),
                                QString::fromLatin1(almanor::data::kDefaultPassPhrase.data()));
        DataError error;
        auto database = gateway.openDatabase(folder, error);
        QVERIFY2(database != nullptr, qPrintable(error.text));
        QCOMPARE(database->comment(), QStringLiteral("4.4"));
        QVERIFY(database->isView(QStringLiteral("recipeedit")));
        // A second check finds nothing left to do: the version before it is already 4.4, and no
        // step failed.
        const StructureCheck again = gateway.verifyStructures(folder);
        QVERIFY(again.ok);
        QCOMPARE(again.versionBefore, QStringLiteral("4.4"));
        QVERIFY(again.failedStep.isEmpty());
    }

    // The program refuses a data directory whose database lacks a table, or
    // whose file is empty, with a message that names the file and the cause
    // and never an internal table.
    void applicationRefusesADamagedDataDirectory_data() {
        // Each row pairs a way to damage the directory with a fragment of the message it must
        // cause. The two get past different checks: the first database is a real one with a table
        // gone, the second is not a database at all.
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("expected");
        QTest::newRow("table dropped") << "drop"
                                       << "lacks its table \"keys\"; the data directory is damaged";
        QTest::newRow("empty file") << "empty"
                                    << "is empty (0 bytes): it is not an Almanor database";
    }

    void applicationRefusesADamagedDataDirectory() {
        QFETCH(QString, damage);
        QFETCH(QString, expected);
        TestPlace place;
        const QString folder = emptyDataFolder(place);
        if (damage == QLatin1String("drop")) {
            // The handle lives in this branch, so the database is closed again before the
            // Application opens it.
            auto db = almanor::data::Database::create(folder.toStdString(), defaultCipher());
            QVERIFY(db.ok());
            QVERIFY((*db)->connection().exec("DROP TABLE keys").ok());
        } else {
            // Opening for writing creates the file with 0 bytes, and nothing is written to it; it
            // is closed at the end of the branch.
            QFile file(folder + QStringLiteral("nutri.dbc"));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        place.storeDataDirectory(folder);
        StoreGateway gateway;
        ScriptedInteraction script;
        // Scripted before the Application is made, because the message comes from its constructor.
        script.expectMessage(expected);
        Application app(gateway, place.location());
        ALMANOR_VERIFY_SCRIPT(script);
        const QString text = script.messages.first().text;
        // The fragment from the row was about the cause. These checks cover the rest of the text:
        // the fixed opening, the folder, and no mention of the internal table.
        QVERIFY2(text.startsWith(QStringLiteral("Could not open database. Error: ")),
                 qPrintable(text));
        QVERIFY2(text.contains(folder), qPrintable(text));
        QVERIFY2(!text.contains(QStringLiteral("_catalog")), qPrintable(text));
        // The refused directory is not kept: the program is left with an empty data directory and
        // the bad data state.
        QCOMPARE(app.dataDirectory, QString());
        QVERIFY(app.isBadData());
    }

    // The warnings of a directory's server connection, worded for the
    // windows; none for a local server or a directory holding its file.
    void connectionWarningsComeFromTheServerConnection() {
        TestPlace place;
        StoreGateway gateway;
        // The remote host has sslmode=require, which gives one warning. It names the host and the
        // stronger setting, sslmode=verify-full.
        const QStringList remote = gateway.connectionWarnings(serverConfFolder(
            place, QStringLiteral("remote"), "host=db.example.com sslmode=require\n"));
        QCOMPARE(remote.size(), 1);
        QVERIFY2(remote.first().contains(QStringLiteral("db.example.com")) &&
                     remote.first().contains(QStringLiteral("sslmode=verify-full")),
                 qPrintable(remote.first()));
        // sslmode=disable is weaker still, but the host is the local machine, so there is nothing
        // to warn about.
        QVERIFY(gateway
                    .connectionWarnings(serverConfFolder(place, QStringLiteral("local"),
                                                         "host=localhost sslmode=disable"))
                    .isEmpty());
        // This folder holds a database file and no server.conf, so there is no connection to
        // judge.
        const QString file = emptyDataFolder(place);
        QVERIFY(almanor::data::Database::create(file.toStdString(), defaultCipher()).ok());
        QVERIFY(gateway.connectionWarnings(file).isEmpty());
    }

    // A directory that names a server is taken up like one holding its file:
    // given at start, stored, and chosen on the data directory screen, with no
    // message; its database opens for a screen.
    void serverDirectoryIsTakenUpAtStartAndOnTheScreen() {
        // Has to come first, since the ServerDatabase on the next line needs the server.
        REQUIRE_TEST_SERVER();
        // Declared before the gateway, the application and the opened database. Locals are
        // destroyed in reverse order, so the server's database outlives what was opened on it.
        almanor::testing::ServerDatabase server;
        TestPlace place;
        const QString onServer = place.dir.filePath(QStringLiteral("server")) + QLatin1Char('/');
        const auto made = almanor::data::initServerDirectory(almanor::platform::toPath(onServer),
                                                             server.connection(), {});
        // The condition keeps error() from being called on a result that holds no error.
        QVERIFY2(made.ok(), made.ok() ? "" : made.error().message.c_str());
        const QString file = emptyDataFolder(place);
        QVERIFY(almanor::data::initDirectory(almanor::platform::toPath(file), {}).ok());

        StoreGateway gateway;
        ScriptedInteraction script;
        // Stores the directory given as an argument. It runs before the Application is made, which
        // then finds the directory in the same location as one stored earlier.
        QVERIFY(takeDataDirectoryArgument(onServer, place.location(), gateway));
        QCOMPARE(place.storedDataDirectory(), onServer);
        Application app(gateway, place.location());
        QCOMPARE(app.dataDirectory, onServer);
        QVERIFY(!app.isBadData());
        QVERIFY(app.structuresAreOk);

        DataError error;
        // Opened while the application is running and without a pattern registered by the test, as
        // a screen would do it.
        auto database = gateway.openDatabase(onServer, error);
        QVERIFY2(database != nullptr, qPrintable(error.text));
        QCOMPARE(database->comment().trimmed(), expectedStructureVersion());
        auto workspace =
            database->openWorkspace({{QStringLiteral("allergens"), QStringLiteral("allergens"),
                                      QString(), Buffering::OptimisticTable}},
                                    error);
        QVERIFY2(workspace != nullptr, qPrintable(error.text));

        DataDirectoryRules rules(app, gateway, Interaction::current());
        rules.open();
        // Changes from the server to the file and back, so that both directions are covered; the
        // start has already shown the server directory in use, and the last change must put it
        // back both in the application and in the stored setting.
        QVERIFY(rules.change(file));
        QCOMPARE(app.dataDirectory, file);
        QVERIFY(rules.change(onServer));
        QCOMPARE(app.dataDirectory, onServer);
        QCOMPARE(place.storedDataDirectory(), onServer);
        ALMANOR_VERIFY_SCRIPT(script);
    }

    // The connection's warnings are told through the interaction whenever a
    // directory that names a server is taken into use, at start and on the
    // screen; never for a directory holding its file.
    void connectionWarningsAreToldWhenTheDirectoryIsTakenIntoUse() {
        REQUIRE_TEST_SERVER();
        almanor::testing::ServerDatabase server;
        TestPlace place;
        const QString onServer = place.dir.filePath(QStringLiteral("server")) + QLatin1Char('/');
        QVERIFY(almanor::data::initServerDirectory(almanor::platform::toPath(onServer),
                                                   server.connection(), {})
                    .ok());
        const QString file = emptyDataFolder(place);
        QVERIFY(almanor::data::initDirectory(almanor::platform::toPath(file), {}).ok());
        // Stored directly, without the argument step, so the one warning expected below comes from
        // the start of the application.
        place.storeDataDirectory(onServer);

        // Adds its own warning for the server directory, so the test has a known text to wait for,
        // whatever the connection to the test server itself would give.
        WarningGateway gateway;
        ScriptedInteraction script;
        script.expectMessage(QStringLiteral("the test's own warning"));
        Application app(gateway, place.location());
        ALMANOR_VERIFY_SCRIPT(script);
        QCOMPARE(script.messages.first().title, QStringLiteral("Server Connection Warning"));
        QCOMPARE(app.dataDirectory, onServer);

        DataDirectoryRules rules(app, gateway, Interaction::current());
        rules.open();
        // No message is scripted for this change: going over to a directory with its own file must
        // stay silent.
        QVERIFY(rules.change(file));
        ALMANOR_VERIFY_SCRIPT(script);
        // Scripted a second time, because the warning is told again at each return to the server
        // and not once per run.
        script.expectMessage(QStringLiteral("the test's own warning"));
        QVERIFY(rules.change(onServer));
        ALMANOR_VERIFY_SCRIPT(script);
    }
};

ALMANOR_GUI_TEST_MAIN(StoreGatewayTest)
#include "tst_storegateway.moc"
