// For the documentation: starts the program's application object on a data
// directory (as the program does) and saves two pictures: export.png, the
// Export window set for CSV files, and import.png, the Import window with the
// dry run of another site's book (made in SCRATCH-FOLDER from the sample
// book, with one ingredient changed and one added) merged into the data
// directory. Nothing is changed in the data directory.
// Usage: shot_exchange DATA-DIRECTORY PICTURE-FOLDER SETTINGS-FILE SCRATCH-FOLDER
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPixmap>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>

#include <cstdio>

#include "data/database.h"
#include "data/samplebook.h"
#include "data/sql.h"
#include "data/workspace.h"
#include "exchange/exchange.h"
#include "exchange/ui/exchangescreens.h"
#include "exchange/ui/exportwindow.h"
#include "exchange/ui/importwindow.h"
#include "ingredients/ingredienttreewindow.h"
#include "platform/qt_path.h"
#include "recipes/recipetreewindow.h"
#include "settings/settings.h"
#include "shell/application.h"
#include "shell/guiapplication.h"
#include "shell/mainwindow.h"
#include "shell/startup.h"
#include "ui/storegateway.h"

using namespace almanor;

namespace {

// The area is the frame's, so the title bar and borders are in the picture. Window id 0 captures
// the screen itself, not the widget, so anything lying over the window is photographed with it.
// The result of mkpath is not checked here: a folder that could not be made shows up as a failed
// save.
bool grab(QWidget* window, const QString& picture) {
    const QRect area = window->frameGeometry();
    const QPixmap shot =
        window->screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height());
    QDir().mkpath(QFileInfo(picture).absolutePath());
    return shot.save(picture);
}

// Another site's book: the sample book with the first ingredient's protein
// changed and an ingredient of its own, as a document.
bool writeSiteDocument(const QString& scratch, const QString& document) {
    const std::filesystem::path site = platform::toPath(scratch + QStringLiteral("/site"));
    if (auto made = data::initSampleDirectory(site, std::nullopt); !made) {
        std::fprintf(stderr, "%s\n", made.error().message.c_str());
        return false;
    }
    {
        // The block ends this handle's life before the workspace below opens the same directory.
        auto db = data::Database::open(site, std::nullopt);
        if (!db) {
            return false;
        }
        // Both statements pick the row with the lowest id: its protein becomes 9.9, and its
        // parentid is copied so that ingredient 9001 stands in the same group. If either statement
        // fails, no document is written.
        for (const char* sql :
             {"UPDATE nutridat SET prot = '9.9' WHERE id = (SELECT MIN(id) FROM nutridat)",
              "INSERT INTO nutridat (id, parentid, name, image, prot) "
              "SELECT 9001, parentid, 'Spelt flour, wholemeal', 3, '13.9' FROM nutridat "
              "WHERE id = (SELECT MIN(id) FROM nutridat)"}) {
            if (!(*db)->connection().exec(sql)) {
                return false;
            }
        }
    }
    auto workspace = data::Workspace::open(site, std::nullopt);
    // The workspace is tested first, so a failed open returns false without being dereferenced.
    return workspace && exchange::exportToFile(**workspace, {}, platform::toPath(document));
}

// Sizes the frame rather than the form and brings it to the front, which matters because grab
// takes whatever is on the screen. A form or frame that is null is passed over.
void place(app::BaseForm* form, int x, int y, int width, int height) {
    if (form != nullptr && form->frame() != nullptr) {
        form->frame()->setGeometry(x, y, width, height);
        form->frame()->raise();
    }
}

}  // namespace

int main(int argc, char** argv) {
    app::GuiApplication application(argc, argv);
    if (argc != 5) {
        std::fprintf(stderr,
                     "usage: %s DATA-DIRECTORY PICTURE-FOLDER SETTINGS-FILE SCRATCH-FOLDER\n",
                     argv[0]);
        return 2;
    }
    const QString directory = QString::fromLocal8Bit(argv[1]);
    const QString folder = QString::fromLocal8Bit(argv[2]);
    // The settings file and its folder come from the same argument: "/tmp/s/a.ini" gives the
    // folder "/tmp/s".
    const settings::SettingsLocation where{
        QString::fromLocal8Bit(argv[3]), QFileInfo(QString::fromLocal8Bit(argv[3])).absolutePath()};
    const QString scratch = QString::fromLocal8Bit(argv[4]);
    const QString document = scratch + QStringLiteral("/site.json");
    // Done before the data directory is opened, so a failure here ends the run before any window
    // exists.
    if (!writeSiteDocument(scratch, document)) {
        std::fprintf(stderr, "the site's document could not be made\n");
        return 1;
    }
    app::StoreGateway gateway;
    app::readVersion();
    if (!app::takeDataDirectoryArgument(directory, where, gateway, true)) {
        return 1;
    }
    // Stays 1 until export.png has been saved, so a loop that ends early reports failure.
    int status = 1;
    app::Application program(gateway, where);
    // The timer below opens screens by name, so they are registered before the event loop starts.
    ingredients::registerScreens(program.screenRegister());
    recipes::registerScreens(program.screenRegister());
    exchange::registerScreens(program.screenRegister());
    // Fires only once program.run() is turning the event loop. Capturing by reference works
    // because main's variables outlive that loop.
    QTimer::singleShot(1500, &program, [&] {
        for (app::BaseForm* tree :
             {static_cast<app::BaseForm*>(
                  program.mainWindow()->findChild<ingredients::IngredientTreeWindow*>()),
              static_cast<app::BaseForm*>(
                  program.mainWindow()->findChild<recipes::RecipeTreeWindow*>())}) {
            // findChild gives null for a tree window that is not there; those found are hidden to
            // keep them out of both pictures.
            if (tree != nullptr && tree->frame() != nullptr) {
                tree->frame()->hide();
            }
        }
        auto* exporter = qobject_cast<exchange::ExportWindow*>(
            program.openScreen(QString::fromLatin1(exchange::kExportScreen)));
        if (exporter == nullptr) {
            std::fprintf(stderr, "the Export window did not open\n");
            program.stopEventLoop();
            return;
        }
        exporter->findChild<QRadioButton*>(QStringLiteral("optCsv"))->setChecked(true);
        // The target is set for the picture; no call here starts an export.
        exporter->rules()->setTarget(
            QDir::home().filePath(QStringLiteral("Documents/book-sheets")));
        exporter->refresh();
        place(exporter, 20, 20, 560, 330);
        // The wait lets the window be laid out and painted before it is captured. exporter is
        // captured by value because it is local to the outer lambda, which has returned by the
        // time this one runs.
        QTimer::singleShot(700, &program, [&, exporter] {
            status = grab(program.mainWindow(), folder + QStringLiteral("/export.png")) ? 0 : 1;
            // Closed only after its picture is taken, and before import.png, which would otherwise
            // show it.
            exporter->frame()->close();
            auto* importer = qobject_cast<exchange::ImportWindow*>(
                program.openScreen(QString::fromLatin1(exchange::kImportScreen)));
            if (importer == nullptr || status != 0) {
                std::fprintf(stderr, "the Import window did not open\n");
                status = 1;
                program.stopEventLoop();
                return;
            }
            importer->rules()->setFile(document);
            // A refused dry run does not stop the sequence: the picture is still taken, but the
            // exit status stays 1, as the last step never sets it back to 0.
            if (!importer->rules()->preview()) {
                std::fprintf(stderr, "the dry run was refused\n");
                status = 1;
            }
            importer->refresh();
            place(importer, 20, 20, 700, 560);
            QTimer::singleShot(700, &program, [&] {
                if (!grab(program.mainWindow(), folder + QStringLiteral("/import.png"))) {
                    status = 1;
                }
                program.stopEventLoop();
            });
        });
    });
    program.run();
    // closeAllScreens runs only when cleanup is due, and the remaining objects are released only
    // if it succeeds.
    if (program.cleanupDue() && program.closeAllScreens()) {
        program.releaseRemaining();
    }
    return status;
}
