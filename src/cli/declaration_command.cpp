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
    ALMANOR_TRY(requireFolder(directory));
    auto ws = data::Workspace::open(directory, cipher);
    if (!ws) {
        return ws.error();
    }
    ALMANOR_TRY(data::requireDataDirectory((*ws)->database()));
    auto table = allergens::loadWordTable(**ws);
    if (!table) {
        return table.error();
    }
    return allergens::rebuildstring(allergens::previewLineBreaks(text), *table);
}

}  // namespace almanor::cli
