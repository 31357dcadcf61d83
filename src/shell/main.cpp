// The entry program of Almanor.
#include <QCommandLineParser>
#include <QFileInfo>
#include <QLocale>
#include <QTextStream>
#include <QTranslator>

#include "allergens/screens.h"
#include "exchange/ui/exchangescreens.h"
#include "ingredients/ingredienttreewindow.h"
#include "recipes/recipetreewindow.h"
#include "reference/referencetreewindow.h"
#include "shell/application.h"
#include "shell/guiapplication.h"
#include "shell/startup.h"
#include "ui/errorreport.h"
#include "ui/folders.h"
#include "ui/storegateway.h"

namespace {

// The program's texts in the user's language where a translation is built in.
void installTranslation(QTranslator& translator) {
    // Looks for a built-in file by the user's locale, such as almanor_de for German. Without a
    // match nothing is installed and the source texts stay. Qt stores only the pointer, so the
    // caller must keep the translator alive while texts are looked up.
    if (translator.load(QLocale(), QStringLiteral("almanor"), QStringLiteral("_"),
                        QStringLiteral(":/i18n"))) {
        QCoreApplication::installTranslator(&translator);
    }
}

// The program's options and their parser.
struct CommandLine {
    // The descriptions are translated while the members are initialised, so an object of this type
    // has to be created after installTranslation; built earlier, its help would stay in the source
    // language.
    CommandLine();

    QCommandLineParser parser;
    // QCommandLineOption has no default constructor, so this and the version option start as
    // placeholders that the constructor replaces with the parser's own.
    QCommandLineOption help{QStringLiteral("help")};
    QCommandLineOption version{QStringLiteral("version")};
    QCommandLineOption dataDirectory{
        QStringLiteral("data-directory"),
        QCoreApplication::translate("almanor::app", "Take DIR into use as the data directory."),
        QStringLiteral("DIR")};
    QCommandLineOption settingsFile{
        QStringLiteral("settings-file"),
        QCoreApplication::translate(
            "almanor::app",
            "Keep the settings in the INI file FILE instead of the user's settings."),
        QStringLiteral("FILE")};
    QCommandLineOption screenshot{
        QStringLiteral("screenshot"),
        QCoreApplication::translate("almanor::app",
                                    "Save a picture of the main window to FILE and quit."),
        QStringLiteral("FILE")};
    QCommandLineOption sampleData{
        QStringLiteral("sample-data"),
        QCoreApplication::translate(
            "almanor::app",
            "With --data-directory: it holds sample data on purpose; take it without asking.")};
    QCommandLineOption manualPage{
        QStringLiteral("manual-page"),
        QCoreApplication::translate(
            "almanor::app",
            "Print where the manual's first page is and quit (1 when it is missing).")};
    QCommandLineOption screenshotScreen{
        QStringLiteral("screenshot-screen"),
        QCoreApplication::translate("almanor::app",
                                    "With --screenshot: open the screen KEY first."),
        QStringLiteral("KEY")};
};

CommandLine::CommandLine() {
    parser.setApplicationDescription(
        QCoreApplication::translate("almanor::app", "Almanor Nutritional Data Management"));
    help = parser.addHelpOption();
    version = parser.addVersionOption();
    // addOption stores a copy of the option, so the flags must be set before the options are
    // added.
    screenshot.setFlags(QCommandLineOption::HiddenFromHelp);
    screenshotScreen.setFlags(QCommandLineOption::HiddenFromHelp);
    sampleData.setFlags(QCommandLineOption::HiddenFromHelp);
    manualPage.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(manualPage);
    parser.addOption(screenshotScreen);
    parser.addOption(dataDirectory);
    parser.addOption(sampleData);
    parser.addOption(screenshot);
    parser.addOption(settingsFile);
}

// --help and --version answer on the terminal and leave before any window
// system is needed. The rest waits for the GUI application, which takes
// its own options (-platform and the like) off the command line first.
void answerWithoutWindows(int& argc, char** argv) {
    // Qt allows one application object at a time. This one is local, so it is gone before main
    // creates the GUI application.
    QCoreApplication commandLine(argc, argv);
    QTranslator translator;
    installTranslation(translator);
    // Fills programVersion, which the next line hands to Qt and showVersion prints.
    almanor::app::readVersion();
    QCoreApplication::setApplicationVersion(almanor::app::programVersion);
    CommandLine options;
    (void)options.parser.parse(QCoreApplication::arguments());
    // parse, unlike process, neither reports unknown options nor exits, so options meant for the
    // GUI application pass through here unharmed. showHelp and showVersion end the process
    // themselves; without either option the function returns and the start goes on.
    if (options.parser.isSet(options.help)) {
        options.parser.showHelp(0);
    }
    if (options.parser.isSet(options.version)) {
        options.parser.showVersion();
    }
}

}  // namespace

// The order matters: the names are set before any application object exists, the terminal answers
// come before a window system is needed, and the translator is installed before the options are
// built. The screen providers are added before runProgram starts the program proper.
int main(int argc, char** argv) {
    QCoreApplication::setOrganizationName(QStringLiteral("Corvane"));
    QCoreApplication::setApplicationName(QStringLiteral("Almanor"));
    answerWithoutWindows(argc, argv);
    almanor::app::GuiApplication application(argc, argv);
    almanor::app::ErrorReporting::installCrashHandlers();
    QTranslator translator;
    installTranslation(translator);

    CommandLine commandLine;
    // By now Qt has taken its own options away, so whatever is still unknown is a user's mistake:
    // process prints an error and exits.
    commandLine.parser.process(application);
    if (commandLine.parser.isSet(commandLine.manualPage)) {
        const QString page =
            almanor::app::shippedFile(QString::fromLatin1(almanor::app::kManualPage));
        // The path is printed even when the file is missing; the exit code tells the two cases
        // apart.
        QTextStream(stdout) << page << Qt::endl;
        return QFileInfo::exists(page) ? 0 : 1;
    }

    almanor::app::StartOptions options;
    // value gives an empty string for an option that was not passed, so an empty field in the
    // start options means not given.
    options.dataDirectory = commandLine.parser.value(commandLine.dataDirectory);
    options.sampleExpected = commandLine.parser.isSet(commandLine.sampleData);
    options.settings.settingsFile = commandLine.parser.value(commandLine.settingsFile);
    options.screenshotFile = commandLine.parser.value(commandLine.screenshot);
    options.screenshotScreen = commandLine.parser.value(commandLine.screenshotScreen);
    almanor::app::addScreenProvider(&almanor::ingredients::registerScreens);
    almanor::app::addScreenProvider(&almanor::allergens::registerScreens);
    almanor::app::addScreenProvider(&almanor::recipes::registerScreens);
    almanor::app::addScreenProvider(&almanor::reference::registerScreens);
    almanor::app::addScreenProvider(&almanor::exchange::registerScreens);
    // Passed by reference, so it must live until runProgram returns; being declared after the
    // application object, it is also destroyed before it.
    almanor::app::StoreGateway gateway;
    return almanor::app::runProgram(gateway, options);
}
