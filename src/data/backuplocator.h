// The backup locator: proposed archive names and folders, the folder files
// "BFLoc.txt" (the last archive made from a folder) and "ZSF.TXT" (the folder
// an archive was made from), and path comparison for the origin question.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "data/result.h"

namespace almanor::data {

inline constexpr std::string_view kBackupLocationFileName = "BFLoc.txt";
inline constexpr std::string_view kFolderInfoFileName = "ZSF.TXT";
inline constexpr std::string_view kUnknownSource = "UNKNOWN SOURCE";
inline constexpr std::string_view kProgramIdentifier = "AM";

// The program's date text form without its separators: day, month and year
// of four digits ("22122026" for 22/12/2026).
std::string archiveDateText(std::chrono::year_month_day date);
std::chrono::year_month_day today();

// The proposed archive in `folder`: "AM" + date + ".ZIP"; when a file of that
// name exists (letter case ignored), "a" to "z" before ".ZIP", and after "z"
// "_27", "_28" and so on.
std::filesystem::path proposedArchiveName(const std::filesystem::path& folder,
                                          std::chrono::year_month_day date,
                                          std::string_view programIdentifier = kProgramIdentifier);

// The proposed backup folder below `topFolder`: the first of
// "Backups/User/DataA", "DataB", ... that is missing or empty, created.
// nullopt when none can be created.
std::optional<std::filesystem::path> proposedBackupFolder(const std::filesystem::path& topFolder);

// The archive named in the folder's "BFLoc.txt", or nullopt when the file is
// missing, cannot be read or deciphered, or names a file that does not exist.
std::optional<std::filesystem::path> lastBackupFile(const std::filesystem::path& folder,
                                                    std::string_view passPhrase);

// Writes "BFLoc.txt" ("TO:" + the archive's full name, enciphered), replacing
// the old one only when the new one is complete.
Status writeBackupLocation(const std::filesystem::path& archive,
                           const std::filesystem::path& folder, std::string_view passPhrase);

// The text that "ZSF.TXT" holds for a folder: its full path with a trailing
// separator.
std::string folderInfoText(const std::filesystem::path& folder);
// Writes "ZSF.TXT" into the folder (enciphered).
Status writeFolderInfo(const std::filesystem::path& folder, std::string_view passPhrase);
// Deciphers a "ZSF.TXT" content (plain text accepted); nullopt when it cannot be.
std::optional<std::string> readFolderInfo(std::string_view content, std::string_view passPhrase);

// The proposed archive name in the folder of the last
// archive made from `folder`, or in the proposed backup folder.
std::optional<std::filesystem::path> defaultBackupFile(const std::filesystem::path& folder,
                                                       const std::filesystem::path& topFolder,
                                                       std::string_view passPhrase,
                                                       std::chrono::year_month_day date);
// The last archive made from `folder`, or the
// proposed backup folder (with a trailing separator).
std::optional<std::filesystem::path> defaultRestoreFile(const std::filesystem::path& folder,
                                                        const std::filesystem::path& topFolder,
                                                        std::string_view passPhrase);

// Whether two paths name the same folder or file: compared in their absolute,
// normalised form without a trailing separator, ignoring letter case where the
// file system does (Windows, macOS).
bool samePath(const std::filesystem::path& a, const std::filesystem::path& b);
// Whether a file name equals `name` ignoring ASCII letter case.
bool sameFileName(std::string_view a, std::string_view b);

// The entry of `folder` whose name equals `name` ignoring letter case, or
// nullopt.
std::optional<std::filesystem::path> findNoCase(const std::filesystem::path& folder,
                                                std::string_view name);

// Writes a whole file through a temporary file beside it, flushed to disk
// before it replaces the old one.
Status writeFileAtomically(const std::filesystem::path& file, std::string_view content);

// Flushes a file or folder to disk (best effort for folders).
Status syncPath(const std::filesystem::path& path, bool folder);

}  // namespace almanor::data
