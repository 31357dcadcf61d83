#include "ui/baseform.h"

#include <QApplication>
#include <QMdiSubWindow>
#include <QRegularExpression>
#include <QStringList>

#include "shell/application.h"
#include "shell/mainwindow.h"
#include "ui/errorreport.h"
#include "ui/interaction.h"
#include "ui/texts.h"

namespace almanor::app {

ScreenContext ScreenContext::ofApplication() {
    ScreenContext context;
    context.application = oApp;
    context.gateway = oApp != nullptr ? &oApp->gateway() : nullptr;
    return context;
}

Interaction& ScreenContext::ui() const {
    return interaction != nullptr ? *interaction : Interaction::current();
}

cvbaseform::cvbaseform(const ScreenContext& context, cvbaseform* owner, QWidget* parent)
    : QWidget(parent), context_(context), owner_(owner) {}

cvbaseform::cvbaseform(cvbaseform* owner, QWidget* parent)
    : cvbaseform(ScreenContext::ofApplication(), owner, parent) {}

cvbaseform::~cvbaseform() {
    Release();
}

bool cvbaseform::Load() {
    CVNApplication* app = context_.application;
    if (app == nullptr || context_.gateway == nullptr) {
        return false;
    }
    MainDatabase = app->StdDatabaseName;
    if (!PrivateDataSession()) {
        return true;  // works on what the owner has opened
    }
    const QString folder = DataFolder.isEmpty() ? app->DataDirectory : DataFolder;
    if (folder.isEmpty()) {
        context_.ui().ask(
            {MessageIcon::Information, MessageButtons::Ok, CS_FILEOPENFAILURE, CS_FORMNODATADIR});
        return false;
    }
    DataError error;
    // The screen's cursors open in the database of the data directory (or
    // of the screen's own folder), whose file is MainDatabase.
    database_ = context_.gateway->openDatabase(folder, error);
    if (!database_) {
        OpenTablesFailed = true;
        DatabaseOpenFailed(error);
        return false;
    }
    // Tables are opened here after the check rather than automatically, so
    // no cursor needs closing first.
    SetUpDe();
    if (!DataEnv.isEmpty() && allfilesexist()) {
        DataError openError;
        workspace_ = database_->openWorkspace(DataEnv, openError);
        if (!workspace_) {
            Error(ErrorKind::OpeningTables, openError.number,
                  QStringLiteral("dataenvironment.opentables"), 0);
        }
    }
    if (OpenTablesFailed) {
        context_.ui().ask({MessageIcon::Information, MessageButtons::Ok, CS_FILEOPENFAILURE,
                           CS_FORMNOACCESS + QStringLiteral(" (%1)").arg(otError)});
        workspace_.reset();
        database_.reset();
        return false;
    }
    return true;
}

void cvbaseform::DatabaseOpenFailed(const DataError& error) {
    context_.ui().warning(CS_DATAERROR,
                          CS_FORMNODATABASE + QLatin1Char(' ') + QString::number(error.number));
}

bool cvbaseform::allfilesexist() {
    if (!database_) {
        return false;
    }
    for (const CursorUse& cursor : DataEnv) {
        if (database_->isView(cursor.source)) {
            continue;
        }
        if (database_->existingTables({cursor.source}).isEmpty()) {
            context_.ui().warning(CS_DATAPROBLEM,
                                  CS_FILEINACCESSIBLE + QStringLiteral(": ") + cursor.source);
            Error(ErrorKind::OpeningTables, kMissingTableError,
                  QStringLiteral("dataenvironment.allfilesexist"), 0);
            return false;
        }
    }
    return true;
}

void cvbaseform::Error(int number, const QString& method, int line, bool suppress) {
    Error(ErrorKind::Unexpected, number, method, line, suppress);
}

void cvbaseform::Error(ErrorKind kind, int number, const QString& method, int line, bool suppress) {
    if (kind == ErrorKind::OpeningTables) {
        otError = number;
        OpenTablesFailed = true;
        return;
    }
    FormWhichErrored = objectName();
    if (QWidget* focus = QApplication::focusWidget()) {
        ControlWhichErrored = focus->objectName();
    }
    FatalError(number, QString(), line, method, suppress);
}

void cvbaseform::Unload() {
    if (PrivateDataSession()) {
        workspace_.reset();
        database_.reset();
    }
}

void cvbaseform::AddToMenu() {
    CVNApplication* app = context_.application;
    if (app != nullptr && app->oMainForm != nullptr) {
        app->oMainForm->AddWindowEntry(this);
    }
}

void cvbaseform::RemoveFromMenu() {
    CVNApplication* app = context_.application;
    if (app != nullptr && app->oMainForm != nullptr) {
        app->oMainForm->RemoveWindowEntry(windowTitle());
    }
}

void cvbaseform::SaveWindowPos(const QString& name) {
    QWidget* window = frame();
    CVNApplication* app = context_.application;
    if (app == nullptr || window == nullptr) {
        return;
    }
    const QRect g = window->geometry();
    app->cvregistry.SaveWindowPos(g.top(), g.left(), g.height(), g.width(), name);
}

void cvbaseform::RestoreWindowPos(const QString& name) {
    QWidget* window = frame();
    QString stored;
    CVNApplication* app = context_.application;
    if (app == nullptr || window == nullptr || !app->cvregistry.GetWindowPos(name, stored) ||
        stored.isEmpty()) {
        return;
    }
    window->setGeometry(GetWord(stored, 2), GetWord(stored, 1), GetWord(stored, 4),
                        GetWord(stored, 3));
}

int cvbaseform::GetWord(const QString& text, int n) {
    const QStringList words = text.split(QLatin1Char(','));
    if (n < 1 || n > words.size()) {
        return 0;
    }
    // The fourth word runs to the end of the text.
    const QString word = n == 4 ? words.mid(3).join(QLatin1Char(',')) : words.at(n - 1);
    // Read as a number from its start, as far as it is one.
    static const QRegularExpression number(QStringLiteral("^[+-]?\\d+"));
    return number.match(word.trimmed()).captured(0).toInt();
}

QString cvbaseform::ClassName() const {
    QString name = QString::fromLatin1(metaObject()->className());
    const qsizetype colon = name.lastIndexOf(QLatin1Char(':'));
    return colon < 0 ? name : name.mid(colon + 1);
}

DatabaseHandle* cvbaseform::database() const {
    return owner_ != nullptr ? owner_->database() : database_.get();
}

WorkspaceHandle* cvbaseform::workspace() const {
    return owner_ != nullptr ? owner_->workspace() : workspace_.get();
}

data::Workspace* cvbaseform::dataWorkspace() const {
    WorkspaceHandle* handle = workspace();
    return handle != nullptr ? &handle->workspace() : nullptr;
}

WorkspaceNotifier* cvbaseform::notifier() const {
    WorkspaceHandle* handle = workspace();
    return handle != nullptr ? &handle->notifier() : nullptr;
}

QString cvbaseform::DumpState() const {
    QString text =
        QStringLiteral("  screen %1 (class %2, type %3, caption \"%4\")%5\n")
            .arg(objectName(), ClassName(), cFormType, windowTitle(),
                 PrivateDataSession()
                     ? QString()
                     : QStringLiteral(", shared workspace of %1").arg(owner_->objectName()));
    if (PrivateDataSession()) {
        if (WorkspaceHandle* ws = workspace()) {
            for (const QString& line : ws->dump().split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
                text += QStringLiteral("    ") + line + QLatin1Char('\n');
            }
        } else {
            text += QStringLiteral("    no open tables\n");
        }
    }
    return text;
}

QWidget* cvbaseform::frame() const {
    QWidget* parent = parentWidget();
    while (parent != nullptr && !parent->isWindow() &&
           qobject_cast<QMdiSubWindow*>(parent) == nullptr) {
        parent = parent->parentWidget();
    }
    return parent;
}

void cvbaseform::Release() {
    if (released_) {
        return;
    }
    released_ = true;
    if (rememberPosition_ && !objectName().isEmpty()) {
        SaveWindowPos(objectName());
    }
    RemoveFromMenu();
    if (registered_ && context_.application != nullptr) {
        registered_ = false;
        context_.application->UnregisterForm(this);
    }
    Unload();
    emit released();
}

}  // namespace almanor::app
