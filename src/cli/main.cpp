// almanor-cli: creates, describes and calculates on Almanor data directories.
#include <CLI/CLI.hpp>

#include <cstdlib>
#include <iostream>

#include "cli/commands.h"
#include "platform/process.h"

int main(int argc, char** argv) {
    // Where the system does not say which file runs (no /proc), the program's
    // own argument does; never the current folder.
    almanor::platform::rememberProgramArgument(argc > 0 ? argv[0] : "");
    return almanor::cli::run(argc, argv, std::cout, std::cerr);
}
