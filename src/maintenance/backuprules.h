// The rules of the "Data Backup" screen, without pixels: the folder to back
// up and the archive to write (as state, never read back from the window),
// the permission to replace an existing archive, the choices of both, and
// the run through data::backup with its questions and messages through the
// interaction. The window (backupscreen.h) calls it for every event and shows
// what it holds; tests drive it directly.
#pragma once

#include <QString>

#include <functional>

#include "data/archive.h"
#include "ui/screencontext.h"

namespace almanor::maintenance {

class RunLog;

class BackupRules {
  public:
    explicit BackupRules(const app::ScreenContext& context);

    // Called whenever the folder, the archive or what can be done changes.
    void setChangedHandler(std::function<void()> changed) { changed_ = std::move(changed); }

    // The folder to back up and the archive, as full paths ("" when none).
    const QString& source() const { return source_; }
    const QString& destination() const { return destination_; }
    // Whether the run may replace an existing archive without asking (the
    // user chose it in the save dialog); one run uses it up.
    bool overwriteAllowed() const { return overwriteAllowed_; }
    bool includeLogFiles() const { return includeLogFiles_; }

    // The folder to back up; a non-empty one brings its proposed archive.
    void setSource(const QString& folder);
    void setDestination(const QString& archive);
    void setOverwriteAllowed(bool allowed) { overwriteAllowed_ = allowed; }
    void setIncludeLogFiles(bool include) { includeLogFiles_ = include; }

    // Whether "Backup" can run.
    bool canBackUp() const;

    // "Select..." of the source and of the destination.
    void chooseSource();
    void chooseDestination();

    // "Backup" into `log`; the result of the run (Complete when it did not
    // start).
    data::ArchiveReport run(RunLog& log);

  private:
    // Whether the folder to back up is the program's data, in use and sound.
    bool backsUpCurrentData() const;
    // False when the archive exists, was not chosen for replacing, and the
    // user does not want it replaced.
    bool confirmOverwrite();
    data::BackupOptions optionsFor(RunLog& log, bool currentData) const;
    // The end of a run: the failure or the success in the log and the boxes.
    void reportResult(const data::ArchiveReport& report, RunLog& log);
    void changed();

    app::ScreenContext context_;
    QString source_;
    QString destination_;
    bool overwriteAllowed_ = false;
    bool includeLogFiles_ = false;
    std::function<void()> changed_;
};

}  // namespace almanor::maintenance
