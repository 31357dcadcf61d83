/*
 * Tests the conversion between Qt strings and filesystem paths by making a file through one side
 * and looking for it through the other. Going through the disk shows that both sides agree on the
 * stored name, which a mere round trip of the text would not.
 */
#include "platform/qt_path.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <fstream>

#include "../data/testdir.h"

namespace almanor::platform {
namespace {

namespace fs = std::filesystem;

// Names beyond ASCII: Latin-1, Greek, CJK, and one outside the BMP (a
// surrogate pair in UTF-16).
const QString kNames[] = {
    QStringLiteral("Rezepte für Bäckerei"),
    QStringLiteral("Συνταγές"),
    QStringLiteral("食谱"),
    QString::fromUtf8("Kuchen \xF0\x9F\x8D\xB0"),
};

QString folderText(const testing::TempDir& dir) {
    return fromPath(dir.path());
}

TEST(QtPath, AFileMadeThroughThePathIsFoundByItsText) {
    for (const QString& name : kNames) {
        testing::TempDir dir;
        const QString text = folderText(dir) + QLatin1Char('/') + name;
        {
            // The inner block closes the stream, so the file is complete before Qt looks for it.
            std::ofstream out(toPath(text), std::ios::binary);
            out << "content";
        }
        EXPECT_TRUE(QFile::exists(text)) << text.toStdString();
        EXPECT_EQ(QDir(folderText(dir)).entryList(QDir::Files), QStringList{name});
    }
}

TEST(QtPath, AFileMadeThroughItsTextIsFoundAndNamedAgain) {
    for (const QString& name : kNames) {
        testing::TempDir dir;
        QFile file(folderText(dir) + QLatin1Char('/') + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();
        // The names are collected and compared after the loop, because checks inside it would pass
        // unnoticed on an empty folder.
        std::vector<QString> found;
        for (const auto& entry : fs::directory_iterator(dir.path())) {
            found.push_back(fromPath(entry.path().filename()));
            // Here the full path goes to text and back, and must still lead to the same file.
            EXPECT_TRUE(fs::is_regular_file(toPath(fromPath(entry.path()))));
        }
        EXPECT_EQ(found, std::vector<QString>{name});
    }
}

TEST(QtPath, SeparatorsComeBackAsQtWritesThem) {
    const fs::path path = toPath(QStringLiteral("Daten/Rezepte für Bäckerei/nutri.dbc"));
    EXPECT_EQ(path.filename(), toPath(QStringLiteral("nutri.dbc")));
    EXPECT_EQ(fromPath(path), QStringLiteral("Daten/Rezepte für Bäckerei/nutri.dbc"));
    EXPECT_TRUE(toPath(QString()).empty());
    EXPECT_TRUE(fromPath(fs::path()).isEmpty());
}

}  // namespace
}  // namespace almanor::platform
