// Where the running program lies, for the files shipped beside it (layouts,
// the sample book, the companion programs).
#pragma once

#include <filesystem>

namespace almanor::data {

// The folder of the running program (platform::runningProgram), or "" if
// unknown.
std::filesystem::path runningProgramFolder();

}  // namespace almanor::data
