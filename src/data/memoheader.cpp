/*
 * Recomputes the next-free-block pointer of memo files from their size and rewrites it when it
 * differs. repairMemoHeader handles one file and reports each outcome as a status in its result,
 * not as an error, so that repairMemoHeaders can go on to the next file. The latter fails as a
 * whole only for the folder itself: when it is missing, in use, not recoverable or not readable.
 * describe turns a result into a line for the user.
 */
#include "data/memoheader.h"

#include <algorithm>
#include <cstring>

#include "data/archive.h"
#include "data/backuplocator.h"
#include "data/uselock.h"
#include "platform/file.h"

namespace almanor::data {

namespace fs = std::filesystem;

// Fills from the last byte backwards: 258 in 4 bytes gives 00 00 01 02, and -2 in 2 bytes gives FF
// FE. High bytes that do not fit are dropped, and a length of 0 or less gives an empty string.
std::string bigEndianBytes(std::int64_t number, int bytes) {
    std::string out(static_cast<std::size_t>(std::max(bytes, 0)), '\0');
    std::int64_t value = number;  // shifts keep the sign (C++20), so long strings extend it
    for (int i = bytes - 1; i >= 0; --i) {
        out[static_cast<std::size_t>(i)] =
            static_cast<char>(static_cast<std::uint64_t>(value) & 0xFFu);
        value >>= 8;
    }
    return out;
}

// The first byte's top bit decides the sign: FF gives -1, but 00 FF gives 255. With 8 bytes the
// initial fill is shifted out completely; an empty string gives 0.
std::int64_t bigEndianNumber(std::string_view bytes) {
    if (bytes.empty()) {
        return 0;
    }
    // Sign-extend from the first byte, then shift the rest in.
    std::uint64_t value = (static_cast<unsigned char>(bytes.front()) & 0x80u) != 0
                              ? ~std::uint64_t{0}
                              : std::uint64_t{0};
    for (char c : bytes) {
        // char may be signed; without the cast a byte from 0x80 up would be sign-extended and
        // overwrite the bits already shifted in.
        value = (value << 8) | static_cast<unsigned char>(c);
    }
    return static_cast<std::int64_t>(value);
}

std::string MemoHeaderResult::describe(const MessageWording& wording) const {
    const std::string name = file.filename().string();
    auto say = [&](TextSource text, std::initializer_list<std::string> arguments) {
        return wording(message(text, arguments));
    };
    switch (status) {
        case MemoHeaderStatus::Correct:
            return say(ALMANOR_TEXT("almanor::data", "%1: header correct (next free block %2)"),
                       {name, std::to_string(stored)});
        case MemoHeaderStatus::Repaired:
            return say(ALMANOR_TEXT("almanor::data", "%1: next free block %2 corrected to %3"),
                       {name, std::to_string(stored), std::to_string(computed)});
        case MemoHeaderStatus::CannotOpen:
            // Only the two failures of opening name the full path; the other texts use the bare
            // file name.
            if (detail.empty()) {
                return say(ALMANOR_TEXT("almanor::data", "cannot open %1"), {file.string()});
            }
            return say(ALMANOR_TEXT("almanor::data", "cannot open %1 (%2)"),
                       {file.string(), detail});
        case MemoHeaderStatus::TooShort:
            return say(
                ALMANOR_TEXT("almanor::data", "%1: skipped, the file is shorter than its header"),
                {name});
        case MemoHeaderStatus::ZeroBlockSize:
            return say(ALMANOR_TEXT("almanor::data", "%1: skipped, the header's block size is 0"),
                       {name});
        case MemoHeaderStatus::Unrepresentable:
            return say(ALMANOR_TEXT("almanor::data",
                                    "%1: skipped, the file is too large for its block size"),
                       {name});
        case MemoHeaderStatus::WriteFailed:
            return say(ALMANOR_TEXT("almanor::data", "%1: the header could not be written (%2)"),
                       {name, detail});
    }
    // Reached only by a status outside the enumerators, since each case returns.
    return name;
}

MemoHeaderResult repairMemoHeader(const fs::path& file) {
    MemoHeaderResult result;
    result.file = file;
    std::error_code ec;
    // Opened for writing from the start, so a file that may only be read is reported as CannotOpen
    // before anything is computed.
    platform::File memo = platform::File::open(file, platform::OpenMode::ReadWrite, ec);
    if (ec) {
        result.status = MemoHeaderStatus::CannotOpen;
        result.detail = ec.message();
        return result;
    }

    const std::uint64_t size = memo.size(ec);
    unsigned char header[8] = {};
    // Evaluated from left to right: the header is read only once the size is known and is at least
    // 8.
    if (ec || size < 8 || memo.readAt(0, header, sizeof header, ec) != 8) {
        result.status = MemoHeaderStatus::TooShort;
        return result;
    }
    // Each byte is widened to 32 unsigned bits first; as an int, a first byte from 0x80 up would
    // be shifted into the sign bit.
    result.stored = (std::uint32_t{header[0]} << 24) | (std::uint32_t{header[1]} << 16) |
                    (std::uint32_t{header[2]} << 8) | std::uint32_t{header[3]};
    result.blockSize = static_cast<std::uint16_t>((header[6] << 8) | header[7]);
    // Must come before the division below.
    if (result.blockSize == 0) {
        result.status = MemoHeaderStatus::ZeroBlockSize;
        return result;
    }
    // Rounds up: with blocks of 64 bytes, sizes 1000 and 1024 both give 16, and 1025 gives 17. The
    // sum is formed in 64 bits, so a count too large for the field shows up in the next test
    // instead of wrapping.
    result.computed = (size + result.blockSize - 1) / result.blockSize;
    if (result.computed > 0xFFFFFFFFu) {
        result.status = MemoHeaderStatus::Unrepresentable;
        return result;
    }
    const std::string wanted = bigEndianBytes(static_cast<std::int64_t>(result.computed), 4);
    // Compared as bytes in file order; a header that already matches is not written.
    if (std::memcmp(wanted.data(), header, 4) == 0) {
        result.status = MemoHeaderStatus::Correct;
        return result;
    }
    // Only the four pointer bytes are replaced, which leaves the block size and the memo data as
    // they were. Repaired is reported only after the sync succeeds too.
    ec = memo.writeAt(0, wanted.data(), 4);
    if (!ec) {
        ec = memo.sync();
    }
    if (ec) {
        result.status = MemoHeaderStatus::WriteFailed;
        result.detail = ec.message();
        return result;
    }
    result.status = MemoHeaderStatus::Repaired;
    return result;
}

Result<std::vector<MemoHeaderResult>> repairMemoHeaders(const fs::path& directory) {
    std::error_code ec;
    if (!fs::is_directory(directory, ec)) {
        return makeError(ErrorCode::NotFound,
                         message(ALMANOR_TEXT("almanor::data", "the folder %1 does not exist"),
                                 {directory.string()}));
    }
    // Held until the function returns, so it covers the recovery, the listing and every repair.
    auto lock = UseLock::acquire(directory, "", UseMode::Exclusive);
    if (!lock) {
        return lock.error();
    }
    // Runs before the folder is listed, so the list is taken from the recovered state.
    ALMANOR_TRY(recoverInterruptedRestore(directory));
    std::vector<fs::path> files;
    for (fs::directory_iterator it(directory, ec), stop; !ec && it != stop; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // The length test comes first, because size() - 4 would wrap around for a shorter name.
        if (name.size() >= 4 && sameFileName(name.substr(name.size() - 4), ".fpt") &&
            it->is_regular_file(ec)) {
            files.push_back(it->path());
        }
    }
    // Covers a folder that could not be opened as well as one that failed part way; in both cases
    // no file has been touched yet.
    if (ec) {
        return makeError(ErrorCode::Io, message(ALMANOR_TEXT("almanor::data", "cannot read %1: %2"),
                                                {directory.string(), ec.message()}));
    }
    // Directory iteration has no defined order; sorting makes the results come in the same order
    // on each run.
    std::sort(files.begin(), files.end());
    std::vector<MemoHeaderResult> results;
    results.reserve(files.size());
    for (const auto& file : files) {
        results.push_back(repairMemoHeader(file));
    }
    return results;
}

}  // namespace almanor::data
