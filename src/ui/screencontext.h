// What a screen is given when it is made: the application's services, the
// dialog interface and the data gateway. Screens reach these through their
// context rather than through the global application object, so that a
// test can give a screen exactly what it should see.
#pragma once

namespace almanor::app {

class Application;
class DataGateway;
class Interaction;

struct ScreenContext {
    // The data directory, settings, register of open screens and main window.
    Application* application = nullptr;
    // Every message, question, beep and file dialog of the screen; null:
    // the one in use at the moment (Interaction::current).
    Interaction* interaction = nullptr;
    // Opens the screen's database and workspace.
    DataGateway* gateway = nullptr;

    // The running application (runningApplication) and its gateway (null without one),
    // with the interaction in use.
    static ScreenContext ofApplication();

    // The interaction; the one in use when none was given.
    Interaction& ui() const;
};

}  // namespace almanor::app
