// The raw keys of encrypted database files, derived from the pass phrase
// once per process. SQLCipher 3 keys a file with PBKDF2-HMAC-SHA1 over the
// pass phrase and the file's salt (its first 16 bytes); the key it gives is
// kept in memory only (never written anywhere), so that every later open of
// the file is keyed with it and the file's salt directly, without the
// derivation. Wiped when dropped and at exit.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>

#include "data/ciphersettings.h"
#include "data/result.h"

namespace almanor::data {

// How many key derivations this process ran.
std::int64_t keyDerivationCount();
// Drops (and wipes) every kept key: the next open of each file derives again.
void forgetDerivedKeys();

// Counts one derivation (the cipher's own, on an open keyed by pass phrase).
void noteKeyDerivation();

inline constexpr std::size_t kSaltSize = 16;
inline constexpr std::size_t kRawKeySize = 32;
using FileSalt = std::array<unsigned char, kSaltSize>;

// A raw key; every copy wipes itself when it goes.
class RawKey {
  public:
    RawKey() = default;
    RawKey(const RawKey& other) = default;
    RawKey& operator=(const RawKey& other) = default;
    ~RawKey();

    unsigned char* data() { return bytes_.data(); }
    const unsigned char* data() const { return bytes_.data(); }

  private:
    std::array<unsigned char, kRawKeySize> bytes_{};
};

// The salt an encrypted file starts with; none when the file is shorter (a
// new or empty file, which gets the salt it is keyed with when first written).
std::optional<FileSalt> readFileSalt(const std::filesystem::path& file);
// A random salt for a file that has none yet.
Result<FileSalt> freshSalt();

// The key of a pass phrase under a salt as SQLCipher 3 derives it
// (PBKDF2-HMAC-SHA1 over the salt, a 256-bit key), its two blocks side by side.
Result<RawKey> deriveRawKey(const FileSalt& salt, const CipherSettings& cipher);

// Starts deriving the key of the encrypted `file` under `cipher` on a worker
// thread, so that the file's next open takes it (waiting for it when it is
// not ready yet) instead of deriving it itself. Nothing is started for a plain
// file, one without a salt, or one whose key is kept or being prepared already. A prepared
// key counts as one derivation; it is kept, as any other, only once it
// opened the file, and one that did not is dropped (the next open derives).
void prepareRawKey(const std::filesystem::path& file, const CipherSettings& cipher);

// The key of a pass phrase under a salt: the kept one, the prepared one, or
// derived now (then `derived` is set; keep it with `keepRawKey` once it
// proved to open the file).
Result<RawKey> rawKeyFor(const FileSalt& salt, const CipherSettings& cipher, bool& derived);
void keepRawKey(const FileSalt& salt, const CipherSettings& cipher, const RawKey& key);

// The key and salt in the cipher's raw form "x'<64 hex><32 hex>'"; wiped
// when it goes.
class RawKeyText {
  public:
    RawKeyText(const RawKey& key, const FileSalt& salt);
    RawKeyText(const RawKeyText&) = delete;
    RawKeyText& operator=(const RawKeyText&) = delete;
    ~RawKeyText();

    const char* data() const { return text_.data(); }
    int size() const { return static_cast<int>(text_.size()); }

  private:
    std::array<char, 3 + 2 * (kRawKeySize + kSaltSize)> text_{};
};

}  // namespace almanor::data
