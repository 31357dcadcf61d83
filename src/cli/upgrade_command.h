// almanor-cli upgrade: the structure verification of a data directory, with
// each utility and update step printed as it ends.
#pragma once

#include <filesystem>
#include <optional>
#include <ostream>

#include "data/ciphersettings.h"

namespace almanor::cli {

// Returns the exit code: 0 when the database is usable at this build's
// version (or newer, and left as it is).
int upgradeDirectory(const std::filesystem::path& directory,
                     const std::optional<data::CipherSettings>& cipher, std::ostream& out,
                     std::ostream& err);

}  // namespace almanor::cli
