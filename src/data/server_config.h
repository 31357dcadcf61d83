// A data directory that names a server: the file "server.conf" in it holds the
// connection string (or service name) of the PostgreSQL database that keeps the
// directory's data, in place of "nutri.dbc". Never a password: those come from
// libpq's password file, service file, environment or client certificates.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "data/message.h"
#include "data/result.h"

namespace almanor::data {

inline constexpr std::string_view kServerConfigFileName = "server.conf";
// The prefix of the temporary file under which "server.conf" is written.
inline constexpr std::string_view kServerConfigWorkPrefix = ".server.conf-";

// A checked connection: what is passed to libpq as it is (with the TLS mode
// added where the text names a remote host and no mode), and what the user
// should be told about it (a TLS mode weaker than verify-full for a remote host).
struct ServerConfig {
    std::string connection;
    std::vector<Message> warnings;
};

// Whether the directory names a server (holds an entry "server.conf" of any kind).
bool namesServer(const std::filesystem::path& directory);

// Checks a connection string (key=value pairs or a postgresql:// URI; a
// service is named with service=NAME): parsed as libpq parses it, blanks around
// it dropped. Refused (InvalidArgument) when empty, unreadable for libpq, or
// holding a password (the message says where passwords belong).
//
// Every host the text names that is not this machine (a Unix socket path,
// localhost, 127.0.0.0/8 or ::1, judged by hostaddr where a place of the list
// gives one) must be reached over TLS: a text without sslmode gets
// sslmode=verify-full added in its own form; a mode weaker than verify-full is
// kept and warned about. Hosts that only a service file or the environment
// names are libpq's to judge when it connects.
Result<ServerConfig> checkServerConnection(std::string_view connection);

// Reads and checks the directory's "server.conf"; refused when it is missing
// (NotFound), not a regular file (a folder, a link, a device), cannot be read
// (Io), is empty or fails checkServerConnection.
Result<ServerConfig> readServerConfig(const std::filesystem::path& directory);

// Writes "server.conf" (checked first) into an existing directory, whole or not
// at all: written and flushed under a temporary name, then placed without
// replacing anything (AlreadyExists when the directory has one).
Status writeServerConfig(const std::filesystem::path& directory, std::string_view connection);

}  // namespace almanor::data
