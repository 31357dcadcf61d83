#include "cli/reference_command.h"

#include <filesystem>
#include <system_error>

#include "cli/commands.h"
#include "platform/stopguard.h"
#include "reference/import/importer.h"
#include "reference/import/map.h"

namespace almanor::cli {

namespace {

// The import's work folder while there is one: a stop by SIGINT or SIGTERM
// removes it (on the stop guard's own thread) before the program ends as the
// signal would end it.
class WorkFolderGuard {
  public:
    WorkFolderGuard()
        : stop_([this](int) {
              // The import goes on meanwhile and may add a file while the folder is
              // emptied; a few more goes take that too.
              std::error_code ec;
              for (int go = 0; go < 8 && !work_.empty() && std::filesystem::exists(work_, ec);
                   ++go) {
                  std::filesystem::remove_all(work_, ec);
              }
          }) {}

    void set(const std::filesystem::path& work) {
        stop_.change([&] { work_ = work; });
    }

  private:
    std::filesystem::path work_;  // changed and read under the guard
    platform::StopGuard stop_;    // last: it ends before the folder's name
};

}  // namespace

CLI::App* addReferenceCommand(CLI::App& app, ReferenceImportRequest& request) {
    auto* reference = app.add_subcommand("reference", "Reference data (food composition tables)");
    reference->require_subcommand(1);
    auto* import = reference->add_subcommand(
        "import", "Build a reference folder from a food composition table (CSV or XLSX)");
    import
        ->add_option("TABLE", request.table,
                     "The table: a CSV file, an XLSX workbook, or the folder of the CSV files "
                     "the map names")
        ->required();
    import->add_option("DIR", request.directory, "The new reference folder")->required();
    import->add_option("--map", request.map, "The map of the table's columns (JSON)")->required();
    import->add_flag("--no-encrypt", request.noEncrypt, "Create an unencrypted database");
    return import;
}

int runReferenceImport(const ReferenceImportRequest& request, std::ostream& out,
                       std::ostream& err) {
    auto map = reference::readMapFile(request.map);
    if (!map) {
        return refuse(err, map.error());
    }
    reference::ImportOptions options;
    if (!request.noEncrypt) {
        options.cipher = cipherSettings();
    }
    WorkFolderGuard guard;
    options.onWorkFolder = [&guard](const std::filesystem::path& work) { guard.set(work); };
    auto summary = reference::importReference(request.table, request.directory, *map, options);
    if (!summary) {
        return refuse(err, summary.error());
    }
    reference::printSummary(out, *summary);
    if (!summary->written) {
        err << "almanor-cli: nothing could be imported from " << request.table
            << ": it holds no food with a code and a name; no folder was made\n";
        return kExitFailed;
    }
    out << "Created " << (request.noEncrypt ? "plain" : "encrypted") << " reference folder "
        << request.directory << "\n";
    return kExitOk;
}

}  // namespace almanor::cli
