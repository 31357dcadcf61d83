/*
 * Finds a layout by trying folders in order, and turns a failure into an error a report can show.
 * The reading and folder-finding functions must be given the same list in the same order, so that
 * the text and the folder belong together. A fault stays unworded until the last step, where the
 * caller's messages are attached.
 */
#include "reports/core/template_files.h"

#include <fstream>
#include <sstream>
#include <system_error>

#include "data/program_folder.h"

namespace almanor::reports {

std::vector<std::filesystem::path> templateFolders(const std::filesystem::path& overrideFolder,
                                                   const std::filesystem::path& programFolder) {
    // A folder that is set replaces the shipped ones: a layout it lacks counts as missing.
    if (!overrideFolder.empty()) {
        return {overrideFolder};
    }
    return data::shippedPlaces(programFolder, "reports");
}

std::variant<std::string, TemplateFileFault> readTemplateFile(
    const std::string& fileName, const std::vector<std::filesystem::path>& folders) {
    for (const auto& folder : folders) {
        const std::filesystem::path path = folder / fileName;
        std::error_code ec;
        if (!std::filesystem::is_regular_file(path, ec)) {
            continue;
        }
        std::ifstream in(path, std::ios::binary);
        std::ostringstream content;
        content << in.rdbuf();
        // A file that cannot be opened ends the search with its path; a copy in a later folder is
        // not used instead.
        if (!in.good() && !in.eof()) {
            return TemplateFileFault{false, path};
        }
        return content.str();
    }
    return TemplateFileFault{};
}

std::filesystem::path folderHolding(const std::string& fileName,
                                    const std::vector<std::filesystem::path>& folders) {
    for (const auto& folder : folders) {
        std::error_code ec;
        // The same test in the same order as readTemplateFile, so both settle on one folder.
        if (std::filesystem::is_regular_file(folder / fileName, ec)) {
            return std::filesystem::absolute(folder, ec).lexically_normal();
        }
    }
    return {};
}

std::string folderList(const std::vector<std::filesystem::path>& folders) {
    std::string where;
    for (const auto& folder : folders) {
        where += (where.empty() ? "" : ", ") + folder.lexically_normal().string();
    }
    return where;
}

std::variant<std::string, TemplateError> loadLayoutFile(
    const std::string& fileName, const std::vector<std::filesystem::path>& folders,
    data::TextSource unreadable, const data::Message& missing) {
    auto read = readTemplateFile(fileName, folders);
    if (auto* text = std::get_if<std::string>(&read)) {
        return std::move(*text);
    }
    const auto& fault = std::get<TemplateFileFault>(read);
    if (!fault.missing) {
        return templateError(fileName, 0, data::message(unreadable, {fault.path.string()}));
    }
    return templateError(fileName, 0, missing);
}

}  // namespace almanor::reports
