// A folder's files taken out of the encryption register for the run of a
// backup or restore, and registered again on every way out.
#pragma once

#include <filesystem>
#include <string>

namespace almanor::data {

class EncryptionRegistry;

namespace detail {

class RegistrationPause {
  public:
    // Does nothing when `registry` is null or does not hold the folder.
    RegistrationPause(EncryptionRegistry* registry, const std::filesystem::path& folder);
    RegistrationPause(const RegistrationPause&) = delete;
    RegistrationPause& operator=(const RegistrationPause&) = delete;
    ~RegistrationPause() { end(); }

    // Registers the folder again (once).
    void end();

  private:
    EncryptionRegistry* registry_;
    std::filesystem::path pattern_;
    std::string passPhrase_;
};

}  // namespace detail
}  // namespace almanor::data
