// almanor-cli: creates, describes and calculates on Almanor data directories.
#include <CLI/CLI.hpp>

#include <cstdlib>
#include <iostream>

#include "cli/commands.h"

int main(int argc, char** argv) {
    return almanor::cli::run(argc, argv, std::cout, std::cerr);
}
