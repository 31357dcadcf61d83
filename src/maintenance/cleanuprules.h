// The rules of the "Data Clean Up" screen, without pixels: the cleanup of
// the data directory (held open with the exclusive use of its tables while
// the screen is open), the report of the orphans it found (as state, never
// read back from the window), "Clean Up" with its messages through the
// interaction, and whether it is done. The window (cleanupscreen.h) calls it
// for every event and shows what it holds; tests drive it directly.
#pragma once

#include <QString>

#include <memory>

#include "ui/screencontext.h"

namespace almanor::data {
class Cleanup;
}

namespace almanor::maintenance {

// What a press of "Clean Up" came to.
enum class CleanupStep {
    NotOpen,    // no cleanup is open: nothing happened
    Failed,     // the repairs were not stored; resultLine() says so
    Completed,  // the repairs are stored; resultLine() says so, "OK" is next
    Finished,   // "OK" after a completed cleanup: the screen closes
};

class CleanupRules {
  public:
    explicit CleanupRules(const app::ScreenContext& context);
    ~CleanupRules();
    CleanupRules(const CleanupRules&) = delete;
    CleanupRules& operator=(const CleanupRules&) = delete;

    // Opens the cleanup of `dataDirectory` and finds its orphans; false (the
    // user told why) when the data is in use or the search fails.
    bool open(const QString& dataDirectory);
    // Gives up the cleanup and its hold of the tables.
    void release();

    // The report of what was found, then the result of "Clean Up".
    const QString& report() const { return report_; }
    // The line that the last "Clean Up" added to the report.
    const QString& resultLine() const { return resultLine_; }
    bool done() const { return done_; }

    // "Clean Up", and "OK" once a cleanup succeeded.
    CleanupStep cleanUp();

  private:
    void addLine(const QString& line);

    app::ScreenContext context_;
    std::unique_ptr<data::Cleanup> cleanup_;
    QString report_;
    QString resultLine_;
    bool done_ = false;
};

}  // namespace almanor::maintenance
