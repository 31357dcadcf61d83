// The rules of the data directory screen: points the program at another data
// directory, or makes a new one (empty or with the sample data), and takes it
// into use only once its database opened and passed the structure
// verification; on any failure everything goes back to the directory in use.
#pragma once

#include <QString>

#include "shell/texts.h"

#include "ui/datagateway.h"

namespace almanor::app {

class Application;
class Interaction;

// The rules of the screen, without widgets: tests drive it directly.
class DataDirectoryRules {
  public:
    DataDirectoryRules(Application& application, DataGateway& gateway, Interaction& ui);

    bool newIsOk = false;
    QString oldDataDirectory;
    bool openError = false;
    // The directory the screen shows: the one in use, or the one just chosen.
    QString shownDirectory;

    // The state when the screen opens.
    void open();
    // The change button after the folder dialog ("" = cancelled): checks
    // the folder, warns of sample data, and takes it into use. Returns
    // whether a new directory is in use now.
    bool change(const QString& folder);
    // Takes the directory in the application's dataDirectory into use;
    // on failure everything goes back to `previous`, the directory in use
    // before this attempt (setting and registration included).
    bool verifyOwner(const QString& previous);
    // "New..." and "Sample...": makes the folder a new data directory as
    // almanor-cli init does, then takes it into use.
    bool createAndUse(const QString& folder, bool sample);
    // Back to the directory in use when the screen opened, in full.
    void cancel();
    bool canClose() const { return newIsOk; }

    // Absolute, with one trailing separator; "" stays "".
    static QString normalizedFolder(const QString& folder);
    // Whether two folders are the same once normalised (letter case ignored
    // where the file system ignores it).
    static bool sameFolder(const QString& a, const QString& b);

  private:
    bool checkFolder(const QString& folder);
    bool takeIntoUse(const QString& folder, bool askAboutSample);
    void dataError(const QString& text, const QString& folder);
    void registerDirectory(const QString& directory);
    void unregisterDirectory(const QString& directory);

    Application& app_;
    DataGateway& gateway_;
    Interaction& ui_;
};

}  // namespace almanor::app
