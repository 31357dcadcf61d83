/*
 * Answers the program's dialogs from a queue filled beforehand by the test. The setNext functions
 * append steps, and each dialog call takes the front one through take(), which insists that its
 * kind matches, so the script must be in the order the dialogs appear. A mismatch is recorded,
 * fails the test and yields a declining answer. Opened links and started programs are recorded
 * without using up a step.
 */
#include "ui/testing/scriptedinteraction.h"

#include <QDialog>
#include <QTest>

#include "ui/accessletters.h"

namespace almanor::app::testing {

namespace {

// The names stand in the order of Step::Kind, so a new kind needs its name at the same place:
// Printer is 4 and gives "printer dialog". It takes an int because Step is private to the class.
QString kindName(int kind) {
    static const char* const names[] = {"message box",      "folder dialog",  "file-open dialog",
                                        "file-save dialog", "printer dialog", "modal window"};
    return QString::fromLatin1(names[kind]);
}

}  // namespace

ScriptedInteraction::ScriptedInteraction() {
    // Instances nest if they are destroyed in reverse order, since each puts back the one it
    // replaced.
    previous_ = Interaction::install(this);
}

ScriptedInteraction::~ScriptedInteraction() {
    Interaction::install(previous_);
}

// The reference points into steps_ and holds until the next append, so callers fill in the step at
// once.
ScriptedInteraction::Step& ScriptedInteraction::push(Step::Kind kind) {
    steps_.append(Step());
    steps_.last().kind = kind;
    return steps_.last();
}

void ScriptedInteraction::setNextAnswer(Answer answer, const QString& textContains) {
    Step& step = push(Step::Kind::Message);
    step.answer = answer;
    step.text = textContains;
}

void ScriptedInteraction::setNextFolder(const QString& folder) {
    push(Step::Kind::Folder).text = folder;
}

void ScriptedInteraction::setNextOpenFile(const QString& file) {
    push(Step::Kind::OpenFile).text = file;
}

void ScriptedInteraction::setNextSaveFile(const QString& file) {
    push(Step::Kind::SaveFile).text = file;
}

void ScriptedInteraction::setNextPrinterChoice(bool accept) {
    push(Step::Kind::Printer).accept = accept;
}

void ScriptedInteraction::setNextDialog(std::function<int(QDialog&)> handler) {
    push(Step::Kind::Dialog).dialog = std::move(handler);
}

void ScriptedInteraction::fail(const QString& why) {
    const bool first = failures.isEmpty();
    failures.append(why);
    qWarning("ScriptedInteraction: %s", qPrintable(why));
    // The first failure alone is passed to Qt Test; later ones, often its consequences, are kept
    // for report().
    if (first) {
        QTest::qFail(qPrintable(QStringLiteral("unexpected dialog: ") + why), __FILE__, __LINE__);
    }
}

bool ScriptedInteraction::take(Step::Kind kind, const QString& what, Step& step) {
    if (steps_.isEmpty()) {
        fail(QStringLiteral("nothing scripted for %1 \"%2\"").arg(kindName(int(kind)), what));
        return false;
    }
    // The step stays queued on a mismatch. If a message box comes where a folder was scripted, the
    // box fails and the next chooseFolder() still gets its folder.
    if (steps_.first().kind != kind) {
        fail(QStringLiteral("%1 \"%2\" came where a %3 was scripted")
                 .arg(kindName(int(kind)), what, kindName(int(steps_.first().kind))));
        return false;
    }
    step = steps_.takeFirst();
    return true;
}

Answer ScriptedInteraction::ask(const Message& message) {
    // Recorded before any check, so tests also see boxes that were not scripted.
    messages.append(message);
    const QString what = message.title + QStringLiteral(": ") + message.text;
    // The safest answer to an unexpected box.
    Answer fallback = Answer::Ok;
    if (message.buttons == MessageButtons::YesNo) {
        fallback = Answer::No;
    } else if (message.buttons != MessageButtons::Ok) {
        fallback = Answer::Cancel;
    }
    Step step;
    if (!take(Step::Kind::Message, what, step)) {
        return fallback;
    }
    // The comparison is case-sensitive, and an empty text accepts any box. The step is already
    // used up here, even if the text does not match.
    if (!step.text.isEmpty() && !message.text.contains(step.text) &&
        !message.title.contains(step.text)) {
        fail(QStringLiteral("message \"%1\" does not contain \"%2\"").arg(what, step.text));
        return fallback;
    }
    // The answer must be one the box has a button for. An expectMessage() step, which answers Ok,
    // on a YesNo box is a failure and returns No.
    const bool fits = (message.buttons == MessageButtons::Ok && step.answer == Answer::Ok) ||
                      (message.buttons == MessageButtons::OkCancel &&
                       (step.answer == Answer::Ok || step.answer == Answer::Cancel)) ||
                      (message.buttons == MessageButtons::YesNo &&
                       (step.answer == Answer::Yes || step.answer == Answer::No)) ||
                      (message.buttons == MessageButtons::YesNoCancel && step.answer != Answer::Ok);
    if (!fits) {
        fail(QStringLiteral("scripted answer does not fit the buttons of \"%1\"").arg(what));
        return fallback;
    }
    return step.answer;
}

QString ScriptedInteraction::chooseFolder(const QString& caption, const QString&) {
    Step step;
    return take(Step::Kind::Folder, caption, step) ? step.text : QString();
}

QString ScriptedInteraction::chooseOpenFile(const QString& caption, const QString&,
                                            const QString&) {
    Step step;
    return take(Step::Kind::OpenFile, caption, step) ? step.text : QString();
}

QString ScriptedInteraction::chooseSaveFile(const QString& caption, const QString&,
                                            const QString&) {
    Step step;
    return take(Step::Kind::SaveFile, caption, step) ? step.text : QString();
}

bool ScriptedInteraction::choosePrinter(QPrinter&) {
    Step step;
    // The printer is left untouched; a missing step counts as cancelled.
    return take(Step::Kind::Printer, QStringLiteral("printer"), step) && step.accept;
}

int ScriptedInteraction::execDialog(QDialog& dialog) {
    dialogsRun.append(dialog.objectName());
    // As the desktop runs it.
    giveAccessLetters(&dialog);
    Step step;
    if (!take(Step::Kind::Dialog, dialog.objectName(), step)) {
        return QDialog::Rejected;
    }
    // The dialog is not executed: the handler works on it directly, and without one it counts as
    // accepted. Its step has already left the queue, so dialogs opened from within the handler
    // take the steps after it.
    return step.dialog ? step.dialog(dialog) : QDialog::Accepted;
}

bool ScriptedInteraction::openUrl(const QUrl& url) {
    openedUrls.append(url);
    return openUrlResult;
}

bool ScriptedInteraction::startDetached(const QString& program, const QStringList& arguments,
                                        const QString& workingDirectory) {
    launches.append({program, arguments, workingDirectory});
    return startDetachedResult;
}

bool ScriptedInteraction::done() const {
    return failures.isEmpty() && steps_.isEmpty();
}

QString ScriptedInteraction::report() const {
    QStringList lines = failures;
    for (const Step& step : steps_) {
        // Printer and dialog steps carry no text and show empty quotes here; an unused
        // setNextFolder("/x") shows its folder.
        lines << QStringLiteral("scripted %1 \"%2\" was never asked for")
                     .arg(kindName(int(step.kind)), step.text);
    }
    return lines.join(QLatin1Char('\n'));
}

}  // namespace almanor::app::testing
