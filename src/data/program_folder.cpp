#include "data/program_folder.h"

#include "platform/process.h"

namespace almanor::data {

std::filesystem::path runningProgramFolder() {
    return platform::runningProgram().parent_path();
}

}  // namespace almanor::data
