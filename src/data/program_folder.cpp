#include "data/program_folder.h"

#include <system_error>

#include "platform/process.h"

namespace almanor::data {

std::filesystem::path runningProgramFolder() {
    return platform::runningProgram().parent_path();
}

std::vector<std::filesystem::path> shippedPlaces(const std::filesystem::path& programFolder,
                                                 const std::filesystem::path& relative) {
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
    return places.front();
}

}  // namespace almanor::data
