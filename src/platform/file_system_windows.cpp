// The Windows side of the names in folders (MoveFileExW).
//
// Written for Windows but not compiled or run here: the program is built and
// tested on Linux only. Build and test it on Windows before relying on it.
#include "platform/windows_api.h"

#include "platform/file_system.h"

namespace almanor::platform {

namespace {

bool isSystemError(const std::error_code& ec, DWORD code) {
    return ec.category() == std::system_category() && ec.value() == static_cast<int>(code);
}

}  // namespace

bool placeWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to,
                           std::error_code& ec) {
    ec.clear();
    // Without MOVEFILE_REPLACE_EXISTING the move refuses an existing target.
    if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH) != 0) {
        return true;
    }
    const DWORD code = GetLastError();
    if (code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS) {
        return false;
    }
    ec = std::error_code(static_cast<int>(code), std::system_category());
    return false;
}

void syncFolder(const std::filesystem::path& folder) {
    // NTFS keeps the names of a folder in its journal; MOVEFILE_WRITE_THROUGH
    // and FlushFileBuffers on the files do the rest.
    (void)folder;
}

bool isAccessDenied(const std::error_code& ec) {
    return isSystemError(ec, ERROR_ACCESS_DENIED) || ec == std::errc::permission_denied;
}

bool isReadOnlyVolume(const std::error_code& ec) {
    return isSystemError(ec, ERROR_WRITE_PROTECT) || ec == std::errc::read_only_file_system;
}

bool isMissing(const std::error_code& ec) {
    return isSystemError(ec, ERROR_FILE_NOT_FOUND) || isSystemError(ec, ERROR_PATH_NOT_FOUND) ||
           ec == std::errc::no_such_file_or_directory;
}

bool isNotOpenForWriting(const std::error_code& ec) {
    return isSystemError(ec, ERROR_INVALID_HANDLE);
}

}  // namespace almanor::platform
