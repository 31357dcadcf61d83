#include <gtest/gtest.h>

#include <QDir>
#include <QString>
#include <QStringList>

#include "settings/settings.h"
#include "settings_fixture.h"

using namespace almanor::settings;
using almanor::settings::testing::SettingsTest;

class IniTest : public SettingsTest {
  protected:
    void SetUp() override {
        SettingsTest::SetUp();
        writeFile(path(QStringLiteral("ini/tessa.ini")),
                  "[Paths]\nData = C:\\Tessalin\\Data\\\nEmpty=\nQuoted='a b'\n[Empty]\n");
    }
    Settings reg = almanor();
    const QString file = QStringLiteral("tessa.ini");
};

TEST_F(IniTest, GetIniEntryTellsValuesFromMissingEntries) {
    struct Case {
        const char* section;
        const char* entry;
        long result;
        const char* value;
    };
    const Case cases[] = {
        {"Paths", "Data", kIniOk, "C:\\Tessalin\\Data\\"},
        {"PATHS", "data", kIniOk, "C:\\Tessalin\\Data\\"},
        {"Paths", "Quoted", kIniOk, "a b"},
        {"Paths", "Empty", kIniEntryMissing, ""},  // nothing read counts as missing
        {"Paths", "Absent", kIniEntryMissing, ""},
        {"Absent", "Data", kIniEntryMissing, ""},
    };
    ASSERT_TRUE(reg.loadIniFunctions());
    for (const Case& c : cases) {
        QString value = QStringLiteral("stale");
        EXPECT_EQ(reg.readIniEntry(value, QLatin1String(c.section), QLatin1String(c.entry), file),
                  c.result)
            << c.section << "/" << c.entry;
        EXPECT_EQ(value, QLatin1String(c.value));
    }
    QString value;
    EXPECT_EQ(reg.readIniEntry(value, QStringLiteral("Paths"), QStringLiteral("Data"),
                               QStringLiteral("missing.ini")),
              kIniEntryMissing);
}

TEST_F(IniTest, SectionsListTheirEntries) {
    QString list;
    EXPECT_EQ(reg.readIniEntry(list, QStringLiteral("Paths"), QString(), file), kIniOk);
    EXPECT_EQ(list, QStringLiteral("Data") + QChar(u'\0') + QStringLiteral("Empty") + QChar(u'\0') +
                        QStringLiteral("Quoted"));

    QStringList entries;
    EXPECT_EQ(reg.readIniSection(entries, QStringLiteral("paths"), file), kIniOk);
    EXPECT_EQ(entries, (QStringList{QStringLiteral("Data"), QStringLiteral("Empty"),
                                    QStringLiteral("Quoted")}));
    EXPECT_EQ(reg.readIniSection(entries, QStringLiteral("Empty"), file), kIniSectionUnreadable);
    EXPECT_TRUE(entries.isEmpty());
    EXPECT_EQ(reg.readIniSection(entries, QStringLiteral("Absent"), file), kIniSectionUnreadable);
}

TEST_F(IniTest, WritesCreateAndReplaceEntries) {
    EXPECT_EQ(reg.writeIniEntry(QStringLiteral("D:\\"), QStringLiteral("paths"),
                                QStringLiteral("DATA"), file),
              kIniOk);
    EXPECT_EQ(
        reg.writeIniEntry(QStringLiteral("1"), QStringLiteral("New"), QStringLiteral("x"), file),
        kIniOk);
    EXPECT_EQ(readFile(path(QStringLiteral("ini/tessa.ini"))),
              QByteArray("[Paths]\nDATA=D:\\\nEmpty=\nQuoted='a b'\n[Empty]\n[New]\nx=1\n"));
    // An empty file name is the system's own INI file, in the same folder.
    EXPECT_EQ(reg.writeIniEntry(QStringLiteral("on"), QStringLiteral("windows"),
                                QStringLiteral("beep"), QString()),
              kIniOk);
    QString value;
    EXPECT_EQ(reg.readIniEntry(value, QStringLiteral("windows"), QStringLiteral("beep")), kIniOk);
    EXPECT_EQ(value, QStringLiteral("on"));
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("ini/win.ini"))));

    EXPECT_EQ(reg.writeIniEntry(QStringLiteral("1"), QString(), QStringLiteral("x"), file),
              kRegInvalidParameter);
    EXPECT_EQ(reg.removeIniEntry(QStringLiteral("New"), QStringLiteral("x"), file), kIniOk);
    EXPECT_EQ(reg.removeIniEntry(QStringLiteral("New"), QStringLiteral("x"), file),
              kIniEntryMissing);
}

TEST_F(IniTest, FilesThatCannotBeUsedReportTheSystemsCode) {
    QDir().mkpath(path(QStringLiteral("ini/folder.ini")));
    QString value;
    EXPECT_EQ(reg.readIniEntry(value, QStringLiteral("a"), QStringLiteral("b"),
                               QStringLiteral("folder.ini")),
              kRegAccessDenied);
    QStringList entries;
    EXPECT_EQ(reg.readIniSection(entries, QStringLiteral("a"), QStringLiteral("folder.ini")),
              kRegAccessDenied);
    EXPECT_EQ(reg.writeIniEntry(QStringLiteral("1"), QStringLiteral("a"), QStringLiteral("b"),
                                QStringLiteral("folder.ini")),
              kRegAccessDenied);
    // An absolute file name is used as it stands.
    const QString absolute = path(QStringLiteral("elsewhere/own.ini"));
    EXPECT_EQ(
        reg.writeIniEntry(QStringLiteral("1"), QStringLiteral("a"), QStringLiteral("b"), absolute),
        kIniOk);
    EXPECT_EQ(reg.readIniEntry(value, QStringLiteral("a"), QStringLiteral("b"), absolute), kIniOk);
}
