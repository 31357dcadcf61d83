#include "data/program_folder.h"

#include <system_error>

#include "platform/process.h"

namespace almanor::data {

std::filesystem::path runningProgramFolder() {
    const std::filesystem::path program = platform::runningProgram();
    return program.is_absolute() ? program.parent_path() : std::filesystem::path();
}

std::vector<std::filesystem::path> shippedPlaces(const std::filesystem::path& programFolder,
                                                 const std::filesystem::path& relative) {
    // A folder that is not known (or not absolute) is never taken to be the
    // current one: the files shipped with the program are then not found.
    if (!programFolder.is_absolute()) {
        return {};
    }
    return {programFolder / relative, programFolder / ".." / "share" / "almanor" / relative};
}

std::filesystem::path shippedPath(const std::filesystem::path& relative,
                                  const std::filesystem::path& programFolder) {
    const auto places = shippedPlaces(programFolder, relative);
    for (const auto& place : places) {
        std::error_code ec;
        if (std::filesystem::exists(place, ec)) {
            return place;
        }
    }
    return places.empty() ? std::filesystem::path() : places.front();
}

}  // namespace almanor::data
