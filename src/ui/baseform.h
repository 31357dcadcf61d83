// The base of every data screen: opens the database of the current data
// directory in the screen's own workspace (or shares its owner's), refuses to
// open when a table is missing, remembers the window's place and routes
// unexpected errors to FatalError.
#pragma once

#include <QString>
#include <QWidget>

#include <memory>

#include "ui/datagateway.h"
#include "ui/screencontext.h"

namespace almanor::data {
class Workspace;
}

namespace almanor::app {

// What made opening a screen's tables fail, or where an error arose.
enum class ErrorKind {
    Unexpected,    // anything else: goes to FatalError
    OpeningTables  // the data environment could not open its tables
};

// The access-failure number shown when a table of the data environment is
// missing from the database.
inline constexpr int kMissingTableError = 9999;

class cvbaseform : public QWidget {
    Q_OBJECT
  public:
    // `owner` non-null: the screen works in the owner's data workspace.
    explicit cvbaseform(const ScreenContext& context, cvbaseform* owner = nullptr,
                        QWidget* parent = nullptr);
    // In the context of the running application (ScreenContext::ofApplication).
    explicit cvbaseform(cvbaseform* owner = nullptr, QWidget* parent = nullptr);
    ~cvbaseform() override;

    QString MainDatabase;
    int otError = 0;
    QString TutorialFile;
    bool OpenTablesFailed = false;
    QString cFormType;
    QString Tag;
    bool lTrackInstance = true;
    bool SkipCleanup = false;
    int HelpContextID = 0;
    // Cursors added at design time; SetUpDe may add more.
    DataEnvironment DataEnv;
    // The folder (with trailing separator) whose database the screen opens;
    // empty: the application's data directory, which is never changed for
    // a screen that works on another folder.
    QString DataFolder;

    // Whether the base restores and stores the window's place (true unless
    // the screen places itself).
    bool rememberPosition() const { return rememberPosition_; }
    void setRememberPosition(bool remember) { rememberPosition_ = remember; }

    bool PrivateDataSession() const { return owner_ == nullptr; }
    cvbaseform* owner() const { return owner_; }

    // Runs before the screen is shown; false: the screen does not open.
    virtual bool Load();
    // The screen's own construction after a successful Load.
    virtual bool Init() { return true; }
    // Asked before the screen closes; false keeps it open.
    virtual bool QueryUnload() { return true; }
    virtual void Unload();

    virtual void SetUpDe() {}
    // Says that the database did not open; the base's own message by default.
    virtual void DatabaseOpenFailed(const DataError& error);
    bool allfilesexist();
    // The screen's error handler: an unexpected error goes to FatalError.
    virtual void Error(int number, const QString& method, int line, bool suppress = false);
    // An error of the given kind; OpeningTables records the number in
    // otError and sets OpenTablesFailed instead.
    void Error(ErrorKind kind, int number, const QString& method, int line, bool suppress = false);

    virtual void AddToMenu();
    virtual void RemoveFromMenu();
    void SaveWindowPos(const QString& name);
    void RestoreWindowPos(const QString& name);
    // The n-th (1..4) number of a stored window position.
    static int GetWord(const QString& text, int n);

    // The class name that ClassIsUp tests (the C++ class without namespace).
    QString ClassName() const;

    const ScreenContext& context() const { return context_; }

    // The workspace the screen works in (its own or its owner's); may be null.
    DatabaseHandle* database() const;
    WorkspaceHandle* workspace() const;
    // The store's workspace with the screen's cursors, for its logic class;
    // null until Load opened it.
    data::Workspace* dataWorkspace() const;
    // Where the screens of that workspace announce and learn of changes;
    // null without a workspace.
    WorkspaceNotifier* notifier() const;
    // For the error log.
    QString DumpState() const;

    // The window that frames this screen (the MDI sub-window or dialog).
    QWidget* frame() const;
    // Run once when the screen goes away: stores its place, leaves the
    // window list and the register, and unloads.
    void Release();
    bool Released() const { return released_; }

  signals:
    void released();

  private:
    ScreenContext context_;
    cvbaseform* owner_ = nullptr;
    std::unique_ptr<DatabaseHandle> database_;
    std::unique_ptr<WorkspaceHandle> workspace_;
    bool rememberPosition_ = true;
    bool released_ = false;
    bool registered_ = false;
    friend class CVNApplication;
};

}  // namespace almanor::app
