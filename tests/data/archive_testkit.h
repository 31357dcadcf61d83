// What the tests of backup and restore share: a data directory of food
// groups, its counts, archives written entry by entry, and children that are
// killed or stopped at a named point of a run.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "data/archive.h"
#include "data/database.h"
#include "data/sql.h"

namespace almanor::testing::archive {

using namespace almanor::data;
namespace fs = std::filesystem;

constexpr std::string_view kPass = "archive pass";

inline CipherSettings testCipher() {
    CipherSettings c;
    c.passPhrase = std::string(kPass);
    c.kdfIterations = 4000;
    return c;
}

inline std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void writeFile(const fs::path& file, std::string_view content) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

// Every file of a folder (not sub-folders) with its content.
inline std::map<std::string, std::string> snapshot(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        files[entry.path().filename().string()] =
            entry.is_regular_file() ? readFile(entry.path()) : std::string("<folder>");
    }
    return files;
}

// A data directory with `groups` food groups.
inline void makeDataDirectory(const fs::path& dir, int groups) {
    fs::create_directories(dir);
    auto db = Database::create(dir, testCipher());
    ASSERT_TRUE(db) << db.error().describe();
    auto& c = (*db)->connection();
    ASSERT_TRUE(c.exec("BEGIN"));
    auto insert =
        c.prepare("INSERT INTO foodgroups (id, parentid, name, image) VALUES (?, 0, ?, 5)");
    ASSERT_TRUE(insert);
    for (int i = 1; i <= groups; ++i) {
        ASSERT_TRUE(insert->reset());
        ASSERT_TRUE(insert->bind(1, std::int64_t{i}));
        ASSERT_TRUE(insert->bind(2, std::string_view("Group " + std::to_string(i))));
        ASSERT_TRUE(insert->run());
    }
    ASSERT_TRUE(c.exec("COMMIT"));
}

// Row count of foodgroups, or -1 when the database does not open sound.
inline std::int64_t soundGroupCount(const fs::path& dir) {
    auto db = Database::open(dir, testCipher());
    if (!db) {
        return -1;
    }
    auto check = (*db)->connection().prepare("PRAGMA integrity_check");
    if (!check) {
        return -1;
    }
    auto row = check->step();
    if (!row || !*row || check->columnText(0) != "ok") {
        return -1;
    }
    auto count = (*db)->connection().prepare("SELECT count(*) FROM foodgroups");
    if (!count) {
        return -1;
    }
    auto counted = count->step();
    if (!counted || !*counted) {
        return -1;
    }
    return count->columnInt64(0);
}

// The same, read straight from the file: what lies in the directory, with
// nothing completed on the way.
inline std::int64_t rawGroupCount(const fs::path& dir) {
    OpenOptions open;
    open.cipher = testCipher();
    auto connection = Connection::open(dir / kDatabaseFileName, open);
    if (!connection) {
        return -1;
    }
    auto check = connection->prepare("PRAGMA integrity_check");
    if (!check) {
        return -1;
    }
    auto row = check->step();
    if (!row || !*row || check->columnText(0) != "ok") {
        return -1;
    }
    auto count = connection->prepare("SELECT count(*) FROM foodgroups");
    if (!count) {
        return -1;
    }
    auto counted = count->step();
    return counted && *counted ? count->columnInt64(0) : -1;
}

inline bool leftNoWorkFiles(const fs::path& dir) {
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.path().filename().string().find(".almanor") != std::string::npos) {
            return false;
        }
    }
    return true;
}

inline BackupOptions backupOptions() {
    BackupOptions options;
    options.passPhrase = std::string(kPass);
    options.cipher = testCipher();
    return options;
}

inline RestoreOptions restoreOptions() {
    RestoreOptions options;
    options.cipher = testCipher();
    return options;
}

inline std::vector<std::string> entryNames(const fs::path& archive) {
    int code = 0;
    zip_t* zip = zip_open(archive.c_str(), ZIP_RDONLY, &code);
    std::vector<std::string> names;
    if (zip == nullptr) {
        return names;
    }
    for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i) {
        names.emplace_back(zip_get_name(zip, static_cast<zip_uint64_t>(i), 0));
    }
    zip_discard(zip);
    return names;
}

// Writes a zip of the given entries (name, content); `link` entries are
// marked as symbolic links.
inline void writeZip(const fs::path& file,
                     const std::vector<std::pair<std::string, std::string>>& entries,
                     const std::string& link = {}) {
    if (entries.empty()) {  // libzip writes no file for an empty archive: the end record alone
        writeFile(file, std::string("PK\x05\x06", 4) + std::string(18, '\0'));
        return;
    }
    int code = 0;
    zip_t* zip = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    ASSERT_NE(zip, nullptr);
    std::vector<std::string> keep;
    keep.reserve(entries.size());
    for (const auto& [name, content] : entries) {
        keep.push_back(content);
        zip_source_t* source = zip_source_buffer(zip, keep.back().data(), keep.back().size(), 0);
        zip_int64_t index = zip_file_add(zip, name.c_str(), source, ZIP_FL_ENC_UTF_8);
        ASSERT_GE(index, 0) << name;
        if (name == link) {
            zip_file_set_external_attributes(zip, static_cast<zip_uint64_t>(index), 0,
                                             ZIP_OPSYS_UNIX, (0120777u) << 16);
        }
    }
    ASSERT_EQ(zip_close(zip), 0);
}

// Runs `body` in a forked child that kills itself with SIGKILL when the run
// reaches `point`; returns whether it was killed there.
template <typename Body>
inline bool killedAt(std::string_view point, Body body) {
    pid_t pid = fork();
    if (pid == 0) {
        alarm(60);
        body([point](std::string_view reached) {
            if (reached == point) {
                raise(SIGKILL);
            }
        });
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

// Runs `body` in a forked child that stops itself (SIGSTOP) when the run
// reaches `point`, holding whatever it holds there; returns its pid once it
// has stopped, or -1 when it ended without reaching the point.
template <typename Body>
inline pid_t stoppedAt(std::string_view point, Body body) {
    pid_t pid = fork();
    if (pid == 0) {
        alarm(60);
        bool stopped = false;
        body([point, &stopped](std::string_view reached) {
            if (reached == point && !stopped) {
                stopped = true;
                raise(SIGSTOP);
            }
        });
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, WUNTRACED);
    return WIFSTOPPED(status) ? pid : -1;
}

// Lets a stopped child run on; true when it then ends normally.
inline bool resumedToTheEnd(pid_t pid) {
    kill(pid, SIGCONT);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace almanor::testing::archive
