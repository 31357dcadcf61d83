// How an encrypted database is keyed.
#pragma once

#include <string>

namespace almanor::data {

// How an encrypted database is keyed. One value object so that every opener
// uses the same settings; never printed with its pass phrase.
struct CipherSettings {
    std::string passPhrase;
    int kdfIterations = 64000;  // SQLCipher 3 default, stated so later engines open our files
    int pageSize = 1024;
    bool useHmac = true;

    bool operator==(const CipherSettings&) const = default;
};

}  // namespace almanor::data
