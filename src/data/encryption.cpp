/*
 * Keeps pass phrases for file patterns and turns short texts into printable ciphertext and back.
 * The registry holds patterns in a normalised spelling and searches them from the newest to the
 * oldest, with one mutex guarding the list. The text cipher derives an AES-256-GCM key from the
 * pass phrase with PBKDF2 and stores the random salt and nonce in the text itself, so decoding
 * needs nothing but the pass phrase. Bad input is reported through a status, while failures of the
 * crypto library are thrown.
 */
#include "data/encryption.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstddef>
#include <memory>
#include <stdexcept>

#include "data/text.h"

namespace almanor::data {

namespace {

// ---- file patterns ----

std::string normalisePath(const std::filesystem::path& path) {
    // Works on the UTF-8 bytes and folds only ASCII letters, so multi-byte characters stay intact.
    // For example "C:\Data\\Nutri.DBC" becomes "c:/data/nutri.dbc".
    const std::u8string u8 = path.u8string();
    std::string in(reinterpret_cast<const char*>(u8.data()), u8.size());
    for (char& c : in) {
        if (c == '\\') {
            c = '/';
        } else if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    // Doubled separators come from joining a folder that already ends in one; the
    // leading pair of a network path stays.
    std::string out;
    out.reserve(in.size());
    std::size_t i = 0;
    // The leading pair is written once and all further slashes are skipped, so "////srv/x" gives
    // "//srv/x". A path of nothing but slashes ends as "//".
    if (in.starts_with("//")) {
        out = "//";
        i = in.find_first_not_of('/');
        if (i == std::string::npos) {
            i = in.size();
        }
    }
    for (; i < in.size(); ++i) {
        if (in[i] == '/' && !out.empty() && out.back() == '/') {
            continue;
        }
        out.push_back(in[i]);
    }
    return out;
}

// Keeps empty parts: "/a" gives an empty part and "a", and an empty text gives one empty part. The
// result is thus never empty, which makes back() valid for the caller. The parts point into
// `text`, which must outlive them.
std::vector<std::string_view> splitComponents(std::string_view text) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t slash = text.find('/', start);
        parts.push_back(
            text.substr(start, slash == std::string_view::npos ? slash : slash - start));
        if (slash == std::string_view::npos) {
            return parts;
        }
        start = slash + 1;
    }
}

// "*" and "?" within one path component.
bool globMatch(std::string_view pattern, std::string_view name) {
    // Scans greedily and remembers only the last star. With "a*bc" and "abxbc" the star first
    // takes nothing, "b" matches, "c" fails on "x"; the star is then widened until the final "bc"
    // fits. A "?" stands for one byte, not for one multi-byte character.
    std::size_t p = 0;
    std::size_t n = 0;
    std::size_t star = std::string_view::npos;
    std::size_t resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = n;
        } else if (star != std::string_view::npos) {
            // Lets the last star swallow one more byte and retries the rest of the pattern from
            // there.
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    // Stars left over at the end of the pattern may match nothing.
    while (p < pattern.size() && pattern[p] == '*') {
        ++p;
    }
    return p == pattern.size();
}

bool matchesNormalised(std::string_view pattern, std::string_view path) {
    const auto patternParts = splitComponents(pattern);
    const auto pathParts = splitComponents(path);
    if (patternParts.size() != pathParts.size()) {
        return false;
    }
    for (std::size_t i = 0; i + 1 < patternParts.size(); ++i) {
        if (!globMatch(patternParts[i], pathParts[i])) {
            return false;
        }
    }
    const std::string_view last = patternParts.back();
    const std::string_view name = pathParts.back();
    if (globMatch(last, name)) {
        return true;
    }
    // "stem.*" also covers "stem" itself.
    return last.size() >= 2 && last.substr(last.size() - 2) == ".*" &&
           name.find('.') == std::string_view::npos &&
           globMatch(last.substr(0, last.size() - 2), name);
}

// ---- text cipher ----

constexpr std::size_t kSaltSize = 16;
// These sizes fix the layout of the stored bytes, which is salt, nonce, encrypted text, tag.
// Changing one makes existing ciphertext unreadable.
constexpr std::size_t kNonceSize = 12;
constexpr std::size_t kTagSize = 16;
// AES-256 takes a key of 32 bytes.
constexpr std::size_t kKeySize = 32;

// For failures that are not the fault of the ciphertext, such as a library error or an oversized
// text; decodeText reports bad input by its status instead.
[[noreturn]] void fail(const char* what) {
    throw std::runtime_error(std::string("text cipher: ") + what);
}

// OpenSSL takes these lengths as int, so a larger size is refused rather than cut off by the cast.
int toInt(std::size_t size) {
    if (size > static_cast<std::size_t>(INT_MAX)) {
        fail("text too long");
    }
    return static_cast<int>(size);
}

const unsigned char* bytes(std::string_view text) {
    return reinterpret_cast<const unsigned char*>(text.data());
}

// Key material that is wiped when it goes out of scope.
class DerivedKey {
  public:
    // `salt` must point to at least kSaltSize bytes. The same pass phrase and salt give the same
    // key, which is what lets decodeText rebuild it.
    DerivedKey(std::string_view passPhrase, const unsigned char* salt) {
        if (PKCS5_PBKDF2_HMAC(passPhrase.data(), toInt(passPhrase.size()), salt,
                              static_cast<int>(kSaltSize), kPbkdf2Iterations, EVP_sha256(),
                              static_cast<int>(kKeySize), key_.data()) != 1) {
            fail("key derivation failed");
        }
    }
    // Unlike a plain memset, this wipe is not dropped by the optimiser although the array is never
    // read again.
    ~DerivedKey() { OPENSSL_cleanse(key_.data(), key_.size()); }
    DerivedKey(const DerivedKey&) = delete;
    DerivedKey& operator=(const DerivedKey&) = delete;

    const unsigned char* data() const { return key_.data(); }

  private:
    std::array<unsigned char, kKeySize> key_{};
};

struct CipherCtxFree {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree>;

// The owning pointer frees the context also when a later step throws.
CipherCtx newContext() {
    CipherCtx ctx(EVP_CIPHER_CTX_new());
    if (!ctx) {
        fail("out of memory");
    }
    return ctx;
}

// Four characters for each group of three bytes, rounded up, plus one for the terminating zero
// that EVP_EncodeBlock writes. For 44 bytes that is 61, cut back to 60 by the resize.
std::string base64Encode(const std::vector<unsigned char>& data) {
    std::string out(4 * ((data.size() + 2) / 3) + 1, '\0');
    const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), data.data(),
                                        toInt(data.size()));
    if (written < 0) {
        fail("encoding failed");
    }
    out.resize(static_cast<std::size_t>(written));
    return out;
}

bool isBase64Char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
           c == '/';
}

// Strict base64: whole groups of four, padding only at the end.
std::optional<std::vector<unsigned char>> base64Decode(std::string_view text) {
    // The length check also makes the backward look for padding valid, as at least four characters
    // are present.
    if (text.empty() || text.size() % 4 != 0 || text.size() > static_cast<std::size_t>(INT_MAX)) {
        return std::nullopt;
    }
    std::size_t padding = 0;
    while (padding < 2 && text[text.size() - 1 - padding] == '=') {
        ++padding;
    }
    // With the padding set aside, an "=" anywhere else fails here. So does white space, which
    // EVP_DecodeBlock would partly tolerate.
    if (!std::all_of(text.begin(), text.end() - static_cast<std::ptrdiff_t>(padding),
                     isBase64Char)) {
        return std::nullopt;
    }
    std::vector<unsigned char> out(text.size() / 4 * 3);
    const int written = EVP_DecodeBlock(out.data(), bytes(text), static_cast<int>(text.size()));
    if (written < 0 || static_cast<std::size_t>(written) != out.size()) {
        return std::nullopt;
    }
    // EVP_DecodeBlock counts padding as zero bytes. "QQ==" yields three bytes, and taking off the
    // two padding characters leaves the one real byte.
    out.resize(out.size() - padding);
    return out;
}

// Length of an "AM<digits>:" prefix, or 0 when there is none.
std::size_t versionPrefixLength(std::string_view text) {
    if (text.substr(0, 2) != "AM") {
        return 0;
    }
    // At least one digit and the colon are required: "AM1:" gives 4, while "AM:" and "AM1" give 0.
    std::size_t i = 2;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        ++i;
    }
    return (i > 2 && i < text.size() && text[i] == ':') ? i + 1 : 0;
}

}  // namespace

// ---- EncryptionRegistry ----

EncryptionRegistry& EncryptionRegistry::global() {
    // Built on first use; the language guarantees that this happens once even with several
    // threads.
    static EncryptionRegistry instance;
    return instance;
}

// Registering a pattern again replaces its pass phrase and also moves it to the end of the list,
// making it the first to be tried. Spellings that normalise alike count as the same pattern.
void EncryptionRegistry::registerPattern(const std::filesystem::path& pattern,
                                         std::string passPhrase) {
    std::string key = normalisePath(pattern);
    const std::lock_guard lock(mutex_);
    std::erase_if(entries_, [&](const Entry& e) { return e.pattern == key; });
    entries_.push_back(Entry{std::move(key), std::move(passPhrase)});
}

void EncryptionRegistry::unregisterPattern(const std::filesystem::path& pattern) {
    const std::string key = normalisePath(pattern);
    const std::lock_guard lock(mutex_);
    std::erase_if(entries_, [&](const Entry& e) { return e.pattern == key; });
}

std::optional<std::string> EncryptionRegistry::passPhraseFor(
    const std::filesystem::path& file) const {
    const std::string path = normalisePath(file);
    const std::lock_guard lock(mutex_);
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
        if (matchesNormalised(it->pattern, path)) {
            return it->passPhrase;
        }
    }
    return std::nullopt;
}

bool EncryptionRegistry::isRegistered(const std::filesystem::path& pattern) const {
    const std::string key = normalisePath(pattern);
    const std::lock_guard lock(mutex_);
    return std::any_of(entries_.begin(), entries_.end(),
                       [&](const Entry& e) { return e.pattern == key; });
}

void EncryptionRegistry::clear() {
    const std::lock_guard lock(mutex_);
    entries_.clear();
}

bool matchesFilePattern(const std::filesystem::path& pattern, const std::filesystem::path& path) {
    return matchesNormalised(normalisePath(pattern), normalisePath(path));
}

// ---- text cipher ----

std::string encodeText(std::string_view plain, std::string_view passPhrase) {
    // One buffer holds all parts in their stored order, so an empty text still takes 16 + 12 + 16
    // = 44 bytes.
    std::vector<unsigned char> blob(kSaltSize + kNonceSize + plain.size() + kTagSize);
    unsigned char* const salt = blob.data();
    unsigned char* const nonce = salt + kSaltSize;
    unsigned char* const body = nonce + kNonceSize;
    // Salt and nonce lie side by side, so one call fills both. Fresh values make equal texts
    // encode differently, and GCM must not see a nonce twice under one key.
    if (RAND_bytes(salt, static_cast<int>(kSaltSize + kNonceSize)) != 1) {
        fail("no random bytes");
    }
    const DerivedKey key(passPhrase, salt);
    const CipherCtx ctx = newContext();
    int length = 0;
    // The nonce length has to be set before the nonce itself. The update with a null output adds
    // the version prefix as authenticated data: it stays readable, but changing it makes the tag
    // check fail.
    if (EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(kNonceSize),
                            nullptr) != 1 ||
        EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, key.data(), nonce) != 1 ||
        EVP_EncryptUpdate(ctx.get(), nullptr, &length, bytes(kCipherTextPrefix),
                          toInt(kCipherTextPrefix.size())) != 1 ||
        EVP_EncryptUpdate(ctx.get(), body, &length, bytes(plain), toInt(plain.size())) != 1) {
        fail("encryption failed");
    }
    // The tag exists only after the final step, and it is stored directly behind the encrypted
    // text.
    int finalLength = 0;
    if (EVP_EncryptFinal_ex(ctx.get(), body + length, &finalLength) != 1 ||
        static_cast<std::size_t>(length) + static_cast<std::size_t>(finalLength) != plain.size() ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(kTagSize),
                            body + plain.size()) != 1) {
        fail("encryption failed");
    }
    return std::string(kCipherTextPrefix) + base64Encode(blob);
}

// Text without a version prefix is NotCiphertext; anything that has one but cannot be opened is
// Failed. Surrounding white space is ignored.
DecodeResult decodeText(std::string_view cipherText, std::string_view passPhrase) {
    const std::string_view text = trimWhiteSpace(cipherText);
    const std::size_t prefixLength = versionPrefixLength(text);
    if (prefixLength == 0) {
        return {DecodeStatus::NotCiphertext, {}};
    }
    if (text.substr(0, prefixLength) != kCipherTextPrefix) {
        return {DecodeStatus::Failed, {}};  // a version this build does not know
    }
    const auto blob = base64Decode(text.substr(prefixLength));
    // Guards the subtraction below: with fewer than 44 bytes the unsigned body size would wrap
    // around to a huge value.
    if (!blob || blob->size() < kSaltSize + kNonceSize + kTagSize) {
        return {DecodeStatus::Failed, {}};
    }
    const unsigned char* const salt = blob->data();
    const unsigned char* const nonce = salt + kSaltSize;
    const unsigned char* const body = nonce + kNonceSize;
    const std::size_t bodySize = blob->size() - kSaltSize - kNonceSize - kTagSize;
    std::array<unsigned char, kTagSize> tag{};
    // Copied out because the OpenSSL call that sets the tag takes a non-const pointer.
    std::copy_n(body + bodySize, kTagSize, tag.begin());

    const DerivedKey key(passPhrase, salt);
    const CipherCtx ctx = newContext();
    std::string plain(bodySize, '\0');
    auto* const out = reinterpret_cast<unsigned char*>(plain.data());
    int length = 0;
    // Mirrors the steps of encodeText, including the prefix as authenticated data; any difference
    // between the two would make every tag check fail.
    if (EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(kNonceSize),
                            nullptr) != 1 ||
        EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, key.data(), nonce) != 1 ||
        EVP_DecryptUpdate(ctx.get(), nullptr, &length, bytes(kCipherTextPrefix),
                          toInt(kCipherTextPrefix.size())) != 1 ||
        EVP_DecryptUpdate(ctx.get(), out, &length, body, toInt(bodySize)) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(kTagSize),
                            tag.data()) != 1) {
        OPENSSL_cleanse(plain.data(), plain.size());
        fail("decryption failed");
    }
    int finalLength = 0;
    // A failed final step is the tag check: wrong pass phrase or altered text.
    if (EVP_DecryptFinal_ex(ctx.get(), out + length, &finalLength) != 1 ||
        static_cast<std::size_t>(length) + static_cast<std::size_t>(finalLength) != bodySize) {
        // By now the buffer holds decrypted but unverified text, so it is wiped and not handed
        // out.
        OPENSSL_cleanse(plain.data(), plain.size());
        return {DecodeStatus::Failed, {}};
    }
    return {DecodeStatus::Decoded, std::move(plain)};
}

// Accepts both encrypted and plain content. Plain content comes back exactly as given, without the
// trimming used for the test. Ciphertext that cannot be opened gives no value, so it is not
// mistaken for plain text.
std::optional<std::string> decodeTextOrPlain(std::string_view content,
                                             std::string_view passPhrase) {
    DecodeResult result = decodeText(content, passPhrase);
    switch (result.status) {
        case DecodeStatus::Decoded:
            return std::move(result.text);
        case DecodeStatus::NotCiphertext:
            return std::string(content);
        case DecodeStatus::Failed:
            break;
    }
    return std::nullopt;
}

}  // namespace almanor::data
