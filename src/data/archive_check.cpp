/*
 * Decides whether a zip archive may be restored and collects the entries to take, without writing
 * to the destination. checkArchive opens the archive, limits the entry count, passes the entries
 * one by one through the name, kind, duplicate and size tests, and compares their sum with the
 * free space; the first failure ends the run. What it gathers, including the open zip handle,
 * stays in the caller's CheckedArchive. archiveSourceFolder takes a separate path: it opens the
 * archive by itself and turns failures into kUnknownSource instead of an error.
 */
#include "data/archive_check.h"

#include <set>

#include "data/backuplocator.h"
#include "data/database.h"
#include "platform/file.h"

namespace almanor::data {

namespace fs = std::filesystem;
using namespace detail;

namespace {

// Deflate cannot shrink data by more than about 1032 to 1: an entry that
// claims more is no genuine archive entry.
constexpr std::uint64_t kMaxRatio = 1100;
// The file type in the Unix mode an archive records for an entry (the upper
// half of its external attributes), whatever system reads it.
constexpr std::uint32_t kUnixTypeBits = 0170000;
constexpr std::uint32_t kUnixLink = 0120000;
constexpr std::uint32_t kUnixRegularFile = 0100000;

// Changes the letters A to Z alone, whatever the locale, so the bytes of other characters stay as
// they are and two names that differ there remain different.
std::string lowerAscii(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

// A zip keeps its directory at the end, while the signature of the first entry, "PK" 3 4, stands
// at the front. A file cut short therefore still starts with it, which lets openArchive tell it
// from a file of another kind. A file that cannot be opened or has fewer than four bytes counts as
// no match.
bool startsWithLocalHeader(const fs::path& file) {
    std::error_code ec;
    const platform::File archive = platform::File::open(file, platform::OpenMode::Read, ec);
    if (ec) {
        return false;
    }
    unsigned char head[4] = {};
    const std::size_t got = archive.readAt(0, head, sizeof head, ec);
    return got == 4 && head[0] == 'P' && head[1] == 'K' && head[2] == 3 && head[3] == 4;
}

// fs::space needs a path that exists, but the destination may not be created yet, so this climbs
// to the nearest existing parent: with only /a present, /a/b/c is measured at /a. A relative path
// can run out to nothing and is then measured at the current folder; a root, being its own parent,
// ends the climb. An error gives 0, which checkArchive treats as no room.
std::uint64_t freeSpace(fs::path folder) {
    std::error_code ec;
    while (!folder.empty() && !fs::exists(folder, ec)) {
        fs::path parent = folder.parent_path();
        if (parent == folder) {
            break;
        }
        folder = parent;
    }
    auto info = fs::space(folder.empty() ? fs::path(".") : folder, ec);
    return ec ? 0 : info.available;
}

std::string megabytes(std::uint64_t bytes) {
    return std::to_string((bytes + (1u << 20) - 1) >> 20) + " MB";
}

ArchiveFailure unsafeName(ArchiveOutcome outcome, TextSource text, const std::string& name) {
    return failure(outcome, message(text, {name}));
}

// Why an entry name cannot be restored: only plain file names directly in
// the destination can.
StepFailure entryNameProblem(const std::string& name) {
    constexpr auto kUnsafe = ArchiveOutcome::UnsafeEntry;
    if (name.empty() || name == "." || name == "..") {
        return unsafeName(kUnsafe,
                          ALMANOR_TEXT("almanor::data",
                                       "The entry \"%1\" has an empty or reserved name; nothing "
                                       "was restored."),
                          name);
    }
    if (name.front() == '/' || name.front() == '\\' || (name.size() >= 2 && name[1] == ':')) {
        return unsafeName(kUnsafe,
                          ALMANOR_TEXT("almanor::data",
                                       "The entry \"%1\" names an absolute path; nothing was "
                                       "restored."),
                          name);
    }
    std::string part;
    // The loop runs one step past the end so that the last part is tested as well: "a/.." yields
    // "a" and then, at i == 4, "..". Only a whole part equal to ".." counts; "..a" passes here.
    for (std::size_t i = 0; i <= name.size(); ++i) {
        if (i == name.size() || name[i] == '/' || name[i] == '\\') {
            if (part == "..") {
                return unsafeName(kUnsafe,
                                  ALMANOR_TEXT("almanor::data",
                                               "The entry \"%1\" leaves the destination folder; "
                                               "nothing was restored."),
                                  name);
            }
            part.clear();
        } else {
            part += name[i];
        }
    }
    for (char c : name) {
        // The cast matters where char is signed: bytes from 0x80 up, as in UTF-8 names, would be
        // negative and fall below 0x20.
        if (static_cast<unsigned char>(c) < 0x20 || c == ':') {
            return unsafeName(kUnsafe,
                              ALMANOR_TEXT("almanor::data",
                                           "The entry \"%1\" has characters that no file name may "
                                           "hold; nothing was restored."),
                              name);
        }
    }
    // Comes after the ".." test so that a path leaving the destination is reported as unsafe, not
    // merely as foreign. A folder entry such as "sub/" ends here too.
    if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos) {
        return unsafeName(ArchiveOutcome::NotOurs,
                          ALMANOR_TEXT("almanor::data",
                                       "The entry \"%1\" lies in a folder; an archive of a data "
                                       "directory holds its files directly; nothing was "
                                       "restored."),
                          name);
    }
    // An entry named like the commit mark would otherwise land in the data directory, where
    // recoverInterruptedRestore takes such a file as the order to roll forward.
    if (isOwnWorkFile(name) || sameFileName(name, kRestoreStagingFolder)) {
        return unsafeName(kUnsafe,
                          ALMANOR_TEXT("almanor::data",
                                       "The entry \"%1\" has a name that the restore uses for "
                                       "itself; nothing was restored."),
                          name);
    }
    return std::nullopt;
}

// Refuses links and other entries that are no plain file (as far as the
// archive records what they are), and entries that cannot be read back.
StepFailure entryKindProblem(zip_t* zip, const zip_stat_t& st, const std::string& name) {
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(zip, st.index, 0, &system, &attributes) == 0 &&
        system == ZIP_OPSYS_UNIX) {
        // The mode sits in the upper 16 bits: 0x81A40000 gives 0100644, masked to 0100000, a
        // regular file.
        const std::uint32_t type = (attributes >> 16) & kUnixTypeBits;
        if (type == kUnixLink) {
            return unsafeName(ArchiveOutcome::UnsafeEntry,
                              ALMANOR_TEXT("almanor::data",
                                           "The entry \"%1\" is a symbolic link; nothing was "
                                           "restored."),
                              name);
        }
        // A mode without type bits says nothing about the kind and passes; a folder, device or
        // pipe does not.
        if (type != 0 && type != kUnixRegularFile) {
            return unsafeName(ArchiveOutcome::UnsafeEntry,
                              ALMANOR_TEXT("almanor::data",
                                           "The entry \"%1\" is no plain file; nothing was "
                                           "restored."),
                              name);
        }
    }
    if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) != 0 && st.encryption_method != ZIP_EM_NONE) {
        return unsafeName(
            ArchiveOutcome::CannotOpen,
            ALMANOR_TEXT("almanor::data", "The entry \"%1\" is protected by a password."), name);
    }
    if ((st.valid & ZIP_STAT_COMP_METHOD) != 0 &&
        zip_compression_method_supported(st.comp_method, 0) == 0) {
        return unsafeName(
            ArchiveOutcome::CannotOpen,
            ALMANOR_TEXT("almanor::data", "The entry \"%1\" uses an unsupported compression."),
            name);
    }
    return std::nullopt;
}

// Opens the archive, telling a truncated archive from one that is no zip
// archive at all.
StepFailure openArchive(const fs::path& archive, ZipPtr& zip) {
    std::error_code ec;
    if (!fs::is_regular_file(archive, ec)) {
        return failure(
            ArchiveOutcome::CannotOpen,
            message(ALMANOR_TEXT("almanor::data", "The archive %1 does not exist or is no file."),
                    {archive.string()}));
    }
    int code = 0;
    zip.reset(zip_open(archive.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code));
    if (zip) {
        return std::nullopt;
    }
    // With its end cut off the file lacks the directory libzip looks for, hence ZIP_ER_NOZIP; this
    // test has to precede the plain one below.
    if (code == ZIP_ER_NOZIP && startsWithLocalHeader(archive)) {
        return failure(
            ArchiveOutcome::PrematureEnd,
            message(ALMANOR_TEXT("almanor::data",
                                 "The archive ends prematurely; it is incomplete or damaged.")));
    }
    if (code == ZIP_ER_NOZIP) {
        return failure(ArchiveOutcome::CannotOpen,
                       message(ALMANOR_TEXT("almanor::data", "The file is not a zip archive.")));
    }
    if (code == ZIP_ER_EXISTS) {
        return failure(ArchiveOutcome::Damaged,
                       message(ALMANOR_TEXT("almanor::data",
                                            "The archive %1 holds two entries of the same name; "
                                            "nothing was restored."),
                               {archive.string()}));
    }
    if (code == ZIP_ER_INCONS || code == ZIP_ER_EOF) {
        return failure(ArchiveOutcome::PrematureEnd,
                       message(ALMANOR_TEXT("almanor::data", "The archive is damaged: %1."),
                               {zipErrorText(code)}));
    }
    return failure(ArchiveOutcome::CannotOpen,
                   message(ALMANOR_TEXT("almanor::data", "The archive cannot be opened: %1."),
                           {zipErrorText(code)}));
}

// Checks every entry and collects those to restore.
StepFailure checkEntries(CheckedArchive& checked) {
    std::set<std::string> seen;
    bool hasDatabase = false;
    for (int i = 0; i < checked.entryCount; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        zip_stat_t st;
        // Both sizes must be known, since the ratio test and the total below rely on them.
        if (zip_stat_index(checked.zip.get(), index, 0, &st) != 0 || st.name == nullptr ||
            (st.valid & ZIP_STAT_SIZE) == 0 || (st.valid & ZIP_STAT_COMP_SIZE) == 0) {
            return failure(
                ArchiveOutcome::Damaged,
                message(ALMANOR_TEXT("almanor::data", "An entry of the archive cannot be read.")));
        }
        // entryKindProblem finds the entry through st.index, so it is set here whether or not
        // libzip did.
        st.index = index;
        const std::string name = st.name;
        if (auto problem = entryNameProblem(name)) {
            return problem;
        }
        if (auto problem = entryKindProblem(checked.zip.get(), st, name)) {
            return problem;
        }
        // "Items.dat" and "ITEMS.DAT" would overwrite each other on a file system that ignores
        // letter case.
        if (!seen.insert(lowerAscii(name)).second) {
            return unsafeName(ArchiveOutcome::Damaged,
                              ALMANOR_TEXT("almanor::data",
                                           "The archive holds \"%1\" twice; nothing was restored."),
                              name);
        }
        // The extra 1 MiB keeps tiny entries from being refused: 1000 compressed bytes may claim
        // up to 1100000 + 1048576 = 2148576 bytes.
        if (st.size > st.comp_size * kMaxRatio + (1u << 20)) {
            return unsafeName(ArchiveOutcome::TooLarge,
                              ALMANOR_TEXT("almanor::data",
                                           "The entry \"%1\" claims a size that no genuine "
                                           "archive entry has; nothing was restored."),
                              name);
        }
        // Skipped after the tests, not before: a lock file entry must still pass them, but adds
        // nothing to the total or the list.
        if (sameFileName(name, kLockFileName)) {
            continue;  // the lock file of the destination is never replaced
        }
        hasDatabase = hasDatabase || sameFileName(name, kDatabaseFileName);
        checked.totalSize += st.size;
        checked.entries.push_back({index, name, st.size});
    }
    if (!hasDatabase) {
        return failure(ArchiveOutcome::NotOurs,
                       message(ALMANOR_TEXT("almanor::data",
                                            "The archive holds no data directory (no %1); "
                                            "nothing was restored."),
                               {std::string(kDatabaseFileName)}));
    }
    return std::nullopt;
}

}  // namespace

namespace detail {

// Expects a fresh `checked`: the entries and the total are added to what it holds. The zip handle
// stays open in it, and the collected indexes belong to that handle.
StepFailure checkArchive(const fs::path& archive, const fs::path& destination,
                         std::uint64_t reserveBytes, CheckedArchive& checked) {
    if (auto failed = openArchive(archive, checked.zip)) {
        return failed;
    }
    const zip_int64_t count = zip_get_num_entries(checked.zip.get(), 0);
    if (count <= 0) {
        return failure(ArchiveOutcome::EmptyArchive,
                       message(ALMANOR_TEXT("almanor::data", "The archive is empty.")));
    }
    if (static_cast<std::uint64_t>(count) > kMaxArchiveEntries) {
        return failure(
            ArchiveOutcome::TooLarge,
            message(ALMANOR_TEXT("almanor::data", "The archive holds far too many entries.")));
    }
    checked.entryCount = static_cast<int>(count);
    if (auto failed = checkEntries(checked)) {
        return failed;
    }
    const std::uint64_t available = freeSpace(destination);
    // reserveBytes is room wanted beyond the entries themselves. A need equal to the free space
    // passes.
    if (checked.totalSize + reserveBytes > available) {
        return failure(ArchiveOutcome::TooLarge,
                       message(ALMANOR_TEXT("almanor::data",
                                            "The archive needs %1 but only %2 are free; nothing "
                                            "was restored."),
                               {megabytes(checked.totalSize), megabytes(available)}));
    }
    return std::nullopt;
}

}  // namespace detail

// Leaves out ZIP_CHECKCONS, so an archive that openArchive refuses may still name its source. The
// pass phrase goes to readFolderInfo, not to libzip.
std::string archiveSourceFolder(const fs::path& archive, std::string_view passPhrase) {
    int code = 0;
    ZipPtr zip(zip_open(archive.c_str(), ZIP_RDONLY, &code));
    if (!zip) {
        return std::string(kUnknownSource);
    }
    // Matches in any letter case and inside folders of the archive; a negative index means no
    // match and must be caught before the cast.
    zip_int64_t index = zip_name_locate(zip.get(), "ZSF.txt", ZIP_FL_NOCASE | ZIP_FL_NODIR);
    zip_stat_t st;
    // The limit of 64 KiB bounds the buffer that is allocated below from the size the archive
    // claims.
    if (index < 0 || zip_stat_index(zip.get(), static_cast<zip_uint64_t>(index), 0, &st) != 0 ||
        st.size > 64 * 1024) {
        return std::string(kUnknownSource);
    }
    // Declared after `zip` and so destroyed before it: the entry is closed while its archive is
    // still open.
    ZipFilePtr entry(zip_fopen_index(zip.get(), static_cast<zip_uint64_t>(index), 0));
    if (!entry) {
        return std::string(kUnknownSource);
    }
    std::string content(st.size, '\0');
    zip_int64_t got = zip_fread(entry.get(), content.data(), content.size());
    if (got != static_cast<zip_int64_t>(content.size())) {
        return std::string(kUnknownSource);
    }
    return readFolderInfo(content, passPhrase).value_or(std::string(kUnknownSource));
}

}  // namespace almanor::data
