// Where the report layouts are found and how one is read: the business's own
// folder when one is set, else the "reports" folder beside the program and
// the installed one. The recipe and ingredient reports and the label read
// their layouts alike through this.
#pragma once

#include <filesystem>
#include <string>
#include <variant>
#include <vector>

#include "reports/core/templateerror.h"

namespace almanor::reports {

// Where templates are looked for: the business's folder when one is set,
// otherwise the "reports" folder beside the program, then
// ../share/almanor/reports from the program's folder.
std::vector<std::filesystem::path> templateFolders(const std::filesystem::path& overrideFolder,
                                                   const std::filesystem::path& programFolder);

// Why a layout file could not be had; the caller words it.
struct TemplateFileFault {
    bool missing = true;         // in none of the folders
    std::filesystem::path path;  // when not missing: the file that could not be read
};

// The text of `fileName` from the first of `folders` that holds it.
std::variant<std::string, TemplateFileFault> readTemplateFile(
    const std::string& fileName, const std::vector<std::filesystem::path>& folders);

// The first of `folders` that holds `fileName` (the folder its layout is read
// from, and the only one it may take pictures or style sheets from); "" when
// none does.
std::filesystem::path folderHolding(const std::string& fileName,
                                    const std::vector<std::filesystem::path>& folders);

// The text of a layout from the first of `folders` that holds it, or its
// error: `unreadable` (with the file's path for %1) when a folder holds it but
// it cannot be read, `missing` (with the folder list for %1) when none does.
std::variant<std::string, TemplateError> loadLayoutFile(
    const std::string& fileName, const std::vector<std::filesystem::path>& folders,
    data::TextSource unreadable, const data::Message& missing);

// The folders as a list for a message: "a, b" (each as written, normalised).
std::string folderList(const std::vector<std::filesystem::path>& folders);

}  // namespace almanor::reports
