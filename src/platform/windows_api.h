// The Windows API as the *_windows.cpp files use it: <windows.h> without its
// rarely used parts and its min/max macros, and the calling thread's last
// error as an error code.
//
// Written for Windows but not compiled or run here: the program is built and
// tested on Linux only. Build and test it on Windows before relying on it.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <system_error>

namespace almanor::platform {

inline std::error_code lastError() {
    return {static_cast<int>(GetLastError()), std::system_category()};
}

}  // namespace almanor::platform
