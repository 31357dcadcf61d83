// The POSIX side of the names in folders.
#include <fcntl.h>
#include <stdio.h>  // renameat2
#include <unistd.h>

#include <cerrno>

#include "platform/file_system.h"

namespace almanor::platform {

bool placeWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to,
                           std::error_code& ec) {
    ec.clear();
    // A hard link cannot replace anything; the old name goes afterwards.
    if (::link(from.c_str(), to.c_str()) == 0) {
        std::error_code ignored;
        std::filesystem::remove(from, ignored);
        return true;
    }
    const int linkError = errno;
    if (linkError == EEXIST) {
        return false;
    }
#ifdef RENAME_NOREPLACE
    // File systems without hard links.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return true;
    }
    if (errno == EEXIST) {
        return false;
    }
#endif
    ec = std::error_code(linkError, std::system_category());
    return false;
}

void syncFolder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        (void)::fsync(fd);
        ::close(fd);
    }
}

// errno values compare equal to the portable conditions of the same number.
bool isAccessDenied(const std::error_code& ec) {
    return ec == std::errc::permission_denied || ec == std::errc::operation_not_permitted;
}

bool isReadOnlyVolume(const std::error_code& ec) {
    return ec == std::errc::read_only_file_system;
}

bool isMissing(const std::error_code& ec) {
    return ec == std::errc::no_such_file_or_directory;
}

bool isNotOpenForWriting(const std::error_code& ec) {
    return ec == std::errc::bad_file_descriptor;
}

}  // namespace almanor::platform
