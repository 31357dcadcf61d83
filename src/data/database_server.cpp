// The database of a data directory that names a server (see server_config.h).
#include <algorithm>

#include "data/database.h"
#include "data/server_config.h"

namespace almanor::data {

// Connects a data directory to its database on a Postgres server, either making the tables there
// or opening existing ones. Both paths start with connectServer, which yields a Database whose
// catalogue is still unread, so loadCatalog must succeed before the object is handed out. Creation
// keeps one transaction open from build until commitCreation.
Result<std::unique_ptr<Database>> Database::connectServer(const std::filesystem::path& directory,
                                                          const ServerConfig& server) {
    OpenOptions options;
    options.engine = EngineKind::Postgres;
    options.server = server.connection;
    auto connection = Connection::open(directory, options);
    if (!connection) {
        return connection.error();
    }
    // The constructor is private, so std::make_unique could not call it.
    std::unique_ptr<Database> db(new Database(directory, std::move(*connection)));
    db->onServer_ = true;
    db->server_ = server.connection;
    return db;
}

Result<std::unique_ptr<Database>> Database::createOnServer(const std::filesystem::path& directory,
                                                           const ServerConfig& server,
                                                           const SchemaDef& schema) {
    auto db = beginOnServer(directory, server, schema);
    if (!db) {
        return db.error();
    }
    // If the commit fails, the error is returned and db is destroyed here, so no caller gets a
    // half-created database.
    ALMANOR_TRY((*db)->commitCreation());
    return db;
}

Result<std::unique_ptr<Database>> Database::beginOnServer(const std::filesystem::path& directory,
                                                          const ServerConfig& server,
                                                          const SchemaDef& schema) {
    auto db = connectServer(directory, server);
    if (!db) {
        return db.error();
    }
    ALMANOR_TRY((*db)->build(schema, true));
    // Runs on the connection whose transaction is still open, so it can read the catalogue rows
    // that build has not committed.
    ALMANOR_TRY((*db)->loadCatalog());
    return db;
}

Result<std::unique_ptr<Database>> Database::openServer(const std::filesystem::path& directory,
                                                       const ServerConfig& server) {
    auto connected = connectServer(directory, server);
    if (!connected) {
        return connected.error();
    }
    std::unique_ptr<Database> db = std::move(*connected);
    auto stored = db->connection_.tableNames();
    if (!stored) {
        return stored.error();
    }
    // One absent name is enough to refuse: a database with "_catalog_props" but no
    // "_catalog_fields" stops at the second pass. Testing before loadCatalog gives a foreign
    // database this clear error.
    for (std::string_view table :
         {"_catalog_props", "_catalog_fields", "_catalog_tables", "_catalog_tags"}) {
        if (std::find(stored->begin(), stored->end(), table) == stored->end()) {
            return makeError(ErrorCode::NotADatabase,
                             message(ALMANOR_TEXT("almanor::data",
                                                  "The database on the server %1 is not an "
                                                  "Almanor database"),
                                     {server.connection}));
        }
    }
    ALMANOR_TRY(db->loadCatalog());
    // Needs the catalogue just loaded, which says which tables to expect.
    ALMANOR_TRY(db->checkTables());
    return db;
}

}  // namespace almanor::data
