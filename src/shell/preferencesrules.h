// The rules of the preferences screen (`preferences`): the per-user choices
// that are not tied to a data directory, read from the settings when the
// screen opens and written back only by OK. Today that is the country the
// recipe book serves, which picks the recipe editor's serving panel.
#pragma once

#include <QString>

namespace almanor::settings {
class Settings;
}

namespace almanor::app {

class PreferencesRules {
  public:
    explicit PreferencesRules(settings::Settings& settings);

    // settings::kCountryUk or settings::kCountryUsa, as chosen on the screen.
    QString country() const { return country_; }
    // Anything but settings::kCountryUsa chooses the UK.
    void setCountry(const QString& country);
    bool hasChanges() const;
    // Writes the choices; false when the settings store refused.
    bool save();

  private:
    settings::Settings& settings_;
    QString stored_;
    QString country_;
};

}  // namespace almanor::app
