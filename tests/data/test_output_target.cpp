// The output rule: which targets an output may replace, and that only a
// complete output replaces the old file (the backup archive among them).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "data/archive.h"
#include "data/database.h"
#include "data/output_target.h"
#include "testdir.h"

using namespace almanor::data;
using almanor::testing::TempDir;
namespace fs = std::filesystem;

namespace {

// A file that cannot be opened reads as an empty string, so a missing file and an empty one look
// the same here.
std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeFile(const fs::path& file, std::string_view content) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

// Used both to create the database and in the backup options, so the two carry the same pass
// phrase and iteration count.
CipherSettings testCipher() {
    CipherSettings c;
    c.passPhrase = "output pass";
    c.kdfIterations = 4000;
    return c;
}

// A data folder with a database file and a notes file, and a folder beside it
// for outputs.
class OutputTarget : public ::testing::Test {
  protected:
    // Tests pass data as the kept folder, while out has no protection of its own. The files are
    // plain text; no test of this fixture opens them as a database.
    void SetUp() override {
        data = tmp.path() / "data";
        out = tmp.path() / "out";
        fs::create_directories(data);
        fs::create_directories(out);
        writeFile(data / "nutri.dbc", "the database");
        writeFile(data / "notes.txt", "notes");
    }
    TempDir tmp;
    fs::path data;
    fs::path out;
};

TEST_F(OutputTarget, RefusesEveryTargetThatIsNoPlainFileOutsideTheKeptFolders) {
    // Opening a pipe for writing blocks until a reader comes, so a check that opened its target
    // would hang here.
    ASSERT_EQ(::mkfifo((out / "pipe").c_str(), 0600), 0);
    fs::create_directory_symlink(data, out / "data-link");
    fs::create_symlink(data / "nutri.dbc", out / "db-link.pdf");
    // Unlike the symbolic link, a hard link has no path that leads back to data: its own path lies
    // in out, and only the file itself shows that it is shared.
    fs::create_hard_link(data / "nutri.dbc", out / "db-hard.pdf");
    // The link's goal does not exist, so writing through it would create a file under another name
    // than the one asked for.
    fs::create_symlink(out / "missing.pdf", out / "dangling.pdf");
    fs::create_directory(out / "folder.pdf");
    struct Case {
        fs::path target;
        std::string named;  // what the message says
    };
    // The message has to name the target as the caller gave it, so a link appears under its own
    // name and not under that of the file behind it.
    const std::vector<Case> refused{
        {data / "nutri.dbc", "nutri.dbc"},
        {data / "sub" / ".." / "notes.txt", "notes.txt"},
        {out / "data-link" / "nutri.dbc", "nutri.dbc"},
        {out / "db-link.pdf", "db-link.pdf"},
        {out / "db-hard.pdf", "db-hard.pdf"},
        {out / "dangling.pdf", "dangling.pdf"},
        {out / "pipe", "pipe"},
        {"/dev/null", "/dev/null"},
        {out / "folder.pdf", "folder.pdf"},
        {out, "out"},
        {fs::path(), ""},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.target.string());
        auto checked = checkOutputTarget(c.target, {data});
        ASSERT_FALSE(checked);
        EXPECT_EQ(checked.error().code, ErrorCode::InvalidArgument);
        EXPECT_NE(checked.error().message.find(c.named), std::string::npos)
            << checked.error().message;
        // begin must refuse the same targets as the check, before it gives out a temporary file.
        EXPECT_FALSE(OutputFile::begin(c.target, {data}));
    }
    EXPECT_EQ(readFile(data / "nutri.dbc"), "the database");
    EXPECT_TRUE(fs::is_fifo(out / "pipe"));
}

TEST_F(OutputTarget, TakesNewNamesPlainFilesAndWhatALinkLeadsTo) {
    writeFile(out / "old.pdf", "old");
    fs::create_symlink(out / "old.pdf", out / "link.pdf");
    // The answer is a resolved path. The temporary folder may itself lie behind a link, so the
    // expected side goes through canonical too.
    EXPECT_EQ(*checkOutputTarget(out / "new.pdf", {data}), fs::canonical(out) / "new.pdf");
    EXPECT_EQ(*checkOutputTarget(out / "old.pdf", {data}), fs::canonical(out) / "old.pdf");
    // A link to a plain file outside data is followed: the output would replace old.pdf and not
    // the link.
    EXPECT_EQ(*checkOutputTarget(out / "link.pdf", {data}), fs::canonical(out) / "old.pdf");
    // In the data folder: a new name, and an earlier output (by its first bytes).
    writeFile(data / "earlier.pdf", "%PDF-1.4 an earlier report");
    writeFile(data / "earlier.zip", std::string("PK\x03\x04 an earlier archive", 22));
    writeFile(data / "renamed.pdf", "a table that was renamed");
    for (const char* name : {"new.pdf", "earlier.pdf", "earlier.zip"}) {
        EXPECT_TRUE(checkOutputTarget(data / name, {data})) << name;
    }
    // The ending alone does not make an earlier output: the content does not begin as a PDF does,
    // so the file is kept from being replaced.
    EXPECT_FALSE(checkOutputTarget(data / "renamed.pdf", {data}));
    // Without kept folders the data folder is a folder like any other.
    EXPECT_TRUE(checkOutputTarget(data / "new.pdf", {}));
}

TEST_F(OutputTarget, OnlyACommittedOutputReplacesTheOldFile) {
    writeFile(out / "report.pdf", "old");
    {
        auto output = OutputFile::begin(out / "report.pdf", {data});
        ASSERT_TRUE(output) << output.error().message;
        writeFile(output->temporary(), "half");
        // A rename replaces a file in one step only within one file system, which the shared
        // folder provides for.
        EXPECT_EQ(output->temporary().parent_path(), output->target().parent_path());
    }  // dropped: the temporary file goes, the old file stays
    EXPECT_EQ(readFile(out / "report.pdf"), "old");
    EXPECT_EQ(fs::directory_iterator(out)->path().filename(), "report.pdf");

    auto empty = OutputFile::begin(out / "report.pdf", {data});
    ASSERT_TRUE(empty);
    // An output without content must not count as complete, or a failed writer would wipe out the
    // old report.
    EXPECT_FALSE(empty->commit());  // nothing was written
    EXPECT_EQ(readFile(out / "report.pdf"), "old");

    auto output = OutputFile::begin(out / "report.pdf", {data});
    ASSERT_TRUE(output);
    writeFile(output->temporary(), "new");
    ASSERT_TRUE(output->commit());
    EXPECT_EQ(readFile(out / "report.pdf"), "new");
    EXPECT_FALSE(fs::exists(output->temporary()));
}

TEST_F(OutputTarget, WhatAKilledRunLeftIsRemovedByTheNextOne) {
    // A process id that no longer runs: a child that has ended.
    const pid_t child = ::fork();
    if (child == 0) {
        ::_exit(0);
    }
    int status = 0;
    // Until it is waited for, an ended child still holds its process id and would look like a
    // running one.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The name of a temporary file carries the target's name and the process id of the run that
    // made it; the id tells a leftover from a file in use.
    const fs::path left = out / (".report.pdf." + std::to_string(child) + ".almanor-tmp");
    // The parent process is sure to be another one than this test and is expected to be still
    // running.
    const fs::path living = out / (".report.pdf." + std::to_string(::getppid()) + ".almanor-tmp");
    writeFile(left, "left");
    writeFile(living, "another run's");
    // begin does the clearing up: the file of the ended process goes, that of the living one
    // stays.
    auto output = OutputFile::begin(out / "report.pdf", {data});
    ASSERT_TRUE(output);
    EXPECT_FALSE(fs::exists(left));
    EXPECT_TRUE(fs::exists(living));
}

// Backups follow the rule: never into their own folder, and an archive that
// lacks files never replaces a complete one.
class BackupOutput : public ::testing::Test {
  protected:
    // Here the database is a real one, since backup has to read it. It is held by a local variable
    // and so closed again when SetUp returns.
    void SetUp() override {
        data = tmp.path() / "data";
        fs::create_directories(data);
        auto db = Database::create(data, testCipher());
        ASSERT_TRUE(db) << db.error().describe();
        writeFile(data / "notes.txt", "notes");
        options.passPhrase = "output pass";
        options.cipher = testCipher();
    }
    TempDir tmp;
    fs::path data;
    BackupOptions options;
};

TEST_F(BackupOutput, AnArchiveIsNeverWrittenOverTheFoldersOwnFiles) {
    const std::string database = readFile(data / "nutri.dbc");
    // The link lies outside the data folder but leads to the database, so a look at its path alone
    // would let it pass.
    fs::create_symlink(data / "nutri.dbc", tmp.path() / "link.zip");
    for (const fs::path& target :
         {data / "nutri.dbc", data / "notes.txt", tmp.path() / "link.zip"}) {
        SCOPED_TRACE(target.string());
        const ArchiveReport report = backup(data, target, options);
        EXPECT_EQ(report.outcome, ArchiveOutcome::WriteFailed);
        EXPECT_NE(report.message.find(target.filename().string()), std::string::npos)
            << report.message;
    }
    EXPECT_EQ(readFile(data / "nutri.dbc"), database);
    EXPECT_EQ(readFile(data / "notes.txt"), "notes");
}

TEST_F(BackupOutput, AnArchiveIsNeverWrittenOverTheReferenceFoldersFiles) {
    const fs::path reference = tmp.path() / "reference";
    fs::create_directories(reference);
    writeFile(reference / "nutri.dbc", "reference data");
    // The folder being backed up is protected without being listed, as the test above shows; other
    // folders have to be named here.
    options.keptFolders = {reference};
    const ArchiveReport report = backup(data, reference / "nutri.dbc", options);
    EXPECT_EQ(report.outcome, ArchiveOutcome::WriteFailed);
    EXPECT_NE(report.message.find("nutri.dbc"), std::string::npos) << report.message;
    EXPECT_EQ(readFile(reference / "nutri.dbc"), "reference data");
}

TEST_F(BackupOutput, AnIncompleteArchiveIsKeptBesideTheGoodOne) {
    const fs::path good = tmp.path() / "good.zip";
    ASSERT_EQ(backup(data, good, options).outcome, ArchiveOutcome::Complete);
    // Kept to compare byte for byte, since the second backup aims at the same target.
    const std::string complete = readFile(good);
    // A file that goes away after it was listed cannot be read.
    options.testHook = [&](std::string_view point) {
        // The hook is told which point the backup has reached. Removing the file at this one
        // leaves it in the list but gone when its turn comes.
        if (point == "backup:listed") {
            fs::remove(data / "notes.txt");
        }
    };
    const ArchiveReport report = backup(data, good, options);
    EXPECT_EQ(report.outcome, ArchiveOutcome::Incomplete);
    EXPECT_EQ(report.skipped, std::vector<std::string>{"notes.txt"});
    EXPECT_EQ(readFile(good), complete);
    // The mark goes before the ending, so good.zip gives good-incomplete.zip in the same folder.
    const fs::path kept = tmp.path() / "good-incomplete.zip";
    EXPECT_TRUE(fs::is_regular_file(kept));
    // The message must carry the full path, because the archive is not where the caller asked for
    // it.
    EXPECT_NE(report.message.find(kept.string()), std::string::npos) << report.message;
}

}  // namespace
