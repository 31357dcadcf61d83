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

class cvbaseform;

// One row of the register of open screen types.
struct FormTypeRow {
    QString type;                      // null when the row is empty
    QList<QPointer<QObject>> objects;  // the open instances of that type
    bool isNull() const { return type.isNull(); }
};

class AppBase : public QObject {
    Q_OBJECT
  public:
    explicit AppBase(QObject* parent = nullptr);
    ~AppBase() override;

    // Runs events until something calls ClearEvents(); returns at once when
    // that already happened.
    void ReadEvents();
    void ClearEvents();
    bool EventsCleared() const { return eventsCleared_; }

    // Clean-up: Cleanup closes every open screen (false when one refused),
    // Cleanup2 releases what is left. lIsClean turns true once both ran.
    virtual bool Cleanup();
    virtual void Cleanup2();
    bool CleanupDue() const { return !lIsClean; }
    bool lIsClean = false;
    bool lQuitting = false;

    // The register: at least two rows; a row per open screen type in the
    // order the types were first opened.
    QList<FormTypeRow> aFormTypes;
    void RegisterForm(QObject* form, const QString& type);
    void UnregisterForm(QObject* form);
    // Whether cell (2,2) holds something: a second screen type is open.
    bool SecondFormTypeRegistered() const;
    // True while a screen of that class (case-insensitive) is open.
    bool ClassIsUp(const QString& className) const;
    // True while a screen with that tag (case-insensitive) is open.
    bool TagIsUp(const QString& tag) const;
    // Every registered open screen, in the order they were opened.
    QList<cvbaseform*> OpenForms() const;

    // Whether every table of `environment` can be opened.
    bool ValidateDE(const DataEnvironment& environment) const;

    // A writable temporary folder and the user's base folder for backups,
    // both with trailing separator.
    QString TempFileStore() const;
    QString TopFolder() const;

    QString DataDirectory;  // with trailing separator, or ""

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
