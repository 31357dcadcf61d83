#include "allergens/screens.h"

#include "allergens/allergenlistwindow.h"
#include "allergens/allergenformattingwindow.h"
#include "shell/application.h"

namespace almanor::allergens {

void RegisterScreens(app::CVNApplication& application) {
    application.RegisterScreen(app::screens::kAllergensList,
                               [](const app::ScreenContext& context) -> app::cvbaseform* {
                                   return new allergenslist(context);
                               });
    application.RegisterScreen(app::screens::kAllergenFormatting,
                               [](const app::ScreenContext& context) -> app::cvbaseform* {
                                   return new allergentablemanager(context);
                               });
}

}  // namespace almanor::allergens
