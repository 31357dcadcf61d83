/*
 * Runs an import in a fixed order: choose the target, read the whole table, build the folder,
 * write the report. A failing step returns its error at once, so a bad target is refused before
 * the table is read.
 */
#include "reference/import/importer.h"

#include "reference/import/referencebuilder.h"
#include "reference/import/tablereader.h"

namespace almanor::reference {

data::Result<ImportSummary> importReference(const std::filesystem::path& table,
                                            const std::filesystem::path& directory,
                                            const ImportMap& map, const ImportOptions& options) {
    ReferenceBuilder builder(options);
    ALMANOR_TRY(builder.chooseTarget(directory));

    ImportSummary summary;
    TableReader reader(map, summary);
    auto rows = reader.read(table);
    if (!rows) {
        return rows.error();
    }
    summary.foods = rows->foods.size();
    summary.groups = rows->groups.size();
    summary.notes = rows->notes.size();
    if (options.onStep) {
        options.onStep("checked");
    }
    // Leaves before build, so written keeps its default, false.
    if (rows->foods.empty()) {
        return summary;
    }
    ALMANOR_TRY(builder.build(*rows));
    summary.written = true;
    const std::filesystem::path report = builder.target().parent_path() / kImportReportName;
    // Set before the report is written, so the returned summary can name it; writeReport blanks it
    // in its own copy.
    summary.reportFile = report.string();
    ALMANOR_TRY(writeReport(report, summary));
    return summary;
}

}  // namespace almanor::reference
