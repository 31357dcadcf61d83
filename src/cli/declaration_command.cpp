/*
 * Marks the allergens in a declaration text with a data directory's word table. The folder check,
 * the opening of the workspace and the loading of the table each return their error at once, so
 * the text is rewritten only when all three succeeded.
 */
#include "cli/declaration_command.h"

#include "allergens/core/bolding.h"
#include "allergens/core/wordstore.h"
#include "data/workspace.h"

namespace almanor::cli {

data::Result<std::string> markDeclaration(const std::filesystem::path& directory,
                                          const std::optional<data::CipherSettings>& cipher,
                                          const std::string& text) {
    // With an error_code the check does not throw; a path that cannot be examined counts as
    // missing.
    std::error_code ec;
    if (!std::filesystem::is_directory(directory, ec)) {
        return data::makeError(data::ErrorCode::NotFound,
                               "folder " + directory.string() + " does not exist");
    }
    auto ws = data::Workspace::open(directory, cipher);
    if (!ws) {
        return ws.error();
    }
    auto table = allergens::loadWordTable(**ws);
    if (!table) {
        return table.error();
    }
    return allergens::rebuildstring(allergens::previewLineBreaks(text), *table);
}

}  // namespace almanor::cli
