// The Windows side of processes (CreateProcessW with a pipe for standard
// input, WaitForSingleObject, GetExitCodeProcess).
//
// Written for Windows but not compiled or run here: the program is built and
// tested on Linux only. Build and test it on Windows before relying on it.
#include "platform/windows_api.h"

#include <algorithm>

#include "platform/process.h"

namespace almanor::platform {

namespace {

struct HandleCloser {
    HANDLE handle = nullptr;
    ~HandleCloser() { reset(); }
    void reset() {
        if (handle != nullptr && handle != INVALID_HANDLE_VALUE) {
            CloseHandle(handle);
        }
        handle = nullptr;
    }
};

std::wstring wide(std::string_view utf8) {
    if (utf8.empty()) {
        return {};
    }
    const int length =
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring text(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), text.data(),
                        length);
    return text;
}

// One argument as the C runtime's command-line parser reads it back
// (CommandLineToArgvW): quoted, with backslashes before a quote doubled.
void appendQuoted(std::wstring& line, const std::wstring& argument) {
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
        line += argument;
        return;
    }
    line += L'"';
    std::size_t backslashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        if (c == L'"') {
            line.append(backslashes * 2 + 1, L'\\');
        } else {
            line.append(backslashes, L'\\');
        }
        backslashes = 0;
        line += c;
    }
    line.append(backslashes * 2, L'\\');
    line += L'"';
}

// Writes all of `text` to the pipe; false when the reader went away.
bool writeAll(HANDLE pipe, std::string_view text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const auto piece = static_cast<DWORD>(std::min<std::size_t>(text.size() - done, 1u << 20));
        DWORD put = 0;
        if (!WriteFile(pipe, text.data() + done, piece, &put, nullptr)) {
            return false;  // ERROR_BROKEN_PIPE, ERROR_NO_DATA: it stopped reading
        }
        done += put;
    }
    return true;
}

}  // namespace

ProcessId currentProcessId() {
    return static_cast<ProcessId>(GetCurrentProcessId());
}

bool processHasEnded(ProcessId id) {
    if (id <= 0 || id == currentProcessId()) {
        return false;
    }
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(id));
    if (process == nullptr) {
        return GetLastError() == ERROR_INVALID_PARAMETER;  // no such process
    }
    DWORD code = 0;
    const bool ended = GetExitCodeProcess(process, &code) && code != STILL_ACTIVE;
    CloseHandle(process);
    return ended;
}

std::optional<std::int64_t> currentUserNumber() {
    return std::nullopt;  // a user is a SID, not a number
}

std::filesystem::path runningProgram() {
    std::wstring name(MAX_PATH, L'\0');
    while (true) {
        const DWORD length =
            GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
        if (length == 0) {
            return {};
        }
        if (length < name.size()) {
            name.resize(length);
            return std::filesystem::path(name);
        }
        name.resize(name.size() * 2);
    }
}

ChildRun runWithInput(const std::filesystem::path& program,
                      const std::vector<std::string>& arguments, std::string_view input) {
    ChildRun run;
    SECURITY_ATTRIBUTES inheritable{};
    inheritable.nLength = sizeof inheritable;
    inheritable.bInheritHandle = TRUE;
    HandleCloser readEnd;
    HandleCloser writeEnd;
    if (!CreatePipe(&readEnd.handle, &writeEnd.handle, &inheritable, 0) ||
        !SetHandleInformation(writeEnd.handle, HANDLE_FLAG_INHERIT, 0)) {
        run.failure = ChildRun::Failure::NoPipe;
        run.error = lastError();
        return run;
    }

    std::wstring line;
    appendQuoted(line, program.wstring());
    for (const auto& argument : arguments) {
        line += L' ';
        appendQuoted(line, wide(argument));
    }

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = readEnd.handle;
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION started{};
    if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                        &startup, &started)) {
        run.failure = ChildRun::Failure::NotStarted;
        run.error = lastError();
        return run;
    }
    HandleCloser process{started.hProcess};
    CloseHandle(started.hThread);
    readEnd.reset();  // the child holds its own copy

    run.inputWritten = writeAll(writeEnd.handle, input);
    writeEnd.reset();  // end of its input

    if (WaitForSingleObject(process.handle, INFINITE) != WAIT_OBJECT_0) {
        run.failure = ChildRun::Failure::Lost;
        run.error = lastError();
        return run;
    }
    DWORD code = 0;
    if (!GetExitCodeProcess(process.handle, &code)) {
        run.failure = ChildRun::Failure::Lost;
        run.error = lastError();
        return run;
    }
    run.exitCode = static_cast<int>(code);
    return run;
}

}  // namespace almanor::platform
