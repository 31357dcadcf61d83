/*
 * Turns the text of a "server.conf" into a checked libpq connection string, and writes such a
 * file. Reading and writing both pass through checkServerConnection, which trims the text, lets
 * libpq parse it, refuses a password and then settles the TLS mode from the hosts it finds. The
 * parse serves for inspection; what is returned is the caller's text, at most with an sslmode
 * appended. Nothing here opens a connection or keeps state between calls, and failures come back
 * as an Error.
 */
#include "data/server_config.h"

#include <libpq-fe.h>

#include <algorithm>
#include <memory>
#include <random>
#include <system_error>

#include "platform/file.h"
#include "platform/file_system.h"

namespace almanor::data {

namespace fs = std::filesystem;

namespace {

// A connection string is a line of text; anything larger is not one.
constexpr std::uint64_t kMaxConfigSize = 64 * 1024;

// Frees the whole array from PQconninfoParse. The strings that optionValue returns lie inside it,
// so they must not be used after the ParsedOptions is gone.
struct OptionsFree {
    void operator()(PQconninfoOption* options) const { PQconninfoFree(options); }
};

using ParsedOptions = std::unique_ptr<PQconninfoOption, OptionsFree>;

// The value of a keyword; none when the text does not give it.
const char* optionValue(const PQconninfoOption* options, std::string_view keyword) {
    // libpq ends the array with an entry whose keyword is null. PQconninfoParse fills in no
    // defaults, so a null val means the text did not set that option.
    for (const auto* option = options; option->keyword != nullptr; ++option) {
        if (keyword == option->keyword) {
            return option->val;
        }
    }
    return nullptr;
}

// Splits at commas and keeps empty items, because host and hostaddr are matched by position:
// "a,,b" gives "a", "" and "b". Null gives no items, while an empty string gives one empty item.
std::vector<std::string> splitList(const char* text) {
    std::vector<std::string> items;
    if (text == nullptr) {
        return items;
    }
    std::string_view rest(text);
    while (true) {
        const auto comma = rest.find(',');
        items.emplace_back(rest.substr(0, comma));
        if (comma == std::string_view::npos) {
            return items;
        }
        rest.remove_prefix(comma + 1);
    }
}

// Compares text and resolves nothing. A longer spelling of ::1 therefore counts as remote, which
// leads to TLS being asked for.
bool isLoopbackAddress(std::string_view address) {
    return address == "::1" || address.rfind("127.", 0) == 0;
}

// A host entry as libpq takes it: empty is the default Unix socket, a path
// (or "@" for Linux's abstract sockets) a Unix socket.
bool isLocalHost(std::string_view host) {
    if (host.empty() || host.front() == '/' || host.front() == '@') {
        return true;
    }
    // Lowers ASCII letters by hand, so that "LocalHost" matches whatever the process's locale is.
    std::string lower(host);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    });
    return lower == "localhost" || isLoopbackAddress(lower);
}

// The hosts of the connection that are not this machine: for each place of the
// lists, its numeric address when it has one (the name then only serves the
// certificate's check), else its name.
std::vector<std::string> remoteHosts(const PQconninfoOption* options) {
    const auto hosts = splitList(optionValue(options, "host"));
    const auto addresses = splitList(optionValue(options, "hostaddr"));
    std::vector<std::string> remote;
    // The lists may differ in length, and a place missing from one is treated as empty. With
    // neither host nor hostaddr there are no places, so the result is empty.
    const std::size_t places = std::max(hosts.size(), addresses.size());
    for (std::size_t i = 0; i < places; ++i) {
        const std::string host = i < hosts.size() ? hosts[i] : std::string();
        const std::string address = i < addresses.size() ? addresses[i] : std::string();
        // The address decides when there is one, since libpq connects to it without looking up the
        // name. For host=localhost with a hostaddr outside the loopback range, the place is remote
        // and is reported as "localhost".
        const bool local = address.empty() ? isLocalHost(host) : isLoopbackAddress(address);
        if (!local) {
            remote.push_back(host.empty() ? address : host);
        }
    }
    return remote;
}

// These are the two URI prefixes libpq accepts; other text is taken as key=value pairs.
bool isUri(std::string_view text) {
    return text.rfind("postgresql://", 0) == 0 || text.rfind("postgres://", 0) == 0;
}

// The text with "sslmode=verify-full" added in its own form.
std::string withVerifiedTls(std::string_view text) {
    std::string connection(text);
    if (isUri(text)) {
        connection += text.find('?') == std::string_view::npos ? "?" : "&";
        connection += "sslmode=verify-full";
    } else {
        connection += " sslmode=verify-full";
    }
    return connection;
}

// The separator goes in once the text has content, so "a" and "b" give "a, b" and a single item
// stays bare.
std::string joined(const std::vector<std::string>& items) {
    std::string text;
    for (const auto& item : items) {
        text += (text.empty() ? "" : ", ") + item;
    }
    return text;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Returns a view into the caller's characters, which must outlive it. Text made of blanks alone
// becomes empty.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// Fills %1 with the file's path and %2 with the system's cause. Refusals without a system cause
// leave ec at its default, so the error carries the value 0.
Error configError(ErrorCode code, TextSource text, const fs::path& file,
                  const std::error_code& ec = {}) {
    return makeError(code, message(text, {file.string(), ec.message()}), ec.value());
}

}  // namespace

// A link is not followed, so even a dangling one counts as naming a server; readServerConfig then
// refuses it with a reason.
bool namesServer(const fs::path& directory) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(directory / kServerConfigFileName, ec));
}

Result<ServerConfig> checkServerConnection(std::string_view connection) {
    const std::string_view text = trimmed(connection);
    if (text.empty()) {
        return makeError(ErrorCode::InvalidArgument,
                         message(ALMANOR_TEXT("almanor::data",
                                              "the server connection is empty: give a connection "
                                              "string (host=... dbname=...) or service=NAME")));
    }
    char* why = nullptr;
    // The view need not end in a null character, hence the copy into a string for the C call.
    ParsedOptions options(PQconninfoParse(std::string(text).c_str(), &why));
    if (!options) {
        // The cause only: a text that does not parse may hold what should
        // never be shown.
        std::string cause = why != nullptr ? std::string(trimmed(why)) : "out of memory";
        // libpq allocated the message, so libpq must free it, after the cause has been copied out.
        PQfreemem(why);
        return makeError(
            ErrorCode::InvalidArgument,
            message(ALMANOR_TEXT("almanor::data", "the server connection cannot be read: %1"),
                    {cause}));
    }
    // Looks at the parsed value, so a password inside a URI is found as well as password=... in
    // pairs. An empty value passes.
    if (const char* password = optionValue(options.get(), "password");
        password != nullptr && *password != '\0') {
        return makeError(
            ErrorCode::InvalidArgument,
            message(ALMANOR_TEXT("almanor::data",
                                 "a server connection must not hold a password: put it in the "
                                 "password file (.pgpass), in the service file (with service=NAME) "
                                 "or in PGPASSWORD, or log in with a client certificate")));
    }

    ServerConfig config{std::string(text), {}};
    const auto remote = remoteHosts(options.get());
    // Also taken when the text names no host at all, as with service=NAME: the text is returned
    // unchanged, with no mode added.
    if (remote.empty()) {
        return config;
    }
    const char* mode = optionValue(options.get(), "sslmode");
    // An empty sslmode counts as none given.
    if (mode == nullptr || *mode == '\0') {
        config.connection = withVerifiedTls(text);
    } else if (std::string_view(mode) != "verify-full") {
        // A weaker mode such as "require" or "verify-ca" is not an error: the string stays as the
        // user wrote it and the caller gets the warning to show.
        config.warnings.push_back(message(
            ALMANOR_TEXT("almanor::data",
                         "the connection to %1 uses sslmode=%2: without sslmode=verify-full the "
                         "server's certificate is not checked against its name, so another "
                         "machine could pose as the server or read the data on the way"),
            {joined(remote), mode}));
    }
    return config;
}

Result<ServerConfig> readServerConfig(const fs::path& directory) {
    const fs::path file = directory / kServerConfigFileName;
    std::error_code ec;
    const auto status = fs::symlink_status(file, ec);
    // Some libraries report a missing entry through the status alone and leave ec clear; the
    // message then gets "no such file" as its cause.
    if (ec || !fs::exists(status)) {
        return configError(ErrorCode::NotFound,
                           ALMANOR_TEXT("almanor::data", "%1 cannot be read: %2"), file,
                           ec ? ec : std::make_error_code(std::errc::no_such_file_or_directory));
    }
    if (!fs::is_regular_file(status)) {
        return configError(ErrorCode::InvalidArgument,
                           ALMANOR_TEXT("almanor::data",
                                        "%1 is not a regular file (a folder, a link or a "
                                        "device); it must be a text file holding the server "
                                        "connection"),
                           file);
    }
    auto in = platform::File::open(file, platform::OpenMode::Read, ec);
    if (ec) {
        return configError(ErrorCode::Io, ALMANOR_TEXT("almanor::data", "%1 cannot be read: %2"),
                           file, ec);
    }
    const std::uint64_t size = in.size(ec);
    // Checked before the buffer is allocated, so a huge file costs no memory. Exactly 64 KiB is
    // still accepted.
    if (!ec && size > kMaxConfigSize) {
        return configError(
            ErrorCode::InvalidArgument,
            ALMANOR_TEXT("almanor::data", "%1 is too large to hold a server connection"), file);
    }
    std::string text(static_cast<std::size_t>(size), '\0');
    if (!ec) {
        // Cuts the text to the bytes actually read; otherwise a file that shrank after size()
        // would leave null characters at the end.
        text.resize(in.readAt(0, text.data(), text.size(), ec));
    }
    if (ec) {
        return configError(ErrorCode::Io, ALMANOR_TEXT("almanor::data", "%1 cannot be read: %2"),
                           file, ec);
    }
    // A byte order mark, as some editors write it, is no part of the text.
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) {
        // Must come before trimming, which does not count these bytes as blanks.
        text.erase(0, 3);
    }
    // checkServerConnection would refuse blank text too, but this message can name the file.
    if (trimmed(text).empty()) {
        return configError(
            ErrorCode::InvalidArgument,
            ALMANOR_TEXT("almanor::data", "%1 is empty; it must hold the server connection"), file);
    }
    return checkServerConnection(text);
}

Status writeServerConfig(const fs::path& directory, std::string_view connection) {
    // Used as a check alone. The file receives the trimmed text as given, without an added
    // sslmode, so the mode is worked out anew at each read.
    ALMANOR_TRY(checkServerConnection(connection));
    const fs::path file = directory / kServerConfigFileName;
    std::random_device random;
    const fs::path temporary =
        directory / (std::string(kServerConfigWorkPrefix) + std::to_string(random()));
    const std::string text = std::string(trimmed(connection)) + "\n";

    std::error_code ec;
    {
        // The inner scope closes the file before it is placed under its final name.
        auto out = platform::File::open(temporary, platform::OpenMode::CreateNew, ec);
        if (!ec) {
            ec = out.writeAt(0, text.data(), text.size());
        }
        if (!ec) {
            ec = out.sync();
        }
    }
    bool placed = false;
    if (!ec) {
        placed = platform::placeWithoutReplacing(temporary, file, ec);
    }
    std::error_code ignored;
    // Runs on success and failure alike, so that no work file stays behind. Its own error goes to
    // a separate variable to keep the one in ec for the report below.
    fs::remove(temporary, ignored);
    if (ec) {
        return configError(ErrorCode::Io, ALMANOR_TEXT("almanor::data", "%1 cannot be written: %2"),
                           file, ec);
    }
    // No error and yet not placed means that the name was already taken.
    if (!placed) {
        return configError(ErrorCode::AlreadyExists,
                           ALMANOR_TEXT("almanor::data", "%1 already exists; it was left as it is"),
                           file);
    }
    platform::syncFolder(directory);
    return {};
}

}  // namespace almanor::data
