/*
 * Backs up a small data directory into a zip, restores it elsewhere or over another one, and
 * compares files, row counts and outcomes. Hooks at named points let a forked child be killed or
 * stopped in mid-run, after which the parent looks at what lies on disk. Reading the database file
 * directly shows the state as it was left, while opening the directory normally completes or
 * discards an interrupted restore, so the order of such checks matters. The last tests cover the
 * proposed archive names and folders and the remembered location of the last backup.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <csignal>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "../testkit/engine_gtest.h"
#include "archive_testkit.h"
#include "data/archive.h"
#include "data/backuplocator.h"
#include "data/cleanup.h"
#include "data/database.h"
#include "data/datadir.h"
#include "data/encryption.h"
#include "data/upgrade.h"
#include "data/uselock.h"
#include "data/workspace.h"
#include "testdir.h"

using namespace almanor::data;
using almanor::testing::TempDir;
using namespace almanor::testing::archive;
namespace fs = std::filesystem;

namespace {

// Prepares a source of 20 food groups with one file that belongs in a backup and one log that is
// left out by default. The backups folder is only named here, not created, so the first backup has
// to make it. Targets in the tests hold 3 groups, which lets a row count tell old data from
// restored data.
class Archive : public ::testing::Test {
  protected:
    void SetUp() override {
        ALMANOR_SKIP_ON_SERVER("the archive of a folder's files, compared byte for byte");
        source = dir.path() / "data";
        backups = dir.path() / "backups";
        makeDataDirectory(source, 20);
        writeFile(source / "notes.txt", "kept with the data");
        writeFile(source / "ERRORS.LOG", "a log line");
    }
    TempDir dir;
    fs::path source;
    fs::path backups;
};

}  // namespace

TEST_F(Archive, RoundTripGivesIdenticalFilesAndTheOrigin) {
    const fs::path archive = backups / "AM01012027.ZIP";
    std::vector<std::string> added;
    BackupOptions options = backupOptions();
    int completed = 0;
    // Collects the names as they are reported, to be compared with the archive's own list, and
    // counts the completions, since exactly one is expected for a run.
    options.observer = [&](const ArchiveEvent& e) {
        if (e.kind == ArchiveEvent::Kind::File) {
            added.push_back(e.name);
        }
        if (e.kind == ArchiveEvent::Kind::Completed) {
            ++completed;
            EXPECT_EQ(e.skipped, 0);
        }
    };
    ASSERT_TRUE(UseLock::acquire(source, "", UseMode::Shared));  // creates nutri.lck, released
    auto report = backup(source, archive, options);
    ASSERT_TRUE(report.complete()) << report.message;
    EXPECT_EQ(completed, 1);

    auto names = entryNames(archive);
    // The lock file and ERRORS.LOG are left out, and ZSF.TXT, which records the folder of origin,
    // comes last.
    EXPECT_EQ(names, (std::vector<std::string>{"notes.txt", "nutri.dbc", "ZSF.TXT"}));
    EXPECT_EQ(added, names);
    // A completed backup notes its archive in the source folder, and this reads the note back.
    EXPECT_EQ(lastBackupFile(source, kPass), archive);
    // Nothing of the run is left beside the archive.
    EXPECT_EQ(snapshot(backups).size(), 1u);

    const fs::path elsewhere = dir.path() / "restored";
    auto restored = restore(archive, elsewhere, restoreOptions());
    ASSERT_TRUE(restored.complete()) << restored.message;
    for (const char* name : {"nutri.dbc", "notes.txt", "ZSF.TXT"}) {
        EXPECT_EQ(readFile(elsewhere / name), readFile(source / name)) << name;
    }
    EXPECT_FALSE(fs::exists(elsewhere / "ERRORS.LOG"));
    // Looked at before the groups are counted, because counting opens the directory, and opening
    // would itself clear away what a restore had left.
    EXPECT_FALSE(fs::exists(elsewhere / kRestoreStagingFolder));
    EXPECT_EQ(soundGroupCount(elsewhere), 20);

    const std::string origin = archiveSourceFolder(archive, kPass);
    // The origin is still the folder that was backed up, although the archive has since been
    // restored somewhere else.
    EXPECT_EQ(origin, folderInfoText(source));
    EXPECT_TRUE(samePath(origin, source));
    EXPECT_FALSE(samePath(origin, elsewhere));
}

TEST_F(Archive, LogFilesOnRequestAndNeverTheArchiveItself) {
    const fs::path inside = source / "AM01012027.ZIP";
    BackupOptions options = backupOptions();
    options.includeLogFiles = true;
    // The archive lies in the very folder it is made from, so the second run finds it among the
    // files to add.
    ASSERT_TRUE(backup(source, inside, options).complete());
    // A second backup to the same name inside the folder leaves the old archive out.
    auto again = backup(source, inside, options);
    ASSERT_TRUE(again.complete()) << again.message;
    auto names = entryNames(inside);
    // BFLoc.txt was written by the first backup and is therefore part of the second. The archive's
    // own name is absent.
    EXPECT_EQ(names, (std::vector<std::string>{"BFLoc.txt", "ERRORS.LOG", "notes.txt", "nutri.dbc",
                                               "ZSF.TXT"}));
}

TEST_F(Archive, BackupRefusesWhileTheDatabaseIsInUseAndKeepsTheOldArchive) {
    const fs::path archive = backups / "AM.ZIP";
    ASSERT_TRUE(backup(source, archive, backupOptions()).complete());
    const std::string before = readFile(archive);
    {
        // A shared holder is enough to keep both runs out, as each needs the directory to itself.
        // The block releases the hold before the old archive is compared.
        auto held = UseLock::acquire(source, "nutridat", UseMode::Shared);
        ASSERT_TRUE(held);
        auto report = backup(source, archive, backupOptions());
        EXPECT_EQ(report.outcome, ArchiveOutcome::InUse);
        EXPECT_NE(report.message.find("in use"), std::string::npos);
        auto restored = restore(archive, source, restoreOptions());
        EXPECT_EQ(restored.outcome, ArchiveOutcome::InUse);
    }
    EXPECT_EQ(readFile(archive), before);
}

TEST_F(Archive, BackupToAnUnwritablePlaceFailsClearly) {
    // A plain file where a folder is needed stops the superuser too, which a folder without write
    // permission would not.
    writeFile(dir.path() / "plainfile", "x");
    auto report = backup(source, dir.path() / "plainfile" / "AM.ZIP", backupOptions());
    EXPECT_EQ(report.outcome, ArchiveOutcome::WriteFailed);
    EXPECT_FALSE(report.message.empty());
    // A failed backup must not be remembered as the last one, or a later restore would be offered
    // an archive that does not exist.
    EXPECT_FALSE(fs::exists(source / kBackupLocationFileName));

    auto missing = backup(dir.path() / "nowhere", backups / "AM.ZIP", backupOptions());
    EXPECT_EQ(missing.outcome, ArchiveOutcome::SourceMissing);
}

TEST_F(Archive, RegistrationIsPausedAndAlwaysRestored) {
    EncryptionRegistry registry;
    registry.registerPattern(source / "*.*", std::string(kPass));
    BackupOptions options = backupOptions();
    options.registry = &registry;
    bool pausedDuringRun = false;
    // The hook runs inside the backup, so it sees the registry as it is while the archive is being
    // made. The result goes into a flag because the check has to be made at that moment.
    options.testHook = [&](std::string_view point) {
        if (point == "backup:written") {
            pausedDuringRun = !registry.isRegistered(source / "*.*");
        }
    };
    ASSERT_TRUE(backup(source, backups / "AM.ZIP", options).complete());
    EXPECT_TRUE(pausedDuringRun);
    EXPECT_TRUE(registry.isRegistered(source / "*.*"));

    // With the directory held, the restore ends early as InUse. The pass phrase must be registered
    // after this way out as well as after success.
    auto held = UseLock::acquire(source, "", UseMode::Shared);
    ASSERT_TRUE(held);
    RestoreOptions restoring = restoreOptions();
    restoring.registry = &registry;
    EXPECT_EQ(restore(backups / "AM.ZIP", source, restoring).outcome, ArchiveOutcome::InUse);
    EXPECT_EQ(registry.passPhraseFor(source / "nutri.dbc"), std::string(kPass));
}

TEST_F(Archive, RestoreReplacesTheDirectoryAndDropsStaleJournals) {
    const fs::path archive = backups / "AM.ZIP";
    ASSERT_TRUE(backup(source, archive, backupOptions()).complete());
    const fs::path target = dir.path() / "target";
    makeDataDirectory(target, 3);
    // SQLite finds these side files by the database's name alone, so old ones left in place could
    // be taken as belonging to the restored file.
    writeFile(target / "nutri.dbc-wal", "stale log of the old database");
    writeFile(target / "nutri.dbc-shm", "stale index");
    writeFile(target / "nutri.dbc-journal", "stale journal");

    bool verified = false;
    RestoreOptions options = restoreOptions();
    // The callback is given the folder that was restored into, and its answer comes back in the
    // report as structureValid.
    options.verify = [&](const fs::path& restoredDir) {
        verified = samePath(restoredDir, target);
        return true;
    };
    auto report = restore(archive, target, options);
    ASSERT_TRUE(report.complete()) << report.message;
    EXPECT_TRUE(verified);
    EXPECT_EQ(report.structureValid, true);
    for (const char* side : {"nutri.dbc-wal", "nutri.dbc-shm", "nutri.dbc-journal"}) {
        EXPECT_FALSE(fs::exists(target / side)) << side;
    }
    EXPECT_EQ(soundGroupCount(target), 20);
}

// Each case writes one faulty archive and names the outcome it must give. All are restored over
// the same target, whose files have to stay as they were, so no case can hide behind the damage of
// an earlier one.
TEST_F(Archive, BadArchivesLeaveTheDirectoryByteIdentical) {
    const fs::path good = backups / "good.zip";
    ASSERT_TRUE(backup(source, good, backupOptions()).complete());
    const std::string goodBytes = readFile(good);
    const fs::path target = dir.path() / "target";
    makeDataDirectory(target, 3);
    // Without this the first restore would create the lock file itself, and the snapshots would
    // differ for a reason that has nothing to do with the archive.
    ASSERT_TRUE(UseLock::acquire(target, "", UseMode::Shared));  // the lock file exists
    const auto before = snapshot(target);
    // The real database goes into the cases with a bad entry name, so that the entry and not the
    // database is the reason for the refusal.
    const std::string database = readFile(source / "nutri.dbc");

    struct Case {
        std::string name;
        std::function<void(const fs::path&)> make;
        ArchiveOutcome expected;
    };
    std::vector<Case> cases = {
        {"truncated",
         [&](const fs::path& f) { writeFile(f, goodBytes.substr(0, goodBytes.size() / 2)); },
         ArchiveOutcome::PrematureEnd},
        {"bad CRC",
         [&](const fs::path& f) {
             // The database entry is stored: flip one byte in its data.
             std::string bytes = goodBytes;
             // XOR with a value other than zero changes the byte whatever it held, for example
             // 0x41 becomes 0x14, while the recorded checksum stays that of the old data.
             bytes[2000] = static_cast<char>(bytes[2000] ^ 0x55);
             writeFile(f, bytes);
         },
         ArchiveOutcome::Damaged},
        {"not a zip", [&](const fs::path& f) { writeFile(f, std::string(5000, 'x')); },
         ArchiveOutcome::CannotOpen},
        {"empty", [&](const fs::path& f) { writeZip(f, {}); }, ArchiveOutcome::EmptyArchive},
        {"not ours",
         [&](const fs::path& f) {
             // A sound zip, but without nutri.dbc it is not taken for a backup.
             writeZip(f, {{"readme.txt", "hello"}});
         },
         ArchiveOutcome::NotOurs},
        {"parent escape",
         [&](const fs::path& f) {
             // The good database comes first, so the refusal must also hold back entries that
             // would be acceptable by themselves.
             writeZip(f, {{"nutri.dbc", database}, {"../evil.txt", "x"}});
         },
         ArchiveOutcome::UnsafeEntry},
        {"absolute",
         [&](const fs::path& f) {
             writeZip(f, {{"nutri.dbc", database}, {"/tmp/evil", "x"}});
         },
         ArchiveOutcome::UnsafeEntry},
        {"drive letter",
         [&](const fs::path& f) {
             // This name has no slash, so a check for path separators alone would let it pass.
             writeZip(f, {{"nutri.dbc", database}, {"C:evil", "x"}});
         },
         ArchiveOutcome::UnsafeEntry},
        {"symbolic link",
         [&](const fs::path& f) {
             // The content of a link entry is the path it points to, and the last argument marks
             // the entry of that name as a link.
             writeZip(f, {{"nutri.dbc", database}, {"link", "/etc/passwd"}}, "link");
         },
         ArchiveOutcome::UnsafeEntry},
        {"sub-folder",
         [&](const fs::path& f) {
             // The database counts only at the top level of the archive, even when its content is
             // good.
             writeZip(f, {{"data/nutri.dbc", database}});
         },
         ArchiveOutcome::NotOurs},
        {"not a database",
         [&](const fs::path& f) {
             // Name and checksum are both right here, so only trying the content as a database can
             // reveal the fault.
             writeZip(f, {{"nutri.dbc", std::string(8192, 'z')}});
         },
         ArchiveOutcome::BadDatabase},
        {"zip bomb",
         [&](const fs::path& f) {
             writeZip(f, {{"nutri.dbc", std::string(4096, 'a')}});
             // Claim 1 TB for the entry in both headers.
             std::string bytes = readFile(f);
             // This is 4294967280 bytes, just below 0xFFFFFFFF, the value by which the zip format
             // sends a reader to a 64-bit size field.
             const std::uint32_t huge = 0xFFFFFFF0u;
             // Writes the number with its lowest byte first, as zip headers store it: F0 FF FF FF
             // from the given position on.
             auto patch = [&](std::size_t at) {
                 for (int i = 0; i < 4; ++i) {
                     bytes[at + static_cast<std::size_t>(i)] =
                         static_cast<char>((huge >> (8 * i)) & 0xFF);
                 }
             };
             patch(22);  // local header: uncompressed size
             // The central directory repeats the size of each entry, and its header is found by
             // its signature. Both places are changed so that the two headers agree.
             std::size_t central = bytes.find(std::string("PK\x01\x02", 4));
             ASSERT_NE(central, std::string::npos);
             patch(central + 24);
             writeFile(f, bytes);
         },
         ArchiveOutcome::TooLarge},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The file is named after the case, and truncated.zip is used once more after the loop.
        const fs::path bad = backups / (c.name + ".zip");
        c.make(bad);
        auto report = restore(bad, target, restoreOptions());
        EXPECT_EQ(report.outcome, c.expected) << report.message;
        EXPECT_FALSE(report.message.empty());
        // A staging folder left behind would show up here too, since the snapshot lists folders by
        // name.
        EXPECT_EQ(snapshot(target), before);
    }

    // A database under another pass phrase is refused too.
    RestoreOptions otherKey = restoreOptions();
    otherKey.cipher->passPhrase = "another";
    EXPECT_EQ(restore(good, target, otherKey).outcome, ArchiveOutcome::BadDatabase);
    EXPECT_EQ(snapshot(target), before);
    // A missing destination that the restore created is gone again.
    EXPECT_EQ(restore(backups / "truncated.zip", dir.path() / "fresh", restoreOptions()).outcome,
              ArchiveOutcome::PrematureEnd);
    // The target did not exist before this restore, so undoing the run includes removing the
    // folder itself.
    EXPECT_FALSE(fs::exists(dir.path() / "fresh"));
}

TEST_F(Archive, ReferenceFolderArchiveNeverReplacesTheData) {
    const fs::path reference = dir.path() / "reference";
    InitOptions init;
    // The directory is made with the reference schema, so its archive is sound and complete but
    // holds another kind of database.
    init.schema = &referenceSchema();
    ASSERT_TRUE(initDirectory(reference, init));
    const fs::path archive = backups / "reference.zip";
    ASSERT_TRUE(backup(reference, archive, backupOptions()).complete());
    const fs::path target = dir.path() / "target";
    makeDataDirectory(target, 3);
    const auto before = snapshot(target);
    auto report = restore(archive, target, restoreOptions());
    EXPECT_FALSE(report.complete());
    // The message has to say what the archive holds, because its backup ran without any error.
    EXPECT_NE(report.message.find("reference data"), std::string::npos) << report.message;
    EXPECT_EQ(snapshot(target), before);
    EXPECT_EQ(soundGroupCount(target), 3);
}

TEST_F(Archive, OriginIsUnknownWithoutFolderFile) {
    const fs::path archive = backups / "foreign.zip";
    // No backup has run in this test, so the folder has to be made by hand before a zip can be
    // written into it.
    fs::create_directories(backups);
    writeZip(archive, {{"nutri.dbc", readFile(source / "nutri.dbc")}});
    EXPECT_EQ(archiveSourceFolder(archive, kPass), kUnknownSource);
    EXPECT_EQ(archiveSourceFolder(backups / "missing.zip", kPass), kUnknownSource);
    // The entry is found in spite of its lower-case name, and plain text is accepted as it stands.
    // The database content "x" shows that the origin is read without opening the database.
    writeZip(archive, {{"nutri.dbc", "x"}, {"zsf.txt", "/plain/folder/"}});
    EXPECT_EQ(archiveSourceFolder(archive, kPass), "/plain/folder/");
}

TEST_F(Archive, KilledBackupLeavesTheOldArchive) {
    const fs::path archive = backups / "AM.ZIP";
    ASSERT_TRUE(backup(source, archive, backupOptions()).complete());
    const std::string old = readFile(archive);
    {
        // One more group makes 21, so a count tells the new archive from the old one with 20. The
        // block closes the database, because the backups below need it to themselves.
        auto db = Database::open(source, testCipher());
        ASSERT_TRUE(db);
        ASSERT_TRUE((*db)->connection().exec(
            "INSERT INTO foodgroups (id, parentid, name, image) VALUES (99, 0, 'New', 5)"));
    }
    for (const char* point :
         {"backup:writing", "backup:written", "backup:verified", "backup:renamed"}) {
        SCOPED_TRACE(point);
        // SIGKILL gives the child no chance to tidy up, so the files are left just as they were at
        // that point.
        ASSERT_TRUE(killedAt(point, [&](ArchiveTestHook hook) {
            BackupOptions options = backupOptions();
            options.testHook = std::move(hook);
            (void)backup(source, archive, options);
        }));
        // Dropping the 7 characters of "backup:" gives folder names such as check-writing, one for
        // each point.
        const fs::path check = dir.path() / ("check-" + std::string(point).substr(7));
        auto restored = restore(archive, check, restoreOptions());
        ASSERT_TRUE(restored.complete()) << restored.message;
        const std::int64_t groups = soundGroupCount(check);
        // Only the rename puts the new archive in place. At the earlier points the old one must
        // still be there, byte for byte.
        if (std::string_view(point) == "backup:renamed") {
            EXPECT_EQ(groups, 21);
        } else {
            EXPECT_EQ(readFile(archive), old);
            EXPECT_EQ(groups, 20);
        }
        // The exclusive use died with the process.
        EXPECT_TRUE(UseLock::acquire(source, "", UseMode::Exclusive));
        // Puts the old archive back, so that each point starts from 20 groups even after a rename
        // has replaced it.
        writeFile(archive, old);
    }
    // The next backup clears what the killed ones left beside the archive.
    ASSERT_TRUE(backup(source, archive, backupOptions()).complete());
    // The one entry counted is the archive itself.
    EXPECT_EQ(snapshot(backups).size(), 1u);
}

TEST_F(Archive, FullDiskLeavesTheOldArchiveAndTheDirectory) {
    const fs::path archive = backups / "AM.ZIP";
    ASSERT_TRUE(backup(source, archive, backupOptions()).complete());
    const std::string old = readFile(archive);
    // The archive must be well above the 16 KiB limit below, or the child could finish without
    // ever meeting it.
    ASSERT_GT(old.size(), 32u * 1024);
    // A child whose files cannot grow beyond 16 KiB meets a full disk.
    auto onFullDisk = [](auto body) {
        pid_t pid = fork();
        if (pid == 0) {
            alarm(60);
            // By default this signal ends the process when a file outgrows its limit. Ignored, it
            // lets the write fail with an error that the code under test can report.
            signal(SIGXFSZ, SIG_IGN);
            rlimit limit{16 * 1024, 16 * 1024};
            setrlimit(RLIMIT_FSIZE, &limit);
            // The outcome travels back as the exit status, 0 for the expected one. _exit leaves
            // without running the test program's own exit handlers in the child.
            _exit(body() == ArchiveOutcome::WriteFailed ? 0 : 1);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    };
    EXPECT_TRUE(onFullDisk([&] { return backup(source, archive, backupOptions()).outcome; }));
    EXPECT_EQ(readFile(archive), old);

    const fs::path target = dir.path() / "target";
    makeDataDirectory(target, 3);
    // The lock file has to exist before the snapshot, or its creation by the restore would count
    // as a change.
    ASSERT_TRUE(UseLock::acquire(target, "", UseMode::Shared));
    const auto before = snapshot(target);
    EXPECT_TRUE(onFullDisk([&] { return restore(archive, target, restoreOptions()).outcome; }));
    EXPECT_EQ(snapshot(target), before);
}

TEST_F(Archive, KilledRestoreLeavesTheOldOrTheNewDirectory) {
    const fs::path archive = backups / "AM.ZIP";
    ASSERT_TRUE(backup(source, archive, backupOptions()).complete());
    // Tells whether the restore had passed its commit mark at the named point. Before it the next
    // opening goes back to the old state, from it onward the opening goes forward to the new one.
    struct Point {
        const char* name;
        bool committed;
    };
    for (Point point : {Point{"restore:extracted", false}, Point{"restore:checked", false},
                        Point{"restore:committed", true}, Point{"restore:moved", true},
                        Point{"restore:journals-removed", true}, Point{"restore:swapped", true}}) {
        SCOPED_TRACE(point.name);
        const fs::path target = dir.path() / "target";
        // A fresh target each round keeps the work of one interrupted run from reaching the next.
        fs::remove_all(target);
        makeDataDirectory(target, 3);
        writeFile(target / "notes.txt", "old notes");
        ASSERT_TRUE(killedAt(point.name, [&](ArchiveTestHook hook) {
            RestoreOptions options = restoreOptions();
            options.testHook = std::move(hook);
            (void)restore(archive, target, options);
        }));
        // Straight after the kill the file in place is a sound database, old or new.
        const std::int64_t groups = rawGroupCount(target);
        // Which of the two it is depends on how far the files had been moved. What matters is that
        // the database is whole, as the raw count gives -1 for one that fails its integrity check.
        EXPECT_TRUE(groups == 3 || groups == 20) << groups;
        EXPECT_TRUE(restoreLeftWork(target));
        // Opening the directory for use finishes or discards the interrupted run.
        EXPECT_EQ(soundGroupCount(target), point.committed ? 20 : 3);
        // The other files must follow the same decision as the database, so that old and new are
        // never mixed.
        EXPECT_EQ(readFile(target / "notes.txt"),
                  point.committed ? "kept with the data" : "old notes");
        EXPECT_FALSE(restoreLeftWork(target));
        EXPECT_TRUE(leftNoWorkFiles(target));
        // Nothing is left to do for the next run.
        ASSERT_TRUE(recoverInterruptedRestore(target));
        // Recovering a second time must change nothing, so the count is the same as before.
        EXPECT_EQ(soundGroupCount(target), point.committed ? 20 : 3);
    }
}

TEST_F(Archive, EveryWayOfOpeningCompletesAKilledRestore) {
    const fs::path archive = backups / "AM.ZIP";
    ASSERT_TRUE(backup(source, archive, backupOptions()).complete());
    const fs::path target = dir.path() / "target";
    using Opener = std::function<Status(const fs::path&)>;
    // Each opener reduces its result to a Status so that one loop can treat them alike. What it
    // opened is closed again on return, before the files are looked at.
    const std::vector<std::pair<const char*, Opener>> openers = {
        {"database",
         [](const fs::path& d) -> Status {
             auto db = Database::open(d, testCipher());
             return db ? Status{} : Status{db.error()};
         }},
        {"workspace",
         [](const fs::path& d) -> Status {
             auto ws = Workspace::open(d, testCipher());
             return ws ? Status{} : Status{ws.error()};
         }},
        {"structure verification",
         [](const fs::path& d) -> Status {
             auto report = verifyStructures(d, testCipher());
             return report ? Status{} : Status{report.error()};
         }},
        {"cleanup",
         [](const fs::path& d) -> Status {
             auto cleanup = Cleanup::open(d, testCipher());
             return cleanup ? Status{} : Status{cleanup.error()};
         }},
    };
    for (const auto& [name, open] : openers) {
        SCOPED_TRACE(name);
        fs::remove_all(target);
        makeDataDirectory(target, 3);
        writeFile(target / "notes.txt", "old notes");
        // Killed half way: the notes are new, the database still the old one.
        ASSERT_TRUE(killedAt("restore:moved", [&](ArchiveTestHook hook) {
            RestoreOptions options = restoreOptions();
            options.testHook = std::move(hook);
            (void)restore(archive, target, options);
        }));
        // The raw count leaves the interrupted restore as it is. The normal count would open the
        // directory and finish the work before the opener under test got its turn.
        ASSERT_EQ(rawGroupCount(target), 3);
        auto opened = open(target);
        ASSERT_TRUE(opened) << opened.error().describe();
        EXPECT_FALSE(restoreLeftWork(target));
        // Again read directly from the file, which proves that the opener completed the restore
        // and not the check.
        EXPECT_EQ(rawGroupCount(target), 20);
        EXPECT_EQ(readFile(target / "notes.txt"), "kept with the data");
    }
}

// Whether leftover work is abandoned or still going on cannot be told from the files alone, so
// here the restoring process is stopped but alive, and opening must refuse instead of recovering.
TEST_F(Archive, OpeningNeverTouchesARestoreThatIsRunning) {
    const fs::path archive = backups / "AM.ZIP";
    ASSERT_TRUE(backup(source, archive, backupOptions()).complete());
    const fs::path target = dir.path() / "target";
    // Paused with files staged but not yet committed, and after the commit mark.
    for (const char* point : {"restore:extracted", "restore:committed", "restore:moved"}) {
        SCOPED_TRACE(point);
        fs::remove_all(target);
        makeDataDirectory(target, 3);
        const pid_t pid = stoppedAt(point, [&](ArchiveTestHook hook) {
            RestoreOptions options = restoreOptions();
            options.testHook = std::move(hook);
            // Leaving from inside the body carries the restore's result out as the exit status.
            // The helper would otherwise exit with 0 whatever the outcome was.
            _exit(restore(archive, target, options).complete() ? 0 : 1);
        });
        // The helper gives -1 when the child ended without stopping, and sending a signal to -1
        // later would reach far more than one process.
        ASSERT_GT(pid, 0);
        const auto before = snapshot(target);
        // A snapshot does not descend into sub-folders, so the staged files need one of their own.
        const auto staged = snapshot(target / kRestoreStagingFolder);

        auto opened = Database::open(target, testCipher());
        ASSERT_FALSE(opened);
        EXPECT_EQ(opened.error().code, ErrorCode::InUse);
        EXPECT_NE(opened.error().message.find(target.string()), std::string::npos)
            << opened.error().message;
        // The message names both the directory and the staging folder, so a user can see where the
        // unfinished restore lies.
        EXPECT_NE(opened.error().message.find(std::string(kRestoreStagingFolder)),
                  std::string::npos);
        auto cleanup = Cleanup::open(target, testCipher());
        ASSERT_FALSE(cleanup);
        EXPECT_EQ(cleanup.error().code, ErrorCode::InUse);
        EXPECT_EQ(snapshot(target), before);
        EXPECT_EQ(snapshot(target / kRestoreStagingFolder), staged);

        // The restore goes on to its end undisturbed.
        ASSERT_TRUE(resumedToTheEnd(pid));
        EXPECT_EQ(soundGroupCount(target), 20);
        EXPECT_TRUE(leftNoWorkFiles(target));
    }
}

// ---- the backup locator ----

TEST(BackupLocator, ProposedNamesTakeTheNextFreeLetter) {
    TempDir dir;
    const auto date = std::chrono::year_month_day{std::chrono::year{2026}, std::chrono::month{12},
                                                  std::chrono::day{3}};
    // The name is built from day, month and year with leading zeros: 3 December 2026 gives
    // 03122026.
    EXPECT_EQ(proposedArchiveName(dir.path(), date), dir.path() / "AM03122026.ZIP");
    // A lower-case name counts as taken as well, and an empty file is enough because only its
    // presence matters.
    writeFile(dir.path() / "am03122026.zip", "");
    writeFile(dir.path() / "AM03122026a.ZIP", "");
    EXPECT_EQ(proposedArchiveName(dir.path(), date), dir.path() / "AM03122026b.ZIP");
    for (char c = 'b'; c <= 'z'; ++c) {
        writeFile(dir.path() / ("AM03122026" + std::string(1, c) + ".ZIP"), "");
    }
    // The letters a to z stand for the numbers 1 to 26, so once they are used up the count goes on
    // with _27.
    EXPECT_EQ(proposedArchiveName(dir.path(), date), dir.path() / "AM03122026_27.ZIP");
}

TEST(BackupLocator, UsersFolderIsTheFirstMissingOrEmptyOne) {
    TempDir dir;
    fs::create_directories(dir.path() / "Backups/User/DataA");
    writeFile(dir.path() / "Backups/User/DataA/old.zip", "x");
    // DataB exists but is empty, so it is proposed. Once it holds a file the choice moves on to
    // DataC.
    fs::create_directories(dir.path() / "Backups/User/DataB");
    EXPECT_EQ(proposedBackupFolder(dir.path()), dir.path() / "Backups/User/DataB");
    writeFile(dir.path() / "Backups/User/DataB/old.zip", "x");
    EXPECT_EQ(proposedBackupFolder(dir.path()), dir.path() / "Backups/User/DataC");
    // The call also creates the folder it proposes, as nothing else in this test makes DataC.
    EXPECT_TRUE(fs::is_directory(dir.path() / "Backups/User/DataC"));
}

TEST(BackupLocator, LocationFileEncipheredOrPlainAndOnlyForExistingArchives) {
    TempDir dir;
    const fs::path archive = dir.path() / "AM.ZIP";
    writeFile(archive, "zip");
    ASSERT_TRUE(writeBackupLocation(archive, dir.path(), kPass));
    // The prefix marks the enciphered form, and the plain form tried further down starts with TO:
    // instead.
    EXPECT_EQ(readFile(dir.path() / "BFLoc.txt").rfind("AM1:", 0), 0u);  // not in the clear
    EXPECT_EQ(lastBackupFile(dir.path(), kPass), archive);
    // A wrong pass phrase gives no location at all, not a garbled path.
    EXPECT_EQ(lastBackupFile(dir.path(), "wrong"), std::nullopt);
    const auto date = std::chrono::year_month_day{std::chrono::year{2027}, std::chrono::month{1},
                                                  std::chrono::day{15}};
    // The new backup is proposed beside the last one, with a name for the given date, and not in a
    // folder under "top".
    EXPECT_EQ(defaultBackupFile(dir.path(), dir.path() / "top", kPass, date),
              dir.path() / "AM15012027.ZIP");
    EXPECT_EQ(defaultRestoreFile(dir.path(), dir.path() / "top", kPass), archive);

    writeFile(dir.path() / "BFLoc.txt", "TO:" + archive.string());
    EXPECT_EQ(lastBackupFile(dir.path(), kPass), archive);
    // The location file still names the archive, but a path that no longer exists is not offered.
    fs::remove(archive);
    EXPECT_EQ(lastBackupFile(dir.path(), kPass), std::nullopt);
    // With no last archive to offer, the proposal falls back to the first user folder under "top",
    // given as a folder and not as a file.
    EXPECT_EQ(defaultRestoreFile(dir.path(), dir.path() / "top", kPass),
              fs::path(folderInfoText(dir.path() / "top/Backups/User/DataA")));
}
