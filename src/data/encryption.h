// The table-encryption interface: the register of enciphered file patterns with
// their pass phrases, and the cipher for short texts such as the folder files of
// the backup screens.
//
// Pass phrases are never logged or printed.
#pragma once

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace almanor::data {

// Which files are enciphered, and under which pass phrase. A pattern is a full path
// with "*" and "?" wildcards in its last part: a folder with "*.*", or a table's stem
// with ".*". Matching ignores the letter case of ASCII letters and treats "/" and "\"
// alike; wildcards never match a separator, so a folder pattern covers the files in
// that folder only. As on Windows, a trailing ".*" also matches a name without an
// extension.
class EncryptionRegistry {
  public:
    EncryptionRegistry() = default;
    EncryptionRegistry(const EncryptionRegistry&) = delete;
    EncryptionRegistry& operator=(const EncryptionRegistry&) = delete;

    // The one register of the process.
    static EncryptionRegistry& global();

    // Registering a pattern again replaces its pass phrase and makes it the latest.
    void registerPattern(const std::filesystem::path& pattern, std::string passPhrase);
    // Harmless when the pattern was never registered.
    void unregisterPattern(const std::filesystem::path& pattern);
    // The pass phrase of the most recently registered pattern that matches `file`.
    std::optional<std::string> passPhraseFor(const std::filesystem::path& file) const;
    bool isRegistered(const std::filesystem::path& pattern) const;
    void clear();

  private:
    struct Entry {
        std::string pattern;  // normalised: "/" separators, lower-case ASCII
        std::string passPhrase;
    };

    mutable std::mutex mutex_;
    std::vector<Entry> entries_;  // oldest first
};

// Whether `path` matches `pattern` under the rules above (exposed for tests and callers
// that check a pattern before registering it).
bool matchesFilePattern(const std::filesystem::path& pattern, const std::filesystem::path& path);

// Stored form of an enciphered text, version 1: "AM1:" followed by base64 of
// salt (16 bytes) | nonce (12) | ciphertext | tag (16). AES-256-GCM with the prefix as
// associated data; the key comes from PBKDF2-HMAC-SHA256 over the pass phrase.
inline constexpr std::string_view kCipherTextPrefix = "AM1:";
inline constexpr int kPbkdf2Iterations = 100000;

enum class DecodeStatus {
    Decoded,        // `text` holds the plain text
    NotCiphertext,  // the input is no enciphered text; callers may take it as plain
    Failed,         // wrong pass phrase, damaged text or an unknown version
};

struct DecodeResult {
    DecodeStatus status = DecodeStatus::Failed;
    std::string text;  // the plain text when decoded, otherwise empty

    bool decoded() const { return status == DecodeStatus::Decoded; }
};

// Enciphers `plain`; every call gives a different text (random salt and nonce).
// Throws std::runtime_error when the crypto library fails, which does not happen in
// normal operation.
std::string encodeText(std::string_view plain, std::string_view passPhrase);
// Deciphers a text made by encodeText. Leading and trailing white space is ignored.
// Anything that does not start with "AM<digits>:" is not ciphertext.
DecodeResult decodeText(std::string_view cipherText, std::string_view passPhrase);
// For files that may hold plain text: the decoded text, the content itself when it is
// not ciphertext, or nullopt when deciphering fails.
std::optional<std::string> decodeTextOrPlain(std::string_view content, std::string_view passPhrase);

}  // namespace almanor::data
