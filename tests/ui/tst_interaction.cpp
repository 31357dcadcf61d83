// The desktop interaction's boxes and dialogs: each one takes the topmost
// modal window as its parent, so that it never opens behind that window.
// A timer answers each box from inside its own event loop.
#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include "ui/interaction.h"

using namespace almanor::app;

namespace {

// Closes the next message box once it runs and notes its parent.
struct BoxWatcher {
    QPointer<QWidget> parent;
    bool seen = false;
    void arm() {
        QTimer::singleShot(0, [this] { look(0); });
    }
    void look(int tries) {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) {
            if (tries < 100) {
                QTimer::singleShot(10, [this, tries] { look(tries + 1); });
            }
            return;
        }
        seen = true;
        parent = box->parentWidget();
        box->done(QMessageBox::Ok);
    }
};

}  // namespace

class InteractionTest : public QObject {
    Q_OBJECT
  private slots:
    void aMessageOpensOverTheModalWindow_data() {
        QTest::addColumn<bool>("modal");
        QTest::newRow("modal window open") << true;
        QTest::newRow("no modal window") << false;
    }

    void aMessageOpensOverTheModalWindow() {
        QFETCH(bool, modal);
        QMainWindow main;
        main.resize(400, 300);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        QDialog dialog(&main);
        dialog.setObjectName(QStringLiteral("datadirectory"));
        if (modal) {
            dialog.setWindowModality(Qt::ApplicationModal);
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        }
        // The main window active, as when the focus came back to it a moment
        // before the message.
        QApplication::setActiveWindow(&main);
        QCOMPARE(QApplication::activeWindow(), &main);
        DesktopInteraction desktop;
        BoxWatcher watcher;
        watcher.arm();
        QCOMPARE(desktop.ask({MessageIcon::Warning, MessageButtons::Ok,
                              QStringLiteral("Data Error"), QStringLiteral("text")}),
                 Answer::Ok);
        QVERIFY(watcher.seen);
        QCOMPARE(watcher.parent.data(), modal ? static_cast<QWidget*>(&dialog) : &main);
    }
};

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    InteractionTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_interaction.moc"
