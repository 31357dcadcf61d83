// Creating a new data directory: "nutri.dbc" with the whole schema and the
// rows every data directory starts with, made all at once; or a directory
// that names a server database made in the same way.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "data/ciphersettings.h"
#include "data/result.h"
#include "data/schema.h"

namespace almanor::data {

class Workspace;

struct InitOptions {
    std::optional<CipherSettings> cipher;  // none: a plain database
    // The tables to make; none: a data directory's (currentSchema). Of the
    // rows every data directory starts with, those whose table the schema
    // holds are written (a reference folder gets the nutrient names).
    const SchemaDef* schema = nullptr;
    // Further rows, written in the same transaction as the reference rows.
    std::function<Status(Workspace&)> addRows;
    // Small files placed beside the database once it is in place (name, text).
    std::vector<std::pair<std::string, std::string>> files;
    // Called at each step of the creation with the step's name (tests stop
    // the process there).
    std::function<void(std::string_view step)> onStep;
};

// The prefix of the folder in which a database is built before it is moved
// into place; such a folder left by an interrupted run is removed.
inline constexpr std::string_view kInitWorkPrefix = ".almanor-init-";

// Makes a new folder in `directory`, named `prefix` and a random tail, to build
// a store in before it is moved into place. Io when the folder cannot be
// written in.
Result<std::filesystem::path> makeWorkFolder(const std::filesystem::path& directory,
                                             std::string_view prefix);

// The file that marks a data directory as holding the sample data.
inline constexpr std::string_view kSampleMarkerFileName = "SampleMap.dbf";

// Creates a data directory in `directory` (made when missing): "nutri.dbc" at
// the current structure version with the units, the report parameters row,
// the "NUTRIINGR" print field, the mandated allergens and their formatting
// words, and whatever `options` adds.
//
// The folder must be empty: what an interrupted creation left behind (its
// work folder, a lock file or a sample marker without a database, an empty
// "nutri.dbc" with its journal) does not count and is removed. The database is built in a work
// folder inside `directory` and moved into place at the end without replacing anything, so the
// folder holds either no database or a complete one, also when the process is killed. Refusals:
// AlreadyExists when the folder holds a database, holds other files, or another run is making it
// (or just made it) a data directory; Io when the folder cannot be made or written.
Status initDirectory(const std::filesystem::path& directory, const InitOptions& options);

// Creates a data directory in `directory` whose data is kept in the PostgreSQL
// database that `connection` names (checked by checkServerConnection before
// anything is made): the same folder rules as initDirectory; the catalogue, the
// tables, the rows every data directory starts with and whatever `options`
// adds written into the empty server database; then "server.conf" (and the
// files of `options`) placed in the folder without replacing anything.
// `options.cipher` is not used: the server keeps the data. Refusals as
// initDirectory's, and AlreadyExists when the server database holds tables.
Status initServerDirectory(const std::filesystem::path& directory, std::string_view connection,
                           const InitOptions& options);

}  // namespace almanor::data
