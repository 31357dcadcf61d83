// The commands of almanor-cli, callable from tests with their own streams.
#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "data/result.h"
#include "data/sql.h"

namespace almanor::cli {

// Exit codes: 0 success; 1 bad usage; the others name what went wrong.
enum ExitCode : int {
    kExitOk = 0,
    kExitUsage = 1,
    kExitNotFound = 2,
    kExitExists = 3,
    kExitWrongKey = 4,
    kExitDamaged = 5,
    kExitFailed = 6,
};

int exitCodeFor(const data::Error& error);

// The pass phrase from the environment (ALMANOR_PASS_PHRASE) or the default.
data::CipherSettings cipherSettings();

int run(int argc, char** argv, std::ostream& out, std::ostream& err);

}  // namespace almanor::cli
