// The POSIX side of a tidy stop: SIGINT and SIGTERM are blocked in every
// thread and taken by a watching thread with sigwait; SIGUSR1, sent to that
// thread alone, ends the watch.
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <mutex>
#include <thread>
#include <utility>

#include "platform/stopguard.h"

namespace almanor::platform {

struct StopGuard::Watch {
    std::function<void(int)> onStop;
    std::mutex mutex;  // held while the action runs and while the state it reads changes
    bool ending = false;
    sigset_t previousMask{};
    std::thread watcher;

    void watch() {
        sigset_t wanted;
        sigemptyset(&wanted);
        sigaddset(&wanted, SIGINT);
        sigaddset(&wanted, SIGTERM);
        sigaddset(&wanted, SIGUSR1);
        for (;;) {
            int signal = 0;
            if (sigwait(&wanted, &signal) != 0) {
                continue;
            }
            std::lock_guard<std::mutex> lock(mutex);
            if (ending) {
                return;
            }
            if (signal == SIGUSR1) {
                continue;  // not the end: someone else's
            }
            onStop(signal);
            // End as the signal would have ended the program, the lock still held.
            struct sigaction plain {};
            plain.sa_handler = SIG_DFL;
            sigemptyset(&plain.sa_mask);
            sigaction(signal, &plain, nullptr);
            sigset_t only;
            sigemptyset(&only);
            sigaddset(&only, signal);
            pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
            raise(signal);
            _exit(128 + signal);
        }
    }
};

StopGuard::StopGuard(std::function<void(int signal)> onStop) : watch_(std::make_unique<Watch>()) {
    watch_->onStop = std::move(onStop);
    sigset_t blocked;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGINT);
    sigaddset(&blocked, SIGTERM);
    sigaddset(&blocked, SIGUSR1);
    pthread_sigmask(SIG_BLOCK, &blocked, &watch_->previousMask);
    watch_->watcher = std::thread([watch = watch_.get()] { watch->watch(); });
}

StopGuard::~StopGuard() {
    {
        std::lock_guard<std::mutex> lock(watch_->mutex);
        watch_->ending = true;
    }
    pthread_kill(watch_->watcher.native_handle(), SIGUSR1);
    watch_->watcher.join();
    pthread_sigmask(SIG_SETMASK, &watch_->previousMask, nullptr);
}

void StopGuard::change(const std::function<void()>& change) {
    std::lock_guard<std::mutex> lock(watch_->mutex);
    change();
}

}  // namespace almanor::platform
