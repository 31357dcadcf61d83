// almanor-cli server init DIR CONNECTION: makes a data directory whose data is
// kept in a PostgreSQL database; and the warnings of a server connection that
// every command on such a directory says.
#pragma once

#include <CLI/CLI.hpp>

#include <filesystem>
#include <ostream>
#include <string>

namespace almanor::cli {

struct ServerInitRequest {
    std::string directory;
    std::string connection;
    bool sample = false;
};

// Adds the "server" command with its "init" subcommand to the app; returns
// the "init" subcommand.
CLI::App* addServerCommand(CLI::App& app, ServerInitRequest& request);

// Makes the directory and says what it made; the warnings of the connection
// on `err`. Exit codes as the other commands.
int runServerInit(const ServerInitRequest& request, std::ostream& out, std::ostream& err);

// Says on `err` the warnings of the server connection that `directory` names
// (a TLS mode weaker than verify-full for a remote host). Nothing for a
// directory that names no server, nor when its "server.conf" is refused: the
// command that opens it says why.
void warnAboutServerConnection(const std::filesystem::path& directory, std::ostream& err);

// The same for the folder the parsed command works on (its DIR argument).
void warnAboutServerOfCommand(const CLI::App& app, std::ostream& err);

}  // namespace almanor::cli
