// Refuses a second copy of the program in one user's session: a running copy
// holds a lock named from its main window's title, the user and the session
// (display), kept in the user's own runtime folder. So a copy whose title
// differs (repair mode) does not stop another, other users and other sessions
// of a shared machine are never stopped, and a lock whose process is gone is
// stale and taken over. Works alike on X11, Wayland and Windows.
#pragma once

#include <QString>

#include <memory>

class QLockFile;

namespace almanor::app {

class InstanceGuard {
  public:
    // `lockFolder` empty: defaultLockFolder(). `session` empty: sessionKey().
    explicit InstanceGuard(QString lockFolder = {}, QString session = {});
    ~InstanceGuard();
    InstanceGuard(const InstanceGuard&) = delete;
    InstanceGuard& operator=(const InstanceGuard&) = delete;

    // Whether a copy (in this or another process) holds `title`.
    bool isRunning(const QString& title) const;
    // Holds `title` for this copy, letting go of the title held before.
    bool claim(const QString& title);
    void release();
    QString claimedTitle() const { return title_; }

    // The lock file for a title.
    QString lockFileFor(const QString& title) const;

  private:
    QString folder_;
    QString session_;
    QString title_;
    std::unique_ptr<QLockFile> lock_;
};

// The title by which the running copy is recognised.
QString instanceTitle(const QString& version);

// The user's own runtime folder (XDG_RUNTIME_DIR on Linux), or the user's
// temporary folder where there is none.
QString defaultLockFolder();
// The user and the session the program shows its windows in: the user's name
// with the Wayland or X display (the terminal session on Windows).
QString sessionKey();

}  // namespace almanor::app
