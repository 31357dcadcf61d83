// Runs almanor-cli in-process and keeps its exit code and both streams.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "cli/commands.h"

namespace almanor::testing {

struct CliRun {
    int code = 0;
    std::string out;
    std::string err;
};

// The arguments after the program's name, as a shell would pass them.
inline CliRun runCli(std::vector<std::string> args) {
    args.insert(args.begin(), "almanor-cli");
    std::vector<char*> argv;
    for (auto& a : args) {
        argv.push_back(a.data());
    }
    std::ostringstream out;
    std::ostringstream err;
    CliRun run;
    run.code = cli::run(static_cast<int>(argv.size()), argv.data(), out, err);
    run.out = out.str();
    run.err = err.str();
    return run;
}

}  // namespace almanor::testing
