// The program as `almanor` starts it (the same screens, the same start-up),
// on the data directory and settings file it is given, every question
// answered Yes. When the ingredient tree is first painted it writes
// "shown <key derivations>" to its output and ends at once.
#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

#include "../benchprogram.h"
#include "allergens/screens.h"
#include "data/sqlcipher_keys.h"
#include "ingredients/ingredienttreewindow.h"
#include "recipes/recipetreewindow.h"
#include "reference/referencetreewindow.h"
#include "shell/guiapplication.h"
#include "shell/startup.h"
#include "ui/storegateway.h"

namespace {

// Ends the run when a widget of the ingredient tree ("ndatatree") paints.
class TreeShown : public QObject {
  public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->isWidgetType()) {
            for (auto* widget = static_cast<QWidget*>(watched); widget != nullptr;
                 widget = widget->parentWidget()) {
                if (widget->objectName() == QLatin1String("ndatatree")) {
                    std::printf("shown %lld\n",
                                static_cast<long long>(almanor::data::keyDerivationCount()));
                    std::fflush(stdout);
                    std::_Exit(0);
                }
            }
        }
        return false;
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s DATA-DIRECTORY SETTINGS-FILE LOCK-FOLDER\n", argv[0]);
        return 2;
    }
    almanor::app::GuiApplication application(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Corvane"));
    QCoreApplication::setApplicationName(QStringLiteral("Almanor"));
    TreeShown shown;
    application.installEventFilter(&shown);
    almanor::bench::YesInteraction yes;
    almanor::app::Interaction::install(&yes);

    almanor::app::StartOptions options;
    options.dataDirectory = QString::fromLocal8Bit(argv[1]);
    options.settings.settingsFile = QString::fromLocal8Bit(argv[2]);
    options.settings.iniFolder = QFileInfo(options.settings.settingsFile).absolutePath();
    options.lockFolder = QString::fromLocal8Bit(argv[3]);
    almanor::app::addScreenProvider(&almanor::ingredients::registerScreens);
    almanor::app::addScreenProvider(&almanor::allergens::registerScreens);
    almanor::app::addScreenProvider(&almanor::recipes::registerScreens);
    almanor::app::addScreenProvider(&almanor::reference::registerScreens);
    almanor::app::StoreGateway gateway;
    almanor::app::runProgram(gateway, options);
    std::fprintf(stderr, "the program ended without showing the ingredient tree\n");
    return 1;
}
