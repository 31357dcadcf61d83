#include <gtest/gtest.h>

#include <QFileInfo>
#include <QString>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "settings/settings.h"
#include "settings_fixture.h"

using namespace almanor::settings;
using almanor::settings::testing::SettingsTest;

namespace {

bool keyExists(Settings& reg, const QString& keyName) {
    const long key = reg.openKey(keyName, false);
    if (key == kInvalidKey) {
        return false;
    }
    EXPECT_EQ(reg.closeKey(key), kRegSuccess);
    return true;
}

}  // namespace

class CvRegistryTest : public SettingsTest {};

TEST_F(CvRegistryTest, DataDirectoryIsStoredTrimmed) {
    struct Case {
        QString stored;
        QString read;
    };
    const Case cases[] = {
        {QStringLiteral("C:\\Almanor\\Data\\"), QStringLiteral("C:\\Almanor\\Data\\")},
        {QStringLiteral("  /srv/almanor/data/   "), QStringLiteral("/srv/almanor/data/")},
        {QStringLiteral("D:\\Data\\\tx"), QStringLiteral("D:\\Data\\\tx")},
        {QStringLiteral("E:\\Data\\") + QChar(u'\0') + QStringLiteral("junk"),
         QStringLiteral("E:\\Data\\")},
        // An empty directory is a value too: it reads back as empty text, with success.
        {QString(), QString()},
        {QStringLiteral("   "), QString()},
    };
    Settings reg = almanor();
    for (const Case& c : cases) {
        ASSERT_EQ(reg.writeDataDirectory(c.stored), kRegSuccess) << c.stored.toStdString();
        QString value = QStringLiteral("stale");
        EXPECT_TRUE(reg.readDataDirectory(value)) << c.stored.toStdString();
        EXPECT_EQ(value, c.read);
    }
}

TEST_F(CvRegistryTest, LongValuesReadBackIntact) {
    // Longer than the 256-byte buffer of the earlier program, which lost such values.
    const QString longPath = QStringLiteral("/srv/") + QString(600, u'd') + QStringLiteral("/");
    Settings reg = almanor();
    ASSERT_EQ(reg.writeDataDirectory(longPath), kRegSuccess);
    QString value;
    EXPECT_TRUE(reg.readDataDirectory(value));
    EXPECT_EQ(value, longPath);
    ASSERT_EQ(reg.writeKeyValue(QStringLiteral("MWDirectory"), longPath), kRegSuccess);
    EXPECT_TRUE(reg.readKeyValue(QStringLiteral("MWDirectory"), value));
    EXPECT_EQ(value, longPath);
}

TEST_F(CvRegistryTest, ReadingAMissingSettingCreatesItsKeyAndReportsAbsent) {
    Settings reg = almanor();
    EXPECT_FALSE(keyExists(reg, QStringLiteral("DataDirectory")));
    for (int attempt = 0; attempt < 2; ++attempt) {
        QString value = QStringLiteral("stale");
        EXPECT_FALSE(reg.readDataDirectory(value));
        EXPECT_TRUE(value.isEmpty());
        EXPECT_TRUE(keyExists(reg, QStringLiteral("DataDirectory")));
    }
    QString tutor;
    EXPECT_FALSE(reg.readTutorialDirectory(tutor));
    EXPECT_TRUE(keyExists(reg, QStringLiteral("TutorialDirectory")));
}

TEST_F(CvRegistryTest, GetValueForKeyNeverCreatesItsKey) {
    Settings reg = almanor();
    const QString key = QStringLiteral("MWDirectory");
    QString value;
    EXPECT_FALSE(reg.readKeyValue(key, value));
    EXPECT_FALSE(keyExists(reg, key));

    ASSERT_EQ(reg.writeKeyValue(key, QStringLiteral("C:\\MW\\")), kRegSuccess);
    EXPECT_TRUE(reg.readKeyValue(key, value));
    EXPECT_EQ(value, QStringLiteral("C:\\MW\\"));

    // The reference screen forgets a failing folder by deleting the key.
    const long app = reg.openKey(QString(), false);
    ASSERT_NE(app, kInvalidKey);
    EXPECT_EQ(reg.deleteKey(app, key), kRegSuccess);
    reg.closeKey(app);
    EXPECT_FALSE(reg.readKeyValue(key, value));
    EXPECT_FALSE(keyExists(reg, key));
}

struct WindowPosCase {
    int top, left, height, width;
    const char* stored;
};

class WindowPosTest : public SettingsTest, public ::testing::WithParamInterface<bool> {};

TEST_P(WindowPosTest, StoresNonNegativePositionsUnderTheTrimmedName) {
    const WindowPosCase cases[] = {
        {10, 20, 300, 400, "10,20,300,400"},
        {-5, -30, 300, 400, "0,0,300,400"},  // moved partly off the top and left edges
        {0, 1920, -1, 0, "0,1920,0,0"},
    };
    Settings reg = almanor();
    reg.windowPositionsInIni = GetParam();
    for (const WindowPosCase& c : cases) {
        ASSERT_EQ(
            reg.writeWindowPosition(c.top, c.left, c.height, c.width, QStringLiteral(" CVNMAIN ")),
            kRegSuccess);
        QString value;
        EXPECT_TRUE(reg.readWindowPosition(QStringLiteral("CVNMAIN"), value));
        EXPECT_EQ(value, QLatin1String(c.stored));
    }
    QString other;
    EXPECT_FALSE(reg.readWindowPosition(QStringLiteral("RDecs"), other));
    EXPECT_TRUE(reg.removeWindowPosition(QStringLiteral("CVNMAIN")));
    EXPECT_FALSE(reg.readWindowPosition(QStringLiteral("CVNMAIN"), other));
    EXPECT_FALSE(reg.removeWindowPosition(QStringLiteral("CVNMAIN")));
}

TEST_P(WindowPosTest, KeepsPositionsOnlyInTheChosenStore) {
    Settings reg = almanor();
    reg.windowPositionsInIni = GetParam();
    ASSERT_EQ(reg.writeWindowPosition(1, 2, 3, 4, QStringLiteral("ndatatree")), kRegSuccess);
    reg.windowPositionsInIni = !GetParam();
    QString value;
    EXPECT_FALSE(reg.readWindowPosition(QStringLiteral("ndatatree"), value));
    const QByteArray ini = readFile(path(QStringLiteral("ini/corvane.ini")));
    EXPECT_EQ(ini.contains("ndatatree=1,2,3,4"), GetParam()) << ini.toStdString();
}

INSTANTIATE_TEST_SUITE_P(RegistryAndIni, WindowPosTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& param) {
                             return param.param ? "Ini" : "Registry";
                         });

TEST_F(CvRegistryTest, WindowPosReadsAHandWrittenIniFile) {
    writeFile(path(QStringLiteral("ini/corvane.ini")),
              "; positions\r\n[Other]\r\ncvnmain=9,9,9,9\r\n[WindowPos]\r\n"
              "  cvnmain = \"1,2,300,400\"  \r\nrecipeedit=5,6,7,8\r\n\r\n[Last]\r\nx=1\r\n");
    Settings reg = almanor();
    reg.windowPositionsInIni = true;
    QString value;
    EXPECT_TRUE(reg.readWindowPosition(QStringLiteral("CVNMAIN"), value));
    EXPECT_EQ(value, QStringLiteral("1,2,300,400"));

    ASSERT_EQ(reg.writeWindowPosition(10, 20, 30, 40, QStringLiteral("CVNMAIN")), kRegSuccess);
    ASSERT_EQ(reg.writeWindowPosition(1, 1, 1, 1, QStringLiteral("RDecs")), kRegSuccess);
    EXPECT_EQ(readFile(path(QStringLiteral("ini/corvane.ini"))),
              QByteArray("; positions\r\n[Other]\r\ncvnmain=9,9,9,9\r\n[WindowPos]\r\n"
                         "CVNMAIN=10,20,30,40\r\nrecipeedit=5,6,7,8\r\nRDecs=1,1,1,1\r\n\r\n"
                         "[Last]\r\nx=1\r\n"));
}

TEST_F(CvRegistryTest, DefaultIdsAreNumbersPerFileName) {
    Settings reg = almanor();
    const QString file = QStringLiteral("C:\\Tessalin\\Data\\labels.dbf");
    long id = -1;
    EXPECT_FALSE(reg.readDefaultId(file, id));
    EXPECT_EQ(id, 0);
    ASSERT_EQ(reg.writeDefaultId(file, 4711), kRegSuccess);
    ASSERT_EQ(reg.writeDefaultId(QStringLiteral("labels.dbf"), 3), kRegSuccess);
    EXPECT_TRUE(reg.readDefaultId(file, id));
    EXPECT_EQ(id, 4711);
    EXPECT_TRUE(reg.removeDefaultId(file));
    EXPECT_FALSE(reg.readDefaultId(file, id));
    EXPECT_EQ(id, 0);
    EXPECT_FALSE(reg.removeDefaultId(file));
    EXPECT_TRUE(reg.readDefaultId(QStringLiteral("labels.dbf"), id));
    EXPECT_EQ(id, 3);
}

TEST_F(CvRegistryTest, PercentagesFallBackWithoutCreatingKeys) {
    Settings reg = almanor();
    EXPECT_EQ(reg.percents(), QStringLiteral("TFT"));
    EXPECT_EQ(reg.preferencePercents(), QStringLiteral("TFT"));
    EXPECT_EQ(reg.tsPreferencePercents(), QStringLiteral("TFT"));
    EXPECT_FALSE(keyExists(reg, QStringLiteral("Percents")));
    EXPECT_FALSE(keyExists(reg, QStringLiteral("Preferences")));

    ASSERT_EQ(reg.writePreferencePercents(QStringLiteral("FFT")), kRegSuccess);
    EXPECT_EQ(reg.percents(), QStringLiteral("FFT"));  // no Percents key: the preference
    EXPECT_EQ(reg.tsPreferencePercents(), QStringLiteral("TFT"));

    const long key = reg.openKey(QStringLiteral("Percents"), true);  // a key without value
    ASSERT_NE(key, kInvalidKey);
    reg.closeKey(key);
    EXPECT_EQ(reg.percents(), QString());

    ASSERT_EQ(reg.writePercents(QStringLiteral("TTF")), kRegSuccess);
    ASSERT_EQ(reg.writeTsPreferencePercents(QStringLiteral("FTF")), kRegSuccess);
    EXPECT_EQ(reg.percents(), QStringLiteral("TTF"));
    EXPECT_EQ(reg.preferencePercents(), QStringLiteral("FFT"));
    EXPECT_EQ(reg.tsPreferencePercents(), QStringLiteral("FTF"));
}

TEST_F(CvRegistryTest, CountryIsTheUkUnlessSetToTheUsa) {
    Settings reg = almanor();
    EXPECT_EQ(reg.country(), kCountryUk);
    EXPECT_FALSE(keyExists(reg, QStringLiteral("Preferences")));  // reading made no key
    ASSERT_EQ(reg.writeCountry(kCountryUsa), kRegSuccess);
    EXPECT_EQ(reg.country(), kCountryUsa);
    EXPECT_EQ(almanor().country(), kCountryUsa);  // stored, not held
    ASSERT_EQ(reg.writeCountry(kCountryUk), kRegSuccess);
    EXPECT_EQ(reg.country(), kCountryUk);
    // What another hand stored: only the USA's name, in any case and with
    // blanks around, means the USA.
    const QList<QPair<QString, QString>> stored = {{QStringLiteral(" usa "), kCountryUsa},
                                                   {QStringLiteral("US"), kCountryUk},
                                                   {QStringLiteral("France"), kCountryUk},
                                                   {QString(), kCountryUk}};
    for (const auto& [text, country] : stored) {
        ASSERT_EQ(reg.writeKeyValue(QStringLiteral("Preferences\\Country"), text), kRegSuccess);
        EXPECT_EQ(reg.country(), country) << text.toStdString();
    }
}

TEST_F(CvRegistryTest, StringSettingsRoundTripIndependently) {
    using Reader = bool (Settings::*)(QString&);
    using Writer = long (Settings::*)(const QString&);
    struct Setting {
        const char* name;
        Reader read;
        Writer write;
    };
    const Setting settings[] = {
        {"TutorialDirectory", &Settings::readTutorialDirectory, &Settings::writeTutorialDirectory},
        {"DefaultImport", &Settings::readDefaultImport, &Settings::writeDefaultImport},
        {"PlistP", &Settings::readPlistPrinter, &Settings::writePlistPrinter},
        {"ProdP", &Settings::readProdPrinter, &Settings::writeProdPrinter},
        {"BFileLoc", &Settings::readBackupFileLocation, &Settings::writeBackupFileLocation},
        {"SARoute", &Settings::readSaRoute, &Settings::writeSaRoute},
    };
    Settings reg = almanor();
    for (const Setting& s : settings) {
        ASSERT_EQ((reg.*s.write)(QStringLiteral("value of ") + QLatin1String(s.name)), kRegSuccess);
    }
    for (const Setting& s : settings) {
        QString value;
        EXPECT_TRUE((reg.*s.read)(value)) << s.name;
        EXPECT_EQ(value, QStringLiteral("value of ") + QLatin1String(s.name));
        // Each lives in the key the sibling program knows it by.
        EXPECT_TRUE(reg.readKeyValue(QLatin1String(s.name), value)) << s.name;
    }
    QString language;
    EXPECT_FALSE(reg.readLanguage(language));
    ASSERT_EQ(reg.writeKeyValue(QStringLiteral("LanguageFont"), QStringLiteral("Arial")),
              kRegSuccess);
    EXPECT_TRUE(reg.readLanguage(language));
    EXPECT_EQ(language, QStringLiteral("Arial"));
}

TEST_F(CvRegistryTest, SortOrdersAndImportDefaultsPerFile) {
    Settings reg = almanor();
    EXPECT_TRUE(reg.readProdFileSortOrder(QStringLiteral("prod.dbf")).isNull());
    ASSERT_EQ(reg.writeProdFileSortOrder(QStringLiteral("prod.dbf"), QStringLiteral("descrip")),
              kRegSuccess);
    EXPECT_EQ(reg.readProdFileSortOrder(QStringLiteral("prod.dbf")), QStringLiteral("descrip"));

    QByteArray blob(700, '\0');
    for (int i = 0; i < blob.size(); ++i) {
        blob[i] = static_cast<char>(i * 7);
    }
    QByteArray read;
    EXPECT_FALSE(reg.readImports(QStringLiteral("C:\\imports\\a.imp"), read));
    ASSERT_EQ(reg.writeImports(QStringLiteral("C:\\imports\\a.imp"), blob), kRegSuccess);
    EXPECT_TRUE(reg.readImports(QStringLiteral("C:\\imports\\a.imp"), read));
    EXPECT_EQ(read, blob);
}

TEST_F(CvRegistryTest, PassPhraseDefaultsUnlessOneWasPutThere) {
    Settings reg = almanor();
    EXPECT_EQ(reg.passPhrase(), QStringLiteral("quentorbaskemilund"));
    EXPECT_FALSE(keyExists(reg, QStringLiteral("PassPhrase")));

    const long key = reg.openKey(QStringLiteral("PassPhrase"), true);
    ASSERT_NE(key, kInvalidKey);
    EXPECT_EQ(reg.passPhrase(), QStringLiteral("quentorbaskemilund"));  // key without value
    ASSERT_EQ(reg.writeValue(key, QString(), QStringLiteral("site phrase")), kRegSuccess);
    reg.closeKey(key);
    EXPECT_EQ(reg.passPhrase(), QStringLiteral("site phrase"));

    Settings sibling(location());  // the sibling's key has none
    EXPECT_EQ(sibling.passPhrase(), QStringLiteral("quentorbaskemilund"));
}

TEST_F(CvRegistryTest, ApplicationKeysAreSeparateAndSharedBetweenInstances) {
    Settings tessaprint(location());
    EXPECT_EQ(tessaprint.appKey, kTessaprintAppKey);
    EXPECT_FALSE(tessaprint.windowPositionsInIni);
    ASSERT_EQ(tessaprint.writeDataDirectory(QStringLiteral("T:\\")), kRegSuccess);

    Settings first = almanor();
    ASSERT_EQ(first.writeDataDirectory(QStringLiteral("A:\\")), kRegSuccess);
    Settings second = almanor();
    second.appKey = QStringLiteral("Software\\Corvane\\Almabase\\1.0");  // no trailing separator
    QString value;
    EXPECT_TRUE(second.readDataDirectory(value));
    EXPECT_EQ(value, QStringLiteral("A:\\"));
    EXPECT_TRUE(tessaprint.readDataDirectory(value));
    EXPECT_EQ(value, QStringLiteral("T:\\"));

    // Two copies for the same user: the last writer wins.
    ASSERT_EQ(second.writeDataDirectory(QStringLiteral("B:\\")), kRegSuccess);
    EXPECT_TRUE(first.readDataDirectory(value));
    EXPECT_EQ(value, QStringLiteral("B:\\"));
}

TEST_F(CvRegistryTest, MachineKeyLiesBelowTheSiblingsFixedPath) {
    Settings reg = almanor();
    const long key = reg.openMachineKey(QStringLiteral("Licence"), true);
    ASSERT_NE(key, kInvalidKey);
    ASSERT_EQ(reg.writeValue(key, QStringLiteral("Seats"), QStringLiteral("5")), kRegSuccess);
    reg.closeKey(key);
    const long direct = reg.openKey(
        kHkeyLocalMachine, QStringLiteral("Software\\Corvane\\Tessaprint\\1.0\\Licence"), false);
    ASSERT_NE(direct, kInvalidKey);
    QString value;
    EXPECT_EQ(reg.readValue(direct, QStringLiteral("Seats"), value), kRegSuccess);
    EXPECT_EQ(value, QStringLiteral("5"));
    reg.closeKey(direct);
    EXPECT_FALSE(keyExists(reg, QStringLiteral("Licence")));  // not in the user's hive
}

TEST_F(CvRegistryTest, UnwritableStoreFailsWithoutPretending) {
    QDir().mkpath(path(QStringLiteral("settings.ini")));  // a folder where the file should be
    Settings reg = almanor();
    EXPECT_NE(reg.writeDataDirectory(QStringLiteral("C:\\Data\\")), kRegSuccess);
    QString value;
    EXPECT_FALSE(reg.readDataDirectory(value));
    EXPECT_NE(reg.writeWindowPosition(1, 2, 3, 4, QStringLiteral("CVNMAIN")), kRegSuccess);
}

#ifndef Q_OS_WIN
TEST_F(CvRegistryTest, NativeStoreIsTheApplicationsSettingsFile) {
    Settings reg;
    reg.appKey = kAlmanorAppKey;
    ASSERT_EQ(reg.writeDataDirectory(QStringLiteral("/srv/almanor/")), kRegSuccess);
    const QByteArray file = readFile(path(QStringLiteral("user/Corvane/Almabase.conf")));
    EXPECT_TRUE(file.contains("1.0")) << file.toStdString();
    EXPECT_TRUE(file.contains("/srv/almanor/")) << file.toStdString();
    QString value;
    Settings sibling;  // the sibling's file is apart
    EXPECT_FALSE(sibling.readDataDirectory(value));
    EXPECT_TRUE(reg.readDataDirectory(value));
    EXPECT_EQ(value, QStringLiteral("/srv/almanor/"));
    // Paths outside "Software\<organisation>\<application>" have no native home.
    EXPECT_EQ(reg.openKey(kHkeyCurrentUser, QStringLiteral("Software\\Corvane"), true),
              kInvalidKey);
}
#endif

#ifndef Q_OS_WIN
// A settings file that holds the pass phrase is owner-only from before the
// phrase is written and stays so through later writes; one without stays as
// the user's defaults make it.
TEST_F(CvRegistryTest, SettingsFileHoldingThePassPhraseIsOwnerOnly) {
    const mode_t before = ::umask(022);
    const auto mode = [](const QString& file) {
        struct stat info {};
        return ::stat(file.toLocal8Bit().constData(), &info) == 0 ? (info.st_mode & 0777) : 0U;
    };
    for (bool native : {false, true}) {
        SCOPED_TRACE(native ? "native store" : "settings file");
        Settings reg = native ? Settings() : almanor();
        reg.appKey = kAlmanorAppKey;
        const QString file =
            native ? path(QStringLiteral("user/Corvane/Almabase.conf")) : location().settingsFile;
        ASSERT_EQ(reg.writeDataDirectory(QStringLiteral("/srv/almanor/")), kRegSuccess);
        EXPECT_EQ(mode(file), 0644U);
        EXPECT_TRUE(reg.passPhraseFile().isEmpty());

        ASSERT_EQ(reg.writePassPhrase(QStringLiteral("site phrase")), kRegSuccess);
        EXPECT_EQ(reg.passPhrase(), QStringLiteral("site phrase"));
        EXPECT_EQ(mode(file), 0600U);
        EXPECT_EQ(QFileInfo(reg.passPhraseFile()).canonicalFilePath(),
                  QFileInfo(file).canonicalFilePath());
        EXPECT_TRUE(settingsFileIsPrivate(file));

        // Later writes by any path keep it so.
        ASSERT_EQ(reg.writeWindowPosition(1, 2, 3, 4, QStringLiteral("CVNMAIN")), kRegSuccess);
        ASSERT_EQ(reg.writeKeyValue(QStringLiteral("PassPhrase"), QStringLiteral("other")),
                  kRegSuccess);
        EXPECT_EQ(mode(file), 0600U);

        // A file widened by hand is seen as such and can be mended.
        ASSERT_EQ(::chmod(file.toLocal8Bit().constData(), 0644), 0);
        EXPECT_FALSE(settingsFileIsPrivate(file));
        EXPECT_TRUE(makeSettingsFilePrivate(file));
        EXPECT_EQ(mode(file), 0600U);
    }
    ::umask(before);
}
#endif
