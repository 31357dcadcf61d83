// The commands of almanor-cli, callable from tests with their own streams.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "data/ciphersettings.h"
#include "data/result.h"
#include "data/workspace.h"

namespace almanor::cli {

// Exit codes: 0 success; 1 bad usage; the others name what went wrong.
inline constexpr int kExitOk = 0;
inline constexpr int kExitUsage = 1;
inline constexpr int kExitNotFound = 2;
inline constexpr int kExitExists = 3;
inline constexpr int kExitWrongKey = 4;
inline constexpr int kExitDamaged = 5;
inline constexpr int kExitFailed = 6;

int exitCodeFor(const data::Error& error);

// Says the store's refusal on `err` ("almanor-cli: " and its message);
// returns its exit code.
int refuse(std::ostream& err, const data::Error& error);

// What is said when another user or program holds `directory` or one of its
// tables: the folder, never the table.
std::string inUseMessage(const std::filesystem::path& directory);

// A refusal of the store as said to the user: its message, or for a use by
// another program the folder `directory`.
std::string refusalText(const data::Error& error, const std::filesystem::path& directory);

// A folder's check before a command opens it: NotFound when it does not exist
// or is a file.
data::Status requireFolder(const std::filesystem::path& directory);

// A data directory opened for a command: the folder's check, then the
// workspace, refused when it holds a reference folder or another database.
data::Result<std::unique_ptr<data::Workspace>> openDataDirectory(
    const std::filesystem::path& directory, const std::optional<data::CipherSettings>& cipher);

// The pass phrase from the environment (ALMANOR_PASS_PHRASE) or the default.
data::CipherSettings cipherSettings();

int run(int argc, char** argv, std::ostream& out, std::ostream& err);

}  // namespace almanor::cli
