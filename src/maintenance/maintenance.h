// The data maintenance screens: "Data Backup" (backup), "Data Restore"
// (restore) and "Data Clean Up" (CLEANUP). The archive and cleanup work is
// the store's (data/archive.h, data/cleanup.h); each screen's rules
// (backuprules.h, restorerules.h, cleanuprules.h) choose the folders, ask the
// questions and write the progress and the log that the windows show.
#pragma once

namespace almanor::app {

class ScreenRegister;

// Registers the three screens with the application's menu keys.
void registerMaintenanceScreens(ScreenRegister& screenRegister);

}  // namespace almanor::app
