// Creating and describing data directories, for almanor-cli.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "data/ciphersettings.h"
#include "data/datadir.h"
#include "data/result.h"
#include "data/store_reads.h"

namespace almanor::cli {

struct InitOptions {
    bool sample = false;
    std::optional<data::CipherSettings> cipher;  // none: a plain database
    // A connection string: the directory names that server database (the
    // cipher is not used); "": the directory holds the database file.
    std::string server;
};

// Creates a data directory as data::initDirectory (or, for a server,
// data::initServerDirectory) does; with `sample` the sample data set and the
// sample marker file too.
data::Status initDirectory(const std::filesystem::path& directory, const InitOptions& options);

using data::TableCount;

struct DirectoryInfo {
    std::string version;
    std::string kind;  // "" a data directory; data::kReferenceKind a reference folder
    bool encrypted = false;
    std::string cipherVersion;
    std::string server;  // the connection of a directory that names a server; "" for a file
    std::vector<TableCount> tables;
};

data::Result<DirectoryInfo> describeDirectory(const std::filesystem::path& directory,
                                              const std::optional<data::CipherSettings>& cipher);

}  // namespace almanor::cli
