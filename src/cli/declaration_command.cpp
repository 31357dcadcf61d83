/*
 * Applies the allergen word table stored in a data directory to a declaration text and returns the
 * result, printing nothing; a failure to open the directory or load the table goes back to the
 * caller unchanged.
 */
#include "cli/declaration_command.h"

#include "allergens/core/bolding.h"
#include "allergens/core/wordstore.h"
#include "cli/commands.h"
#include "data/database.h"
#include "data/workspace.h"

namespace almanor::cli {

data::Result<std::string> markDeclaration(const std::filesystem::path& directory,
                                          const std::optional<data::CipherSettings>& cipher,
                                          const std::string& text) {
    auto ws = openDataDirectory(directory, cipher);
    if (!ws) {
        return ws.error();
    }
    auto table = allergens::loadWordTable(**ws);
    if (!table) {
        return table.error();
    }
    // The line breaks are converted first, so the table is applied to the converted text.
    return allergens::rebuildstring(allergens::previewLineBreaks(text), *table);
}

}  // namespace almanor::cli
