// A server that dies while a client saves: a client saves in a loop (each
// save four rows in one workspace transaction) while its server is killed
// (SIGKILL to the postmaster and its children) at a random moment, twenty
// times. After each kill the server is started again on the same data
// folder, and every save must have committed whole or have been refused:
// the save's rows all there or none. A refused save whose rows are not there
// is done again from the workspace's pending changes and then lands.
//
// Runs only where ALMANOR_TEST_SERVER is set (a server is there to test
// against); it starts a cluster of its own with scripts/pg-cluster, without
// fsync (only processes die here, never the machine), since it kills it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <thread>

#include "../testkit/server_gtest.h"
#include "data/database.h"
#include "data/server_config.h"
#include "data/workspace.h"
#include "testdir.h"

using namespace almanor;

namespace {

constexpr int kTrials = 20;
constexpr int kRowsPerSave = 3;  // ingredients; and one group

const std::string kClusterScript = std::string(ALMANOR_SOURCE_DIR) + "/scripts/pg-cluster";

int runScript(const std::string& command, const std::filesystem::path& dir) {
    const std::string line =
        "'" + kClusterScript + "' " + command + " '" + dir.string() + "' >/dev/null 2>&1";
    return std::system(line.c_str());
}

// A cluster of the test's own, stopped and removed at the end.
class KilledCluster {
  public:
    KilledCluster() {
        // The server's processes, orphaned when pg_ctl leaves, come to this
        // process rather than to the first process of the machine, whose
        // reaping of a killed postmaster can take seconds.
        ::prctl(PR_SET_CHILD_SUBREAPER, 1);
        std::random_device random;
        dir_ = std::filesystem::temp_directory_path() /
               ("almanor-kill-" + std::to_string(random()) + "-" + std::to_string(random()));
        started_ = runScript("start", dir_) == 0;
        std::ifstream in(dir_ / "conninfo");
        std::getline(in, conninfo_);
    }
    ~KilledCluster() {
        runScript("stop", dir_);
        int status = 0;
        while (::waitpid(-1, &status, WNOHANG) > 0) {
        }
        ::prctl(PR_SET_CHILD_SUBREAPER, 0);
    }
    KilledCluster(const KilledCluster&) = delete;
    KilledCluster& operator=(const KilledCluster&) = delete;

    bool started() const { return started_ && !conninfo_.empty(); }
    const std::string& conninfo() const { return conninfo_; }
    // Kills the server and waits until its postmaster is gone (reaped), so
    // that it can be started again. The test adopts the server's processes
    // (a subreaper: see the constructor) and reaps them itself, at once.
    void kill() {
        std::ifstream pidFile(dir_ / "data" / "postmaster.pid");
        long pid = 0;
        pidFile >> pid;
        runScript("kill", dir_);
        int status = 0;
        if (pid > 0 && ::waitpid(static_cast<pid_t>(pid), &status, 0) < 0) {
            // Not adopted: someone else reaps it.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (::kill(static_cast<pid_t>(pid), 0) == 0 &&
                   std::chrono::steady_clock::now() < deadline) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        }
        while (::waitpid(-1, &status, WNOHANG) > 0) {
        }
    }
    // Starts the server again on the same data folder (crash recovery runs),
    // with the options it ran with.
    bool restart() { return runScript("restart", dir_) == 0; }

  private:
    std::filesystem::path dir_;
    std::string conninfo_;
    bool started_ = false;
};

std::string ingredientName(int save, int row) {
    return "Save " + std::to_string(save) + " row " + std::to_string(row);
}
std::string groupName(int save) {
    return "Save " + std::to_string(save);
}

// Builds save `n` in the workspace's cursors and ends its transaction. A
// failure before the end writes nothing; one at the end keeps the changes pending.
struct SaveFailure {
    int save = -1;
    bool atEnd = false;  // the end of the transaction refused it, its changes pending
    std::string message;
};

data::Status buildAndSave(data::Workspace& workspace, int n, bool& atEnd) {
    atEnd = false;
    data::Cursor* ingredients = workspace.cursor("nutridat");
    data::Cursor* groups = workspace.cursor("foodgroups");
    ALMANOR_TRY(workspace.beginTransaction());
    for (int r = 0; r < kRowsPerSave; ++r) {
        ALMANOR_TRY(ingredients->append());
        ALMANOR_TRY(ingredients->replace("name", data::Value(ingredientName(n, r))));
        ALMANOR_TRY(ingredients->tableUpdate());
    }
    ALMANOR_TRY(groups->append());
    ALMANOR_TRY(workspace.ensureId("foodgroups"));
    ALMANOR_TRY(groups->replace("name", data::Value(groupName(n))));
    ALMANOR_TRY(groups->tableUpdate());
    atEnd = true;
    return workspace.endTransaction();
}

// Gives up what a save that failed while it was built holds.
void dropSave(data::Workspace& workspace) {
    if (workspace.inTransaction()) {
        workspace.rollback();
    }
    for (data::Cursor* cursor : workspace.cursors()) {
        cursor->revert(true);
    }
}

// Stores the workspace's pending changes again in one transaction.
data::Status saveAgain(data::Workspace& workspace) {
    ALMANOR_TRY(workspace.beginTransaction());
    for (data::Cursor* cursor : workspace.cursors()) {
        ALMANOR_TRY(cursor->tableUpdate(true));
    }
    return workspace.endTransaction();
}

// How many rows of each save the server holds: ingredients, groups.
struct Stored {
    std::map<int, int> ingredients;
    std::map<int, int> groups;
};

Stored storedSaves(const std::filesystem::path& directory) {
    Stored stored;
    auto workspace = data::Workspace::open(directory, std::nullopt);
    EXPECT_TRUE(workspace) << (workspace ? "" : workspace.error().describe());
    if (!workspace) {
        return stored;
    }
    for (const char* table : {"nutridat", "foodgroups"}) {
        auto cursor = (*workspace)->use(table);
        EXPECT_TRUE(cursor);
        if (!cursor) {
            continue;
        }
        for (const std::int64_t recno : (*cursor)->visibleRecords()) {
            const std::string name = (*cursor)->row(recno)->text("name");
            int save = -1;
            int row = -1;
            if (std::sscanf(name.c_str(), "Save %d row %d", &save, &row) == 2) {
                ++stored.ingredients[save];
            } else if (std::sscanf(name.c_str(), "Save %d", &save) == 1) {
                ++stored.groups[save];
            }
        }
    }
    return stored;
}

TEST(ServerKill, EverySaveCommitsWholeOrIsRefusedAndLandsWhenDoneAgain) {
    ALMANOR_REQUIRE_TEST_SERVER();
    KilledCluster cluster;
    ASSERT_TRUE(cluster.started()) << "scripts/pg-cluster start failed";
    almanor::testing::TempDir dir;
    ASSERT_TRUE(data::writeServerConfig(dir.path(), cluster.conninfo()));
    auto config = data::readServerConfig(dir.path());
    ASSERT_TRUE(config);
    auto created = data::Database::createOnServer(dir.path(), *config, data::currentSchema());
    ASSERT_TRUE(created) << created.error().describe();
    created->reset();

    auto opened = data::Workspace::open(dir.path(), std::nullopt);
    ASSERT_TRUE(opened) << opened.error().describe();
    data::Workspace& workspace = **opened;
    ASSERT_TRUE(
        workspace.use("nutridat", "nutridat", {false, data::Buffering::OptimisticTable, "id"}));
    ASSERT_TRUE(
        workspace.use("foodgroups", "foodgroups", {false, data::Buffering::OptimisticTable, "id"}));

    std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<int> killAfterMs(20, 250);
    int next = 0;       // the next save's number
    int landed = 0;     // saves known to be on the server
    int ambiguous = 0;  // refused saves found committed after the restart
    int doneAgain = 0;  // refused at their end and done again after the restart
    for (int trial = 0; trial < kTrials; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        SaveFailure failure;
        std::atomic<bool> stop{false};
        std::thread client([&] {
            while (!stop) {
                bool atEnd = false;
                const data::Status saved = buildAndSave(workspace, next, atEnd);
                if (!saved) {
                    failure = {next, atEnd, saved.error().describe()};
                    return;
                }
                ++landed;
                ++next;
            }
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(killAfterMs(random)));
        cluster.kill();
        client.join();
        ASSERT_GE(failure.save, 0) << "no save was refused while the server was down";
        EXPECT_FALSE(failure.message.empty());
        ASSERT_TRUE(cluster.restart()) << "the server did not start again";

        const Stored stored = storedSaves(dir.path());
        const int failedRows =
            stored.ingredients.count(failure.save) != 0 ? stored.ingredients.at(failure.save) : 0;
        const int failedGroups =
            stored.groups.count(failure.save) != 0 ? stored.groups.at(failure.save) : 0;
        // The refused save: whole or not at all.
        const bool whole = failedRows == kRowsPerSave && failedGroups == 1;
        EXPECT_TRUE(whole || (failedRows == 0 && failedGroups == 0))
            << "save " << failure.save << " half written: " << failedRows << " ingredients, "
            << failedGroups << " groups";
        if (whole) {
            // Committed, though the answer did not come back: the refusal says
            // that it may have been written.
            EXPECT_NE(failure.message.find("Whether it was written is not known"),
                      std::string::npos)
                << failure.message;
            ++ambiguous;
            dropSave(workspace);
        } else if (!failure.atEnd) {
            dropSave(workspace);
        } else {
            const data::Status again = saveAgain(workspace);
            ASSERT_TRUE(again) << "the pending save was refused again after the restart: "
                               << again.error().describe();
            ++doneAgain;
        }
        if (whole || failure.atEnd) {
            ++landed;
        }
        ++next;

        // Every save so far: whole, and each that was acknowledged or done again there.
        const Stored after = storedSaves(dir.path());
        int present = 0;
        for (const auto& [save, rows] : after.ingredients) {
            EXPECT_EQ(rows, kRowsPerSave) << "save " << save;
            EXPECT_EQ(after.groups.count(save) != 0 ? after.groups.at(save) : 0, 1)
                << "save " << save;
            ++present;
        }
        EXPECT_EQ(after.groups.size(), after.ingredients.size());
        EXPECT_EQ(present, landed);
    }
    std::printf(
        "%d saves landed in %d kills; %d refused at their end and done again, %d"
        " committed though refused\n",
        landed, kTrials, doneAgain, ambiguous);
}

}  // namespace
