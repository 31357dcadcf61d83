// Names in folders: moving a file into place without replacing another,
// making a folder's entries durable, and what a file error means.
#pragma once

#include <filesystem>
#include <system_error>

namespace almanor::platform {

// Whether the system's file names ignore letter case (Windows, macOS).
#if defined(_WIN32) || defined(__APPLE__)
inline constexpr bool kFileNamesIgnoreCase = true;
#else
inline constexpr bool kFileNamesIgnoreCase = false;
#endif

// Moves the file `from` to `to` in one step when `to` does not exist: true
// when moved; false when `to` exists (both files are left as they were).
bool placeWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to,
                           std::error_code& ec);

// Makes the names in `folder` (a rename, a new or removed file) durable. As
// far as the file system can: some cannot sync a folder, and Windows keeps
// the names with its own journal, so nothing is reported.
void syncFolder(const std::filesystem::path& folder);

// What an error of a File or of these functions means, on every system.
bool isAccessDenied(const std::error_code& ec);       // no permission to write or open
bool isReadOnlyVolume(const std::error_code& ec);     // the file system is read-only
bool isMissing(const std::error_code& ec);            // no such file or folder
bool isNotOpenForWriting(const std::error_code& ec);  // the handle was opened for reading

}  // namespace almanor::platform
