// almanor-cli copy SRC DST: the data of a data directory (a folder or one that
// names a server) copied whole into an empty folder or an empty server database.
#pragma once

#include <CLI/CLI.hpp>

#include <ostream>
#include <string>

#include "data/ciphersettings.h"

namespace almanor::cli {

struct CopyRequest {
    std::string source;
    std::string destination;
    bool noEncrypt = false;  // a new folder's database unencrypted
};

// Adds the "copy" command to the app.
CLI::App* addCopyCommand(CLI::App& app, CopyRequest& request);

// Copies and prints each table with its rows. Both sides' folders are keyed
// with `cipher` (a plain source opens whatever it says); exit codes as the
// other commands (kExitExists when the destination holds data).
int runCopy(const CopyRequest& request, const data::CipherSettings& cipher, std::ostream& out,
            std::ostream& err);

}  // namespace almanor::cli
