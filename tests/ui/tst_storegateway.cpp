// The gateway over the program's own store, on a real enciphered database:
// what the shell relies on when it runs on the user's data.
#include "../shell/apptest.h"
#include "data/database.h"
#include "data/encryption.h"
#include "data/passphrase.h"
#include "data/upgrade.h"
#include "ui/storegateway.h"

using namespace almanor::app;
using namespace almanor::app::testing;

namespace {

// The empty folder "data" of the test place.
QString emptyDataFolder(const TestPlace& place) {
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

}  // namespace

class StoreGatewayTest : public QObject {
    Q_OBJECT
  private slots:
    void init() {
        ErrorReporting::resetForTesting();
        almanor::data::EncryptionRegistry::global().clear();
    }

    void opensAnEncipheredDatabaseOnceRegistered() {
        TestPlace place;
        const QString folder = emptyDataFolder(place);
        QVERIFY(almanor::data::Database::create(folder.toStdString(), defaultCipher()).ok());

        StoreGateway gateway;
        QVERIFY(gateway.cipherEnginePresent());
        DataError error;
        QVERIFY(gateway.openDatabase(folder, error) == nullptr);  // not registered yet
        QVERIFY(error.number != 0);

        gateway.registerPattern(folder + QStringLiteral("*.*"),
                                QString::fromLatin1(almanor::data::kDefaultPassPhrase.data()));
        auto database = gateway.openDatabase(folder, error);
        QVERIFY2(database != nullptr, qPrintable(error.text));
        QCOMPARE(database->comment().trimmed(), expectedStructureVersion());
        QCOMPARE(database->existingTables({QStringLiteral("NutriDat"), QStringLiteral("nosuch")}),
                 QStringList{QStringLiteral("NutriDat")});
        QVERIFY(database->isView(QStringLiteral("recipeedit")));
        QVERIFY(!database->isView(QStringLiteral("nutridat")));

        auto workspace =
            database->openWorkspace({{QStringLiteral("ingredients"), QStringLiteral("nutridat"),
                                      QString(), Buffering::OptimisticTable}},
                                    error);
        QVERIFY2(workspace != nullptr, qPrintable(error.text));
        QVERIFY2(workspace->dump().contains(QStringLiteral("ingredients")),
                 qPrintable(workspace->dump()));
        QVERIFY(database->openWorkspace(
                    {{QString(), QStringLiteral("nosuch"), QString(), Buffering::OptimisticTable}},
                    error) == nullptr);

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
        Application app(gateway, place.location());
        QCOMPARE(app.dataDirectory, folder);
        QVERIFY(!app.isBadData());
        ALMANOR_VERIFY_SCRIPT(script);
    }

    // An older database is brought up to date at start, and stays so.
    void applicationUpgradesAnOlderDataDirectoryAtStart() {
        TestPlace place;
        const QString folder = emptyDataFolder(place);
        QVERIFY(almanor::data::Database::create(folder.toStdString(), defaultCipher(),
                                                almanor::data::structureAtVersion(40))
                    .ok());
        place.storeDataDirectory(folder);
        StoreGateway gateway;
        {
            ScriptedInteraction script;
            Application app(gateway, place.location());
            QCOMPARE(app.dataDirectory, folder);
            QVERIFY(app.structuresAreOk);
            ALMANOR_VERIFY_SCRIPT(script);
        }
        gateway.registerPattern(folder + QStringLiteral("*.*"),
                                QString::fromLatin1(almanor::data::kDefaultPassPhrase.data()));
        DataError error;
        auto database = gateway.openDatabase(folder, error);
        QVERIFY2(database != nullptr, qPrintable(error.text));
        QCOMPARE(database->comment(), QStringLiteral("4.2"));
        QVERIFY(database->isView(QStringLiteral("recipeedit")));
        const StructureCheck again = gateway.verifyStructures(folder);
        QVERIFY(again.ok);
        QCOMPARE(again.versionBefore, QStringLiteral("4.2"));
        QVERIFY(again.failedStep.isEmpty());
    }

    // The program refuses a data directory whose database lacks a table, or
    // whose file is empty, with a message that names the file and the cause
    // and never an internal table.
    void applicationRefusesADamagedDataDirectory_data() {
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
            auto db = almanor::data::Database::create(folder.toStdString(), defaultCipher());
            QVERIFY(db.ok());
            QVERIFY((*db)->connection().exec("DROP TABLE keys").ok());
        } else {
            QFile file(folder + QStringLiteral("nutri.dbc"));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        place.storeDataDirectory(folder);
        StoreGateway gateway;
        ScriptedInteraction script;
        script.expectMessage(expected);
        Application app(gateway, place.location());
        ALMANOR_VERIFY_SCRIPT(script);
        const QString text = script.messages.first().text;
        QVERIFY2(text.startsWith(QStringLiteral("Could not open database. Error: ")),
                 qPrintable(text));
        QVERIFY2(text.contains(folder), qPrintable(text));
        QVERIFY2(!text.contains(QStringLiteral("_catalog")), qPrintable(text));
        QCOMPARE(app.dataDirectory, QString());
        QVERIFY(app.isBadData());
    }
};

ALMANOR_GUI_TEST_MAIN(StoreGatewayTest)
#include "tst_storegateway.moc"
