/*
 * Shows the country as two radio buttons and passes each choice to a PreferencesRules object,
 * which keeps it in memory until OK saves it. init() uses the workplace without checking it, so
 * load() has to have returned true first. Both buttons at the bottom end in close(), but only OK
 * calls save() before it.
 */
#include "shell/preferenceswindow.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "settings/settings.h"
#include "ui/interaction.h"
#include "ui/screenregister.h"
#include "ui/workplace.h"

namespace almanor::app {

PreferencesWindow::PreferencesWindow(const ScreenContext& context) : BaseForm(context) {
    setObjectName(QStringLiteral("preferences"));
    setWindowTitle(tr("Preferences"));
    helpContextId = kHelpTopic;
    tag = screens::kPreferences;
    formType = screens::kPreferences;
}

PreferencesWindow::~PreferencesWindow() = default;

bool PreferencesWindow::load() {
    return context().workplace != nullptr;
}

bool PreferencesWindow::init() {
    rules_ = std::make_unique<PreferencesRules>(context().workplace->settings());

    auto* layout = new QVBoxLayout(this);
    auto* country = new QGroupBox(tr("Country"), this);
    country->setObjectName(QStringLiteral("grpcountry"));
    auto* options = new QVBoxLayout(country);
    // The two radio buttons share the group box as parent, which is what makes Qt switch one off
    // when the other goes on.
    uk_ = new QRadioButton(tr("UK"), country);
    uk_->setObjectName(QStringLiteral("optuk"));
    usa_ = new QRadioButton(tr("USA"), country);
    usa_->setObjectName(QStringLiteral("optusa"));
    options->addWidget(uk_);
    options->addWidget(usa_);
    auto* note =
        new QLabel(tr("The recipe editor shows the serving panel of this country when it opens: "
                      "portions per recipe for the UK, the serving size weight and its description "
                      "for the USA. Both keep the same recipe data."),
                   country);
    note->setObjectName(QStringLiteral("lblcountry"));
    note->setWordWrap(true);
    options->addWidget(note);
    layout->addWidget(country);
    layout->addStretch(1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    ok_ = new QPushButton(tr("OK"), this);
    ok_->setObjectName(QStringLiteral("cmdOK"));
    ok_->setAutoDefault(false);
    cancel_ = new QPushButton(tr("Cancel"), this);
    cancel_->setObjectName(QStringLiteral("cmdCancel"));
    cancel_->setAutoDefault(false);
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    layout->addLayout(buttons);
    setMinimumSize(360, 220);

    (rules_->country() == settings::kCountryUsa ? usa_ : uk_)->setChecked(true);
    // Connected after the first setChecked(), so showing the stored country does not count as a
    // choice. A change fires toggled on both buttons: going from UK to USA sends false from uk_
    // and true from usa_, and only the true one sets the country.
    connect(uk_, &QRadioButton::toggled, this, [this](bool on) {
        if (on) {
            rules_->setCountry(settings::kCountryUk);
        }
    });
    connect(usa_, &QRadioButton::toggled, this, [this](bool on) {
        if (on) {
            rules_->setCountry(settings::kCountryUsa);
        }
    });
    connect(ok_, &QPushButton::clicked, this, &PreferencesWindow::okClicked);
    connect(cancel_, &QPushButton::clicked, this, &PreferencesWindow::cancelClicked);
    return true;
}

void PreferencesWindow::okClicked() {
    // With nothing changed, save() returns true without writing, and the window simply closes.
    // After a refused write the window stays open with the choice still selected.
    if (!rules_->save()) {
        context().ui().beep();
        context().ui().warning(windowTitle(), tr("The preferences could not be written to the "
                                                 "settings; they are as they were."));
        return;
    }
    close();
}

void PreferencesWindow::cancelClicked() {
    close();
}

// Hides QWidget::close(): the frame around the form has to go, not just the form inside it.
// Without a frame nothing happens.
void PreferencesWindow::close() {
    if (QWidget* window = frame()) {
        window->close();
    }
}

}  // namespace almanor::app
