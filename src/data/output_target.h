// The one rule for every file a command or a screen writes as its output (a
// backup archive, a report's or a label's PDF, an exported file): the target
// must be a regular file or a new name, never a folder, a device, a pipe or a
// file of a folder the program keeps its data in (the data directory, the
// reference folder; symlinks and hard links resolved) other than an earlier
// output there (an archive or a PDF by its first bytes). The output is written
// to a temporary file beside the target, flushed to disk, and only a complete
// output is renamed over the old file; otherwise the old file stays.
#pragma once

#include <filesystem>
#include <string_view>
#include <vector>

#include "data/result.h"

namespace almanor::data {

// The file an output is written to, resolved through symlinks, or the refusal
// naming it (InvalidArgument): the name is empty or a folder, what exists
// under it is not a regular file, or it is an existing file of one of
// `keptFolders` (also through a hard link) that is not an earlier output: a
// zip archive or a PDF. A new name in a kept folder is taken.
Result<std::filesystem::path> checkOutputTarget(
    const std::filesystem::path& target, const std::vector<std::filesystem::path>& keptFolders);

// An output being written: a temporary file beside the target, which becomes
// the target only on `commit`. Dropped without a commit, the temporary file is
// removed and the target is left as it was.
class OutputFile {
  public:
    // Checks the target (checkOutputTarget), removes what killed runs left for
    // it, and names the temporary file (".<name>.<pid>.almanor-tmp" beside
    // it); nothing is created yet.
    static Result<OutputFile> begin(const std::filesystem::path& target,
                                    const std::vector<std::filesystem::path>& keptFolders);

    OutputFile(OutputFile&& other) noexcept;
    OutputFile& operator=(OutputFile&& other) noexcept;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile();

    // The file the output replaces (resolved) and where it is written first.
    const std::filesystem::path& target() const { return target_; }
    const std::filesystem::path& temporary() const { return temporary_; }

    // Flushes the temporary file to disk and renames it over the target; a
    // missing or unwritable temporary file is an error and the target stays.
    Status commit();
    // Puts the temporary file in place under `other` (beside the target)
    // instead, the target left as it was: for an output that is not complete.
    Status commitAs(const std::filesystem::path& other);
    // Removes the temporary file; the target stays as it was.
    void discard();

  private:
    OutputFile(std::filesystem::path target, std::filesystem::path temporary);
    Status placeAt(const std::filesystem::path& place);

    std::filesystem::path target_;
    std::filesystem::path temporary_;
    bool done_ = false;
};

// Removes the temporary files that runs killed while writing `target` left
// beside it (".<name>.<pid>.almanor-tmp" and what follows, of processes that
// ended).
void removeStaleOutputs(const std::filesystem::path& target);

// The temporary name of `target` for this process.
std::filesystem::path outputTemporary(const std::filesystem::path& target);

}  // namespace almanor::data
