#include "allergens/screens.h"

#include "allergens/allergenlistwindow.h"
#include "allergens/allergenformattingwindow.h"
#include "shell/application.h"

namespace almanor::allergens {

void registerScreens(app::Application& application) {
    application.registerScreen(app::screens::kAllergensList,
                               [](const app::ScreenContext& context) -> app::BaseForm* {
                                   return new AllergenListWindow(context);
                               });
    application.registerScreen(app::screens::kAllergenFormatting,
                               [](const app::ScreenContext& context) -> app::BaseForm* {
                                   return new AllergenFormattingWindow(context);
                               });
}

}  // namespace almanor::allergens
