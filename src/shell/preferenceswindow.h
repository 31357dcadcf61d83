// The preferences window (`preferences`, tag "Preferences", File >
// Preferences...): the country the recipe book serves, "UK" or "USA". OK
// writes the choice, Cancel and the close box leave the setting as it was.
// Reads as the table of its events; the rules are PreferencesRules.
#pragma once

#include <memory>

#include "shell/preferencesrules.h"
#include "ui/baseform.h"

class QPushButton;
class QRadioButton;

namespace almanor::app {

class PreferencesWindow : public BaseForm {
    Q_OBJECT
  public:
    static constexpr int kHelpTopic = 20900;
    explicit PreferencesWindow(const ScreenContext& context);
    ~PreferencesWindow() override;

    // Needs no database: it opens without a data directory too.
    bool load() override;
    bool init() override;

    PreferencesRules* rules() const { return rules_.get(); }
    QRadioButton* ukOption() const { return uk_; }
    QRadioButton* usaOption() const { return usa_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* cancelButton() const { return cancel_; }

    void okClicked();
    void cancelClicked();

  private:
    void close();

    std::unique_ptr<PreferencesRules> rules_;
    QRadioButton* uk_ = nullptr;
    QRadioButton* usa_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

}  // namespace almanor::app
