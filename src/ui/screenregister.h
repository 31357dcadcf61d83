// The register of the program's screens: the factories of the screens the
// menu and the toolbar open, the screens open now, and the window menu.
// Screens reach one another through it by what they offer (a port, see
// screenports.h), never by a class name or a method name.
#pragma once

#include <QList>
#include <QString>

#include <functional>

#include "ui/baseform.h"

namespace almanor::app {

struct ScreenContext;

// Keys of the screens that the menu and toolbar open.
namespace screens {
inline constexpr const char* kIngredientTree = "NdataTree";
inline constexpr const char* kRecipeTree = "RecipeTree";
inline constexpr const char* kDataDirectory = "DataDirectory";
inline constexpr const char* kBackup = "Backup";
inline constexpr const char* kRestore = "Restore";
inline constexpr const char* kCleanup = "Cleanup";
inline constexpr const char* kAllergensList = "AllergensList";
inline constexpr const char* kAllergenFormatting = "AllergenFormatting";
inline constexpr const char* kReferenceTree = "MWDataTree";
inline constexpr const char* kPreferences = "Preferences";
}  // namespace screens

class ScreenRegister {
  public:
    virtual ~ScreenRegister() = default;

    // Screens register a factory; opening one without a factory says that
    // it is not available. The factory passes the context on to the
    // screen's constructor.
    using ScreenFactory = std::function<BaseForm*(const ScreenContext& context)>;
    virtual void registerScreen(const QString& key, ScreenFactory factory,
                                const QString& title = {}) = 0;
    virtual bool screenAvailable(const QString& key) const = 0;
    // Loads the screen and shows it in the main window; nullptr when it did
    // not open (its own messages were shown).
    virtual BaseForm* openScreen(const QString& key) = 0;
    // Loads `form` (taking ownership) and shows it inside the main window.
    virtual bool showForm(BaseForm* form) = 0;
    // Loads `form` (taking ownership) and runs it as a modal window.
    virtual int showModalForm(BaseForm* form) = 0;

    // Every registered open screen, in the order they were opened.
    virtual QList<BaseForm*> openForms() const = 0;
    // The register of open screen types that the base form keeps current.
    virtual void registerForm(BaseForm* form, const QString& type) = 0;
    virtual void unregisterForm(BaseForm* form) = 0;
    // The window menu's entry of a screen.
    virtual void addWindowEntry(BaseForm* form) = 0;
    virtual void removeWindowEntry(const QString& title) = 0;
    // Shows a text in the main window's status bar ("" clears it).
    virtual void showStatus(const QString& text) = 0;

    // The first open screen that offers `Port`, or nullptr.
    template <typename Port>
    Port* find() const {
        return find<Port>([](const Port&) { return true; });
    }

    // The first open screen that offers `Port` and that `accept` takes.
    template <typename Port, typename Accept>
    Port* find(Accept accept) const {
        for (BaseForm* form : openForms()) {
            if (auto* port = dynamic_cast<Port*>(form); port != nullptr && accept(*port)) {
                return port;
            }
        }
        return nullptr;
    }
};

}  // namespace almanor::app
