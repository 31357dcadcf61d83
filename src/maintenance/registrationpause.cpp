#include "maintenance/registrationpause.h"

#include "ui/datagateway.h"
#include "ui/folders.h"
#include "ui/workplace.h"

namespace almanor::maintenance {

RegistrationPause::RegistrationPause(const app::ScreenContext& context, const QString& folder,
                                     bool active)
    : context_(context), active_(active && context.gateway != nullptr) {
    if (active_) {
        context_.gateway->unregisterPattern(app::withTrailingSeparator(folder) +
                                            QStringLiteral("*.*"));
    }
}

void RegistrationPause::end() {
    if (active_ && context_.workplace != nullptr) {
        context_.workplace->registerDataDirectoryFiles();
    }
    active_ = false;
}

}  // namespace almanor::maintenance
