// The Windows side of a tidy stop: a console control handler, which Windows
// calls on a thread of its own, runs the action and ends the program.
//
// Written for Windows but not compiled or run here: the program is built and
// tested on Linux only. Build and test it on Windows before relying on it.
#include "platform/windows_api.h"

#include <csignal>
#include <cstdlib>
#include <mutex>
#include <utility>

#include "platform/stopguard.h"

namespace almanor::platform {

namespace {

std::mutex gWatchMutex;
std::function<void(int)>* gAction = nullptr;

BOOL WINAPI onControl(DWORD event) {
    std::lock_guard<std::mutex> lock(gWatchMutex);
    if (gAction == nullptr) {
        return FALSE;
    }
    const int signal = event == CTRL_C_EVENT ? SIGINT : SIGTERM;
    (*gAction)(signal);
    std::_Exit(128 + signal);
}

}  // namespace

struct StopGuard::Watch {
    std::function<void(int)> onStop;
};

StopGuard::StopGuard(std::function<void(int signal)> onStop) : watch_(std::make_unique<Watch>()) {
    watch_->onStop = std::move(onStop);
    std::lock_guard<std::mutex> lock(gWatchMutex);
    gAction = &watch_->onStop;
    SetConsoleCtrlHandler(onControl, TRUE);
}

StopGuard::~StopGuard() {
    std::lock_guard<std::mutex> lock(gWatchMutex);
    SetConsoleCtrlHandler(onControl, FALSE);
    gAction = nullptr;
}

void StopGuard::change(const std::function<void()>& change) {
    std::lock_guard<std::mutex> lock(gWatchMutex);
    change();
}

}  // namespace almanor::platform
