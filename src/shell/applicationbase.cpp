/*
 * Keeps the table of open forms, grouped by type, and runs the event loop. registerForm and
 * unregisterForm maintain formTypes, while openForms flattens it into the list that the lookups
 * and closeAllScreens work from. The table holds weak pointers and owns no form.
 */
#include "shell/applicationbase.h"

#include <QDir>
#include <QEventLoop>
#include <QStandardPaths>

#include "shell/application.h"
#include "ui/baseform.h"

namespace almanor::app {

ApplicationBase::ApplicationBase(QObject* parent) : QObject(parent) {}

ApplicationBase::~ApplicationBase() = default;

void ApplicationBase::runEventLoop() {
    // A stop requested before the loop began is remembered, so the run ends here instead of
    // waiting for a quit that has already passed.
    if (eventsCleared_) {
        return;
    }
    QEventLoop loop;
    loop_ = &loop;
    loop.exec();
    // The loop lives on the stack, so the pointer must not outlast it.
    loop_ = nullptr;
}

void ApplicationBase::stopEventLoop() {
    eventsCleared_ = true;
    if (loop_ != nullptr) {
        loop_->quit();
    }
}

bool ApplicationBase::closeAllScreens() {
    quitting = true;
    // Screens opened by others close with their owners; the rest close here,
    // newest first.
    QList<BaseForm*> forms = openForms();
    for (auto it = forms.rbegin(); it != forms.rend(); ++it) {
        const QPointer<BaseForm> guard = *it;
        BaseForm* form = guard.data();
        if (form == nullptr || form->skipCleanup) {
            continue;
        }
        QWidget* frame = form->frame();
        // A window that refuses to close ends the walk; those closed before it stay closed.
        if (frame != nullptr && !frame->close()) {
            return false;
        }
    }
    return true;
}

void ApplicationBase::releaseRemaining() {
    isClean = true;
}

// Looks for a row of the same type, ignoring case, then for a blank row, and appends only when
// both fail. With two blank rows, types A, B and C land in rows 0, 1 and a new row 2.
void ApplicationBase::registerForm(QObject* form, const QString& type) {
    for (FormTypeRow& row : formTypes) {
        if (!row.isNull() && row.type.compare(type, Qt::CaseInsensitive) == 0) {
            row.objects.append(form);
            emit formsChanged();
            return;
        }
    }
    for (FormTypeRow& row : formTypes) {
        if (row.isNull()) {
            row.type = type;
            row.objects = {form};
            emit formsChanged();
            return;
        }
    }
    formTypes.append(FormTypeRow{type, {QPointer<QObject>(form)}});
    emit formsChanged();
}

void ApplicationBase::unregisterForm(QObject* form) {
    for (int i = 0; i < formTypes.size(); ++i) {
        FormTypeRow& row = formTypes[i];
        row.objects.removeAll(QPointer<QObject>(form));
        // Entries whose object has died are cleared from the rows on the same occasion.
        row.objects.removeAll(QPointer<QObject>());
        if (!row.isNull() && row.objects.isEmpty()) {
            formTypes.removeAt(i);
            // The next row has moved into this index and would be skipped without the step back.
            --i;
        }
    }
    // Keeps row 1 present. After A closes in a table of A and B, B sits in row 0 and row 1 is
    // blank.
    while (formTypes.size() < 2) {
        formTypes.append(FormTypeRow{});
    }
    emit formsChanged();
}

bool ApplicationBase::secondFormTypeRegistered() const {
    return formTypes.size() > 1 && !formTypes.at(1).isNull();
}

QList<BaseForm*> ApplicationBase::openForms() const {
    QList<BaseForm*> forms;
    for (const FormTypeRow& row : formTypes) {
        for (const QPointer<QObject>& object : row.objects) {
            // The cast also gives null for an object that has died, so such entries drop out.
            if (auto* form = qobject_cast<BaseForm*>(object.data())) {
                forms.append(form);
            }
        }
    }
    return forms;
}

bool ApplicationBase::isScreenOpen(const QString& formName) const {
    for (BaseForm* form : openForms()) {
        if (form->objectName().compare(formName, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

bool ApplicationBase::isTagOpen(const QString& tag) const {
    for (BaseForm* form : openForms()) {
        if (form->tag.compare(tag, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

bool ApplicationBase::validateDataEnvironment(const DataEnvironment& environment) const {
    if (dataDirectory.isEmpty() || gateway_ == nullptr) {
        return false;
    }
    DataError error;
    std::unique_ptr<DatabaseHandle> database = gateway_->openDatabase(dataDirectory, error);
    if (!database) {
        return false;
    }
    QStringList tables;
    for (const CursorUse& cursor : environment) {
        // Views are left out of the table check, so a missing view does not fail it.
        if (!database->isView(cursor.source)) {
            tables << cursor.source;
        }
    }
    // The counts differ as soon as one of the tables is missing.
    return database->existingTables(tables).size() == tables.size();
}

QString ApplicationBase::tempFolder() const {
    return withTrailingSeparator(QDir::tempPath());
}

QString ApplicationBase::topFolder() const {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The home folder stands in where the platform names no documents folder.
    if (folder.isEmpty()) {
        folder = QDir::homePath();
    }
    return withTrailingSeparator(folder);
}

}  // namespace almanor::app
