// A scripted stand-in for every dialog of the program, for tests: answers
// are queued before the action that asks, in the way of
// MessageBox::setNextAnswer. A question that was not scripted fails the
// running Qt test at once, gets the safest answer and never blocks.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

#include "ui/interaction.h"

namespace almanor::app::testing {

class ScriptedInteraction : public Interaction {
  public:
    // Installs itself; the destructor puts back what was there before.
    ScriptedInteraction();
    ~ScriptedInteraction() override;
    ScriptedInteraction(const ScriptedInteraction&) = delete;
    ScriptedInteraction& operator=(const ScriptedInteraction&) = delete;

    // The next message box is answered with `answer`; when `textContains` is
    // given, the box's title or text must contain it.
    void setNextAnswer(Answer answer, const QString& textContains = {});
    // An OK box whose title or text contains `textContains`.
    void expectMessage(const QString& textContains) { setNextAnswer(Answer::Ok, textContains); }
    void setNextFolder(const QString& folder);  // "" = cancelled
    void setNextOpenFile(const QString& file);
    void setNextSaveFile(const QString& file);
    void setNextPrinterChoice(bool accept);
    // Runs instead of the next modal window; returns its result code.
    void setNextDialog(std::function<int(QDialog&)> handler);
    QStringList printers;
    bool openUrlResult = true;
    bool startDetachedResult = true;

    // What happened.
    struct Launch {
        QString program;
        QStringList arguments;
        QString workingDirectory;
    };
    QList<Message> messages;
    int beeps = 0;
    QList<QUrl> openedUrls;
    QList<Launch> launches;
    QList<int> pauses;
    QStringList dialogsRun;  // object names of the modal windows
    QStringList failures;    // unexpected questions and unmet expectations

    // True when every scripted answer was used and nothing unexpected came.
    bool done() const;
    QString report() const;

    Answer ask(const Message& message) override;
    void beep() override { ++beeps; }
    QString chooseFolder(const QString& caption, const QString& startFolder) override;
    QString chooseOpenFile(const QString& caption, const QString& startFolder,
                           const QString& filter) override;
    QString chooseSaveFile(const QString& caption, const QString& startFile,
                           const QString& filter) override;
    QStringList printerNames() override { return printers; }
    bool choosePrinter(QPrinter& printer) override;
    int execDialog(QDialog& dialog) override;
    bool openUrl(const QUrl& url) override;
    bool startDetached(const QString& program, const QStringList& arguments,
                       const QString& workingDirectory) override;
    void pause(int milliseconds) override { pauses.append(milliseconds); }

  private:
    struct Step {
        enum class Kind { Message, Folder, OpenFile, SaveFile, Printer, Dialog };
        Kind kind = Kind::Message;
        Answer answer = Answer::Ok;
        QString text;
        bool accept = false;
        std::function<int(QDialog&)> dialog;
    };
    // Appends a step of `kind` to the script and returns it for its details.
    Step& push(Step::Kind kind);
    // The next step if it is of `kind`; reports a failure otherwise.
    bool take(Step::Kind kind, const QString& what, Step& step);
    void fail(const QString& why);

    QList<Step> steps_;
    Interaction* previous_ = nullptr;
};

}  // namespace almanor::app::testing

// Fails the current test unless the script ran exactly as planned.
#define ALMANOR_VERIFY_SCRIPT(script) QVERIFY2((script).done(), qPrintable((script).report()))
