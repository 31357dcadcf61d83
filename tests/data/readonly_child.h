// Runs a body as someone who may only read a folder, also when the tests run
// as the superuser (who writes into read-only folders): in a forked child that
// drops to the user "nobody" there.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace almanor::testing {

// Makes `folder` read-only (its files readable by all, the folders above it
// passable) and runs `body` in a forked child that cannot write into it; true
// when `body` returned true. The folder is writable again afterwards.
template <typename Body>
bool whileOnlyReading(const std::filesystem::path& folder, Body body) {
    namespace fs = std::filesystem;
    constexpr auto kReadable =
        fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    constexpr auto kPassable =
        kReadable | fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
    for (const auto& entry : fs::directory_iterator(folder)) {
        fs::permissions(entry.path(), kReadable, fs::perm_options::add);
    }
    fs::permissions(folder, kPassable);
    fs::permissions(folder.parent_path(), kPassable, fs::perm_options::add);
    pid_t pid = fork();
    if (pid == 0) {
        alarm(120);
        constexpr uid_t kNobody = 65534;
        if (geteuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) {
            _exit(3);
        }
        _exit(body() ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace almanor::testing
