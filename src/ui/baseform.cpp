/*
 * The common life of a screen: it loads its data, handles the help, close and save keys, remembers
 * its window position, reports errors and releases what it holds. load() opens the database and
 * then the workspace for a form with a private data session; a form with an owner reaches its
 * owner's through database() and workspace(). release() ends that life once, whether it is called
 * directly or by the destructor. The window that gets closed, moved or measured is the surrounding
 * frame, not the form widget itself.
 */
#include "ui/baseform.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QRegularExpression>
#include <QStringList>

#include "settings/settings.h"
#include "ui/accessletters.h"
#include "ui/errorreport.h"
#include "ui/folders.h"
#include "ui/interaction.h"
#include "ui/screenregister.h"
#include "ui/texts.h"
#include "ui/workplace.h"

namespace almanor::app {

namespace {
// Built on first use, so it is ready whenever the first form asks. running() hands out a copy,
// which a later setRunning() does not change.
ScreenContext& runningContext() {
    static ScreenContext context;
    return context;
}
}  // namespace

ScreenContext ScreenContext::running() {
    return runningContext();
}

void ScreenContext::setRunning(const ScreenContext& context) {
    runningContext() = context;
}

Interaction& ScreenContext::ui() const {
    return interaction != nullptr ? *interaction : Interaction::current();
}

BaseForm::BaseForm(const ScreenContext& context, BaseForm* owner, QWidget* parent)
    : QWidget(parent), context_(context), owner_(owner) {}

BaseForm::BaseForm(BaseForm* owner, QWidget* parent)
    : BaseForm(ScreenContext::running(), owner, parent) {}

BaseForm::~BaseForm() {
    // During destruction virtual calls no longer reach derived classes, so this release() runs
    // BaseForm::unload(). A derived unload() needs release() to have been called before the
    // deletion.
    release();
}

namespace {
const char* const kHelpIdProperty = "HelpContextID";
}  // namespace

void BaseForm::setHelpId(QWidget* control, int topic) {
    control->setProperty(kHelpIdProperty, topic);
}

int BaseForm::helpId(const QWidget* control) {
    return control->property(kHelpIdProperty).toInt();
}

// Climbs from the focused control towards this form and takes the first topic above 0; a control
// without the property yields 0 and is passed over. If a field has none but its group box has 120,
// the answer is 120. Focus outside the form, or no topic on the way, gives the form's own
// helpContextId.
int BaseForm::helpTopicAt(const QWidget* focus) const {
    if (focus == nullptr || !(focus == this || isAncestorOf(focus))) {
        return helpContextId;
    }
    for (const QWidget* w = focus; w != nullptr && w != this; w = w->parentWidget()) {
        if (const int topic = helpId(w); topic > 0) {
            return topic;
        }
        if (qobject_cast<const BaseForm*>(w) != nullptr) {
            break;  // a screen inside this one answers for its own controls
        }
    }
    return helpContextId;
}

void BaseForm::openHelp(int topic) const {
    const QUrl url = context_.workplace != nullptr ? context_.workplace->helpUrl(topic) : QUrl();
    if (!context_.ui().openUrl(url)) {
        context_.ui().warning(texts::almanorProblem(), texts::helpFailed().arg(url.toLocalFile()));
    }
}

bool BaseForm::event(QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Keys of the numeric pad carry an extra modifier, which is masked out so that it does not
        // defeat the comparisons below.
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        if (key->key() == Qt::Key_F1 && modifiers == Qt::NoModifier) {
            openHelp(helpTopicAt(QApplication::focusWidget()));
            return true;
        }
        // Only keys no control took reach the form.
        if (key->key() == Qt::Key_Escape && modifiers == Qt::NoModifier) {
            if (QWidget* window = frame()) {
                window->close();
            }
            // Returning true ends the key here, even when there is no frame to close, so an
            // enclosing form does not act on it too.
            return true;
        }
        if (key->key() == Qt::Key_S && modifiers == Qt::ControlModifier) {
            saveKeyPressed();
            return true;
        }
    }
    if (event->type() == QEvent::Show) {
        // Done at each show, because buttons may have been added or retitled since the last one;
        // those that already carry a letter keep it.
        giveAccessLetters(this);
    }
    return QWidget::event(event);
}

void BaseForm::setSaveButton(QAbstractButton* button) {
    saveButton_ = button;
}

QAbstractButton* BaseForm::saveButton() const {
    return saveButton_;
}

bool BaseForm::saveByKey() {
    // isHidden() asks about the button itself, not its parents, so a button whose page is merely
    // out of sight can still be clicked.
    if (saveButton_ == nullptr || saveButton_->isHidden() || !saveButton_->isEnabled()) {
        return false;
    }
    saveButton_->click();
    return true;
}

// Saves as a mouse click on the save button would: the focus leaves the field first so that its
// entry is committed, then the button is clicked, then the focus returns. The pointers are
// QPointers because leaving a cell editor may destroy it.
void BaseForm::saveKeyPressed() {
    QPointer<QWidget> field = QApplication::focusWidget();
    // A field that goes once left (a cell's editor) hands the focus back to
    // the control it belongs to.
    QPointer<QWidget> home;
    // Finds the nearest ancestor inside the form that accepts the Tab focus, such as the table
    // around a cell editor. It has to be found now, since the editor's parents cannot be asked
    // once it is gone.
    for (QWidget* w = field != nullptr ? field->parentWidget() : nullptr; w != nullptr && w != this;
         w = w->parentWidget()) {
        if ((w->focusPolicy() & Qt::TabFocus) != 0) {
            home = w;
            break;
        }
    }
    if (field != nullptr && (field == this || isAncestorOf(field))) {
        // Where a click would have put the focus: the save button, else the
        // form, so that the field's entry (a value, a cell being edited)
        // is taken first.
        QWidget* target = saveButton_ != nullptr && saveButton_->isVisible()
                              ? static_cast<QWidget*>(saveButton_)
                              : this;
        if (field != target) {
            target->setFocus(Qt::ShortcutFocusReason);
            if (field != nullptr && QApplication::focusWidget() == field) {
                return;  // the field refused its entry and kept the focus
            }
        }
    } else {
        // The focus is outside this form, so there is no entry to commit here and no focus to give
        // back.
        field = nullptr;
        home = nullptr;
    }
    if (!saveByKey()) {
        context_.ui().beep();
    }
    // A surviving field gets the focus back; if it was destroyed on leaving, the control around it
    // does.
    if (field != nullptr && field->isVisible() && field->isEnabled()) {
        field->setFocus(Qt::ShortcutFocusReason);
    } else if (field == nullptr && home != nullptr && home->isVisible()) {
        home->setFocus(Qt::ShortcutFocusReason);
    }
}

// Returns true when the form can work. An owned form needs no opening of its own, and a private
// one opens the database first and the workspace from it. Failures while opening tables are
// collected in openTablesFailed and shown once near the end, where both handles are dropped again.
bool BaseForm::load() {
    Workplace* place = context_.workplace;
    if (place == nullptr || context_.gateway == nullptr) {
        return false;
    }
    if (!hasPrivateDataSession()) {
        return true;  // works on what the owner has opened
    }
    const QString folder = dataFolder.isEmpty() ? place->dataDirectory() : dataFolder;
    if (folder.isEmpty()) {
        context_.ui().ask({MessageIcon::Information, MessageButtons::Ok, texts::fileOpenFailure(),
                           texts::screenNoDataDirectory()});
        return false;
    }
    DataError error;
    // The screen's cursors open in the database of the data directory (or
    // of the screen's own folder), whose file is mainDatabase().
    database_ = context_.gateway->openDatabase(folder, error);
    if (!database_) {
        openTablesFailed = true;
        databaseOpenFailed(error);
        return false;
    }
    // Tables are opened here after the check rather than automatically, so
    // no cursor needs closing first.
    setUpDataEnvironment();
    // With an empty data environment no workspace is opened and load() still succeeds, so
    // workspace() can be null afterwards. A missing table has already set openTablesFailed through
    // reportError() by the time allTablesExist() returns false.
    if (!dataEnvironment.isEmpty() && allTablesExist()) {
        DataError openError;
        workspace_ = database_->openWorkspace(dataEnvironment, openError);
        if (!workspace_) {
            reportError(ErrorKind::OpeningTables, openError.number,
                        QStringLiteral("dataenvironment.opentables"), 0);
        }
    }
    if (openTablesFailed) {
        context_.ui().ask(
            {MessageIcon::Information, MessageButtons::Ok, texts::fileOpenFailure(),
             texts::screenDataNotAccessible() + QStringLiteral(" (%1)").arg(openTablesError)});
        // The workspace was opened from the database, so it goes first; unload() keeps the same
        // order.
        workspace_.reset();
        database_.reset();
        return false;
    }
    return true;
}

void BaseForm::databaseOpenFailed(const DataError& error) {
    // The store's message names the folder and the cause (another program
    // restoring it, a damaged file); the number alone tells the user nothing.
    context_.ui().warning(
        texts::dataError(),
        texts::screenDatabaseFailed() + QLatin1Char(' ') + QString::number(error.number) +
            (error.text.isEmpty() ? QString() : QStringLiteral(": ") + error.text));
}

// Stops at the first source that is neither a view nor an existing table, so the user is warned
// about one name at a time. Views are accepted without a table check.
bool BaseForm::allTablesExist() {
    if (!database_) {
        return false;
    }
    for (const CursorUse& cursor : dataEnvironment) {
        if (database_->isView(cursor.source)) {
            continue;
        }
        if (database_->existingTables({cursor.source}).isEmpty()) {
            context_.ui().warning(texts::dataProblem(),
                                  texts::fileInaccessible() + QStringLiteral(": ") + cursor.source);
            reportError(ErrorKind::OpeningTables, kMissingTableError,
                        QStringLiteral("dataenvironment.allfilesexist"), 0);
            return false;
        }
    }
    return true;
}

void BaseForm::reportError(int number, const QString& method, int line, bool suppress) {
    reportError(ErrorKind::Unexpected, number, method, line, suppress);
}

void BaseForm::reportError(ErrorKind kind, int number, const QString& method, int line,
                           bool suppress) {
    // Table errors are only recorded here, since load() is still running and reports them itself;
    // other kinds go on to fatalError() with the names of the form and the focused control.
    if (kind == ErrorKind::OpeningTables) {
        openTablesError = number;
        openTablesFailed = true;
        return;
    }
    formWhichErrored = objectName();
    if (QWidget* focus = QApplication::focusWidget()) {
        controlWhichErrored = focus->objectName();
    }
    fatalError(number, QString(), line, method, suppress);
}

void BaseForm::unload() {
    if (hasPrivateDataSession()) {
        workspace_.reset();
        database_.reset();
    }
}

void BaseForm::addToWindowMenu() {
    if (context_.screens != nullptr) {
        context_.screens->addWindowEntry(this);
    }
}

void BaseForm::removeFromWindowMenu() {
    if (context_.screens != nullptr) {
        context_.screens->removeWindowEntry(windowTitle());
    }
}

void BaseForm::writeWindowPosition(const QString& name) {
    QWidget* window = frame();
    Workplace* place = context_.workplace;
    if (place == nullptr || window == nullptr) {
        return;
    }
    const QRect g = window->geometry();
    place->settings().writeWindowPosition(g.top(), g.left(), g.height(), g.width(), name);
}

void BaseForm::restoreWindowPosition(const QString& name) {
    QWidget* window = frame();
    QString stored;
    Workplace* place = context_.workplace;
    if (place == nullptr || window == nullptr ||
        !place->settings().readWindowPosition(name, stored) || stored.isEmpty()) {
        return;
    }
    // The position is written as top, left, height, width, but setGeometry() wants x, y, width,
    // height, hence words 2, 1, 4, 3. A stored "40,60,300,500" gives setGeometry(60, 40, 500,
    // 300).
    window->setGeometry(positionWord(stored, 2), positionWord(stored, 1), positionWord(stored, 4),
                        positionWord(stored, 3));
}

// Counts words from 1 and never fails: a missing word or one without leading digits gives 0. From
// "12.5,30", word 1 is 12 and word 3 is 0.
int BaseForm::positionWord(const QString& text, int n) {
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

QString BaseForm::className() const {
    // The meta object gives the name with its namespaces; "almanor::app::BaseForm" is cut after
    // the last colon to "BaseForm".
    QString name = QString::fromLatin1(metaObject()->className());
    const qsizetype colon = name.lastIndexOf(QLatin1Char(':'));
    return colon < 0 ? name : name.mid(colon + 1);
}

DatabaseHandle* BaseForm::database() const {
    // Asks up the chain of owners until a form without one answers with its own handle, which is
    // null before load() and after unload(). A form with an owner never looks at its own member.
    return owner_ != nullptr ? owner_->database() : database_.get();
}

WorkspaceHandle* BaseForm::workspace() const {
    return owner_ != nullptr ? owner_->workspace() : workspace_.get();
}

data::Workspace* BaseForm::dataWorkspace() const {
    WorkspaceHandle* handle = workspace();
    return handle != nullptr ? &handle->workspace() : nullptr;
}

WorkspaceNotifier* BaseForm::notifier() const {
    WorkspaceHandle* handle = workspace();
    return handle != nullptr ? &handle->notifier() : nullptr;
}

QString BaseForm::dumpState() const {
    // All values go into one arg() call, so a caption that itself contains "%1" is not filled in
    // again. Without a private session the owner's name is read, so owner_ must be set.
    QString text =
        QStringLiteral("  screen %1 (class %2, type %3, caption \"%4\")%5\n")
            .arg(objectName(), className(), formType, windowTitle(),
                 hasPrivateDataSession()
                     ? QString()
                     : QStringLiteral(", shared workspace of %1").arg(owner_->objectName()));
    if (hasPrivateDataSession()) {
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

// Climbs to the nearest MDI sub-window or top-level window above the form. The form itself does
// not count, so one without a parent has no frame and callers must expect null.
QWidget* BaseForm::frame() const {
    QWidget* parent = parentWidget();
    while (parent != nullptr && !parent->isWindow() &&
           qobject_cast<QMdiSubWindow*>(parent) == nullptr) {
        parent = parent->parentWidget();
    }
    return parent;
}

void BaseForm::discardUnshown() {
    // Set beforehand so that the destructor's release() returns at once: no position is written
    // and released() is not emitted. unload() is called here, while the object is whole, so that
    // overrides still run. The form must live on the heap and not be touched afterwards.
    released_ = true;
    unload();
    delete this;
}

void BaseForm::release() {
    if (released_) {
        return;
    }
    // Set before the rest, so that a release() arriving during the steps below does nothing. The
    // position is written while the frame can still be measured, the form leaves the menu and the
    // register before its data goes, and released() comes last, when listeners find the data
    // already unloaded.
    released_ = true;
    if (rememberPosition_ && !objectName().isEmpty()) {
        writeWindowPosition(objectName());
    }
    removeFromWindowMenu();
    if (registered_ && context_.screens != nullptr) {
        registered_ = false;
        context_.screens->unregisterForm(this);
    }
    unload();
    emit released();
}

}  // namespace almanor::app
