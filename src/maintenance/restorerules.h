// The rules of the "Data Restore" screen, without pixels: the archive, when
// and from which folder it was made, and the folder to restore into (as
// state, never read back from the window), the choices of both, and the run
// through data::restore with the origin question, the messages through the
// interaction and the check of restored current data. The window
// (restorescreen.h) calls it for every event and shows what it holds; tests
// drive it directly.
#pragma once

#include <QString>

#include <functional>

#include "data/archive.h"
#include "ui/screencontext.h"

namespace almanor::maintenance {

class RunLog;

class RestoreRules {
  public:
    explicit RestoreRules(const app::ScreenContext& context);

    // Called whenever the archive, the folder or what can be done changes.
    void setChangedHandler(std::function<void()> changed) { changed_ = std::move(changed); }

    // The data directory as the destination and the archive proposed for it.
    // False without a workplace.
    bool start();

    // The archive and the destination folder as full paths ("" when none).
    const QString& archive() const { return archive_; }
    const QString& destination() const { return destination_; }
    // The archive's date and time in the short form of the locale; "" when
    // it is not a file.
    const QString& createdOn() const { return createdOn_; }
    // The folder the archive was made from, or "UNKNOWN SOURCE".
    const QString& createdFrom() const { return createdFrom_; }

    // Takes `name` as the archive ("" changes nothing).
    void setArchive(const QString& name);
    void setDestination(const QString& folder);

    // Whether "Restore" can run: the archive is a file and a folder is set.
    bool canRestore() const;

    // "Select..." of the archive and of the destination.
    void chooseArchive();
    void chooseDestination();

    // "Restore" into `log`; the result of the run (Complete when it did not
    // start).
    data::RestoreReport run(RunLog& log);

  private:
    // The question when the archive comes from another or an unknown folder;
    // false when the user cancels.
    bool confirmOrigin();
    // The end of a run: the failure or the success in the log and the boxes;
    // true when the run completed.
    bool reportResult(const data::RestoreReport& report, RunLog& log);
    // The structure check of restored current data; its result marks the
    // data bad or sound.
    void verifyRestoredData(data::RestoreReport& report, RunLog& log);
    void changed();

    app::ScreenContext context_;
    QString archive_;
    QString destination_;
    QString createdOn_;
    QString createdFrom_;
    std::function<void()> changed_;
};

}  // namespace almanor::maintenance
