/*
 * Hands the application one factory for each allergen screen the menu opens, filed under that
 * screen's constant. No screen is built here: a factory makes a new one from the context it is
 * given when it is called.
 */
#include "allergens/screens.h"

#include "allergens/allergenslist.h"
#include "allergens/allergentablemanager.h"
#include "app/cvnapplication.h"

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
