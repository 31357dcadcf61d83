// What kind of failure an error handler is given. Handlers route by the
// kind; the text naming where it arose is only written to the error log.
#pragma once

namespace almanor::app {

enum class ErrorKind {
    Unexpected,           // anything else: goes to the fatal-error routine
    OpeningTables,        // a screen's data environment could not open its tables
    StructureUpdate,      // the structure verification or upgrade failed
    Cleanup,              // an error of the closing clean-up: logged, never shown
                          // (engine busy, 1426: only a beep)
    DataDirectoryAccess,  // the main window could not reach the data directory
};

}  // namespace almanor::app
