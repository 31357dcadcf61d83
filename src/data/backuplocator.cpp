/*
 * Chooses names and folders for backup archives and keeps small text records, in the data folder,
 * of where the last backup went and which folder the data is in. Both records are encoded with the
 * pass phrase and written through a temporary file that replaces the old one. The defaults for a
 * backup or a restore start from the recorded archive and fall back to a lettered folder under the
 * top folder. File names are looked up without regard to ASCII case, so that a differently spelled
 * file is found instead of duplicated. No state is kept between calls: each answer comes from the
 * disk as it is then.
 */
#include "data/backuplocator.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "data/encryption.h"
#include "platform/file.h"
#include "platform/file_system.h"

namespace almanor::data {

namespace fs = std::filesystem;

namespace {

char lowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string twoDigits(unsigned value) {
    std::string text = std::to_string(value);
    return text.size() < 2 ? "0" + text : text;
}

bool folderIsMissingOrEmpty(const fs::path& folder) {
    std::error_code ec;
    if (!fs::exists(folder, ec)) {
        return true;
    }
    // A plain file of that name counts as taken, so the search for a free folder passes over it.
    if (!fs::is_directory(folder, ec)) {
        return false;
    }
    return fs::directory_iterator(folder, ec) == fs::directory_iterator();
}

std::optional<std::string> readWholeFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::ostringstream content;
    content << in.rdbuf();
    // Only a read error gives nothing. An empty file gives an empty string, since inserting no
    // characters marks the output stream as failed, not this one.
    if (in.bad()) {
        return std::nullopt;
    }
    return content.str();
}

// Brings a path to one spelling for samePath: symbolic links are resolved as far as the path
// exists, and if that fails the path is only tidied as text.
std::string comparable(const fs::path& path) {
    std::error_code ec;
    fs::path absolute = fs::weakly_canonical(fs::absolute(path, ec), ec);
    if (ec) {
        absolute = fs::absolute(path, ec).lexically_normal();
    }
    std::string text = absolute.lexically_normal().string();
    // The size check keeps a root such as "/" from becoming empty.
    while (text.size() > 1 && (text.back() == '/' || text.back() == '\\')) {
        text.pop_back();
    }
    if constexpr (platform::kFileNamesIgnoreCase) {
        for (char& c : text) {
            c = lowerAscii(c == '\\' ? '/' : c);
        }
    }
    return text;
}

Error ioError(const std::string& what, int error) {
    return makeError(ErrorCode::Io, what + ": " + std::strerror(error), error);
}

Error ioError(const std::string& what, const std::error_code& ec) {
    return makeError(ErrorCode::Io, what + ": " + ec.message(), ec.value());
}

}  // namespace

// Day, month and year without separators: 5 March 2024 gives "05032024". Names in this form do not
// sort by date.
std::string archiveDateText(std::chrono::year_month_day date) {
    return twoDigits(static_cast<unsigned>(date.day())) +
           twoDigits(static_cast<unsigned>(date.month())) + std::to_string(int(date.year()));
}

std::chrono::year_month_day today() {
    const std::time_t now = std::time(nullptr);
    // The C structure counts years from 1900 and months from 0, hence the additions below.
    std::tm local{};
    localtime_r(&now, &local);
    return std::chrono::year_month_day{std::chrono::year{local.tm_year + 1900},
                                       std::chrono::month{static_cast<unsigned>(local.tm_mon + 1)},
                                       std::chrono::day{static_cast<unsigned>(local.tm_mday)}};
}

// Only A to Z are folded; other bytes, such as those of accented letters in UTF-8, must match
// exactly.
bool sameFileName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lowerAscii(a[i]) != lowerAscii(b[i])) {
            return false;
        }
    }
    return true;
}

// The exact spelling wins; otherwise the first match in directory order, which is unspecified, is
// taken. A folder that cannot be listed gives no match.
std::optional<fs::path> findNoCase(const fs::path& folder, std::string_view name) {
    std::error_code ec;
    const fs::path exact = folder / name;
    if (fs::exists(exact, ec)) {
        return exact;
    }
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (sameFileName(it->path().filename().string(), name)) {
            return it->path();
        }
    }
    return std::nullopt;
}

// Tries the plain name, then the suffixes a to z, then _27, _28 and so on, the numbers continuing
// after the 26 letters. With "X05032024.ZIP" present, "X05032024a.ZIP" is proposed. Nothing is
// created, so the name is free only at the moment of the check.
fs::path proposedArchiveName(const fs::path& folder, std::chrono::year_month_day date,
                             std::string_view programIdentifier) {
    const std::string stem = std::string(programIdentifier) + archiveDateText(date);
    auto candidate = [&](const std::string& suffix) { return stem + suffix + ".ZIP"; };
    if (!findNoCase(folder, candidate(""))) {
        return folder / candidate("");
    }
    for (char letter = 'a'; letter <= 'z'; ++letter) {
        if (!findNoCase(folder, candidate(std::string(1, letter)))) {
            return folder / candidate(std::string(1, letter));
        }
    }
    for (int number = 27;; ++number) {
        if (!findNoCase(folder, candidate("_" + std::to_string(number)))) {
            return folder / candidate("_" + std::to_string(number));
        }
    }
}

// Takes the first of DataA to DataZ that is missing or empty and creates it if needed, so merely
// asking for a proposal can change the disk. Gives nothing if all 26 are taken or the folder
// cannot be made.
std::optional<fs::path> proposedBackupFolder(const fs::path& topFolder) {
    const fs::path base = topFolder / "Backups" / "User";
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        fs::path folder = base / ("Data" + std::string(1, letter));
        if (folderIsMissingOrEmpty(folder)) {
            std::error_code ec;
            fs::create_directories(folder, ec);
            if (ec || !fs::is_directory(folder, ec)) {
                return std::nullopt;
            }
            return folder;
        }
    }
    return std::nullopt;
}

std::optional<fs::path> lastBackupFile(const fs::path& folder, std::string_view passPhrase) {
    auto file = findNoCase(folder, kBackupLocationFileName);
    if (!file) {
        return std::nullopt;
    }
    auto content = readWholeFile(*file);
    if (!content) {
        return std::nullopt;
    }
    auto text = decodeTextOrPlain(*content, passPhrase);
    if (!text) {
        return std::nullopt;
    }
    // The line end and trailing spaces are cut, then the prefix, which may be absent or in any
    // case: "to:/b/x.ZIP" followed by a line end gives "/b/x.ZIP".
    std::string name = *text;
    while (!name.empty() && (name.back() == '\r' || name.back() == '\n' || name.back() == ' ')) {
        name.pop_back();
    }
    if (name.size() >= 3 && sameFileName(name.substr(0, 3), "TO:")) {
        name = name.substr(3);
    }
    if (name.empty()) {
        return std::nullopt;
    }
    std::error_code ec;
    fs::path archive(name);
    // A record whose archive was since moved or deleted counts as no record, so callers use their
    // fallback.
    if (!fs::is_regular_file(archive, ec)) {
        return std::nullopt;
    }
    return archive;
}

Status syncPath(const fs::path& path, bool folder) {
    if (folder) {
        platform::syncFolder(path);
        return {};
    }
    std::error_code ec;
    platform::File file = platform::File::open(path, platform::OpenMode::ReadWrite, ec);
    if (ec) {
        return ioError("cannot open " + path.string(), ec);
    }
    if (auto synced = file.sync()) {
        return ioError("cannot write " + path.string() + " to disk", synced);
    }
    return {};
}

// The temporary file lies in the target's own folder, so that the rename stays within one file
// system. Its content is flushed before the rename; otherwise a power loss could leave the final
// name on incomplete data. The folder is flushed last, for the rename itself.
Status writeFileAtomically(const fs::path& file, std::string_view content) {
    const fs::path temp = file.parent_path() / ("." + file.filename().string() + ".almanor-tmp");
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) {
            return ioError("cannot write " + file.string(), errno);
        }
        out.write(content.data(), static_cast<std::streamsize>(content.size()));
        // Closing writes out what is still buffered, so a full disk may show only here; the stream
        // is therefore tested after it.
        out.close();
        if (!out) {
            // Saved first, because removing the file may change errno.
            int error = errno;
            std::error_code ec;
            fs::remove(temp, ec);
            return ioError("cannot write " + file.string(), error);
        }
    }
    auto synced = syncPath(temp, false);
    if (!synced) {
        std::error_code ec;
        fs::remove(temp, ec);
        return synced;
    }
    std::error_code ec;
    fs::rename(temp, file, ec);
    if (ec) {
        fs::remove(temp, ec);
        return ioError("cannot replace " + file.string(), ec);
    }
    return syncPath(file.parent_path(), true);
}

Status writeBackupLocation(const fs::path& archive, const fs::path& folder,
                           std::string_view passPhrase) {
    std::error_code ec;
    // Stored as an absolute path, so that it does not depend on the working directory of a later
    // run.
    const std::string text = "TO:" + fs::absolute(archive, ec).lexically_normal().string();
    const fs::path file =
        findNoCase(folder, kBackupLocationFileName).value_or(folder / kBackupLocationFileName);
    return writeFileAtomically(file, encodeText(text, passPhrase));
}

std::string folderInfoText(const fs::path& folder) {
    std::error_code ec;
    // The text ends in a separator, "/home/data" becoming "/home/data/", which marks it as a
    // folder.
    std::string text = fs::absolute(folder, ec).lexically_normal().string();
    if (text.empty() || (text.back() != '/' && text.back() != '\\')) {
        text += static_cast<char>(fs::path::preferred_separator);
    }
    return text;
}

Status writeFolderInfo(const fs::path& folder, std::string_view passPhrase) {
    const fs::path file =
        findNoCase(folder, kFolderInfoFileName).value_or(folder / kFolderInfoFileName);
    return writeFileAtomically(file, encodeText(folderInfoText(folder), passPhrase));
}

// Takes the file's content, not its path. Only line ends are cut: unlike in lastBackupFile,
// trailing spaces stay, as part of the folder's name.
std::optional<std::string> readFolderInfo(std::string_view content, std::string_view passPhrase) {
    auto text = decodeTextOrPlain(content, passPhrase);
    if (!text) {
        return std::nullopt;
    }
    std::string folder = *text;
    while (!folder.empty() && (folder.back() == '\r' || folder.back() == '\n')) {
        folder.pop_back();
    }
    if (folder.empty()) {
        return std::nullopt;
    }
    return folder;
}

std::optional<fs::path> defaultBackupFile(const fs::path& folder, const fs::path& topFolder,
                                          std::string_view passPhrase,
                                          std::chrono::year_month_day date) {
    // The new archive goes beside the last one under a name not yet used there, so the earlier
    // backup is not proposed for overwriting.
    if (auto last = lastBackupFile(folder, passPhrase)) {
        return proposedArchiveName(last->parent_path(), date);
    }
    auto users = proposedBackupFolder(topFolder);
    if (!users) {
        return std::nullopt;
    }
    return proposedArchiveName(*users, date);
}

// Gives the last archive itself or, without one, a folder ending in a separator; callers must
// expect either. The fallback may create that folder.
std::optional<fs::path> defaultRestoreFile(const fs::path& folder, const fs::path& topFolder,
                                           std::string_view passPhrase) {
    if (auto last = lastBackupFile(folder, passPhrase)) {
        return last;
    }
    auto users = proposedBackupFolder(topFolder);
    if (!users) {
        return std::nullopt;
    }
    return fs::path(folderInfoText(*users));
}

bool samePath(const fs::path& a, const fs::path& b) {
    return comparable(a) == comparable(b);
}

}  // namespace almanor::data
