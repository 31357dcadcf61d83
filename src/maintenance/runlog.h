// What an archive run shows while it works: a status beside "Progress", the
// lines of its log and a progress bar. The backup and restore rules write to
// it; the screens show it in their widgets (runpanel.h), tests record it.
#pragma once

#include <QString>

namespace almanor::maintenance {

class RunLog {
  public:
    virtual ~RunLog() = default;

    // A run begins: `status` beside "Progress", `firstLine` the whole log and
    // the bar at 0.
    virtual void start(const QString& status, const QString& firstLine) = 0;
    virtual void addLine(const QString& text) = 0;
    // The status and its colour: red when the run `failed`.
    virtual void setStatus(const QString& text, bool failed) = 0;
    // The status text alone, in the colour it has.
    virtual void setStatusText(const QString& text) = 0;
    virtual void setProgress(int percent) = 0;
    // Called after every event of a run, which is synchronous: the place to
    // let the window paint.
    virtual void settle() {}
};

}  // namespace almanor::maintenance
