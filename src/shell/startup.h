// The entry program's start-up order, from the cipher check to the clean-up.
#pragma once

#include <QString>
#include "ui/screenregister.h"

#include <functional>

#include "settings/settings.h"

namespace almanor::app {

class Application;
class DataGateway;

struct StartOptions {
    QString dataDirectory;                // --data-directory; "" = none given
    bool sampleExpected = false;          // --sample-data: it is sample data on purpose
    settings::SettingsLocation settings;  // where the settings live
    QString lockFolder;                   // single-instance locks; "" = defaultLockFolder()
    QString screenshotFile;               // non-empty: save a picture of the window and quit
    QString screenshotScreen;             // with screenshotFile: the screen opened first
};

// Sets programVersion and programDescription from the build ("0.0.0" and
// "Unknown" when the build carries none).
void readVersion();

// Takes `directory` into use as the data directory screen would: stores it
// only when it holds a database that opens (registered under the pass
// phrase) at the structure version of this build; otherwise shows why and
// keeps the stored setting. Sample data is taken only when the user says
// so, as on the data directory screen, unless `sampleExpected` (the caller
// made it for a sample run). Returns whether it was stored.
bool takeDataDirectoryArgument(const QString& directory, const settings::SettingsLocation& where,
                               DataGateway& gateway, bool sampleExpected = false);

// When the settings file holds a pass phrase and others may read it: makes
// it owner-only and warns (or, when that fails, warns how to). Returns
// whether it warned.
bool checkPassPhraseFile(const settings::SettingsLocation& where);

// Where the screens of the program are made known to the application
// object: runs every screen provider added before the start.
void registerProgramScreens(Application& application);
// A screen subsystem's registration (its registerScreen calls); the entry
// program adds one per subsystem it links, before runProgram.
void addScreenProvider(std::function<void(ScreenRegister&)> provider);

// Runs the program; needs a GuiApplication. Returns the exit status.
int runProgram(DataGateway& gateway, const StartOptions& options);

}  // namespace almanor::app
