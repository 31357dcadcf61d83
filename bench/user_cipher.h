// What users' data is keyed with: the program's default pass phrase, under
// which the program opens a data directory when no other is set. The
// benchmarks on user data make and open their directories with it.
#pragma once

#include <optional>
#include <string>

#include "data/passphrase.h"
#include "data/sql.h"

namespace almanor::bench {

inline std::optional<data::CipherSettings> userCipher() {
    data::CipherSettings cipher;
    cipher.passPhrase = std::string(data::kDefaultPassPhrase);
    return cipher;
}

// The open options of a raw connection to an enciphered database.
inline data::OpenOptions userOpenOptions() {
    data::OpenOptions options;
    options.cipher = userCipher();
    return options;
}

}  // namespace almanor::bench
