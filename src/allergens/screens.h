// Makes the allergen screens that the menu opens known to the application
// object: the allergen list and the allergen formatting.
#pragma once

namespace almanor::app {
class Application;
}

namespace almanor::allergens {

void registerScreens(app::Application& application);

}  // namespace almanor::allergens
