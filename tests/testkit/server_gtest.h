// Skips a GoogleTest test (or its fixture's SetUp) when the run names no test
// server.
#pragma once

#include <gtest/gtest.h>

#include "serverdatabase.h"

#define ALMANOR_REQUIRE_TEST_SERVER()                                                         \
    do {                                                                                      \
        if (::almanor::testing::testServer().empty()) {                                       \
            GTEST_SKIP() << "ALMANOR_TEST_SERVER is not set (scripts/test starts a cluster)"; \
        }                                                                                     \
    } while (false)
