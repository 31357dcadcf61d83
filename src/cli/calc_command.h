// `almanor-cli calc`: a stored recipe calculated as the recipe editor would
// on its saved lines, as JSON.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "data/ciphersettings.h"
#include "data/result.h"

namespace almanor::cli {

struct CalcRequest {
    std::int64_t recipeId = 0;
    bool units = false;   // showUnits on
    bool expand = false;  // expand every sub-recipe for the percentages
};

// The JSON document (pretty-printed) or why it could not be made.
data::Result<std::string> calculateRecipeJson(const std::filesystem::path& directory,
                                              const std::optional<data::CipherSettings>& cipher,
                                              const CalcRequest& request);

}  // namespace almanor::cli
