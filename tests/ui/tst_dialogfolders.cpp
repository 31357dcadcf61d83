// The desktop file dialogs start in the folder last chosen for the same
// purpose, else the documents folder; never in the program's working folder.
// The real dialogs run and are answered by a timer.
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>

#include "ui/interaction.h"

using namespace almanor::app;

namespace {

// Runs `open`, which shows a file dialog; reads the folder the dialog shows
// and then chooses `choice` in it (nothing: cancels).
QString shownFolder(const std::function<QString()>& open, const QString& choice = {}) {
    QString shown;
    std::function<void()> answer;
    answer = [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            QTimer::singleShot(20, answer);
            return;
        }
        shown = QDir(dialog->directory()).absolutePath();
        if (choice.isEmpty()) {
            dialog->reject();
        } else {
            dialog->selectFile(choice);
            QMetaObject::invokeMethod(dialog, "accept");
        }
    };
    QTimer::singleShot(20, answer);
    (void)open();
    return shown;
}

}  // namespace

class DialogFoldersTest : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() {
        QVERIFY(home.isValid());
        qputenv("HOME", home.path().toLocal8Bit());
        qunsetenv("XDG_CONFIG_HOME");
        qunsetenv("XDG_DOCUMENTS_DIR");
        QVERIFY(QDir(home.path()).mkpath(QStringLiteral("Documents")));
        QVERIFY(QDir(home.path()).mkpath(QStringLiteral("work")));
        QVERIFY(QDir(home.path()).mkpath(QStringLiteral("labels")));
        QVERIFY(QDir::setCurrent(home.filePath(QStringLiteral("work"))));
    }

    void aFirstDialogStartsInTheDocumentsFolder() {
        DesktopInteraction desktop;
        const QString documents = QDir(home.filePath(QStringLiteral("Documents"))).absolutePath();
        QCOMPARE(shownFolder([&] {
                     return desktop.chooseSaveFile(QStringLiteral("Save report as PDF"),
                                                   QStringLiteral("Sponge.pdf"), QString());
                 }),
                 documents);
        QCOMPARE(shownFolder([&] {
                     return desktop.chooseOpenFile(QStringLiteral("Select backup"), QString(),
                                                   QString());
                 }),
                 documents);
    }

    void theNextStartsWhereTheLastOfItsKindEnded() {
        DesktopInteraction desktop;
        const QString labels = QDir(home.filePath(QStringLiteral("labels"))).absolutePath();
        const QString purpose = QStringLiteral("Save the label as PDF");
        shownFolder([&] { return desktop.chooseSaveFile(purpose, QStringLiteral("a.pdf"), {}); },
                    labels + QStringLiteral("/a.pdf"));
        QCOMPARE(shownFolder(
                     [&] { return desktop.chooseSaveFile(purpose, QStringLiteral("b.pdf"), {}); }),
                 labels);
        // Another purpose keeps its own; a folder the caller gives is kept.
        QCOMPARE(shownFolder([&] {
                     return desktop.chooseSaveFile(QStringLiteral("Save as"),
                                                   QStringLiteral("c.pdf"), {});
                 }),
                 QDir(home.filePath(QStringLiteral("Documents"))).absolutePath());
        QCOMPARE(shownFolder([&] {
                     return desktop.chooseSaveFile(purpose, home.filePath(QStringLiteral("d.pdf")),
                                                   {});
                 }),
                 QDir(home.path()).absolutePath());
    }

  private:
    QTemporaryDir home;
};

QTEST_MAIN(DialogFoldersTest)
#include "tst_dialogfolders.moc"
