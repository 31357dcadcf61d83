// GoogleTest's side of the engine parameter (enginedir.h): tests about files
// as such skip on the server run with their reason, and a server run checks
// its cluster once before its tests.
#pragma once

#include <gtest/gtest.h>

#include "enginedir.h"

// Skips the rest of the test on the server run; `reason` says what of files or
// of SQLite it is about.
#define ALMANOR_SKIP_ON_SERVER(reason)                           \
    do {                                                         \
        if (::almanor::testing::serverRun()) {                   \
            GTEST_SKIP() << "not run on the server: " << reason; \
        }                                                        \
    } while (false)

namespace almanor::testing {

// A server run without a cluster skips its tests (ctest run by hand); one whose
// cluster cannot be reached fails in each test that makes a data directory.
class ServerRunCheck : public ::testing::Environment {
  public:
    void SetUp() override {
        if (!serverRun()) {
            return;
        }
        if (testServer().empty()) {
            GTEST_SKIP() << "a server run needs ALMANOR_TEST_SERVER (scripts/test starts a "
                            "cluster and sets it)";
        }
    }
};

inline ::testing::Environment* const kServerRunCheck =
    ::testing::AddGlobalTestEnvironment(new ServerRunCheck);

}  // namespace almanor::testing
