// What the backup and restore rules share: the pass phrase and cipher of the
// program's settings, the log of a run's events and the refusal while the
// data is in use.
#pragma once

#include <QString>

#include <filesystem>
#include <string>

#include "data/archive.h"
#include "data/sql.h"
#include "ui/screencontext.h"

namespace almanor::maintenance {

class RunLog;

// The pass phrase of the program's settings ("" without a workplace) and the
// cipher made of it.
std::string passPhraseOf(const app::ScreenContext& context);
data::CipherSettings cipherOf(const app::ScreenContext& context);
// The folder the proposed backup folders are made in.
QString topFolderOf(const app::ScreenContext& context);
// Whether `folder` is the program's current data directory.
bool isDataDirectory(const app::ScreenContext& context, const QString& folder);

// A path as the screens keep it: absolute when it exists, a trailing
// separator kept; "UNKNOWN SOURCE" as it is.
QString fullPath(const QString& path);

// The observer of a run that writes its events into `log`: each file once
// with `fileVerb` ("Copying: nutri.dbc"), the skipped files, the percentage
// and the totals.
data::ArchiveObserver logObserver(RunLog& log, const QString& fileVerb);

// A run refused because the data is in use: the bell, `incomplete` in red and
// the message box titled `title`.
void reportInUse(const app::ScreenContext& context, RunLog& log, const QString& incomplete,
                 const QString& title);

}  // namespace almanor::maintenance
