// The entry program of Almanor.
#include <QCommandLineParser>
#include <QFileInfo>
#include <QLocale>
#include <QTextStream>
#include <QTranslator>

#include "allergens/screens.h"
#include "ingredients/ingredienttreewindow.h"
#include "recipes/recipetreewindow.h"
#include "reference/referencetreewindow.h"
#include "shell/guiapplication.h"
#include "shell/startup.h"
#include "ui/errorreport.h"
#include "ui/folders.h"
#include "ui/storegateway.h"

int main(int argc, char** argv) {
    almanor::app::GuiApplication application(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Corvane"));
    QCoreApplication::setApplicationName(QStringLiteral("Almanor"));
    almanor::app::ErrorReporting::installCrashHandlers();
    // The program's texts in the user's language where a translation is built in.
    QTranslator translator;
    if (translator.load(QLocale(), QStringLiteral("almanor"), QStringLiteral("_"),
                        QStringLiteral(":/i18n"))) {
        QCoreApplication::installTranslator(&translator);
    }

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QCoreApplication::translate("almanor::app", "Almanor Nutritional Data Management"));
    parser.addHelpOption();
    const QCommandLineOption dataDirectory(
        QStringLiteral("data-directory"),
        QCoreApplication::translate("almanor::app", "Take DIR into use as the data directory."),
        QStringLiteral("DIR"));
    const QCommandLineOption settingsFile(
        QStringLiteral("settings-file"),
        QCoreApplication::translate(
            "almanor::app",
            "Keep the settings in the INI file FILE instead of the user's settings."),
        QStringLiteral("FILE"));
    QCommandLineOption screenshot(
        QStringLiteral("screenshot"),
        QCoreApplication::translate("almanor::app",
                                    "Save a picture of the main window to FILE and quit."),
        QStringLiteral("FILE"));
    screenshot.setFlags(QCommandLineOption::HiddenFromHelp);
    QCommandLineOption screenshotScreen(
        QStringLiteral("screenshot-screen"),
        QCoreApplication::translate("almanor::app",
                                    "With --screenshot: open the screen KEY first."),
        QStringLiteral("KEY"));
    screenshotScreen.setFlags(QCommandLineOption::HiddenFromHelp);
    QCommandLineOption manualPage(
        QStringLiteral("manual-page"),
        QCoreApplication::translate(
            "almanor::app",
            "Print where the manual's first page is and quit (1 when it is missing)."));
    manualPage.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(manualPage);
    parser.addOption(screenshotScreen);
    parser.addOption(dataDirectory);
    parser.addOption(screenshot);
    parser.addOption(settingsFile);
    parser.process(application);
    if (parser.isSet(manualPage)) {
        const QString page =
            almanor::app::shippedFile(QString::fromLatin1(almanor::app::kManualPage));
        QTextStream(stdout) << page << Qt::endl;
        return QFileInfo::exists(page) ? 0 : 1;
    }

    almanor::app::StartOptions options;
    options.dataDirectory = parser.value(dataDirectory);
    options.settings.settingsFile = parser.value(settingsFile);
    options.screenshotFile = parser.value(screenshot);
    options.screenshotScreen = parser.value(screenshotScreen);
    almanor::app::addScreenProvider(&almanor::ingredients::registerScreens);
    almanor::app::addScreenProvider(&almanor::allergens::registerScreens);
    almanor::app::addScreenProvider(&almanor::recipes::registerScreens);
    almanor::app::addScreenProvider(&almanor::reference::registerScreens);
    almanor::app::StoreGateway gateway;
    return almanor::app::runProgram(gateway, options);
}
