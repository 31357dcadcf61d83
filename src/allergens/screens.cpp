/*
 * Registers a factory for each of the two allergen screens under its key; a window is built only
 * when a factory is called with a screen context.
 */
#include "allergens/screens.h"

#include "allergens/allergenformattingwindow.h"
#include "allergens/allergenlistwindow.h"
#include "ui/screenports.h"
#include "ui/screenregister.h"
#include "ui/workplace.h"

namespace almanor::allergens {

void registerScreens(app::ScreenRegister& screens) {
    screens.registerScreen(app::screens::kAllergensList,
                           [](const app::ScreenContext& context) -> app::BaseForm* {
                               // The factory keeps no pointer to the new window; the caller gets
                               // it as a plain BaseForm pointer.
                               return new AllergenListWindow(context);
                           });
    screens.registerScreen(app::screens::kAllergenFormatting,
                           [](const app::ScreenContext& context) -> app::BaseForm* {
                               return new AllergenFormattingWindow(context);
                           });
}

}  // namespace almanor::allergens
