/*
 * Creates a data directory in one of several ways and reads back a summary of an existing one. For
 * creation a named server decides first, then the wish for sample data, and otherwise an empty
 * directory is made; the data layer does the work and its error is passed on. The summary uses one
 * open database and stops at the first read that fails, so a DirectoryInfo comes back complete or
 * not at all.
 */
#include "cli/setup.h"

#include <utility>

#include "cli/commands.h"
#include "data/database.h"
#include "data/datadir.h"
#include "data/samplebook.h"
#include "data/server_config.h"

namespace almanor::cli {

using data::Status;

Status initDirectory(const std::filesystem::path& directory, const InitOptions& options) {
    if (!options.server.empty()) {
        data::InitOptions init;
        if (options.sample) {
            auto sample = data::sampleDirectoryOptions();
            if (!sample) {
                return sample.error();
            }
            // For a server the sample set travels as ready-made init options; without it the
            // default-made ones are handed on.
            init = std::move(*sample);
        }
        return data::initServerDirectory(directory, options.server, init);
    }
    if (options.sample) {
        return data::initSampleDirectory(directory, options.cipher);
    }
    data::InitOptions init;
    init.cipher = options.cipher;
    return data::initDirectory(directory, init);
}

data::Result<DirectoryInfo> describeDirectory(const std::filesystem::path& directory,
                                              const std::optional<data::CipherSettings>& cipher) {
    ALMANOR_TRY(requireFolder(directory));
    auto db = data::Database::open(directory, cipher);
    if (!db) {
        return db.error();
    }
    DirectoryInfo info;
    auto comment = (*db)->comment();
    if (!comment) {
        return comment.error();
    }
    info.version = *comment;
    auto kind = (*db)->kind();
    if (!kind) {
        return kind.error();
    }
    info.kind = *kind;
    // The two kinds of directory fill different fields: with a server, `encrypted` stays false and
    // `cipherVersion` empty; with a database file, `server` stays empty.
    if (data::namesServer(directory)) {
        auto config = data::readServerConfig(directory);
        if (!config) {
            return config.error();
        }
        info.server = config->connection;
    } else {
        info.encrypted = (*db)->encrypted();
        info.cipherVersion = data::cipherEngineVersion();
    }
    auto counts = data::tableCounts(**db);
    if (!counts) {
        return counts.error();
    }
    info.tables = std::move(*counts);
    return info;
}

}  // namespace almanor::cli
