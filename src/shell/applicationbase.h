// The application base: the event loop, the two-stage clean-up, the register
// of open screens and the services every screen uses from the application.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include "ui/datagateway.h"

class QEventLoop;

namespace almanor::app {

class BaseForm;

// One row of the register of open screen types.
struct FormTypeRow {
    QString type;                      // null when the row is empty
    QList<QPointer<QObject>> objects;  // the open instances of that type
    bool isNull() const { return type.isNull(); }
};

class ApplicationBase : public QObject {
    Q_OBJECT
  public:
    explicit ApplicationBase(QObject* parent = nullptr);
    ~ApplicationBase() override;

    // Runs events until something calls stopEventLoop(); returns at once when
    // that already happened.
    void runEventLoop();
    void stopEventLoop();
    bool eventLoopStopped() const { return eventsCleared_; }

    // Clean-up: Cleanup closes every open screen (false when one refused),
    // releaseRemaining releases what is left. isClean turns true once both ran.
    virtual bool closeAllScreens();
    virtual void releaseRemaining();
    bool cleanupDue() const { return !isClean; }
    bool isClean = false;
    bool quitting = false;

    // The register: at least two rows; a row per open screen type in the
    // order the types were first opened.
    QList<FormTypeRow> formTypes;
    void registerForm(QObject* form, const QString& type);
    void unregisterForm(QObject* form);
    // Whether cell (2,2) holds something: a second screen type is open.
    bool secondFormTypeRegistered() const;
    // True while a screen of that form name (its objectName, case-insensitive) is open.
    bool isScreenOpen(const QString& formName) const;
    // True while a screen with that tag (case-insensitive) is open.
    bool isTagOpen(const QString& tag) const;
    // Every registered open screen, in the order they were opened.
    QList<BaseForm*> openForms() const;

    // Whether every table of `environment` can be opened.
    bool validateDataEnvironment(const DataEnvironment& environment) const;

    // A writable temporary folder and the user's base folder for backups,
    // both with trailing separator.
    QString tempFolder() const;
    QString topFolder() const;

    QString dataDirectory;  // with trailing separator, or ""

    DataGateway& gateway() const { return *gateway_; }

  signals:
    void formsChanged();

  protected:
    void setGateway(DataGateway* gateway) { gateway_ = gateway; }

  private:
    DataGateway* gateway_ = nullptr;
    QEventLoop* loop_ = nullptr;
    bool eventsCleared_ = false;
};

}  // namespace almanor::app
