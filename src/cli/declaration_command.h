// almanor-cli declaration: a declaration text with a data directory's
// allergen formatting table applied, as the declarations screen's "Auto
// Allergens" preview shows it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "data/ciphersettings.h"
#include "data/result.h"

namespace almanor::cli {

data::Result<std::string> markDeclaration(const std::filesystem::path& directory,
                                          const std::optional<data::CipherSettings>& cipher,
                                          const std::string& text);

}  // namespace almanor::cli
