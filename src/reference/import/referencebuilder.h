// Writing a reference folder's database from the rows of an import.
//
// The folder is made through the data directory creation with the reference
// schema, in a work folder beside the target, and renamed into place at the
// end: the target holds a complete reference folder or nothing. Work folders
// of earlier runs that ended without finishing are removed on the way.
#pragma once

#include <filesystem>
#include <string_view>

#include "data/result.h"
#include "reference/import/import_rows.h"
#include "reference/import/importer.h"

namespace almanor::reference {

class ReferenceBuilder {
  public:
    explicit ReferenceBuilder(const ImportOptions& options) : options_(options) {}

    // Takes `directory` as the folder to build, which must not exist or be an
    // empty folder. Refusals: InvalidArgument for a name that cannot be a
    // folder; AlreadyExists for a file or a folder that holds something.
    data::Status chooseTarget(const std::filesystem::path& directory);

    // Builds the folder chosen from `rows` and moves it into place. Refusals:
    // AlreadyExists when the target was filled meanwhile (nothing is
    // replaced); Io when a folder cannot be made or moved.
    data::Status build(const ImportRows& rows);

    // The folder chosen, as an absolute path.
    const std::filesystem::path& target() const { return target_; }

  private:
    data::Result<std::filesystem::path> makeWorkFolder(const std::filesystem::path& parent) const;
    data::Status buildIn(const std::filesystem::path& work, const ImportRows& rows) const;
    void step(std::string_view name) const;

    const ImportOptions& options_;
    std::filesystem::path target_;
};

}  // namespace almanor::reference
