/*
 * Tests File on real files in a fresh temporary folder per test: access at offsets, what the open
 * modes do with existing and missing files, and locks on byte ranges. Errors come back as a
 * std::error_code, either returned or through `ec`, so EXPECT_FALSE on a write, sync or lock call
 * means that the call succeeded. What a write or a refused open left behind is checked by reading
 * the path again. tryLock answers twice: the error code tells of a failure, `taken` whether the
 * range was granted.
 */
#include "platform/file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "../data/testdir.h"
#include "platform/file_system.h"

namespace almanor::platform {
namespace {

namespace fs = std::filesystem;
using testing::readText;
using testing::writeText;

TEST(File, WritesAtAnOffsetAndLeavesTheRest) {
    testing::TempDir dir;
    const fs::path file = dir.path() / "memo.fpt";
    writeText(file, "0123456789");
    std::error_code ec;
    File memo = File::open(file, OpenMode::ReadWrite, ec);
    ASSERT_FALSE(ec) << ec.message();
    EXPECT_FALSE(memo.writeAt(4, "ab", 2));
    // Past the end: the file grows, the gap reads as zeros.
    EXPECT_FALSE(memo.writeAt(12, "xy", 2));
    // An earlier offset again: the writes never follow a file position.
    EXPECT_FALSE(memo.writeAt(0, "Z", 1));
    EXPECT_FALSE(memo.sync());
    EXPECT_EQ(memo.size(ec), 14u);
    memo.close();
    // The explicit length keeps the two zero bytes, as the literal would otherwise end at the
    // first. They fill offsets 10 and 11, between the old end at 10 and the write at 12, and 12 +
    // 2 gives the size 14.
    EXPECT_EQ(readText(file), std::string("Z123ab6789\0\0xy", 14));
}

TEST(File, ReadsAtAnOffsetAndStopsAtTheEnd) {
    testing::TempDir dir;
    const fs::path file = dir.path() / "data.bin";
    writeText(file, "PK\3\4rest");
    std::error_code ec;
    const File data = File::open(file, OpenMode::Read, ec);
    ASSERT_FALSE(ec) << ec.message();
    char got[16] = {};
    EXPECT_EQ(data.readAt(4, got, 4, ec), 4u);
    EXPECT_EQ(std::string(got, 4), "rest");
    // The file has 8 bytes, so 16 bytes asked for at offset 6 yield the last 2. A short count, or
    // 0 past the end, is a normal result and leaves `ec` clear.
    EXPECT_EQ(data.readAt(6, got, sizeof got, ec), 2u);
    EXPECT_FALSE(ec);
    EXPECT_EQ(std::string(got, 2), "st");
    EXPECT_EQ(data.readAt(100, got, sizeof got, ec), 0u);
    EXPECT_FALSE(ec);
}

TEST(File, OpenModesTakeOrRefuseAnExistingFile) {
    testing::TempDir dir;
    const fs::path there = dir.path() / "there";
    const fs::path missing = dir.path() / "missing";
    writeText(there, "kept");
    std::error_code ec;

    File created = File::open(there, OpenMode::CreateNew, ec);
    EXPECT_TRUE(ec);
    EXPECT_FALSE(created.isOpen());
    EXPECT_EQ(readText(there), "kept");

    File read = File::open(missing, OpenMode::Read, ec);
    EXPECT_TRUE(isMissing(ec)) << ec.message();
    // Opening for reading must not create the file, and the next step needs it still missing to
    // show that ReadWriteCreate makes it.
    EXPECT_FALSE(fs::exists(missing));

    File made = File::open(missing, OpenMode::ReadWriteCreate, ec);
    EXPECT_FALSE(ec) << ec.message();
    EXPECT_TRUE(fs::exists(missing));

    File emptied = File::open(there, OpenMode::CreateTruncate, ec);
    EXPECT_FALSE(ec) << ec.message();
    EXPECT_EQ(emptied.size(ec), 0u);
}

TEST(File, WritingThroughAReadHandleFails) {
    testing::TempDir dir;
    const fs::path file = dir.path() / "read-only";
    writeText(file, "text");
    std::error_code ec;
    File reader = File::open(file, OpenMode::Read, ec);
    ASSERT_FALSE(ec);
    EXPECT_TRUE(reader.writeAt(0, "x", 1));
    EXPECT_EQ(readText(file), "text");
}

TEST(File, LocksOfTwoOpenFilesConflictInOneProcess) {
    testing::TempDir dir;
    const fs::path file = dir.path() / "nutri.lck";
    std::error_code ec;
    File first = File::open(file, OpenMode::ReadWriteCreate, ec);
    // The second handle is in the same process on purpose. Classic POSIX record locks belong to
    // the process and would not conflict here.
    File second = File::open(file, OpenMode::ReadWriteCreate, ec);
    ASSERT_TRUE(first.isOpen() && second.isOpen());
    bool taken = false;
    EXPECT_FALSE(first.tryLock(10, 5, RangeLock::Exclusive, taken));
    EXPECT_TRUE(taken);
    // Byte 12 lies within the locked bytes 10 to 14, so even a shared lock is refused. The refusal
    // is no error: the code stays clear and `taken` turns false.
    EXPECT_FALSE(second.tryLock(12, 1, RangeLock::Shared, taken));
    EXPECT_FALSE(taken);
    EXPECT_FALSE(second.tryLock(15, 1, RangeLock::Exclusive, taken));
    EXPECT_TRUE(taken) << "the next byte is free";
    EXPECT_FALSE(first.unlock(10, 5));
    EXPECT_FALSE(second.tryLock(12, 1, RangeLock::Shared, taken));
    EXPECT_TRUE(taken);
    EXPECT_FALSE(first.tryLock(12, 1, RangeLock::Shared, taken));
    EXPECT_TRUE(taken) << "shared locks share";
    second.close();
    // `second` has held byte 15 exclusively since its earlier lock and never unlocked it, so this
    // succeeds only if closing gave the byte back.
    EXPECT_FALSE(first.tryLock(15, 1, RangeLock::Exclusive, taken));
    EXPECT_TRUE(taken) << "closing a file releases its locks";
}

}  // namespace
}  // namespace almanor::platform
