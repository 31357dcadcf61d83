// The Windows side of processes (CreateProcessW with a pipe for standard
// input, WaitForSingleObject, GetExitCodeProcess).
//
// Written for Windows but not compiled or run here: the program is built and
// tested on Linux only. Build and test it on Windows before relying on it.
#include "platform/windows_api.h"

#include <algorithm>
#include <array>
#include <cwctype>
#include <mutex>

#include "platform/process.h"

namespace almanor::platform {

namespace {

// Answers the same questions about processes through Win32 calls and runs a program with a text on
// its standard input. Texts are UTF-8 towards the callers and UTF-16 towards Windows, with wide
// and narrow converting between them. A run builds one quoted command line and one environment
// block, starts the child suspended, puts it into a job, lets it go, feeds the pipe and waits.
// Handles held in a HandleCloser are closed on every return path, and reset closes one early where
// the other side depends on it. The remembered program path is shared state under a mutex.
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
    // The first call only measures, the second converts. The size is passed, so no ending zero is
    // counted: the two bytes of "ü" give a length of 1. A size of 0 would make the call fail,
    // hence the early return.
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
    // An empty argument has to be quoted, or it would vanish from the line. Backslashes alone need
    // no quotes, as they are special only before a quote.
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
        line += argument;
        return;
    }
    line += L'"';
    // Backslashes are held back and counted, because how many to write depends on the character
    // after them.
    std::size_t backslashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        if (c == L'"') {
            // Doubles the waiting backslashes and adds one for the quote itself: a\"b is written
            // as a\\\"b, one backslash becoming three.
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
        // WriteFile counts in a DWORD, so the text goes in pieces of at most 1 MiB; 2.5 MiB takes
        // at least three turns.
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
    // OpenProcess answers id 0 with ERROR_INVALID_PARAMETER, which would read below as ended.
    if (id <= 0 || id == currentProcessId()) {
        return false;
    }
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(id));
    if (process == nullptr) {
        // Other errors, such as access denied, leave open that the process runs, so they give
        // false.
        return GetLastError() == ERROR_INVALID_PARAMETER;  // no such process
    }
    DWORD code = 0;
    // A process object outlives its process while someone holds a handle to it, so opening it
    // proves nothing; the exit code decides. A failed query gives false.
    const bool ended = GetExitCodeProcess(process, &code) && code != STILL_ACTIVE;
    CloseHandle(process);
    return ended;
}

std::optional<std::int64_t> currentUserNumber() {
    return std::nullopt;  // a user is a SID, not a number
}

namespace {

std::mutex programArgumentMutex;
std::filesystem::path& rememberedProgram() {
    static std::filesystem::path program;
    return program;
}

std::string narrow(std::wstring_view text) {
    if (text.empty()) {
        return {};
    }
    const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                           nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), length,
                        nullptr, nullptr);
    return out;
}

// The variables a started program keeps (letter case ignored): by name, or by
// the start of it.
constexpr std::array<std::string_view, 14> kKeptNames{
    "PATH",        "PATHEXT", "SYSTEMROOT",   "WINDIR", "SYSTEMDRIVE", "TEMP",      "TMP",
    "USERPROFILE", "APPDATA", "LOCALAPPDATA", "LANG",   "TZ",          "HOMEDRIVE", "HOMEPATH"};
constexpr std::array<std::string_view, 2> kKeptPrefixes{"LC_", "QT_"};

// Takes a copy to turn into capitals, so "Path" matches "PATH"; entries in both lists must be
// written in capitals.
bool keptVariable(std::string name) {
    for (char& c : name) {
        // The cast keeps bytes of UTF-8 above 127 from reaching toupper as negative values, which
        // it does not allow.
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    for (const auto kept : kKeptNames) {
        if (name == kept) {
            return true;
        }
    }
    for (const auto prefix : kKeptPrefixes) {
        if (std::string_view(name).substr(0, prefix.size()) == prefix) {
            return true;
        }
    }
    return false;
}

}  // namespace

std::filesystem::path resolveProgramArgument(std::string_view argument,
                                             std::string_view searchPath) {
    if (argument.empty()) {
        return {};
    }
    std::error_code ec;
    const std::filesystem::path named(wide(argument));
    if (named.has_parent_path()) {
        auto path = std::filesystem::weakly_canonical(std::filesystem::absolute(named, ec), ec);
        return !ec && std::filesystem::is_regular_file(path, ec) ? path : std::filesystem::path();
    }
    while (!searchPath.empty()) {
        const std::size_t end = searchPath.find(';');
        const std::filesystem::path folder(wide(searchPath.substr(0, end)));
        searchPath =
            end == std::string_view::npos ? std::string_view() : searchPath.substr(end + 1);
        // An absolute path needs a drive or share here, so "\tools" is skipped like "." and an
        // empty entry.
        if (!folder.is_absolute()) {
            continue;
        }
        // For "tool" each folder is asked for "tool", then "tool.exe", before the next folder is
        // tried.
        for (const auto& candidate : {folder / named, folder / (named.wstring() + L".exe")}) {
            if (std::filesystem::is_regular_file(candidate, ec)) {
                return std::filesystem::weakly_canonical(candidate, ec);
            }
        }
    }
    return {};
}

void rememberProgramArgument(std::string_view argument) {
    std::wstring path(32767, L'\0');
    const DWORD length = GetEnvironmentVariableW(L"PATH", path.data(), 32767);
    // The length is 0 when PATH cannot be read; one that fills the buffer or exceeds it means the
    // value did not fit. Both are treated as an empty PATH, so only an argument with a folder in
    // it can then be resolved.
    path.resize(length < 32767 ? length : 0);
    auto program = resolveProgramArgument(argument, narrow(path));
    const std::lock_guard<std::mutex> hold(programArgumentMutex);
    rememberedProgram() = std::move(program);
}

std::vector<std::string> childEnvironment() {
    std::vector<std::string> kept;
    wchar_t* block = GetEnvironmentStringsW();
    if (block == nullptr) {
        return kept;
    }
    // The block is a row of zero-ended strings closed by an empty one; each step goes past a
    // string and its zero.
    for (const wchar_t* entry = block; *entry != L'\0'; entry += std::wcslen(entry) + 1) {
        const std::string text = narrow(entry);
        // For "=C:=C:\work" the name comes out as "=C:", which is not kept.
        const std::size_t equals = text.find('=', 1);  // "=C:" entries start with one
        if (equals != std::string::npos && keptVariable(text.substr(0, equals))) {
            kept.push_back(text);
        }
    }
    FreeEnvironmentStringsW(block);
    return kept;
}

std::filesystem::path runningProgram() {
    std::wstring name(MAX_PATH, L'\0');
    while (true) {
        const DWORD length =
            GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
        if (length == 0) {
            const std::lock_guard<std::mutex> hold(programArgumentMutex);
            return rememberedProgram();
        }
        // A name that does not fit is cut and the full buffer size returned, so only a smaller
        // length is a whole name. Otherwise the buffer doubles: 260, 520, 1040 characters.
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
    // Both ends are created inheritable, then the write end is taken back. A child holding a copy
    // of it would never see the end of its input.
    if (!CreatePipe(&readEnd.handle, &writeEnd.handle, &inheritable, 0) ||
        !SetHandleInformation(writeEnd.handle, HANDLE_FLAG_INHERIT, 0)) {
        run.failure = ChildRun::Failure::NoPipe;
        run.error = lastError();
        return run;
    }

    std::wstring line;
    // The program comes first because the child's parser takes the first item as its argv[0].
    appendQuoted(line, program.wstring());
    for (const auto& argument : arguments) {
        line += L' ';
        appendQuoted(line, wide(argument));
    }

    // The child's environment block: kept variables only, each ended by a
    // zero, the block by another.
    std::wstring environment;
    for (const auto& variable : childEnvironment()) {
        environment += wide(variable);
        environment += L'\0';
    }
    environment += L'\0';
    // The child ends with this process: the job kills what it holds when its
    // last handle, this process's, is closed.
    HandleCloser job{CreateJobObjectW(nullptr, nullptr)};
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    // The job is a local, so this also applies when runWithInput returns: processes the child
    // started and left running in the job end then.
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (job.handle != nullptr) {
        SetInformationJobObject(job.handle, JobObjectExtendedLimitInformation, &limits,
                                sizeof limits);
    }

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = readEnd.handle;
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION started{};
    // The command line must be writable, as CreateProcessW may change it. TRUE lets the child
    // inherit the pipe's read end, and the Unicode flag is needed because the block is UTF-16.
    if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE,
                        CREATE_SUSPENDED | CREATE_UNICODE_ENVIRONMENT, environment.data(), nullptr,
                        &startup, &started)) {
        run.failure = ChildRun::Failure::NotStarted;
        run.error = lastError();
        return run;
    }
    HandleCloser process{started.hProcess};
    if (job.handle != nullptr) {
        AssignProcessToJobObject(job.handle, started.hProcess);
    }
    // Resumed only after joining the job; a child already running could start processes outside it
    // first.
    ResumeThread(started.hThread);
    CloseHandle(started.hThread);
    readEnd.reset();  // the child holds its own copy

    // False when the child stops reading early; the wait and the exit code still follow.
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
    // Codes above the range of int turn negative: 0xC0000005 is reported as -1073741819. The
    // signal field stays empty on Windows.
    run.exitCode = static_cast<int>(code);
    return run;
}

}  // namespace almanor::platform
