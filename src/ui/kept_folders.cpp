/*
 * Gathers at most two folders, the data directory first and then the stored reference folder,
 * without checking that either exists.
 */
#include "ui/kept_folders.h"

#include <QString>

#include "platform/qt_path.h"
#include "settings/settings.h"
#include "ui/texts.h"
#include "ui/workplace.h"

namespace almanor::app {

std::vector<std::filesystem::path> keptFolders(Workplace* place) {
    std::vector<std::filesystem::path> kept;
    if (place == nullptr) {
        return kept;
    }
    if (!place->dataDirectory().isEmpty()) {
        kept.push_back(platform::toPath(place->dataDirectory()));
    }
    // Read without asking the user; a setting of blanks alone counts as unset.
    QString reference;
    if (place->settings().readKeyValue(kReferenceFolderSetting, reference) &&
        !reference.trimmed().isEmpty()) {
        kept.push_back(platform::toPath(reference.trimmed()));
    }
    return kept;
}

}  // namespace almanor::app
