// What a screen is given when it is made: the place it works in (data
// folder, settings, printer, reference folder), the register of open
// screens, the dialog interface and the data gateway. Screens reach these
// through their context, never through the application object, so that a
// test can give a screen exactly what it should see.
#pragma once

namespace almanor::app {

class DataGateway;
class Interaction;
class ScreenRegister;
class Workplace;

struct ScreenContext {
    // The data directory, settings, printer and the program's folders.
    Workplace* workplace = nullptr;
    // The open screens: opening, showing, finding one by what it offers.
    ScreenRegister* screens = nullptr;
    // Every message, question, beep and file dialog of the screen; null:
    // the one in use at the moment (Interaction::current).
    Interaction* interaction = nullptr;
    // Opens the screen's database and workspace.
    DataGateway* gateway = nullptr;

    // The context of the running program (set by the shell while it runs;
    // empty without one), with the interaction in use.
    static ScreenContext running();
    // Set by the shell when the program starts and cleared when it ends.
    static void setRunning(const ScreenContext& context);

    // The interaction; the one in use when none was given.
    Interaction& ui() const;
};

}  // namespace almanor::app
