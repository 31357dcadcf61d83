// Building a reference folder from a published food composition table (a CSV
// file, or an XLSX workbook whose sheets are joined by food code) and its map.
//
// The table is read and checked whole before anything is written (TableReader
// makes the rows); the folder is then built beside the target and renamed into
// place (ReferenceBuilder): the target holds a complete reference folder or
// nothing.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

#include "data/ciphersettings.h"
#include "data/result.h"
#include "reference/import/importsummary.h"
#include "reference/import/map.h"

namespace almanor::reference {

// Foods without a group go into a top-level group of this name.
inline constexpr std::string_view kUngroupedName = "Other foods";
// Prefix of the work folders made beside the target.
inline constexpr std::string_view kImportWorkPrefix = ".almanor-reference-";

struct ImportOptions {
    std::optional<data::CipherSettings> cipher;  // none: a plain database
    // Called at each step ("checked", "built", "placed") with its name (tests stop there).
    std::function<void(std::string_view step)> onStep;
    // Called with the work folder when it is made and with "" when it is gone, so that a
    // program can remove it when it is stopped by a signal.
    std::function<void(const std::filesystem::path& work)> onWorkFolder;
};

// Reads the table and writes the reference folder `directory` (which must not
// exist or be an empty folder). Refusals: NotFound for a missing table or
// sheet; InvalidArgument for a malformed table (naming the file, row and
// column); AlreadyExists for a target that holds something. A table without a
// single food gives a summary with `written` false and writes nothing. Once the
// folder is in place, the full report is written beside it (kImportReportName)
// and named in the summary; Io when it cannot be written (the folder stays).
data::Result<ImportSummary> importReference(const std::filesystem::path& table,
                                            const std::filesystem::path& directory,
                                            const ImportMap& map, const ImportOptions& options);

}  // namespace almanor::reference
