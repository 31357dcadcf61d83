/*
 * Saves a folder's pass phrase and takes its pattern out of the register until end() puts both
 * back; a null registry_ means there is nothing to restore.
 */
#include "data/registrationpause.h"

#include "data/database.h"
#include "data/encryption.h"

namespace almanor::data::detail {

RegistrationPause::RegistrationPause(EncryptionRegistry* registry,
                                     const std::filesystem::path& folder)
    : registry_(registry), pattern_(folder / "*.*") {
    if (registry_ == nullptr || !registry_->isRegistered(pattern_)) {
        registry_ = nullptr;
        return;
    }
    // Must come before unregisterPattern, while the register still holds the pass phrase.
    passPhrase_ = registry_->passPhraseFor(folder / kDatabaseFileName).value_or("");
    registry_->unregisterPattern(pattern_);
}

void RegistrationPause::end() {
    if (registry_ != nullptr) {
        registry_->registerPattern(pattern_, passPhrase_);
        registry_ = nullptr;
    }
}

}  // namespace almanor::data::detail
