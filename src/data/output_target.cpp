/*
 * Decides whether a path may take an output, and replaces the file there only when the new content
 * is complete on disk. OutputFile::begin resolves and checks the target, clears leftovers of ended
 * processes and names a temporary path, which the caller then writes. commit and commitAs both go
 * through placeAt, which syncs that file and renames it. The flag done_ says whether the temporary
 * file is still this object's to remove; placing, discarding and moving from the object set it.
 */
#include "data/output_target.h"

#include <fstream>
#include <string>
#include <system_error>
#include <utility>

#include "data/backuplocator.h"
#include "platform/process.h"

namespace almanor::data {

namespace fs = std::filesystem;

namespace {

// outputTemporary builds names with this suffix and removeStaleOutputs searches for it, so both
// must use the same text.
constexpr std::string_view kTemporarySuffix = ".almanor-tmp";

Error refusal(TextSource text, std::initializer_list<std::string> arguments) {
    return makeError(ErrorCode::InvalidArgument, message(text, arguments));
}

// Whether `file` is an earlier output (a zip archive or a PDF, by its first
// bytes), which a new output may replace even in a kept folder; the folder's
// own files (its database, tables, notes, logs) are none.
bool isEarlierOutput(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    char start[5] = {};
    in.read(start, sizeof start);
    // A file that cannot be opened or holds under four bytes counts as no earlier output, so in a
    // kept folder it is refused as a target.
    if (in.gcount() < 4) {
        return false;
    }
    const std::string_view head(start, static_cast<std::size_t>(in.gcount()));
    return head.substr(0, 4) == std::string_view("PK\x03\x04", 4) ||
           head.substr(0, 4) == std::string_view("PK\x05\x06", 4) || head == "%PDF-";
}

// Whether `file` (which exists) is, by a hard link, one of the files of `folder`.
bool linkedInto(const fs::path& file, const fs::path& folder) {
    std::error_code ec;
    // A count of 1 means the file has no other name, which spares the folder scan. On an error the
    // count is the largest value and passes the comparison, hence the separate test of ec.
    if (fs::hard_link_count(file, ec) < 2 || ec) {
        return false;
    }
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        // The entry has its own error code: an error in ec would end the loop, while one
        // unreadable entry should not hide the others.
        std::error_code entryError;
        if (it->is_regular_file(entryError) && fs::equivalent(it->path(), file, entryError)) {
            return true;
        }
    }
    return false;
}

}  // namespace

Result<fs::path> checkOutputTarget(const fs::path& target,
                                   const std::vector<fs::path>& keptFolders) {
    std::error_code ec;
    // A path ending in a separator keeps an empty file name after normalising, so "out/" is
    // refused below just like an empty target.
    const fs::path absolute = fs::absolute(target, ec).lexically_normal();
    if (target.empty() || absolute.filename().empty()) {
        return refusal(ALMANOR_TEXT("almanor::data", "%1 is no file name to write to."),
                       {target.string()});
    }
    // Resolves links in the part of the path that exists and keeps the rest, so a new name passes.
    // All later checks, and the rename, then act on the real file and leave a link to it in place.
    fs::path resolved = fs::weakly_canonical(absolute, ec);
    if (ec) {
        resolved = absolute;
    }
    // A link with a target was followed above, so one still seen here points nowhere.
    const fs::file_status status = fs::symlink_status(resolved, ec);
    if (fs::is_symlink(status)) {
        return refusal(ALMANOR_TEXT("almanor::data",
                                    "%1 is a link to a file that does not exist; nothing was "
                                    "written to it."),
                       {target.string()});
    }
    if (fs::is_directory(status)) {
        return refusal(ALMANOR_TEXT("almanor::data", "%1 is a folder, not a file to write to."),
                       {target.string()});
    }
    const bool exists = fs::exists(status);
    if (exists && !fs::is_regular_file(status)) {
        return refusal(ALMANOR_TEXT("almanor::data",
                                    "%1 is not a regular file (a device, a pipe or a socket); "
                                    "nothing was written to it."),
                       {target.string()});
    }
    for (const auto& kept : keptFolders) {
        std::error_code keptError;
        if (kept.empty() || !fs::is_directory(kept, keptError)) {
            continue;
        }
        std::error_code same;
        // Compares the folders themselves, not their spelling, so another path to the same folder
        // is recognised.
        const bool inside = fs::equivalent(resolved.parent_path(), kept, same);
        if (exists && !isEarlierOutput(resolved) && (inside || linkedInto(resolved, kept))) {
            return refusal(ALMANOR_TEXT("almanor::data",
                                        "%1 is a file of the data folder %2, which is never "
                                        "written over; nothing was written."),
                           {target.string(), fs::absolute(kept, same).lexically_normal().string()});
        }
    }
    return resolved;
}

// For /out/a.zip and process 4711 this gives /out/.a.zip.4711.almanor-tmp. It stays in the
// target's folder so that the final rename need not cross file systems.
fs::path outputTemporary(const fs::path& target) {
    return target.parent_path() /
           ("." + target.filename().string() + "." + std::to_string(platform::currentProcessId()) +
            std::string(kTemporarySuffix));
}

void removeStaleOutputs(const fs::path& target) {
    const std::string prefix = "." + target.filename().string() + ".";
    std::error_code ec;
    // Paths are collected first and removed after the scan, because deleting entries during an
    // iteration leaves it open what the iterator still shows.
    std::vector<fs::path> stale;
    for (fs::directory_iterator it(target.parent_path(), ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // With the prefix ".a.zip." (7 characters) and the suffix found at 11, the four characters
        // between are the process number. The suffix need not end the name, so files named after a
        // temporary file are found too.
        const std::size_t mark = name.find(kTemporarySuffix);
        if (name.rfind(prefix, 0) != 0 || mark == std::string::npos || mark <= prefix.size()) {
            continue;
        }
        const std::string digits = name.substr(prefix.size(), mark - prefix.size());
        // At most nine digits, so the number fits even 32 bits and std::stoll cannot throw.
        if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos ||
            digits.size() > 9) {
            continue;
        }
        if (platform::processHasEnded(std::stoll(digits))) {
            stale.push_back(it->path());
        }
    }
    for (const auto& path : stale) {
        std::error_code removed;
        fs::remove_all(path, removed);  // a backup's server snapshot is a folder
    }
}

Result<OutputFile> OutputFile::begin(const fs::path& target,
                                     const std::vector<fs::path>& keptFolders) {
    auto checked = checkOutputTarget(target, keptFolders);
    if (!checked) {
        return checked.error();
    }
    removeStaleOutputs(*checked);
    fs::path temporary = outputTemporary(*checked);
    std::error_code ec;
    // The sweep above goes by ended processes, so a file this running process left under the same
    // name has to be removed here.
    fs::remove(temporary, ec);
    return OutputFile(std::move(*checked), std::move(temporary));
}

OutputFile::OutputFile(fs::path target, fs::path temporary)
    : target_(std::move(target)), temporary_(std::move(temporary)) {}

// The source is marked done, so its destructor does not delete the file that now belongs to this
// object.
OutputFile::OutputFile(OutputFile&& other) noexcept
    : target_(std::move(other.target_)),
      temporary_(std::move(other.temporary_)),
      done_(std::exchange(other.done_, true)) {}

OutputFile& OutputFile::operator=(OutputFile&& other) noexcept {
    if (this != &other) {
        // An output still pending here is dropped first; once temporary_ is overwritten nothing
        // would remove its file.
        discard();
        target_ = std::move(other.target_);
        temporary_ = std::move(other.temporary_);
        done_ = std::exchange(other.done_, true);
    }
    return *this;
}

OutputFile::~OutputFile() {
    discard();
}

void OutputFile::discard() {
    if (!done_) {
        std::error_code ec;
        fs::remove(temporary_, ec);
        done_ = true;
    }
}

// After every return done_ is set, so an object places at most one output and a failed commit
// cannot be repeated.
Status OutputFile::placeAt(const fs::path& place) {
    if (done_) {
        return makeError(ErrorCode::InvalidArgument,
                         "the output " + target_.string() + " was already placed or dropped");
    }
    std::error_code ec;
    if (!fs::is_regular_file(temporary_, ec)) {
        discard();
        return makeError(
            ErrorCode::Io,
            message(ALMANOR_TEXT("almanor::data", "%1 was not written; the old file is kept."),
                    {target_.string()}));
    }
    // The content must reach the disk before the rename; otherwise a crash could leave the final
    // name on an incomplete file.
    auto synced = syncPath(temporary_, false);
    if (!synced) {
        discard();
        return synced;
    }
    fs::rename(temporary_, place, ec);
    if (ec) {
        discard();
        return makeError(ErrorCode::Io,
                         message(ALMANOR_TEXT("almanor::data", "%1 cannot be replaced: %2"),
                                 {place.string(), ec.message()}),
                         ec.value());
    }
    // From here the temporary name no longer exists. A failed sync of the folder is not reported,
    // since the output is already in place.
    done_ = true;
    (void)syncPath(place.parent_path(), true);
    return {};
}

Status OutputFile::commit() {
    return placeAt(target_);
}

Status OutputFile::commitAs(const fs::path& other) {
    // Only the file name of `other` counts: for the target /out/a.zip, "/x/part.zip" is placed as
    // /out/part.zip.
    return placeAt(target_.parent_path() / other.filename());
}

}  // namespace almanor::data
