// Settings tests work on private files in a temporary folder only.
#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include "settings/settings.h"

namespace almanor::settings::testing {

class SettingsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        // Native settings, should anything reach for them, land here too.
        for (const auto format : {QSettings::NativeFormat, QSettings::IniFormat}) {
            QSettings::setPath(format, QSettings::UserScope, path(QStringLiteral("user")));
            QSettings::setPath(format, QSettings::SystemScope, path(QStringLiteral("system")));
        }
    }

    QString path(const QString& name) const { return QDir(dir_.path()).filePath(name); }

    SettingsLocation location() const {
        return {path(QStringLiteral("settings.ini")), path(QStringLiteral("ini"))};
    }

    // A settings object of this program on the private location.
    Settings almanor() const {
        Settings reg(location());
        reg.appKey = kAlmanorAppKey;
        return reg;
    }

    static QByteArray readFile(const QString& file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    static void writeFile(const QString& file, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }

  private:
    QTemporaryDir dir_;
};

}  // namespace almanor::settings::testing
