// The data gateway over the program's own store (src/data): SQLCipher
// databases keyed through the process-wide encryption registry.
#pragma once

#include "app/datagateway.h"

namespace almanor::app {

class StoreGateway : public DataGateway {
  public:
    bool cipherEnginePresent() const override;
    void registerPattern(const QString& pattern, const QString& passPhrase) override;
    void unregisterPattern(const QString& pattern) override;
    std::unique_ptr<DatabaseHandle> openDatabase(const QString& directory,
                                                 DataError& error) override;
    StructureCheck verifyStructures(const QString& directory) override;
};

}  // namespace almanor::app
