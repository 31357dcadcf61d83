// The export and import screens (File > Export..., File > Import...): their
// keys in the register of screens and their registration.
#pragma once

namespace almanor::app {
class ScreenRegister;
}

namespace almanor::exchange {

inline constexpr const char* kExportScreen = "Export";
inline constexpr const char* kImportScreen = "Import";
// Their form names (objectName), by which the menu sees them open.
inline constexpr const char* kExportFormName = "exchangeexport";
inline constexpr const char* kImportFormName = "exchangeimport";

void registerScreens(app::ScreenRegister& screenRegister);

}  // namespace almanor::exchange
