#include "data/program_folder.h"

#include <system_error>

namespace almanor::data {

std::filesystem::path runningProgramFolder() {
    std::error_code ec;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : self.parent_path();
}

}  // namespace almanor::data
