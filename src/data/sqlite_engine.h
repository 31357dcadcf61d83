// The SQLite kind of engine: a database file through the sqlite3 C API of
// SQLCipher, encrypted (keyed by a raw key derived once per process, see
// sqlcipher_keys.h) or plain.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "data/engineconnection.h"
#include "data/result.h"

struct sqlite3;

namespace almanor::data {

struct OpenOptions;

// Opens (and keys) a database file; the key is verified at once.
Result<std::unique_ptr<EngineConnection>> openSqliteConnection(const std::filesystem::path& file,
                                                               const OpenOptions& options);

// Whether a file starts with the header of an unencrypted SQLite database.
bool isPlainSqliteFile(const std::filesystem::path& file);

// The sqlite3 handle of a connection of this kind (nullptr for another kind),
// for tests that watch what the engine reads through its trace hooks.
sqlite3* sqliteHandle(EngineConnection* connection);

// SQLCipher's version ("" when the linked library has no cipher).
std::string sqlcipherVersion();

}  // namespace almanor::data
