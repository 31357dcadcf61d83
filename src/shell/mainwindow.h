// The program's one top-level window: menu, toolbar, the area in which every
// other screen opens, and the window list.
#pragma once

#include <QMainWindow>
#include <QMdiSubWindow>
#include <QPointer>
#include <QToolButton>

#include "ui/baseform.h"

class QAction;
class QLabel;
class QMdiArea;
class QMenu;
class QToolBar;

namespace almanor::app {

class CVNApplication;

// A toolbar button that opens a screen: enabled exactly while that screen
// (myform) is not open.
class tbutton : public QToolButton {
    Q_OBJECT
  public:
    explicit tbutton(QWidget* parent = nullptr);
    cvbaseform* myform() const { return myform_; }
    // Every assignment sets Enabled to whether `form` is null; the reference
    // is cleared when the screen goes away.
    void setMyform(cvbaseform* form);

  private:
    QPointer<cvbaseform> myform_;
    QMetaObject::Connection releasedConnection_;
};

// The help button, which also reports right clicks.
class helpbutton : public QToolButton {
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
    explicit FormWindow(cvbaseform* form, QWidget* parent = nullptr);
    cvbaseform* form() const { return form_; }

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    cvbaseform* form_ = nullptr;  // a child of this window
};

class CVNMAIN : public QMainWindow {
    Q_OBJECT
  public:
    // The main window of `application`, which it serves.
    explicit CVNMAIN(CVNApplication& application, QWidget* parent = nullptr);
    ~CVNMAIN() override;

    bool FirstActivate = true;
    QString cFormType = QStringLiteral("CVNMain");
    QString MainDatabase = QStringLiteral("nutri.dbc");
    int HelpContextID = 0;
    QToolBar* oToolbar = nullptr;

    // Construction's steps after the window exists; false: the window does
    // not open.
    bool Init();
    // The first activation's work; later calls do nothing.
    void Activate();

    QMdiArea* mdiArea() const { return mdi_; }
    // Puts a loaded screen into the window.
    FormWindow* AddScreen(cvbaseform* form);
    // The screen that is active inside the window, if any.
    cvbaseform* ActiveScreen() const;

    void AddWindowEntry(cvbaseform* form);
    void RemoveWindowEntry(const QString& caption);

    // Brings the menu's availability up to date.
    void RefreshMenu();

    // Actions of the menu and toolbar, callable as a user would.
    void ChoosePrinter();
    void ShowHelp();
    void ShowHelpNumber();
    void RunTutorial();
    void AskQuit();
    // Ends the run after closing every screen; stays when one refuses.
    void EndRun();
    void ShowAbout();
    void ShowContents();

    // The help topic used for a screen's HelpContextID.
    static int HelpTopic(int helpContextId) { return helpContextId + 99; }
    // The page of a help topic.
    static QUrl HelpUrl(int topic);

    // The error handler of the main window.
    void Error(int number, const QString& method, int line);

  protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void BuildMenu();
    void CreateToolbar();
    void FitPicture();
    void OpenFromMenu(const QString& key);
    QString FindTutorialFolder();
    bool IsTutorialFolder(const QString& folder) const;

    CVNApplication& app_;
    QMdiArea* mdi_ = nullptr;
    QMenu* windowMenu_ = nullptr;
    QMenu* fileMenu_ = nullptr;
    QMenu* openMenu_ = nullptr;
    QAction* dataDirectoryAction_ = nullptr;
    QAction* backupAction_ = nullptr;
    QAction* restoreAction_ = nullptr;
    QAction* cleanupAction_ = nullptr;
    QAction* openNutritionAction_ = nullptr;
    QAction* openRecipesAction_ = nullptr;
    QAction* openAllergensAction_ = nullptr;
    QAction* openFormattingAction_ = nullptr;
    QLabel* dataPathLabel_ = nullptr;
    tbutton* nButton_ = nullptr;
    tbutton* rButton_ = nullptr;
};

}  // namespace almanor::app
