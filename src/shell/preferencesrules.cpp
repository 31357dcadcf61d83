/*
 * Holds the last stored country beside the one now chosen, so that a save reaches the settings
 * only when the two differ.
 */
#include "shell/preferencesrules.h"

#include "settings/settings.h"

namespace almanor::app {

PreferencesRules::PreferencesRules(settings::Settings& settings)
    : settings_(settings), stored_(settings.country()), country_(stored_) {}

void PreferencesRules::setCountry(const QString& country) {
    country_ = country == settings::kCountryUsa ? settings::kCountryUsa : settings::kCountryUk;
}

bool PreferencesRules::hasChanges() const {
    return country_ != stored_;
}

bool PreferencesRules::save() {
    if (!hasChanges()) {
        return true;
    }
    if (settings_.writeCountry(country_) != settings::kRegSuccess) {
        return false;
    }
    // A refused write returns before this, so hasChanges() stays true and OK can be tried again.
    stored_ = country_;
    return true;
}

}  // namespace almanor::app
