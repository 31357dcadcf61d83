// `almanor-cli label --market us`: the US Nutrition Facts label of a stored
// recipe.
#pragma once

#include <optional>
#include <ostream>

#include "cli/label_command.h"
#include "data/ciphersettings.h"

namespace almanor::cli {

// Returns an exit code of commands.h; the JSON goes to `out`, messages to `err`.
int runUsLabel(const LabelCommandRequest& request,
               const std::optional<data::CipherSettings>& cipher, std::ostream& out,
               std::ostream& err);

}  // namespace almanor::cli
