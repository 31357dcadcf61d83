// What tests of the store set up alike: a cipher whose keys derive quickly,
// and statements that must run.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "data/ciphersettings.h"
#include "data/sql.h"

namespace almanor::testing {

// A cipher under `passPhrase` with few key derivation rounds (the program
// uses the default), which keeps the tests quick.
inline data::CipherSettings quickCipher(std::string passPhrase) {
    data::CipherSettings c;
    c.passPhrase = std::move(passPhrase);
    c.kdfIterations = 4000;
    return c;
}

// Runs `sql`, failing the test when it fails.
inline void runSql(data::Connection& c, const std::string& sql) {
    auto done = c.exec(sql);
    ASSERT_TRUE(done) << sql << ": " << done.error().describe();
}

}  // namespace almanor::testing
