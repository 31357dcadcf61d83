// Makes the allergen screens that the menu opens known to the application
// object: the allergen list and the allergen formatting.
#pragma once

namespace almanor::app {
class ScreenRegister;
}

namespace almanor::allergens {

void registerScreens(app::ScreenRegister& screens);

}  // namespace almanor::allergens
