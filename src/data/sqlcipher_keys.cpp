#include "data/sqlcipher_keys.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <atomic>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace almanor::data {

namespace {

std::atomic<std::int64_t> derivations{0};

// One kept key with what it was derived from.
struct KeptKey {
    FileSalt salt{};
    std::string passPhrase;
    int iterations = 0;
    RawKey key;

    KeptKey() = default;
    KeptKey(const KeptKey&) = delete;
    KeptKey& operator=(const KeptKey&) = delete;
    ~KeptKey() { OPENSSL_cleanse(passPhrase.data(), passPhrase.size()); }
};

// The process's kept keys. Entries are never moved (each on its own), so no
// copy is left behind unwiped; the store wipes them all at exit.
class KeptKeys {
  public:
    static constexpr std::size_t kMostKept = 64;

    std::mutex mutex;
    std::vector<std::unique_ptr<KeptKey>> keys;
};

KeptKeys& keptKeys() {
    static KeptKeys kept;
    return kept;
}

bool matches(const KeptKey& kept, const FileSalt& salt, const CipherSettings& cipher) {
    return kept.salt == salt && kept.iterations == cipher.kdfIterations &&
           kept.passPhrase == cipher.passPhrase;
}

}  // namespace

RawKey::~RawKey() {
    OPENSSL_cleanse(bytes_.data(), bytes_.size());
}

std::int64_t keyDerivationCount() {
    return derivations.load();
}

void noteKeyDerivation() {
    ++derivations;
}

void forgetDerivedKeys() {
    KeptKeys& kept = keptKeys();
    std::lock_guard lock(kept.mutex);
    kept.keys.clear();
}

std::optional<FileSalt> readFileSalt(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    FileSalt salt{};
    if (!in.read(reinterpret_cast<char*>(salt.data()), static_cast<std::streamsize>(salt.size()))) {
        return std::nullopt;
    }
    return salt;
}

Result<FileSalt> freshSalt() {
    FileSalt salt{};
    if (RAND_bytes(salt.data(), static_cast<int>(salt.size())) != 1) {
        return makeError(ErrorCode::Sql, "no random bytes for the salt of a new database");
    }
    return salt;
}

Result<RawKey> rawKeyFor(const FileSalt& salt, const CipherSettings& cipher, bool& derived) {
    derived = false;
    {
        KeptKeys& kept = keptKeys();
        std::lock_guard lock(kept.mutex);
        for (const auto& each : kept.keys) {
            if (matches(*each, salt, cipher)) {
                return each->key;
            }
        }
    }
    // As SQLCipher 3 derives it: PBKDF2-HMAC-SHA1, a 256-bit key.
    RawKey key;
    if (PKCS5_PBKDF2_HMAC(cipher.passPhrase.data(), static_cast<int>(cipher.passPhrase.size()),
                          salt.data(), static_cast<int>(salt.size()), cipher.kdfIterations,
                          EVP_sha1(), static_cast<int>(kRawKeySize), key.data()) != 1) {
        return makeError(ErrorCode::Sql, "the key derivation failed");
    }
    noteKeyDerivation();
    derived = true;
    return key;
}

void keepRawKey(const FileSalt& salt, const CipherSettings& cipher, const RawKey& key) {
    KeptKeys& kept = keptKeys();
    std::lock_guard lock(kept.mutex);
    for (const auto& each : kept.keys) {
        if (matches(*each, salt, cipher)) {
            return;
        }
    }
    if (kept.keys.size() >= KeptKeys::kMostKept) {
        kept.keys.erase(kept.keys.begin());
    }
    auto entry = std::make_unique<KeptKey>();
    entry->salt = salt;
    entry->passPhrase = cipher.passPhrase;
    entry->iterations = cipher.kdfIterations;
    entry->key = key;
    kept.keys.push_back(std::move(entry));
}

RawKeyText::RawKeyText(const RawKey& key, const FileSalt& salt) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::size_t at = 0;
    text_[at++] = 'x';
    text_[at++] = '\'';
    auto put = [&](const unsigned char* bytes, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            text_[at++] = kDigits[bytes[i] >> 4];
            text_[at++] = kDigits[bytes[i] & 0x0F];
        }
    };
    put(key.data(), kRawKeySize);
    put(salt.data(), kSaltSize);
    text_[at] = '\'';
}

RawKeyText::~RawKeyText() {
    OPENSSL_cleanse(text_.data(), text_.size());
}

}  // namespace almanor::data
