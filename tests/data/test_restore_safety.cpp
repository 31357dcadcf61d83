// The paths around backup and restore that the atomic swap does not cover: a
// damaged database, a journal left by a crashed writer, the old folder's other
// files, many entries, the lock file and the messages of each refusal.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "../testkit/engine_gtest.h"
#include "archive_testkit.h"
#include "data/archive.h"
#include "data/database.h"
#include "data/sql.h"
#include "data/uselock.h"
#include "readonly_child.h"
#include "testdir.h"

using namespace almanor::data;
using namespace almanor::testing::archive;
using almanor::testing::TempDir;
namespace fs = std::filesystem;

namespace {

bool contains(const std::string& text, std::string_view part) {
    return text.find(part) != std::string::npos;
}

// A writer that dies (SIGKILL) in the middle of a transaction on the
// database of `dir`: after `rows` inserted rows of 4 KB each, with the
// engine's cache at `cachePages` pages, so that a long transaction has
// already written pages into the database (a journal that must be rolled
// back) and a short one has not (a journal whose header was never written).
void killWriterMidTransaction(const fs::path& dir, int rows, int cachePages) {
    pid_t pid = fork();
    if (pid == 0) {
        alarm(60);
        OpenOptions open;
        open.cipher = testCipher();
        auto c = Connection::open(dir / kDatabaseFileName, open);
        if (!c || !c->exec("PRAGMA cache_size = " + std::to_string(cachePages)) ||
            !c->exec("BEGIN IMMEDIATE")) {
            _exit(1);
        }
        auto insert =
            c->prepare("INSERT INTO foodgroups (id, parentid, name, image) VALUES (?, 0, ?, 5)");
        for (int i = 0; insert && i < rows; ++i) {
            (void)insert->reset();
            (void)insert->bind(1, std::int64_t{1000 + i});
            (void)insert->bind(2, std::string_view(std::string(4000, 'w')));
            (void)insert->run();
        }
        raise(SIGKILL);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    ASSERT_TRUE(fs::exists(dir / "nutri.dbc-journal"));
}

struct KilledWriter {
    const char* name;
    int rows;
    int cachePages;
};
const std::vector<KilledWriter> kKilledWriters = {
    {"journal never written", 1, 2000},
    {"pages written before the kill", 400, 10},
};

// A copy of `bytes` with one byte changed in the page `page` (1024 bytes).
std::string withDamagedPage(std::string bytes, std::size_t page) {
    const std::size_t at = page * 1024 + 500;
    bytes[at] = static_cast<char>(bytes[at] ^ 0x5A);
    return bytes;
}

class RestoreSafety : public ::testing::Test {
  protected:
    void SetUp() override {
        ALMANOR_SKIP_ON_SERVER("the files of a folder and their archive");
        source = dir.path() / "data";
        backups = dir.path() / "backups";
        makeDataDirectory(source, 20);
        writeFile(source / "notes.txt", "kept with the data");
    }
    TempDir dir;
    fs::path source;
    fs::path backups;
};

}  // namespace

TEST_F(RestoreSafety, ArchiveWithDamagedPagesIsRefusedAndTheFolderStaysAsItWas) {
    const std::string database = readFile(source / kDatabaseFileName);
    // A page that opening the database does not read: the root of a table's rows.
    std::size_t page = 0;
    {
        auto db = Database::open(source, testCipher());
        ASSERT_TRUE(db);
        auto root = (*db)->connection().prepare(
            "SELECT rootpage FROM sqlite_master WHERE name = 'foodgroups'");
        ASSERT_TRUE(root);
        auto row = root->step();
        ASSERT_TRUE(row && *row);
        page = static_cast<std::size_t>(root->columnInt64(0)) - 1;
    }
    ASSERT_GT(database.size(), (page + 1) * 1024);
    const fs::path damaged = backups / "damaged.zip";
    fs::create_directories(backups);
    // Sound CRCs: the archive holds exactly the damaged file.
    writeZip(damaged, {{"nutri.dbc", withDamagedPage(database, page)}, {"notes.txt", "x"}});

    const fs::path target = dir.path() / "target";
    makeDataDirectory(target, 3);
    ASSERT_TRUE(UseLock::acquire(target, "", UseMode::Shared));
    const auto before = snapshot(target);
    auto report = restore(damaged, target, restoreOptions());
    EXPECT_EQ(report.outcome, ArchiveOutcome::BadDatabase) << report.message;
    EXPECT_TRUE(contains(report.message, "damaged")) << report.message;
    EXPECT_TRUE(snapshot(target) == before);  // byte for byte, without printing the bytes
    EXPECT_EQ(soundGroupCount(target), 3);
}

TEST_F(RestoreSafety, JournalOfAKilledWriterIsSettledByBackupRestoreAndOpen) {
    for (const auto& writer : kKilledWriters) {
        SCOPED_TRACE(writer.name);
        TempDir run;
        const fs::path data = run.path() / "data";
        makeDataDirectory(data, 20);
        killWriterMidTransaction(data, writer.rows, writer.cachePages);

        // An archive made by hand that holds the journal as it lies.
        const fs::path withJournal = run.path() / "with-journal.zip";
        writeZip(withJournal, {{"nutri.dbc", readFile(data / kDatabaseFileName)},
                               {"nutri.dbc-journal", readFile(data / "nutri.dbc-journal")}});
        const fs::path fromArchive = run.path() / "from-archive";
        auto restored = restore(withJournal, fromArchive, restoreOptions());
        ASSERT_TRUE(restored.complete()) << restored.message;
        EXPECT_FALSE(fs::exists(fromArchive / "nutri.dbc-journal"));
        EXPECT_EQ(rawGroupCount(fromArchive), 20);

        // The backup settles the journal first: its archive holds none.
        const fs::path archive = run.path() / "AM.ZIP";
        auto made = backup(data, archive, backupOptions());
        ASSERT_TRUE(made.complete()) << made.message;
        for (const auto& name : entryNames(archive)) {
            EXPECT_FALSE(contains(name, "-journal")) << name;
        }
        EXPECT_FALSE(fs::exists(data / "nutri.dbc-journal"));
        const fs::path target = run.path() / "target";
        auto again = restore(archive, target, restoreOptions());
        ASSERT_TRUE(again.complete()) << again.message;
        EXPECT_EQ(rawGroupCount(target), 20);
    }
}

TEST_F(RestoreSafety, OpeningAFolderSettlesTheJournalOfAKilledWriter) {
    for (const auto& writer : kKilledWriters) {
        SCOPED_TRACE(writer.name);
        TempDir run;
        makeDataDirectory(run.path(), 20);
        killWriterMidTransaction(run.path(), writer.rows, writer.cachePages);
        {
            auto db = Database::open(run.path(), testCipher());
            ASSERT_TRUE(db) << db.error().describe();
        }
        EXPECT_FALSE(fs::exists(run.path() / "nutri.dbc-journal"));
        EXPECT_EQ(rawGroupCount(run.path()), 20);
    }
}

TEST_F(RestoreSafety, ALiveWritersJournalIsNeverTouched) {
    OpenOptions open;
    open.cipher = testCipher();
    auto writer = Connection::open(source / kDatabaseFileName, open);
    ASSERT_TRUE(writer);
    ASSERT_TRUE(writer->exec("BEGIN IMMEDIATE"));
    ASSERT_TRUE(
        writer->exec("INSERT INTO foodgroups (id, parentid, name, image) "
                     "VALUES (500, 0, 'pending', 5)"));
    ASSERT_TRUE(fs::exists(source / "nutri.dbc-journal"));
    {
        auto db = Database::open(source, testCipher());
        ASSERT_TRUE(db) << db.error().describe();
    }
    EXPECT_TRUE(fs::exists(source / "nutri.dbc-journal"));
    ASSERT_TRUE(writer->exec("COMMIT"));
    EXPECT_EQ(rawGroupCount(source), 21);
}

TEST_F(RestoreSafety, OldFilesAreMovedIntoADatedFolderNeverDeleted) {
    const fs::path archive = backups / "AM.ZIP";
    ASSERT_TRUE(backup(source, archive, backupOptions()).complete());
    // A former sample folder: its marker and log are not in the archive.
    const fs::path target = dir.path() / "target";
    makeDataDirectory(target, 3);
    writeFile(target / "SampleMap.dbf", "sample marker");
    writeFile(target / "AMERROR.LOG", "old log");
    writeFile(target / "notes.txt", "old notes");
    ASSERT_TRUE(UseLock::acquire(target, "", UseMode::Shared));

    auto report = restore(archive, target, restoreOptions());
    ASSERT_TRUE(report.complete()) << report.message;
    ASSERT_FALSE(report.setAside.empty());
    EXPECT_TRUE(contains(report.setAside, "Before restore "));
    EXPECT_FALSE(fs::exists(target / "SampleMap.dbf"));
    EXPECT_EQ(readFile(target / report.setAside / "SampleMap.dbf"), "sample marker");
    EXPECT_EQ(readFile(target / report.setAside / "AMERROR.LOG"), "old log");
    // Files the archive holds are replaced; the lock file stays.
    EXPECT_EQ(readFile(target / "notes.txt"), "kept with the data");
    EXPECT_FALSE(fs::exists(target / report.setAside / "notes.txt"));
    EXPECT_TRUE(fs::exists(target / kLockFileName));
    EXPECT_EQ(soundGroupCount(target), 20);

    // A restore over the folder as it is now moves nothing aside.
    auto second = restore(archive, target, restoreOptions());
    ASSERT_TRUE(second.complete()) << second.message;
    EXPECT_EQ(second.setAside, "");
}

TEST_F(RestoreSafety, KilledRestoreIsCompletedWithTheSameFolderSetAside) {
    const fs::path archive = backups / "AM.ZIP";
    ASSERT_TRUE(backup(source, archive, backupOptions()).complete());
    for (const char* point : {"restore:committed", "restore:set-aside", "restore:moved"}) {
        SCOPED_TRACE(point);
        TempDir run;
        const fs::path target = run.path() / "target";
        makeDataDirectory(target, 3);
        writeFile(target / "SampleMap.dbf", "sample marker");
        ASSERT_TRUE(killedAt(point, [&](ArchiveTestHook hook) {
            RestoreOptions options = restoreOptions();
            options.testHook = std::move(hook);
            (void)restore(archive, target, options);
        }));
        ASSERT_TRUE(Database::open(target, testCipher()));
        EXPECT_FALSE(fs::exists(target / "SampleMap.dbf"));
        int asideFolders = 0;
        for (const auto& entry : fs::directory_iterator(target)) {
            if (entry.is_directory()) {
                ++asideFolders;
                EXPECT_TRUE(fs::exists(entry.path() / "SampleMap.dbf")) << entry.path();
                EXPECT_FALSE(fs::exists(entry.path() / "notes.txt"));
            }
        }
        EXPECT_EQ(asideFolders, 1);
        EXPECT_EQ(readFile(target / "notes.txt"), "kept with the data");
        EXPECT_EQ(soundGroupCount(target), 20);
    }
}

TEST_F(RestoreSafety, RefusalsNameTheirRealCause) {
    const std::string database = readFile(source / kDatabaseFileName);
    fs::create_directories(backups);
    // Two entries of one name: written under two names, one renamed in place.
    const fs::path twice = backups / "twice.zip";
    writeZip(twice, {{"nutri.dbc", database}, {"nutri.dbX", "other"}});
    std::string bytes = readFile(twice);
    for (std::size_t at = bytes.find("nutri.dbX"); at != std::string::npos;
         at = bytes.find("nutri.dbX", at)) {
        bytes[at + 8] = 'c';
    }
    writeFile(twice, bytes);
    const fs::path target = dir.path() / "target";
    makeDataDirectory(target, 3);
    auto refused = restore(twice, target, restoreOptions());
    EXPECT_EQ(refused.outcome, ArchiveOutcome::Damaged);
    EXPECT_TRUE(contains(refused.message, "two entries of the same name")) << refused.message;

    // A destination deeper than the engine opens: the folder is named, not
    // the archive.
    const fs::path archive = backups / "AM.ZIP";
    ASSERT_TRUE(backup(source, archive, backupOptions()).complete());
    fs::path deep = dir.path();
    while (deep.native().size() < 520) {
        deep /= std::string(60, 'd');
    }
    auto tooDeep = restore(archive, deep, restoreOptions());
    EXPECT_EQ(tooDeep.outcome, ArchiveOutcome::WriteFailed);
    EXPECT_TRUE(contains(tooDeep.message, "too long")) << tooDeep.message;
    EXPECT_FALSE(contains(tooDeep.message, "archive")) << tooDeep.message;
    EXPECT_FALSE(fs::exists(deep));
    fs::create_directories(deep);
    auto opened = Database::open(deep, testCipher());
    ASSERT_FALSE(opened);
    EXPECT_TRUE(contains(opened.error().message, "too long")) << opened.error().message;

    // A file of zero bytes in the database's place is no database under
    // another pass phrase.
    const fs::path zeros = dir.path() / "zeros";
    fs::create_directories(zeros);
    writeFile(zeros / kDatabaseFileName, std::string(64 * 1024, '\0'));
    auto zeroOpen = Database::open(zeros, testCipher());
    ASSERT_FALSE(zeroOpen);
    EXPECT_EQ(zeroOpen.error().code, ErrorCode::NotADatabase);
    EXPECT_TRUE(contains(zeroOpen.error().message, "not a database")) << zeroOpen.error().message;
    EXPECT_FALSE(contains(zeroOpen.error().message, "pass phrase")) << zeroOpen.error().message;
}

TEST_F(RestoreSafety, FullDiskNamesTheDatabaseFile) {
    pid_t pid = fork();
    if (pid == 0) {
        alarm(60);
        signal(SIGXFSZ, SIG_IGN);
        OpenOptions open;
        open.cipher = testCipher();
        auto c = Connection::open(source / kDatabaseFileName, open);
        const auto size = fs::file_size(source / kDatabaseFileName);
        rlimit limit{size + 4096, size + 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        auto insert =
            c->prepare("INSERT INTO foodgroups (id, parentid, name, image) VALUES (?, 0, ?, 5)");
        for (int i = 0; i < 200; ++i) {
            (void)insert->reset();
            (void)insert->bind(1, std::int64_t{1000 + i});
            (void)insert->bind(2, std::string_view(std::string(4000, 'f')));
            if (auto ran = insert->run(); !ran) {
                std::fprintf(stderr, "%s\n", ran.error().message.c_str());
                _exit(contains(ran.error().message, source.string()) ? 0 : 2);
            }
        }
        _exit(3);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(RestoreSafety, BackupRefusesAFolderWithMoreFilesThanARestoreTakes) {
    // One file more than an archive may hold besides "ZSF.TXT".
    const fs::path crowded = dir.path() / "crowded";
    makeDataDirectory(crowded, 1);
    for (int i = 0; i < 100000; ++i) {
        std::ofstream(crowded / ("f" + std::to_string(i)));
    }
    auto report = backup(crowded, backups / "crowded.zip", backupOptions());
    EXPECT_EQ(report.outcome, ArchiveOutcome::TooLarge) << report.message;
    EXPECT_TRUE(contains(report.message, "more than a restore takes")) << report.message;
    EXPECT_FALSE(fs::exists(backups / "crowded.zip"));
}

TEST_F(RestoreSafety, ABackupRemovesWhatKilledBackupsLeftInItsFolder) {
    fs::create_directories(backups);
    // Temporary files of ended processes writing other archives there.
    const fs::path stale = backups / ".OTHER.ZIP.999999999.almanor-tmp";
    writeFile(stale, std::string(4096, 's'));
    const fs::path live = backups / (".OTHER.ZIP." + std::to_string(getpid()) + ".almanor-tmp");
    writeFile(live, "of a run going on");
    ASSERT_TRUE(backup(source, backups / "AM.ZIP", backupOptions()).complete());
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(live));
}

TEST(LockFile, ASymbolicLinkIsRefusedAndItsTargetNeverMade) {
    TempDir dir;
    const fs::path target = dir.path() / "elsewhere";
    fs::create_symlink(target, dir.path() / kLockFileName);
    auto lock = UseLock::acquire(dir.path(), "", UseMode::Shared);
    ASSERT_FALSE(lock);
    EXPECT_TRUE(contains(lock.error().message, "symbolic link")) << lock.error().message;
    EXPECT_TRUE(contains(lock.error().message, dir.path().string())) << lock.error().message;
    EXPECT_FALSE(fs::exists(target));
}

TEST(LockFile, AReadOnlyFolderWithoutALockFileIsOpenForReading) {
    ALMANOR_SKIP_ON_SERVER("a folder's permissions");
    TempDir dir;
    const fs::path data = dir.path() / "data";
    makeDataDirectory(data, 4);
    fs::remove(data / kLockFileName);
    EXPECT_TRUE(almanor::testing::whileOnlyReading(data, [&] {
        auto shared = UseLock::acquire(data, "foodgroups", UseMode::Shared);
        auto exclusive = UseLock::acquire(data, "", UseMode::Exclusive);
        auto db = Database::open(data, testCipher());
        if (!shared || !db) {
            std::fprintf(stderr, "%s\n",
                         (!shared ? shared.error() : db.error()).describe().c_str());
        }
        return shared && !exclusive && db && rawGroupCount(data) == 4;
    }));
    EXPECT_FALSE(fs::exists(data / kLockFileName));
}
