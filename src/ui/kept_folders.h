// The folders that nothing the program writes at a user's choice (a PDF, an
// archive, an exported file) may be written into.
#pragma once

#include <filesystem>
#include <vector>

namespace almanor::app {

class Workplace;

// The data directory in use and the stored reference folder (as stored; the
// user is never asked for it here).
std::vector<std::filesystem::path> keptFolders(Workplace* place);

}  // namespace almanor::app
