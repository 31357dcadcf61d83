#include "shell/applicationbase.h"

#include <QDir>
#include <QEventLoop>
#include <QStandardPaths>

#include "ui/baseform.h"
#include "shell/application.h"

namespace almanor::app {

AppBase::AppBase(QObject* parent) : QObject(parent) {}

AppBase::~AppBase() = default;

void AppBase::ReadEvents() {
    if (eventsCleared_) {
        return;
    }
    QEventLoop loop;
    loop_ = &loop;
    loop.exec();
    loop_ = nullptr;
}

void AppBase::ClearEvents() {
    eventsCleared_ = true;
    if (loop_ != nullptr) {
        loop_->quit();
    }
}

bool AppBase::Cleanup() {
    lQuitting = true;
    // Screens opened by others close with their owners; the rest close here,
    // newest first.
    QList<cvbaseform*> forms = OpenForms();
    for (auto it = forms.rbegin(); it != forms.rend(); ++it) {
        const QPointer<cvbaseform> guard = *it;
        cvbaseform* form = guard.data();
        if (form == nullptr || form->SkipCleanup) {
            continue;
        }
        QWidget* frame = form->frame();
        if (frame != nullptr && !frame->close()) {
            return false;
        }
    }
    return true;
}

void AppBase::Cleanup2() {
    lIsClean = true;
}

void AppBase::RegisterForm(QObject* form, const QString& type) {
    for (FormTypeRow& row : aFormTypes) {
        if (!row.isNull() && row.type.compare(type, Qt::CaseInsensitive) == 0) {
            row.objects.append(form);
            emit formsChanged();
            return;
        }
    }
    for (FormTypeRow& row : aFormTypes) {
        if (row.isNull()) {
            row.type = type;
            row.objects = {form};
            emit formsChanged();
            return;
        }
    }
    aFormTypes.append(FormTypeRow{type, {QPointer<QObject>(form)}});
    emit formsChanged();
}

void AppBase::UnregisterForm(QObject* form) {
    for (int i = 0; i < aFormTypes.size(); ++i) {
        FormTypeRow& row = aFormTypes[i];
        row.objects.removeAll(QPointer<QObject>(form));
        row.objects.removeAll(QPointer<QObject>());
        if (!row.isNull() && row.objects.isEmpty()) {
            aFormTypes.removeAt(i);
            --i;
        }
    }
    while (aFormTypes.size() < 2) {
        aFormTypes.append(FormTypeRow{});
    }
    emit formsChanged();
}

bool AppBase::SecondFormTypeRegistered() const {
    return aFormTypes.size() > 1 && !aFormTypes.at(1).isNull();
}

QList<cvbaseform*> AppBase::OpenForms() const {
    QList<cvbaseform*> forms;
    for (const FormTypeRow& row : aFormTypes) {
        for (const QPointer<QObject>& object : row.objects) {
            if (auto* form = qobject_cast<cvbaseform*>(object.data())) {
                forms.append(form);
            }
        }
    }
    return forms;
}

bool AppBase::ClassIsUp(const QString& className) const {
    for (cvbaseform* form : OpenForms()) {
        if (form->ClassName().compare(className, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

bool AppBase::TagIsUp(const QString& tag) const {
    for (cvbaseform* form : OpenForms()) {
        if (form->Tag.compare(tag, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

bool AppBase::ValidateDE(const DataEnvironment& environment) const {
    if (DataDirectory.isEmpty() || gateway_ == nullptr) {
        return false;
    }
    DataError error;
    std::unique_ptr<DatabaseHandle> database = gateway_->openDatabase(DataDirectory, error);
    if (!database) {
        return false;
    }
    QStringList tables;
    for (const CursorUse& cursor : environment) {
        if (!database->isView(cursor.source)) {
            tables << cursor.source;
        }
    }
    return database->existingTables(tables).size() == tables.size();
}

QString AppBase::TempFileStore() const {
    return WithTrailingSeparator(QDir::tempPath());
}

QString AppBase::TopFolder() const {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty()) {
        folder = QDir::homePath();
    }
    return WithTrailingSeparator(folder);
}

}  // namespace almanor::app
