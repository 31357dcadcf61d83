// The data gateway over the program's own store (src/data): SQLCipher
// databases keyed through the process-wide encryption registry.
#pragma once

#include <memory>

#include "ui/datagateway.h"

namespace almanor::data {
class Database;
struct UpgradeOptions;
}  // namespace almanor::data

namespace almanor::app {

// The handle over an opened database of the store; the test gateway wraps
// the same one over a plain database.
std::unique_ptr<DatabaseHandle> makeDatabaseHandle(std::unique_ptr<data::Database> database);
// The failure of the store as the shell reports it.
DataError toDataError(const data::Error& error);
// The store's structure verification of a directory, on a connection of its
// own, keyed by what the encryption registry holds for it.
StructureCheck verifyDirectoryStructures(const QString& directory,
                                         const data::UpgradeOptions& options);

class StoreGateway : public DataGateway {
  public:
    bool cipherEnginePresent() const override;
    void registerPattern(const QString& pattern, const QString& passPhrase) override;
    void unregisterPattern(const QString& pattern) override;
    void prepareKey(const QString& directory, const QString& passPhrase) override;
    std::unique_ptr<DatabaseHandle> openDatabase(const QString& directory,
                                                 DataError& error) override;
    QStringList connectionWarnings(const QString& directory) override;
    StructureCheck verifyStructures(const QString& directory) override;
    bool createDataDirectory(const QString& directory, const QString& passPhrase, bool sample,
                             DataError& error) override;
};

}  // namespace almanor::app
