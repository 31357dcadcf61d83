// The check of an archive before a restore touches anything: that it opens,
// that every entry is a plain file of a data directory with a sound name and
// a believable size, that it holds a database and that the destination's
// volume has room for it.
#pragma once

#include <zip.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "data/archive_common.h"

namespace almanor::data::detail {

struct ArchiveEntry {
    zip_uint64_t index = 0;
    std::string name;
    std::uint64_t size = 0;
};

struct CheckedArchive {
    ZipPtr zip;
    std::vector<ArchiveEntry> entries;  // what is restored: all but the lock file
    std::uint64_t totalSize = 0;        // of those entries
    int entryCount = 0;                 // every entry of the archive
};

StepFailure checkArchive(const std::filesystem::path& archive,
                         const std::filesystem::path& destination, std::uint64_t reserveBytes,
                         CheckedArchive& checked);

}  // namespace almanor::data::detail
