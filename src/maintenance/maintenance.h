// The data maintenance screens: "Data Backup" (backup), "Data Restore"
// (restore) and "Data Clean Up" (CleanupScreen). The archive and cleanup work is
// the store's (data/archive.h, data/cleanup.h); these windows choose the
// folders, ask the questions and show the progress and the log.
#pragma once

#include <QString>

#include <memory>

#include "ui/baseform.h"
#include "data/archive.h"

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace almanor::data {
class Cleanup;
}

namespace almanor::app {

class ScreenRegister;

// A label that shows a long path shortened and keeps the full path.
class ClipLabel : public QWidget {
    Q_OBJECT
  public:
    explicit ClipLabel(QWidget* parent = nullptr);
    void setCaption(const QString& path);
    QString caption() const { return RealValue; }
    QString RealValue;

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void refresh();
    QLabel* label_ = nullptr;
};

// The log and progress of an archive run, shared by both screens.
class ArchiveLog {
  public:
    ArchiveLog(QPlainTextEdit* log, QLabel* label, QProgressBar* bar);
    void start(const QString& labelText, const QString& firstLine);
    void line(const QString& text);
    void setLabel(const QString& text, bool failed);
    data::ArchiveObserver observer(const QString& fileVerb);

  private:
    QPlainTextEdit* log_;
    QLabel* label_;
    QProgressBar* bar_;
    QString currentFile_;
};

class BackupScreen : public BaseForm {
    Q_OBJECT
  public:
    explicit BackupScreen(const ScreenContext& context);
    ~BackupScreen() override;
    bool load() override;

    QString source() const;
    QString destination() const;
    void setSource(const QString& folder);
    void setDestination(const QString& archive);
    bool OverwriteOK = false;

    void selectSource();
    void selectDestination();
    // "Backup"; the result of the run (Complete when it did not start).
    data::ArchiveReport runBackup();

    ClipLabel* Label8 = nullptr;  // source folder
    ClipLabel* Label1 = nullptr;  // destination archive
    QCheckBox* includeLogs = nullptr;
    QPushButton* cmdBackup = nullptr;
    QPushButton* cmdClose = nullptr;
    QPlainTextEdit* Edit1 = nullptr;
    QLabel* Label4 = nullptr;
    QProgressBar* progress = nullptr;

  private:
    void refreshButtons();
    std::unique_ptr<ArchiveLog> log_;
};

class RestoreScreen : public BaseForm {
    Q_OBJECT
  public:
    explicit RestoreScreen(const ScreenContext& context);
    ~RestoreScreen() override;
    bool load() override;

    void setfile(const QString& name);
    QString archive() const;
    QString destination() const;
    void setDestination(const QString& folder);
    QString createdOn() const;
    QString createdFrom() const;

    void selectArchive();
    void selectDestination();
    data::RestoreReport runRestore();

    ClipLabel* Label1 = nullptr;  // archive
    ClipLabel* Label8 = nullptr;  // destination folder
    QLabel* lblCreatedOnVal = nullptr;
    ClipLabel* lblCreatedFrom = nullptr;
    QPushButton* cmdRestore = nullptr;
    QPushButton* cmdClose = nullptr;
    QPlainTextEdit* Edit1 = nullptr;
    QLabel* Label4 = nullptr;
    QProgressBar* progress = nullptr;

  private:
    void refreshButtons();
    std::unique_ptr<ArchiveLog> log_;
};

class CleanupScreen : public BaseForm {
    Q_OBJECT
  public:
    explicit CleanupScreen(const ScreenContext& context);
    ~CleanupScreen() override;
    bool load() override;
    void unload() override;

    // "Clean Up", and "OK" once a cleanup succeeded (then it closes).
    void cleanUp();
    QString report() const;

    QPlainTextEdit* Edit1 = nullptr;
    QPushButton* cmdCleanUp = nullptr;
    QPushButton* cmdCancel = nullptr;

  private:
    void close();
    std::unique_ptr<data::Cleanup> cleanup_;
    bool done_ = false;
};

// Registers the three screens with the application's menu keys.
void registerMaintenanceScreens(ScreenRegister& screens);

}  // namespace almanor::app
