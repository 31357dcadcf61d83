// The commands of almanor-cli, callable from tests with their own streams.
#pragma once

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

#include "data/result.h"
#include "data/sql.h"

namespace almanor::cli {

// Exit codes: 0 success; 1 bad usage; the others name what went wrong.
enum ExitCode : int {
    kExitOk = 0,
    kExitUsage = 1,
    kExitNotFound = 2,
    kExitExists = 3,
    kExitWrongKey = 4,
    kExitDamaged = 5,
    kExitFailed = 6,
};

int exitCodeFor(const data::Error& error);

// What is said when another user or program holds `directory` or one of its
// tables: the folder, never the table.
std::string inUseMessage(const std::filesystem::path& directory);

// A refusal of the store as said to the user: its message, or for a use by
// another program the folder `directory`.
std::string refusalText(const data::Error& error, const std::filesystem::path& directory);

// A folder's check before a command opens it: NotFound when it does not exist
// or is a file.
data::Status requireFolder(const std::filesystem::path& directory);

// The pass phrase from the environment (ALMANOR_PASS_PHRASE) or the default.
data::CipherSettings cipherSettings();

int run(int argc, char** argv, std::ostream& out, std::ostream& err);

}  // namespace almanor::cli
