#include "cli/reference_command.h"

#include <atomic>
#include <csignal>
#include <filesystem>
#include <system_error>

#include "cli/commands.h"
#include "reference/import/importer.h"
#include "reference/import/map.h"

namespace almanor::cli {

namespace {

// The import's work folder while there is one: a stop by SIGINT or SIGTERM
// removes it before the program ends as the signal would end it.
std::atomic<std::filesystem::path*> gWorkFolder{nullptr};

extern "C" void removeWorkFolderAndStop(int signal) {
    std::filesystem::path* work = gWorkFolder.load();
    if (work != nullptr && !work->empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(*work, ignored);
    }
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// Removes the work folder on SIGINT and SIGTERM while it lives.
class WorkFolderGuard {
  public:
    WorkFolderGuard() {
        gWorkFolder = &work_;
        previousInterrupt_ = std::signal(SIGINT, removeWorkFolderAndStop);
        previousTerminate_ = std::signal(SIGTERM, removeWorkFolderAndStop);
    }
    ~WorkFolderGuard() {
        std::signal(SIGINT, previousInterrupt_);
        std::signal(SIGTERM, previousTerminate_);
        gWorkFolder = nullptr;
    }
    WorkFolderGuard(const WorkFolderGuard&) = delete;
    WorkFolderGuard& operator=(const WorkFolderGuard&) = delete;

    void set(const std::filesystem::path& work) {
        // A signal meanwhile finds no name rather than half of one.
        gWorkFolder = nullptr;
        work_ = work;
        gWorkFolder = &work_;
    }

  private:
    std::filesystem::path work_;
    void (*previousInterrupt_)(int) = SIG_DFL;
    void (*previousTerminate_)(int) = SIG_DFL;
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
