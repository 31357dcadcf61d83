/*
 * Registers the command that creates a server-backed data directory, runs it, and prints the
 * warnings a server connection carries. The parsed arguments land in a ServerInitRequest owned by
 * the caller. The run checks the connection text first, creates the directory next, and says so
 * only when both went well. The same warnings serve other commands, which reach them through the
 * DIR argument of the parsed app.
 */
#include "cli/server_command.h"

#include "cli/commands.h"
#include "cli/setup.h"
#include "data/server_config.h"

namespace almanor::cli {

namespace {

void sayWarnings(const data::ServerConfig& config, std::ostream& err) {
    for (const auto& warning : config.warnings) {
        err << "almanor-cli: warning: " << warning.english() << "\n";
    }
}

}  // namespace

// CLI11 binds the options to the fields of `request` by reference and fills them while parsing, so
// `request` must outlive the parse of `app`.
CLI::App* addServerCommand(CLI::App& app, ServerInitRequest& request) {
    auto* server = app.add_subcommand("server", "Data directories kept on a PostgreSQL server");
    server->require_subcommand(1);
    auto* init = server->add_subcommand(
        "init", "Create a data directory whose data is kept in an empty server database");
    init->add_option("DIR", request.directory, "Folder for the new data directory")->required();
    init->add_option("CONNECTION", request.connection,
                     "The server database: a connection string (host=... dbname=...), a "
                     "postgresql:// URI or service=NAME; never a password")
        ->required();
    init->add_flag("--sample", request.sample, "Add the sample data set");
    return init;
}

int runServerInit(const ServerInitRequest& request, std::ostream& out, std::ostream& err) {
    // A refused connection ends the run here, before initDirectory is called.
    auto config = data::checkServerConnection(request.connection);
    if (!config) {
        return refuse(err, config.error());
    }
    sayWarnings(*config, err);
    InitOptions options;
    options.sample = request.sample;
    options.server = request.connection;
    auto status = initDirectory(request.directory, options);
    if (!status) {
        err << "almanor-cli: " << refusalText(status.error(), request.directory) << "\n";
        return exitCodeFor(status.error());
    }
    out << "Created data directory " << request.directory << " on the server \""
        << config->connection << "\"" << (request.sample ? " with sample data" : "") << "\n";
    return kExitOk;
}

void warnAboutServerConnection(const std::filesystem::path& directory, std::ostream& err) {
    if (!data::namesServer(directory)) {
        return;
    }
    if (auto config = data::readServerConfig(directory)) {
        sayWarnings(*config, err);
    }
}

void warnAboutServerOfCommand(const CLI::App& app, std::ostream& err) {
    // get_subcommands gives the commands found on the command line, at the top level only.
    // "server" itself has no DIR, its "init" has, so `server init` is passed over here and
    // runServerInit says those warnings once.
    for (const CLI::App* command : app.get_subcommands()) {
        const CLI::Option* directory = command->get_option_no_throw("DIR");
        if (directory != nullptr && directory->count() > 0) {
            warnAboutServerConnection(directory->as<std::string>(), err);
        }
    }
}

}  // namespace almanor::cli
