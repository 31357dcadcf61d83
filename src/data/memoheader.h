// The memo header repair: the next-free-block pointer in the header of the
// memo files (".FPT") that tables of earlier installations carry.
//
// Header: bytes 0-3 the next free block (unsigned, big-endian), bytes 6-7 the
// block size in bytes (unsigned, big-endian). The next free block is the file
// size divided by the block size, rounded up.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "data/result.h"
#include "data/wording.h"

namespace almanor::data {

// The number as a big-endian two's-complement byte string of `bytes` bytes.
std::string bigEndianBytes(std::int64_t number, int bytes = 4);
// The inverse of bigEndianBytes for any length up to 8 bytes (two's complement).
std::int64_t bigEndianNumber(std::string_view bytes);

enum class MemoHeaderStatus {
    Correct,          // the header already held the right value
    Repaired,         // the pointer was rewritten
    CannotOpen,       // the file could not be opened for reading and writing
    TooShort,         // under 8 bytes: no header to read
    ZeroBlockSize,    // the block size reads as 0: nothing to compute
    Unrepresentable,  // the block count does not fit the 4-byte field
    WriteFailed,
};

struct MemoHeaderResult {
    std::filesystem::path file;
    MemoHeaderStatus status = MemoHeaderStatus::Correct;
    std::uint32_t stored = 0;    // the pointer found
    std::uint64_t computed = 0;  // the pointer the file size gives
    std::uint16_t blockSize = 0;
    std::string detail;  // the system's reason when the file did not open or write

    bool opened() const { return status != MemoHeaderStatus::CannotOpen; }
    // A line for the user: "cannot open <file>", "repaired <file>: 12 -> 16", ...
    std::string describe(const MessageWording& wording = englishWording) const;
};

// Repairs one memo file.
MemoHeaderResult repairMemoHeader(const std::filesystem::path& file);

// Repairs every "*.FPT" file (any letter case) of a data
// directory, in name order, while holding exclusive use of its database so
// that no table is open meanwhile. A file that cannot be opened is reported
// and skipped.
Result<std::vector<MemoHeaderResult>> repairMemoHeaders(const std::filesystem::path& directory);

}  // namespace almanor::data
