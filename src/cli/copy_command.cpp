/*
 * Sets up and runs the copy of one data directory into another. One function binds the command's
 * words to a request and the other acts on that request after parsing, so the request must outlive
 * the parse. The run checks the source folder, hands the copying to the data layer, prints one
 * line per reported table, and turns a refusal into a message and an exit code.
 */
#include "cli/copy_command.h"

#include <iomanip>

#include "cli/commands.h"
#include "data/store_copy.h"

namespace almanor::cli {

CLI::App* addCopyCommand(CLI::App& app, CopyRequest& request) {
    auto* copy = app.add_subcommand(
        "copy", "Copy the data of a data directory into an empty folder or server database");
    copy->add_option("SRC", request.source, "The data directory to copy")->required();
    copy->add_option("DST", request.destination,
                     "An empty (or new) folder, or a folder that names an empty server database")
        ->required();
    copy->add_flag("--no-encrypt", request.noEncrypt,
                   "Leave the database of a new folder unencrypted");
    return copy;
}

int runCopy(const CopyRequest& request, const data::CipherSettings& cipher, std::ostream& out,
            std::ostream& err) {
    if (auto folder = requireFolder(request.source); !folder) {
        err << "almanor-cli: " << folder.error().message << "; nothing was copied\n";
        return kExitNotFound;
    }
    data::CopyOptions options;
    options.sourceCipher = cipher;
    // The source always gets the cipher; the destination's stays unset under --no-encrypt, which
    // therefore changes only how the new side is keyed.
    if (!request.noEncrypt) {
        options.destinationCipher = cipher;
    }
    // The name fills 16 columns from the left and the count 8 from the right, so 42 is printed
    // after six spaces. setw lasts for one value but left and right stay set on the stream, hence
    // the switch back before the number.
    options.observer.onTable = [&out](std::string_view table, std::int64_t rows) {
        out << "  " << std::left << std::setw(16) << table << std::right << std::setw(8) << rows
            << " rows\n";
        // Without the flush a buffered stream could hold the lines back until a long copy has
        // ended.
        out.flush();
    };
    out << "Copying " << request.source << " to " << request.destination << "\n";
    auto copied = data::copyDirectoryData(request.source, request.destination, options);
    if (!copied) {
        err << "almanor-cli: " << refusalText(copied.error(), request.source) << "\n";
        return exitCodeFor(copied.error());
    }
    out << "Copy complete\n";
    return kExitOk;
}

}  // namespace almanor::cli
