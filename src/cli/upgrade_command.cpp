/*
 * Runs the structure verification of a data directory and turns its report into messages and an
 * exit code. Each utility and step is printed through a callback while the verification is still
 * running; the closing message is chosen afterwards from the report. The order of those tests
 * matters, since the special outcomes must be picked out before the general ones that would
 * describe them wrongly. Refusals go to `err`, progress and good endings to `out`.
 */
#include "cli/upgrade_command.h"

#include <algorithm>

#include "cli/commands.h"
#include "cli/maintenancecommands.h"
#include "data/upgrade.h"

namespace almanor::cli {

int upgradeDirectory(const std::filesystem::path& directory,
                     const std::optional<data::CipherSettings>& cipher, std::ostream& out,
                     std::ostream& err) {
    data::UpgradeOptions options;
    // The callback holds `out` by reference, which is sound because `options` lives no longer than
    // this call.
    options.progress = [&out](const data::UpgradeEvent& event) {
        if (event.kind == data::UpgradeEvent::Kind::Utility) {
            out << "Utility: " << event.description;
        } else {
            out << "Step " << data::versionText(event.version) << ": " << event.description;
        }
        out << (event.ok ? " ... done" : " ... FAILED") << "\n";
        if (!event.ok && event.error) {
            out << "  " << event.error->describe() << "\n";
        }
        // Flushed after each event, so that a finished step is visible while a long one follows,
        // even when the output goes to a pipe.
        out.flush();
    };
    auto report = data::verifyStructures(directory, cipher, options);
    if (!report) {
        err << "almanor-cli: could not open the Almanor database: " << report.error().describe()
            << "\n";
        return exitCodeFor(report.error());
    }
    const data::UpgradeReport& r = *report;
    const std::string expected = data::versionText(r.expected);
    // An expected version of 0 means the upgrade is switched off. It is tested before `newer`, so
    // that such a build does not call the database newer than the program.
    if (r.expected == 0) {
        out << "The upgrade is switched off in this build; version "
            << data::versionText(r.versionBefore) << " left as it is\n";
        return kExitOk;
    }
    if (r.newer) {
        out << "Database version " << data::versionText(r.versionBefore)
            << " is newer than this program's " << expected
            << "; no step was run and nothing was downgraded\n";
        return kExitOk;
    }
    // A held folder is told apart before the general failure below, whose message would blame an
    // update step. It also gets its own exit code, by which a script can decide to try again
    // later.
    if (!r.ok && r.failure && r.failure->code == data::ErrorCode::InUse) {
        err << "almanor-cli: another run or program holds the folder \"" << directory.string()
            << "\" (" << r.failure->describe() << "); nothing was upgraded\n";
        err << "The database stays at version " << data::versionText(r.versionAfter) << "\n";
        return kExitInUse;
    }
    if (!r.ok) {
        err << "almanor-cli: could not update table structures: step "
            << data::versionText(r.failedVersion) << " failed"
            << (r.failure ? ": " + r.failure->describe() : std::string()) << "\n";
        err << "The database stays at version " << data::versionText(r.versionAfter) << "\n";
        // The report may say it is not ok without giving a failure; the plain failure code stands
        // in then.
        return r.failure ? exitCodeFor(*r.failure) : kExitFailed;
    }
    // A utility that could not write (a read-only folder) changed nothing:
    // that is no "up to date".
    if (r.utilitiesFailed && r.versionBefore == r.versionAfter) {
        // The first failed event supplies the reason. There may be none, or one without an error,
        // so both are tested before each use.
        const auto failed = std::find_if(r.events.begin(), r.events.end(),
                                         [](const data::UpgradeEvent& e) { return !e.ok; });
        err << "almanor-cli: the data directory \"" << directory.string()
            << "\" could not be written";
        if (failed != r.events.end() && failed->error) {
            err << " (" << failed->error->describe() << ")";
        }
        err << "; nothing was changed, the database stays at version "
            << data::versionText(r.versionAfter) << "\n";
        return failed != r.events.end() && failed->error &&
                       failed->error->code == data::ErrorCode::InUse
                   ? kExitInUse
                   : kExitFailed;
    }
    if (r.versionBefore == r.versionAfter) {
        out << "Database version " << data::versionText(r.versionAfter) << " is up to date\n";
    } else {
        out << "Database upgraded from " << data::versionText(r.versionBefore) << " to "
            << data::versionText(r.versionAfter) << "\n";
    }
    return kExitOk;
}

}  // namespace almanor::cli
