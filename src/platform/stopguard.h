// A stop of the program by its user (SIGINT or SIGTERM; on Windows Ctrl+C,
// Ctrl+Break or the console closing) that first tidies up: while a StopGuard
// lives, such a stop runs its action on a thread of its own, never in a signal
// handler, so the action may do any work (remove folders, say so); then the
// program ends as the stop would have ended it.
#pragma once

#include <functional>
#include <memory>

namespace almanor::platform {

class StopGuard {
  public:
    // Made before the program starts other threads (they take over its signal
    // mask); `onStop` is given the signal's number.
    explicit StopGuard(std::function<void(int signal)> onStop);
    // Ends the watch; a stop being tidied up meanwhile ends the program first.
    ~StopGuard();
    StopGuard(const StopGuard&) = delete;
    StopGuard& operator=(const StopGuard&) = delete;

    // Runs `change` while no stop is being tidied up: what the action reads is
    // changed under it, and a stop waits for the change to be whole.
    void change(const std::function<void()>& change);

  private:
    struct Watch;
    std::unique_ptr<Watch> watch_;
};

}  // namespace almanor::platform
