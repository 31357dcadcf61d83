// Unregisters a data directory's files for an archive run and registers them
// again on every way out.
#pragma once

#include <QString>

#include "ui/screencontext.h"

namespace almanor::maintenance {

class RegistrationPause {
  public:
    // Pauses nothing unless `active` and the context has a gateway.
    RegistrationPause(const app::ScreenContext& context, const QString& folder, bool active);
    RegistrationPause(const RegistrationPause&) = delete;
    RegistrationPause& operator=(const RegistrationPause&) = delete;
    ~RegistrationPause() { end(); }

    // Registers the files again (once).
    void end();

  private:
    const app::ScreenContext& context_;
    bool active_;
};

}  // namespace almanor::maintenance
