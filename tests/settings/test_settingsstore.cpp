/*
 * Checks SettingsStore through registry-style calls: openKey turns a path into a numeric handle,
 * and the value, delete and listing calls work on that handle and report a result code. Two
 * helpers collect index-by-index listings into string lists, so that a test can compare a key's
 * whole content at once. The fixture builds a new store for each test, and handles pass from step
 * to step inside one test only.
 */
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include "settings/settingsstore.h"
#include "settings_fixture.h"

using namespace almanor::settings;
using almanor::settings::testing::SettingsTest;

namespace {

const QString kApp = QStringLiteral("Software\\Corvane\\Almabase\\1.0");

QStringList enumKeys(SettingsStore& reg, long key) {
    QStringList names;
    QString name;
    long index = 0;
    long rc = kRegSuccess;
    while ((rc = reg.keyAt(key, index++, name)) == kRegSuccess) {
        names << name;
    }
    // The loop stops on any code but success, so this tells the end of the list from a real error,
    // which would otherwise pass as a short list.
    EXPECT_EQ(rc, kRegNoMoreItems);
    return names;
}

QStringList enumValues(SettingsStore& reg, long key) {
    QStringList entries;
    QString name;
    QString data;
    long type = kRegNone;
    long index = 0;
    long rc = kRegSuccess;
    while ((rc = reg.valueAt(key, index++, name, data, type)) == kRegSuccess) {
        // Name and data go in together, so a place marker inside a name is not filled with the
        // data. An unnamed value holding TFT with type 1 becomes =TFT:1.
        entries << QStringLiteral("%1=%2:%3").arg(name, data).arg(type);
    }
    EXPECT_EQ(rc, kRegNoMoreItems);
    return entries;
}

}  // namespace

class RegistryTest : public SettingsTest {
  protected:
    SettingsStore reg{location()};
};

TEST_F(RegistryTest, HandlesAreOpenedAndClosedOnce) {
    EXPECT_EQ(reg.openKey(kHkeyCurrentUser, kApp, false), kInvalidKey);
    EXPECT_EQ(reg.openKey(12345, kApp, true), kInvalidKey);  // neither hive nor open key
    // The blanks here and the trailing backslash below are not part of the key's name: the second
    // open may not create anything and still finds the key.
    const long key = reg.openKey(kHkeyCurrentUser, QStringLiteral("  ") + kApp + u' ', true);
    ASSERT_GT(key, 0);
    const long again = reg.openKey(kHkeyCurrentUser, kApp + u'\\', false);
    ASSERT_GT(again, 0);
    // Two opens of one key give separate handles, so closing the first leaves the second valid
    // until its own close.
    EXPECT_NE(again, key);
    EXPECT_EQ(reg.closeKey(key), kRegSuccess);
    EXPECT_EQ(reg.closeKey(key), kRegInvalidHandle);
    QString data;
    long type = kRegNone;
    EXPECT_EQ(reg.readValue(key, QString(), type, data), kRegInvalidHandle);
    EXPECT_EQ(reg.closeKey(again), kRegSuccess);
    EXPECT_EQ(reg.closeKey(kHkeyCurrentUser), kRegSuccess);
}

TEST_F(RegistryTest, SubkeysOpenBelowAnOpenKey) {
    const long app = reg.openKey(kHkeyCurrentUser, kApp, true);
    // A forward slash parts the levels just as a backslash does: the value written here is read
    // back through the backslash path.
    const long sub = reg.openKey(app, QStringLiteral("Preferences/Percents"), true);
    ASSERT_NE(sub, kInvalidKey);
    ASSERT_EQ(reg.writeValue(sub, QString(), QStringLiteral("TTT")), kRegSuccess);
    const long direct =
        reg.openKey(kHkeyCurrentUser, kApp + QStringLiteral("\\Preferences\\Percents"), false);
    QString data;
    long type = kRegNone;
    EXPECT_EQ(reg.readValue(direct, QString(), type, data), kRegSuccess);
    EXPECT_EQ(data, QStringLiteral("TTT"));
    EXPECT_EQ(type, kRegSz);
    EXPECT_EQ(enumKeys(reg, app), QStringList{QStringLiteral("Preferences")});
}

TEST_F(RegistryTest, ValueNamesKeepTheirOwnIdentity) {
    const long key = reg.openKey(kHkeyCurrentUser, kApp + QStringLiteral("\\DefaultIds"), true);
    const QStringList names = {QStringLiteral("C:\\Data\\recipes.dbf"),
                               QStringLiteral("/srv/data/recipes.dbf"),
                               QStringLiteral("100%.dbf"),
                               QStringLiteral("%key"),
                               QStringLiteral("Default"),
                               QStringLiteral(".")};
    // Written first, so that a name such as Default sharing the unnamed value's place would
    // overwrite it and fail the check after the loop.
    ASSERT_EQ(reg.writeValue(key, QString(), QStringLiteral("unnamed")), kRegSuccess);
    for (qsizetype i = 0; i < names.size(); ++i) {
        ASSERT_EQ(reg.writeValue(key, names[i], QString::number(i)), kRegSuccess);
    }
    QString data;
    long type = kRegNone;
    for (qsizetype i = 0; i < names.size(); ++i) {
        EXPECT_EQ(reg.readValue(key, names[i], type, data), kRegSuccess);
        EXPECT_EQ(data, QString::number(i)) << names[i].toStdString();
    }
    EXPECT_EQ(reg.readValue(key, QString(), type, data), kRegSuccess);
    EXPECT_EQ(data, QStringLiteral("unnamed"));

    QStringList expected{QStringLiteral("=unnamed:1")};
    for (qsizetype i = 0; i < names.size(); ++i) {
        expected << QStringLiteral("%1=%2:1").arg(names[i]).arg(i);
    }
    QStringList listed = enumValues(reg, key);
    // Both lists are sorted because the order of listing is not under test.
    listed.sort();
    expected.sort();
    EXPECT_EQ(listed, expected);  // the key's marker never shows
}

TEST_F(RegistryTest, KeysOutliveTheirLastValue) {
    const long key = reg.openKey(kHkeyCurrentUser, kApp + QStringLiteral("\\Percents"), true);
    ASSERT_EQ(reg.writeValue(key, QString(), QStringLiteral("TFT")), kRegSuccess);
    EXPECT_EQ(reg.deleteValue(key, QString()), kRegSuccess);
    EXPECT_EQ(reg.deleteValue(key, QString()), kRegNotFound);
    reg.closeKey(key);
    const long reopened = reg.openKey(kHkeyCurrentUser, kApp + QStringLiteral("\\Percents"), false);
    EXPECT_NE(reopened, kInvalidKey);
    EXPECT_TRUE(enumValues(reg, reopened).isEmpty());
}

TEST_F(RegistryTest, DeletingKeysFollowsTheRegistryRules) {
    const long app = reg.openKey(kHkeyCurrentUser, kApp, true);
    const long deep = reg.openKey(app, QStringLiteral("A\\B"), true);
    ASSERT_EQ(reg.writeValue(deep, QStringLiteral("v"), QStringLiteral("1")), kRegSuccess);

    EXPECT_EQ(reg.deleteKey(app, QStringLiteral("A")), kRegAccessDenied);  // has a subkey
    EXPECT_EQ(reg.deleteKey(app, QStringLiteral("Missing")), kRegNotFound);
    EXPECT_EQ(reg.deleteKey(app, QString()), kRegInvalidParameter);
    EXPECT_EQ(reg.deleteKey(app, QStringLiteral("A\\B")), kRegSuccess);
    // The handle outlives its key: a write through it is refused, and A can be deleted below
    // because no subkey has come back.
    EXPECT_EQ(reg.writeValue(deep, QStringLiteral("v"), QStringLiteral("2")), kRegKeyDeleted);
    EXPECT_EQ(enumKeys(reg, app), QStringList{QStringLiteral("A")});  // the parent stays
    EXPECT_EQ(reg.deleteKey(app, QStringLiteral("A")), kRegSuccess);
    EXPECT_TRUE(enumKeys(reg, app).isEmpty());
}

TEST_F(RegistryTest, BinaryValuesKeepEveryByte) {
    const long key = reg.openKey(kHkeyCurrentUser, kApp + QStringLiteral("\\ImportDefaults"), true);
    // The length is given because the bytes include zeros, where a length taken from the
    // terminator would stop. The literal is split after \x7f because the letters abc are hex
    // digits and would be read as part of that escape.
    const QByteArray bytes(
        "\x00\x01\xff\x7f"
        "abc\x00",
        8);
    ASSERT_EQ(reg.writeBinary(key, QStringLiteral("x.imp"), bytes), kRegSuccess);
    QByteArray read;
    EXPECT_EQ(reg.readBinary(key, QStringLiteral("x.imp"), read), kRegSuccess);
    EXPECT_EQ(read, bytes);
    QString text;
    long type = kRegNone;
    EXPECT_EQ(reg.readValue(key, QStringLiteral("x.imp"), type, text), kRegSuccess);
    EXPECT_EQ(type, kRegBinary);
    // The text holds one character per byte, so the Latin-1 conversion gives back even the zeros
    // and 0xff.
    EXPECT_EQ(text.toLatin1(), bytes);
    EXPECT_EQ(reg.readBinary(key, QStringLiteral("absent"), read), kRegNotFound);
}
