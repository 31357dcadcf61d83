// Makes the allergen screens that the menu opens known to the application
// object: the allergen list and the allergen formatting.
#pragma once

namespace almanor::app {
class CVNApplication;
}

namespace almanor::allergens {

void RegisterScreens(app::CVNApplication& application);

}  // namespace almanor::allergens
