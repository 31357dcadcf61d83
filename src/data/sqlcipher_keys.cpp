#include "data/sqlcipher_keys.h"

#include "data/sqlite_engine.h"

#include <nettle/hmac.h>
#include <nettle/memxor.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <future>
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

// A key being derived on a worker thread for the next open of its file.
struct PreparedKey {
    FileSalt salt{};
    std::string passPhrase;
    int iterations = 0;
    std::future<Result<RawKey>> key;
    std::future<void> engine;  // the cipher engine made ready beside it

    PreparedKey() = default;
    PreparedKey(const PreparedKey&) = delete;
    PreparedKey& operator=(const PreparedKey&) = delete;
    // Waits for the derivation (a future of std::async does) and wipes.
    ~PreparedKey() {
        if (key.valid()) {
            key.wait();
        }
        if (engine.valid()) {
            engine.wait();
        }
        OPENSSL_cleanse(passPhrase.data(), passPhrase.size());
    }
};

// What the cipher's first page costs once per process, OpenSSL finding its
// AES-256-CBC and SHA-1 (for the page's HMAC) and setting them up, done
// ahead: one block deciphered under a zero key.
void readyCipherEngine() {
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(EVP_CIPHER_CTX_new(),
                                                                            &EVP_CIPHER_CTX_free);
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> digest(EVP_MD_CTX_new(),
                                                                   &EVP_MD_CTX_free);
    if (!context || !digest) {
        return;  // the open sets them up itself, and reports what fails
    }
    const unsigned char zero[32] = {};
    unsigned char out[32];
    int written = 0;
    if (EVP_CipherInit_ex(context.get(), EVP_aes_256_cbc(), nullptr, zero, zero, 0) == 1) {
        EVP_CIPHER_CTX_set_padding(context.get(), 0);
        (void)EVP_CipherUpdate(context.get(), out, &written, zero, 16);
    }
    if (EVP_DigestInit_ex(digest.get(), EVP_sha1(), nullptr) == 1) {
        (void)EVP_DigestUpdate(digest.get(), zero, sizeof zero);
    }
}

// The process's kept keys. Entries are never moved (each on its own), so no
// copy is left behind unwiped; the store wipes them all at exit.
class KeptKeys {
  public:
    static constexpr std::size_t kMostKept = 64;
    static constexpr std::size_t kMostPrepared = 4;

    std::mutex mutex;
    std::vector<std::unique_ptr<KeptKey>> keys;
    std::vector<std::unique_ptr<PreparedKey>> prepared;
};

KeptKeys& keptKeys() {
    // OpenSSL is set up first, so that its clean-up at exit comes after the
    // kept keys are wiped and the derivations still running have ended.
    [[maybe_unused]] static const bool cryptoReady = OPENSSL_init_crypto(0, nullptr) == 1;
    static KeptKeys kept;
    return kept;
}

template <typename Key>
bool matches(const Key& kept, const FileSalt& salt, const CipherSettings& cipher) {
    return kept.salt == salt && kept.iterations == cipher.kdfIterations &&
           kept.passPhrase == cipher.passPhrase;
}

// Block `index` (from 1) of PBKDF2-HMAC-SHA1: the first `length` bytes of
// U1 ^ U2 ^ ... ^ Uc, U1 = HMAC(P, S || index), Uj = HMAC(P, Uj-1).
void pbkdf2Block(const CipherSettings& cipher, const FileSalt& salt, std::uint32_t index,
                 unsigned char* out, std::size_t length) {
    hmac_sha1_ctx mac;
    hmac_sha1_set_key(&mac, cipher.passPhrase.size(),
                      reinterpret_cast<const std::uint8_t*>(cipher.passPhrase.data()));
    const std::uint8_t counter[4] = {
        static_cast<std::uint8_t>(index >> 24), static_cast<std::uint8_t>(index >> 16),
        static_cast<std::uint8_t>(index >> 8), static_cast<std::uint8_t>(index)};
    std::uint8_t u[SHA1_DIGEST_SIZE];
    std::uint8_t sum[SHA1_DIGEST_SIZE];
    hmac_sha1_update(&mac, salt.size(), salt.data());
    hmac_sha1_update(&mac, sizeof counter, counter);
    hmac_sha1_digest(&mac, sizeof u, u);
    std::copy(std::begin(u), std::end(u), std::begin(sum));
    for (int round = 1; round < cipher.kdfIterations; ++round) {
        // The digest leaves the context keyed for the next message.
        hmac_sha1_update(&mac, sizeof u, u);
        hmac_sha1_digest(&mac, sizeof u, u);
        memxor(sum, u, sizeof sum);
    }
    std::copy(sum, sum + length, out);
    OPENSSL_cleanse(&mac, sizeof mac);
    OPENSSL_cleanse(u, sizeof u);
    OPENSSL_cleanse(sum, sizeof sum);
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
    std::vector<std::unique_ptr<PreparedKey>> prepared;
    {
        std::lock_guard lock(kept.mutex);
        kept.keys.clear();
        prepared.swap(kept.prepared);
    }
    // Derivations still running are waited for here, outside the lock.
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

Result<RawKey> deriveRawKey(const FileSalt& salt, const CipherSettings& cipher) {
    if (cipher.kdfIterations < 1) {
        return makeError(ErrorCode::InvalidArgument, "the key derivation needs an iteration");
    }
    // A 256-bit key is the 20 bytes of the first block and 12 of the second;
    // the second is worked out beside the first (here, when no thread can
    // be started).
    RawKey key;
    constexpr std::size_t kFirst = SHA1_DIGEST_SIZE;
    auto second = std::async(std::launch::async | std::launch::deferred, [&salt, &cipher, &key] {
        pbkdf2Block(cipher, salt, 2, key.data() + kFirst, kRawKeySize - kFirst);
    });
    pbkdf2Block(cipher, salt, 1, key.data(), kFirst);
    second.get();
    noteKeyDerivation();
    return key;
}

void prepareRawKey(const std::filesystem::path& file, const CipherSettings& cipher) {
    // A plain database starts with the engine's header, not a salt.
    const auto salt = readFileSalt(file);
    if (!salt || isPlainSqliteFile(file)) {
        return;
    }
    KeptKeys& kept = keptKeys();
    std::lock_guard lock(kept.mutex);
    for (const auto& each : kept.keys) {
        if (matches(*each, *salt, cipher)) {
            return;
        }
    }
    for (const auto& each : kept.prepared) {
        if (matches(*each, *salt, cipher)) {
            return;
        }
    }
    if (kept.prepared.size() >= KeptKeys::kMostPrepared) {
        return;
    }
    auto entry = std::make_unique<PreparedKey>();
    entry->salt = *salt;
    entry->passPhrase = cipher.passPhrase;
    entry->iterations = cipher.kdfIterations;
    // The worker has its own copy of the settings (wiped when it ends).
    entry->key = std::async(std::launch::async | std::launch::deferred,
                            [salt = *salt, cipher = CipherSettings(cipher)]() mutable {
                                auto key = deriveRawKey(salt, cipher);
                                OPENSSL_cleanse(cipher.passPhrase.data(), cipher.passPhrase.size());
                                return key;
                            });
    entry->engine = std::async(std::launch::async | std::launch::deferred, &readyCipherEngine);
    kept.prepared.push_back(std::move(entry));
}

Result<RawKey> rawKeyFor(const FileSalt& salt, const CipherSettings& cipher, bool& derived) {
    derived = false;
    std::unique_ptr<PreparedKey> prepared;
    {
        KeptKeys& kept = keptKeys();
        std::lock_guard lock(kept.mutex);
        for (const auto& each : kept.keys) {
            if (matches(*each, salt, cipher)) {
                return each->key;
            }
        }
        // A prepared key serves one open; kept only once it opened the file.
        auto found = std::find_if(kept.prepared.begin(), kept.prepared.end(),
                                  [&](const auto& each) { return matches(*each, salt, cipher); });
        if (found != kept.prepared.end()) {
            prepared = std::move(*found);
            kept.prepared.erase(found);
        }
    }
    auto key = prepared ? prepared->key.get() : deriveRawKey(salt, cipher);
    if (!key) {
        return key.error();
    }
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
