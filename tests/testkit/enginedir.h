// A temporary data directory on the engine the test run asks for:
// ALMANOR_TEST_ENGINE=server keeps its data in a database of its own on the
// run's PostgreSQL cluster (the folder holds "server.conf"), anything else in
// "nutri.dbc" in the folder. The same tests run on both (ctest registers the
// store's and the command line's tests twice, the second time as "server.*").
#pragma once

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "../data/testdir.h"
#include "data/ciphersettings.h"
#include "data/database.h"
#include "data/datadir.h"
#include "data/result.h"
#include "data/samplebook.h"
#include "data/schema.h"
#include "data/server_config.h"
#include "serverdatabase.h"

namespace almanor::testing {

// Whether this run keeps its data directories on the server.
inline bool serverRun() {
    const char* engine = std::getenv("ALMANOR_TEST_ENGINE");
    return engine != nullptr && std::string_view(engine) == "server";
}

class EngineDir {
  public:
    // A data directory in a temporary folder of its own.
    EngineDir() : folder_(std::in_place), path_(folder_->path()) {}
    // A data directory at `path`, in a folder the test owns and removes.
    explicit EngineDir(std::filesystem::path path) : path_(std::move(path)) {}
    EngineDir(const EngineDir&) = delete;
    EngineDir& operator=(const EngineDir&) = delete;

    // The data directory (the folder; on the server it holds "server.conf").
    const std::filesystem::path& path() const { return path_; }
    bool onServer() const { return serverRun(); }
    // The server database's connection string ("" until one is made, and on files).
    std::string connection() const { return server_ ? server_->connection() : std::string(); }

    // Database::create on the run's engine: the tables of `schema`, the catalog and
    // the version comment; `cipher` is used on files only.
    data::Result<std::unique_ptr<data::Database>> create(
        const std::optional<data::CipherSettings>& cipher,
        const data::SchemaDef& schema = data::currentSchema()) {
        if (!folder_) {
            std::filesystem::create_directories(path_);
        }
        if (!onServer()) {
            return data::Database::create(path(), cipher, schema);
        }
        makeServerDatabase();
        auto server = data::checkServerConnection(server_->connection());
        if (!server) {
            return server.error();
        }
        if (!data::namesServer(path())) {
            ALMANOR_TRY(data::writeServerConfig(path(), server_->connection()));
        }
        return data::Database::createOnServer(path(), *server, schema);
    }

    // data::initDirectory on the run's engine.
    data::Status init(const data::InitOptions& options) {
        if (!onServer()) {
            return data::initDirectory(path(), options);
        }
        makeServerDatabase();
        return data::initServerDirectory(path(), server_->connection(), options);
    }

    // data::initSampleDirectory on the run's engine (the sample book found as the
    // program finds it).
    data::Status initSample(const std::optional<data::CipherSettings>& cipher) {
        if (!onServer()) {
            return data::initSampleDirectory(path(), cipher);
        }
        auto file = data::findSampleBook();
        if (!file) {
            return file.error();
        }
        auto book = data::readSampleBook(*file);
        if (!book) {
            return book.error();
        }
        data::InitOptions options;
        options.cipher = cipher;
        options.addRows = [sample = std::move(*book)](data::Workspace& workspace) {
            return data::writeSampleBook(workspace, sample);
        };
        options.files.emplace_back(std::string(data::kSampleMarkerFileName),
                                   "Almanor sample data: not for production use.\n");
        return init(options);
    }

  private:
    void makeServerDatabase() {
        if (!server_) {
            server_ = std::make_unique<ServerDatabase>();
        }
    }

    std::optional<TempDir> folder_;
    std::filesystem::path path_;
    std::unique_ptr<ServerDatabase> server_;  // goes before the folder
};

}  // namespace almanor::testing
