// The program's one top-level window: menu, toolbar, the area in which every
// other screen opens, and the window list.
#pragma once

#include <QMainWindow>
#include <QMdiSubWindow>
#include <QPointer>
#include <QToolButton>

#include "ui/baseform.h"
#include "ui/folders.h"

class QAction;
class QLabel;
class QMdiArea;
class QMenu;
class QToolBar;

namespace almanor::app {

class Application;

// A toolbar button that opens a screen: enabled exactly while that screen
// (myform) is not open.
class ToolbarButton : public QToolButton {
    Q_OBJECT
  public:
    explicit ToolbarButton(QWidget* parent = nullptr);
    BaseForm* myform() const { return myform_; }
    // Every assignment sets Enabled to whether `form` is null; the reference
    // is cleared when the screen goes away.
    void setMyform(BaseForm* form);

  private:
    QPointer<BaseForm> myform_;
    QMetaObject::Connection releasedConnection_;
};

// The help button, which also reports right clicks.
class HelpButton : public QToolButton {
    Q_OBJECT
  public:
    using QToolButton::QToolButton;
  signals:
    void rightClicked();

  protected:
    void mousePressEvent(QMouseEvent* event) override;
};

// The frame of a screen inside the main window.
class FormWindow : public QMdiSubWindow {
    Q_OBJECT
  public:
    explicit FormWindow(BaseForm* form, QWidget* parent = nullptr);
    BaseForm* form() const { return form_; }

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    BaseForm* form_ = nullptr;  // a child of this window
};

class MainWindow : public QMainWindow {
    Q_OBJECT
  public:
    // The main window of `application`, which it serves.
    explicit MainWindow(Application& application, QWidget* parent = nullptr);
    ~MainWindow() override;

    bool firstActivate = true;
    QString formType = QStringLiteral("CVNMain");
    int helpContextId = 0;
    QToolBar* toolbar = nullptr;

    // Construction's steps after the window exists; false: the window does
    // not open.
    bool init();
    // The first activation's work; later calls do nothing.
    void activate();

    QMdiArea* mdiArea() const { return mdi_; }
    // Puts a loaded screen into the window.
    FormWindow* addScreen(BaseForm* form);
    // The screen that is active inside the window, if any.
    BaseForm* activeScreen() const;

    void addWindowEntry(BaseForm* form);
    void removeWindowEntry(const QString& caption);

    // Brings the menu's availability up to date.
    void refreshMenu();

    // Actions of the menu and toolbar, callable as a user would.
    void choosePrinter();
    void showHelp();
    void showHelpNumber();
    // The manual's first-day page (help/first-day.html).
    void runTutorial();
    void askQuit();
    // Ends the run after closing every screen; stays when one refuses.
    void endRun();
    void showAbout();
    void showContents();

    // The help topic used for a screen's helpContextId.
    static int helpTopic(int helpContextId) { return helpContextId + 99; }
    // The page of a help topic, at its anchor.
    static QUrl helpUrl(int topic);
    // The help's first page (its contents), a file path.
    static QString helpContents();

    // The error handler of the main window.
    // The main window's error handler: the data directory out of reach is
    // told and forgotten; anything else goes to the fatal-error routine.
    void reportError(ErrorKind kind, int number, const QString& where, int line);

  protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void buildMenu();
    void createToolbar();
    void fitPicture();
    void openFromMenu(const QString& key);

    Application& app_;
    QMdiArea* mdi_ = nullptr;
    QMenu* windowMenu_ = nullptr;
    QMenu* fileMenu_ = nullptr;
    QMenu* openMenu_ = nullptr;
    QAction* dataDirectoryAction_ = nullptr;
    QAction* backupAction_ = nullptr;
    QAction* restoreAction_ = nullptr;
    QAction* cleanupAction_ = nullptr;
    QAction* exportAction_ = nullptr;
    QAction* importAction_ = nullptr;
    QAction* openNutritionAction_ = nullptr;
    QAction* openRecipesAction_ = nullptr;
    QAction* openAllergensAction_ = nullptr;
    QAction* openFormattingAction_ = nullptr;
    QLabel* dataPathLabel_ = nullptr;
    ToolbarButton* nButton_ = nullptr;
    ToolbarButton* rButton_ = nullptr;
};

}  // namespace almanor::app
