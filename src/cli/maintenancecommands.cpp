/*
 * Registers the backup, restore, cleanup and memo repair subcommands on the CLI11 app and runs the
 * one that was parsed. The constructor ties the arguments to member fields, which parsing fills,
 * so run() must come after the parse. The handlers check what they were given, pass the work to
 * the data layer and turn its result into an exit code. Outcome lines go to out, the reasons for a
 * failure to err. Backup and restore share the progress printer and the mapping from archive
 * outcome to exit code.
 */
#include "cli/maintenancecommands.h"

#include <cstdlib>

#include "cli/commands.h"
#include "data/backuplocator.h"
#include "data/cleanup.h"
#include "data/memoheader.h"
#include "data/program_folder.h"
#include "data/server_config.h"
#include "data/upgrade.h"

namespace almanor::cli {

namespace fs = std::filesystem;

namespace {

// Lines for the progress of an archive run: each file, and the percentage in
// steps of ten.
data::ArchiveObserver progressPrinter(std::ostream& out, const char* verb) {
    // Shared, so that copies of the returned observer count from the same last step. It starts at
    // -1 so that 0% is printed as well: 0 / 10 = 0 is above -1.
    auto lastTen = std::make_shared<int>(-1);
    // The stream is held by reference and the verb as a bare pointer, so both must outlive the
    // observer; the callers here pass string literals.
    return [&out, verb, lastTen](const data::ArchiveEvent& e) {
        switch (e.kind) {
            case data::ArchiveEvent::Kind::File:
                out << verb << ": " << e.name << "\n";
                break;
            case data::ArchiveEvent::Kind::Skipped:
                out << "File skipped: " << e.name << " (" << e.detail << ")\n";
                break;
            case data::ArchiveEvent::Kind::Percent:
                // Integer division gives the step: 37 is step 3 and prints "30%", 38 and 39 then
                // print nothing, and a jump to 62 prints only "60%".
                if (e.percent / 10 > *lastTen) {
                    *lastTen = e.percent / 10;
                    out << *lastTen * 10 << "%\n";
                }
                break;
            case data::ArchiveEvent::Kind::Completed:
                out << e.total << " Files Processed\n" << e.skipped << " Files Skipped\n";
                break;
        }
        // Flushed after each event, so that progress shows at once even when the output is
        // buffered into a pipe or a file.
        out.flush();
    };
}

int archiveExitCode(const data::ArchiveReport& report) {
    switch (report.outcome) {
        case data::ArchiveOutcome::Complete:
            return kExitOk;
        case data::ArchiveOutcome::Incomplete:
            return kExitIncomplete;
        case data::ArchiveOutcome::InUse:
            return kExitInUse;
        case data::ArchiveOutcome::SourceMissing:
            return kExitNotFound;
        case data::ArchiveOutcome::WriteFailed:
            return kExitFailed;
        // Outcomes not named above count as a refused archive. A new outcome that means something
        // else needs its own case, as the compiler will not ask for one while there is a default.
        default:
            return kExitBadArchive;
    }
}

// CRLF line ends of the cleanup report become the stream's own.
std::string plainLines(const std::string& text) {
    // Drops every carriage return, not only those before a line feed: "a\r\nb" becomes "a\nb". The
    // text can only get shorter, so the reserved size is enough.
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c != '\r') {
            out += c;
        }
    }
    return out;
}

}  // namespace

// A variable that is set but empty counts as not set, here and for HOME. Without a usable HOME the
// current folder stands in for it.
fs::path backupTopFolder() {
    if (const char* top = std::getenv("ALMANOR_TOP_FOLDER"); top != nullptr && *top != '\0') {
        return fs::path(top);
    }
    const char* home = std::getenv("HOME");
    fs::path base = home != nullptr && *home != '\0' ? fs::path(home) : fs::current_path();
    // With an error code, a Documents folder that cannot be examined counts as absent instead of
    // throwing.
    std::error_code ec;
    if (fs::is_directory(base / "Documents", ec)) {
        return base / "Documents";
    }
    return base;
}

data::StructureCheck restoredStructureCheck(const data::CipherSettings& cipher) {
    // The cipher is captured by value, so the check can still run after the caller's settings are
    // gone.
    return [cipher](const fs::path& directory) {
        auto report = data::verifyStructures(directory, cipher);
        // A verification that ends in an error counts as failed, just like one that ran and found
        // the structure not ok.
        return report && report->ok;
    };
}

// CLI11 keeps references to the bound fields and writes them while parsing, so this object has to
// stay at the same address and alive until the parse is over.
MaintenanceCommands::MaintenanceCommands(CLI::App& app) {
    backup_ = app.add_subcommand("backup", "Back a data directory up into a zip archive");
    backup_->add_option("DIR", backupDir_, "The data directory")->required();
    // Not required: left out, the field stays empty and runBackup takes the proposed file name.
    backup_->add_option("ARCHIVE", backupArchive_,
                        "The archive (default: the proposed name in the folder of the last one)");
    backup_->add_flag("--include-logs", includeLogs_, "Include the .LOG files");

    restore_ = app.add_subcommand("restore", "Restore a data directory from a zip archive");
    // The archive comes first and the folder second, the reverse of the backup command's order.
    restore_->add_option("ARCHIVE", restoreArchive_, "The archive")->required();
    restore_->add_option("DIR", restoreDir_, "The data directory to replace")->required();
    restore_->add_flag("--yes", yes_,
                       "Restore an archive of another or unknown folder without asking");

    cleanup_ = app.add_subcommand("cleanup", "Repair orphans and remove deleted rows");
    cleanup_->add_option("DIR", cleanupDir_, "The data directory")->required();
    cleanup_->add_flag("--dry-run", dryRun_, "Only report the orphans");

    fixMemo_ = app.add_subcommand("fix-memo-headers",
                                  "Repair the next-free-block pointer of every .FPT memo file");
    fixMemo_->add_option("DIR", memoDir_, "The data directory")->required();
}

// Asks CLI11 which subcommand matched. Should more than one have matched, only the first in this
// order runs.
std::optional<int> MaintenanceCommands::run(std::ostream& out, std::ostream& err) const {
    if (backup_->parsed()) {
        return runBackup(out, err);
    }
    if (restore_->parsed()) {
        return runRestore(out, err);
    }
    if (cleanup_->parsed()) {
        return runCleanup(out, err);
    }
    if (fixMemo_->parsed()) {
        return runFixMemoHeaders(out, err);
    }
    return std::nullopt;
}

int MaintenanceCommands::runBackup(std::ostream& out, std::ostream& err) const {
    const data::CipherSettings cipher = cipherSettings();
    // Only a data directory is backed up: a mistyped folder is named, not
    // archived with a report of success.
    if (auto folder = requireFolder(backupDir_); !folder) {
        err << "almanor-cli: " << folder.error().message << "; nothing was backed up\n";
        return kExitNotFound;
    }
    std::error_code ec;
    // The folder is refused only when all three signs are missing: the database file, the naming
    // of a server, and work left by a restore. Testing for the file alone would turn away folders
    // that have one of the other two.
    if (!fs::exists(fs::path(backupDir_) / data::kDatabaseFileName, ec) &&
        !data::namesServer(backupDir_) && !data::restoreLeftWork(backupDir_)) {
        err << "almanor-cli: the folder \"" << backupDir_
            << "\" does not hold an Almanor database (" << data::kDatabaseFileName
            << " does not exist); nothing was backed up\n";
        return kExitNotFound;
    }
    fs::path archive = backupArchive_;
    if (archive.empty()) {
        auto proposed = data::defaultBackupFile(backupDir_, backupTopFolder(), cipher.passPhrase,
                                                data::today());
        if (!proposed) {
            err << "almanor-cli: no backup folder can be created below "
                << backupTopFolder().string() << "; name the archive\n";
            return kExitFailed;
        }
        archive = *proposed;
    }
    data::BackupOptions options;
    options.passPhrase = cipher.passPhrase;
    options.cipher = cipher;
    options.includeLogFiles = includeLogs_;
    options.observer = progressPrinter(out, "Copying");
    out << "Backing up " << backupDir_ << " to " << archive.string() << "\n";
    auto report = data::backup(backupDir_, archive, options);
    // A complete backup can still carry a message. It goes to err as a notice and the exit code
    // stays kExitOk.
    if (report.outcome == data::ArchiveOutcome::Complete) {
        out << "Backup complete\n";
        if (!report.message.empty()) {
            err << "almanor-cli: " << report.message << "\n";
        }
        return kExitOk;
    }
    out << "Backup incomplete (" << report.code() << ")\n";
    err << "almanor-cli: " << report.message << "\n";
    return archiveExitCode(report);
}

int MaintenanceCommands::runRestore(std::ostream& out, std::ostream& err) const {
    const data::CipherSettings cipher = cipherSettings();
    // The origin is used only further down, after the test that the archive is a file, so a
    // missing archive is reported as missing and not as one of unknown source.
    const std::string origin = data::archiveSourceFolder(restoreArchive_, cipher.passPhrase);
    std::string question;
    std::error_code ec;
    if (!fs::is_regular_file(restoreArchive_, ec)) {
        err << "almanor-cli: the archive " << restoreArchive_ << " does not exist\n";
        return kExitNotFound;
    }
    // The program's own files are never replaced by an archive's.
    if (const fs::path program = data::runningProgramFolder();
        !program.empty() && data::samePath(program, restoreDir_)) {
        err << "almanor-cli: the program's own folder \"" << restoreDir_
            << "\" cannot be the destination; nothing was restored\n";
        return kExitUsage;
    }
    // The marker for an unknown source is tested first because it is not a path that could be
    // compared with the destination. When the origin is the destination itself, the question stays
    // empty and the restore needs no --yes.
    if (origin == data::kUnknownSource) {
        question = "The archive does not say which folder it was made from (UNKNOWN SOURCE).";
    } else if (!data::samePath(origin, restoreDir_)) {
        question = "The archive was made from another folder: " + origin;
    }
    // Nothing is read from the keyboard: the question is printed and the command ends with a code
    // of its own, so a script never hangs here. With --yes the question is not shown at all.
    if (!question.empty() && !yes_) {
        err << question << "\nRestore anyway? Run again with --yes to replace " << restoreDir_
            << ".\n";
        return kExitUnconfirmed;
    }
    data::RestoreOptions options;
    options.cipher = cipher;
    options.observer = progressPrinter(out, "Restoring");
    options.verify = restoredStructureCheck(cipher);
    out << "Restoring " << restoreArchive_ << " into " << restoreDir_ << "\n";
    auto report = data::restore(restoreArchive_, restoreDir_, options);
    if (!report.complete()) {
        out << "Restore incomplete (" << report.code() << ")\n";
        err << "almanor-cli: " << report.message << "\n";
        return archiveExitCode(report);
    }
    out << "Restore complete\n";
    if (!report.setAside.empty()) {
        out << "The folder's other files were moved to "
            << (fs::path(restoreDir_) / report.setAside).string() << "\n";
    }
    // The verification has three results: no value when it did not run, false and true. Not having
    // run is reported but still counts as success.
    if (!report.structureValid.has_value()) {
        out << "Structure verification: not run\n";
        return kExitOk;
    }
    // The restore itself is complete at this point, so the failure gets a code that differs from
    // that of a restore that did not finish.
    if (!*report.structureValid) {
        out << "The restored data failed the structure verification (Repair Mode Only)\n";
        return kExitInvalidStructure;
    }
    out << "The restored data passed the structure verification\n";
    return kExitOk;
}

int MaintenanceCommands::runCleanup(std::ostream& out, std::ostream& err) const {
    auto cleanup = data::Cleanup::open(cleanupDir_, cipherSettings());
    if (!cleanup) {
        err << "almanor-cli: " << refusalText(cleanup.error(), cleanupDir_) << "\n";
        // Data in use has a code that belongs to the maintenance commands, so it is picked out
        // here before the general mapping sees the error.
        return cleanup.error().code == data::ErrorCode::InUse ? kExitInUse
                                                              : exitCodeFor(cleanup.error());
    }
    auto report = (*cleanup)->findOrphans();
    if (!report) {
        err << "almanor-cli: " << report.error().describe() << "\n";
        return exitCodeFor(report.error());
    }
    // The orphans are printed before run() is called, so a dry run shows the same report as a real
    // one and then stops.
    out << plainLines(report->text());
    if (dryRun_) {
        return kExitOk;
    }
    auto result = (*cleanup)->run();
    if (!result) {
        err << "almanor-cli: " << data::texts::cleanupSaveFailed().text << " ("
            << result.error().describe() << ")\n";
        out << data::texts::cleanupFailed().text << "\n";
        return kExitFailed;
    }
    out << data::texts::cleanupSucceeded().text << "\n";
    // A failed compaction is only a notice: the cleanup has succeeded by then, and the exit code
    // says so.
    if (!result->compacted) {
        err << "almanor-cli: the database file could not be compacted\n";
    }
    return kExitOk;
}

int MaintenanceCommands::runFixMemoHeaders(std::ostream& out, std::ostream& err) const {
    auto results = data::repairMemoHeaders(memoDir_);
    if (!results) {
        if (results.error().code == data::ErrorCode::InUse) {
            err << "almanor-cli: " << refusalText(results.error(), memoDir_) << "\n";
            return kExitInUse;
        }
        err << "almanor-cli: " << results.error().describe() << "\n";
        return exitCodeFor(results.error());
    }
    int repaired = 0;
    int failed = 0;
    // Every file's result is printed, and a failure does not cut the list short. Five files with
    // two repaired and one that cannot be opened give "5 memo files, 2 repaired" and kExitFailed.
    // Other statuses add to neither count.
    for (const auto& result : *results) {
        out << result.describe() << "\n";
        repaired += result.status == data::MemoHeaderStatus::Repaired ? 1 : 0;
        failed += result.status == data::MemoHeaderStatus::CannotOpen ||
                          result.status == data::MemoHeaderStatus::WriteFailed
                      ? 1
                      : 0;
    }
    out << results->size() << " memo files, " << repaired << " repaired\n";
    return failed > 0 ? kExitFailed : kExitOk;
}

}  // namespace almanor::cli
