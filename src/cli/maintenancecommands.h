// The data maintenance commands of almanor-cli: backup, restore, cleanup and
// the memo header repair.
#pragma once

#include <CLI/CLI.hpp>

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

#include "data/archive.h"

namespace almanor::cli {

// Exit codes of these commands besides those of commands.h.
inline constexpr int kExitInUse = 10;        // another user or program holds the data
inline constexpr int kExitIncomplete = 11;   // the backup left files out
inline constexpr int kExitUnconfirmed = 12;  // the restore needs --yes (other or unknown origin)
inline constexpr int kExitBadArchive = 13;   // the archive was refused; nothing was restored
inline constexpr int kExitInvalidStructure = 14;  // restored, but the structure verification failed

// The folder below which backups are proposed: ALMANOR_TOP_FOLDER, else the
// user's documents folder, else the home folder.
std::filesystem::path backupTopFolder();

// The structure verification run at the end of every restore: true when the
// restored database is usable at this build's version.
data::StructureCheck restoredStructureCheck(const data::CipherSettings& cipher);

class MaintenanceCommands {
  public:
    explicit MaintenanceCommands(CLI::App& app);
    // The exit code when one of these commands was given, else nullopt.
    std::optional<int> run(std::ostream& out, std::ostream& err) const;

  private:
    int runBackup(std::ostream& out, std::ostream& err) const;
    int runRestore(std::ostream& out, std::ostream& err) const;
    int runCleanup(std::ostream& out, std::ostream& err) const;
    int runFixMemoHeaders(std::ostream& out, std::ostream& err) const;

    CLI::App* backup_ = nullptr;
    CLI::App* restore_ = nullptr;
    CLI::App* cleanup_ = nullptr;
    CLI::App* fixMemo_ = nullptr;
    std::string backupDir_;
    std::string backupArchive_;
    bool includeLogs_ = false;
    std::string restoreArchive_;
    std::string restoreDir_;
    bool yes_ = false;
    std::string cleanupDir_;
    bool dryRun_ = false;
    std::string memoDir_;
};

}  // namespace almanor::cli
