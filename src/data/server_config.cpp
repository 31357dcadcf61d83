#include "data/server_config.h"

#include <libpq-fe.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <system_error>

namespace almanor::data {

namespace fs = std::filesystem;

namespace {

struct OptionsFree {
    void operator()(PQconninfoOption* options) const { PQconninfoFree(options); }
};

}  // namespace

bool namesServer(const fs::path& directory) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(directory / kServerConfigFileName, ec));
}

Result<ServerConfig> checkServerConnection(std::string_view connection) {
    char* why = nullptr;
    std::unique_ptr<PQconninfoOption, OptionsFree> options(
        PQconninfoParse(std::string(connection).c_str(), &why));
    if (!options) {
        std::string cause = why != nullptr ? why : "out of memory";
        PQfreemem(why);
        return makeError(
            ErrorCode::InvalidArgument,
            message(ALMANOR_TEXT("almanor::data", "the server connection %1 cannot be read: %2"),
                    {std::string(connection), cause}));
    }
    for (auto* option = options.get(); option->keyword != nullptr; ++option) {
        if (std::string_view(option->keyword) == "password" && option->val != nullptr &&
            *option->val != '\0') {
            return makeError(ErrorCode::InvalidArgument,
                             message(ALMANOR_TEXT("almanor::data",
                                                  "a server connection must not hold a password: "
                                                  "put it in the password file (.pgpass), the "
                                                  "service file or PGPASSWORD")));
        }
    }
    return ServerConfig{std::string(connection), {}};
}

Result<ServerConfig> readServerConfig(const fs::path& directory) {
    const fs::path file = directory / kServerConfigFileName;
    std::error_code ec;
    if (!fs::is_regular_file(fs::symlink_status(file, ec))) {
        return makeError(
            ErrorCode::InvalidArgument,
            message(ALMANOR_TEXT("almanor::data", "%1 is not a regular file"), {file.string()}));
    }
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in && !in.eof()) {
        return makeError(ErrorCode::Io, message(ALMANOR_TEXT("almanor::data", "%1 cannot be read"),
                                                {file.string()}));
    }
    std::string connection = text.str();
    while (!connection.empty() &&
           (connection.back() == '\n' || connection.back() == '\r' || connection.back() == ' ')) {
        connection.pop_back();
    }
    return checkServerConnection(connection);
}

Status writeServerConfig(const fs::path& directory, std::string_view connection) {
    ALMANOR_TRY(checkServerConnection(connection));
    std::ofstream out(directory / kServerConfigFileName, std::ios::binary);
    out << connection << '\n';
    out.close();
    if (!out) {
        return makeError(ErrorCode::Io,
                         message(ALMANOR_TEXT("almanor::data", "%1 cannot be written"),
                                 {(directory / kServerConfigFileName).string()}));
    }
    return {};
}

}  // namespace almanor::data
