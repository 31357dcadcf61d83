// Where the running program lies, and where the files shipped with the
// programs are found (layouts, the manual, the sample book): beside the
// program, as in the build tree, else in ../share/almanor from its folder, as
// installed (bin/almanor finds <prefix>/share/almanor/reports).
#pragma once

#include <filesystem>
#include <vector>

namespace almanor::data {

// The folder of the running program (platform::runningProgram, its real
// path), or "" when it is not known.
std::filesystem::path runningProgramFolder();

// The places of the shipped file or folder `relative`, in the order they are
// looked in: `programFolder` / relative, then
// `programFolder` / ../share/almanor / relative. None when `programFolder` is
// empty or relative (never the current folder).
std::vector<std::filesystem::path> shippedPlaces(const std::filesystem::path& programFolder,
                                                 const std::filesystem::path& relative);

// The first of shippedPlaces that exists; the first place when none does (so
// that a message names where the file belongs); "" when there is no place.
std::filesystem::path shippedPath(
    const std::filesystem::path& relative,
    const std::filesystem::path& programFolder = runningProgramFolder());

}  // namespace almanor::data
