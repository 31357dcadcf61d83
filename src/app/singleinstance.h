// Refuses a second copy of the program: a running copy holds a lock named
// from its main window's title, so a copy whose title differs (repair mode)
// does not stop another. Works alike on X11, Wayland and Windows.
#pragma once

#include <QString>

#include <memory>

class QLockFile;

namespace almanor::app {

class InstanceGuard {
  public:
    // `lockFolder` empty: the system's temporary folder.
    explicit InstanceGuard(QString lockFolder = {});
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
    QString title_;
    std::unique_ptr<QLockFile> lock_;
};

// The title by which the running copy is recognised.
QString InstanceTitle(const QString& version);

}  // namespace almanor::app
