#include "maintenance/maintenance.h"

#include "maintenance/backupscreen.h"
#include "maintenance/cleanupscreen.h"
#include "maintenance/restorescreen.h"
#include "ui/screenregister.h"

namespace almanor::app {

void registerMaintenanceScreens(ScreenRegister& screenRegister) {
    screenRegister.registerScreen(screens::kBackup, [](const ScreenContext& context) {
        return new maintenance::BackupScreen(context);
    });
    screenRegister.registerScreen(screens::kRestore, [](const ScreenContext& context) {
        return new maintenance::RestoreScreen(context);
    });
    screenRegister.registerScreen(screens::kCleanup, [](const ScreenContext& context) {
        return new maintenance::CleanupScreen(context);
    });
}

}  // namespace almanor::app
