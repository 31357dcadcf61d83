/*
 * Registers the export and the import screen with the register it is given. Each entry pairs the
 * screen's key with a factory, which makes a new window from the context it is handed, and a
 * title.
 */
#include "exchange/ui/exchangescreens.h"

#include "exchange/ui/exportwindow.h"
#include "exchange/ui/importwindow.h"
#include "exchange/ui/texts.h"
#include "ui/screenregister.h"

namespace almanor::exchange {

void registerScreens(app::ScreenRegister& screenRegister) {
    screenRegister.registerScreen(
        QString::fromLatin1(kExportScreen),
        [](const app::ScreenContext& context) { return new ExportWindow(context); },
        texts::exportTitle());
    screenRegister.registerScreen(
        QString::fromLatin1(kImportScreen),
        [](const app::ScreenContext& context) { return new ImportWindow(context); },
        texts::importTitle());
}

}  // namespace almanor::exchange
