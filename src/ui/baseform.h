// The base of every data screen: opens the database of the current data
// directory in the screen's own workspace (or shares its owner's), refuses to
// open when a table is missing, remembers the window's place and routes
// unexpected errors to fatalError. Its keys: F1 opens the help, Escape closes
// the window through its close path (with its question) unless the focused
// control took the key (a cell editor reverting), Ctrl+S saves as the
// screen's save button does; every button gets an access letter when the
// screen is shown.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

#include "ui/datagateway.h"
#include "ui/errorkind.h"
#include "ui/folders.h"
#include "ui/screencontext.h"

class QAbstractButton;

namespace almanor::data {
class Workspace;
}

namespace almanor::app {

// The access-failure number shown when a table of the data environment is
// missing from the database.
inline constexpr int kMissingTableError = 9999;

class BaseForm : public QWidget {
    Q_OBJECT
  public:
    // `owner` non-null: the screen works in the owner's data workspace.
    explicit BaseForm(const ScreenContext& context, BaseForm* owner = nullptr,
                      QWidget* parent = nullptr);
    // In the context of the running program (ScreenContext::running).
    explicit BaseForm(BaseForm* owner = nullptr, QWidget* parent = nullptr);
    ~BaseForm() override;

    int openTablesError = 0;
    bool openTablesFailed = false;
    QString formType;
    QString tag;
    bool trackInstance = true;
    bool skipCleanup = false;
    // The screen's help topic: F1 opens it unless the focused control has
    // its own; the toolbar's help button opens it plus 99.
    int helpContextId = 0;
    // Cursors added at design time; setUpDataEnvironment may add more.
    DataEnvironment dataEnvironment;
    // The folder (with trailing separator) whose database the screen opens;
    // empty: the application's data directory, which is never changed for
    // a screen that works on another folder.
    QString dataFolder;

    // Whether the base restores and stores the window's place (true unless
    // the screen places itself).
    bool rememberPosition() const { return rememberPosition_; }
    void setRememberPosition(bool remember) { rememberPosition_ = remember; }

    // The database file the screen's cursors open in ("nutri.dbc").
    static QString mainDatabase() { return databaseFileName(); }

    bool hasPrivateDataSession() const { return owner_ == nullptr; }
    BaseForm* owner() const { return owner_; }

    // Runs before the screen is shown; false: the screen does not open.
    virtual bool load();
    // The screen's own construction after a successful load.
    virtual bool init() { return true; }
    // Asked before the screen closes; false keeps it open.
    virtual bool mayClose() { return true; }
    virtual void unload();

    virtual void setUpDataEnvironment() {}
    // Says that the database did not open; the base's own message by default.
    virtual void databaseOpenFailed(const DataError& error);
    bool allTablesExist();
    // The screen's error handler: an unexpected error goes to fatalError.
    virtual void reportError(int number, const QString& method, int line, bool suppress = false);
    // An error of the given kind; OpeningTables records the number in
    // openTablesError and sets openTablesFailed instead.
    void reportError(ErrorKind kind, int number, const QString& method, int line,
                     bool suppress = false);

    virtual void addToWindowMenu();
    virtual void removeFromWindowMenu();
    void writeWindowPosition(const QString& name);
    void restoreWindowPosition(const QString& name);
    // The n-th (1..4) number of a stored window position.
    static int positionWord(const QString& text, int n);

    // The button whose click Ctrl+S stands for ("Update"); null: none.
    void setSaveButton(QAbstractButton* button);
    QAbstractButton* saveButton() const;
    // Ctrl+S once the focused field was left: clicks the save button when it
    // is shown and enabled; a screen that saves without a button overrides
    // this. False: nothing was there to save with.
    virtual bool saveByKey();

    // A control's own help topic (0: none, the screen's topic applies).
    static void setHelpId(QWidget* control, int topic);
    static int helpId(const QWidget* control);
    // The topic F1 opens while `focus` has the focus: the id of the nearest
    // control from `focus` up to this screen that has one, else the screen's.
    int helpTopicAt(const QWidget* focus) const;
    // Opens the help page of `topic`; tells the user when it cannot.
    void openHelp(int topic) const;

    // The class name that isScreenOpen tests (the C++ class without namespace).
    QString className() const;

    const ScreenContext& context() const { return context_; }

    // The workspace the screen works in (its own or its owner's); may be null.
    DatabaseHandle* database() const;
    WorkspaceHandle* workspace() const;
    // The store's workspace with the screen's cursors, for its logic class;
    // null until load opened it.
    data::Workspace* dataWorkspace() const;
    // Where the screens of that workspace announce and learn of changes;
    // null without a workspace.
    WorkspaceNotifier* notifier() const;
    // For the error log.
    QString dumpState() const;

    // The window that frames this screen (the MDI sub-window or dialog).
    QWidget* frame() const;
    // Run once when the screen goes away: stores its place, leaves the
    // window list and the register, and unloads.
    void release();
    bool isReleased() const { return released_; }
    // The register of open screens took this screen in (it leaves it on release).
    void markRegistered() { registered_ = true; }
    // Drops a screen that was never shown: unloads and deletes it without
    // storing its place.
    void discardUnshown();

  signals:
    void released();

  protected:
    // F1 opens the help of the focused control (helpTopicAt); Escape and
    // Ctrl+S that no control took.
    bool event(QEvent* event) override;

  private:
    // Ctrl+S: leaves the focused field as a click on the save button would
    // (its entry check may keep the focus, and then nothing is saved), saves
    // and gives the field the focus back.
    void saveKeyPressed();

    ScreenContext context_;
    BaseForm* owner_ = nullptr;
    std::unique_ptr<DatabaseHandle> database_;
    std::unique_ptr<WorkspaceHandle> workspace_;
    bool rememberPosition_ = true;
    bool released_ = false;
    bool registered_ = false;
    QPointer<QAbstractButton> saveButton_;
};

}  // namespace almanor::app
