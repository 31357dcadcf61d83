// One data directory's database file "nutri.dbc": its tables, their catalog
// (field types, widths, captions, comments), the database comment and views.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/result.h"
#include "data/schema.h"
#include "data/sql.h"

namespace almanor::data {

inline constexpr std::string_view kDatabaseFileName = "nutri.dbc";
inline constexpr std::string_view kLockFileName = "nutri.lck";
// The longest path of a database file that the embedded engine opens (its
// limit is 512 bytes with the terminating zero).
inline constexpr std::size_t kMaxDatabasePathLength = 511;

struct ServerConfig;

class Database {
  public:
    // Creates "nutri.dbc" in an existing directory with every table of the
    // schema, the catalog and the version comment. Refuses a directory that
    // already holds one. `cipher` empty makes a plain (unencrypted) database.
    static Result<std::unique_ptr<Database>> create(const std::filesystem::path& directory,
                                                    const std::optional<CipherSettings>& cipher,
                                                    const SchemaDef& schema = currentSchema());

    // Makes the catalogue, the tables and views of the schema and the
    // engine's own tables, in one transaction, in the EMPTY database on the
    // server that `server` names (a database holding other tables is refused:
    // AlreadyExists). `directory` is the data directory that names the server.
    static Result<std::unique_ptr<Database>> createOnServer(
        const std::filesystem::path& directory, const ServerConfig& server,
        const SchemaDef& schema = currentSchema());
    // As createOnServer, with the transaction that made the tables left open:
    // the caller writes the rows the new database starts with on its
    // connection (a workspace's writes join it) and ends with
    // commitCreation(). Dropped before that, it leaves the server database empty.
    static Result<std::unique_ptr<Database>> beginOnServer(
        const std::filesystem::path& directory, const ServerConfig& server,
        const SchemaDef& schema = currentSchema());
    // Commits the transaction beginOnServer left open.
    Status commitCreation();
    bool inCreation() const { return creation_.has_value(); }

    // Opens the database of a directory: the server's when the directory
    // names one (its "server.conf"; `cipher` plays no part there). A plain file opens as plain
    // whatever `cipher` says; an encrypted one needs `cipher` with its pass phrase. A refusal names
    // the file or folder and the cause: folder or file missing or unreadable, an empty, damaged or
    // foreign file, a pass phrase that does not open it, a table of the database missing. A restore
    // that was interrupted in the directory is completed or undone first
    // (`completeInterruptedRestore`); one running now makes it refuse (InUse).
    static Result<std::unique_ptr<Database>> open(const std::filesystem::path& directory,
                                                  const std::optional<CipherSettings>& cipher);

    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    ~Database();

    const std::filesystem::path& directory() const { return directory_; }
    std::filesystem::path file() const { return directory_ / kDatabaseFileName; }
    bool encrypted() const { return encrypted_; }
    // Whether the database is on a server; its connection string.
    bool onServer() const { return onServer_; }
    const std::string& server() const { return server_; }
    const std::optional<CipherSettings>& cipher() const { return cipher_; }
    Connection& connection() { return connection_; }

    // The database comment: its structure version ("" counts as 0).
    Result<std::string> comment();
    Status setComment(std::string_view text);
    // What the database is: "" a data directory's, kReferenceKind a reference folder's.
    Result<std::string> kind();

    // Tables as the catalog of this file describes them (not as this build would).
    std::vector<std::string> tableNames() const;
    bool hasTable(std::string_view name) const;
    const TableDef* table(std::string_view name) const;
    // Views that this build defines over the tables, where the database holds them.
    const ViewDef* view(std::string_view name) const;
    // Whether the database records the view (older structures lack some).
    bool hasRecordedView(std::string_view name) const;

    // Field captions and comments (field given as "table.field").
    std::string fieldCaption(std::string_view table, std::string_view field) const;
    Result<std::string> fieldComment(std::string_view qualifiedField) const;
    Status setFieldComment(std::string_view qualifiedField, std::string_view comment);

    // Re-reads the catalog (after another program changed the structure).
    Status reloadCatalog();

  private:
    Database(std::filesystem::path directory, Connection connection);
    // A database on the directory's server, connected, its catalogue not read yet.
    static Result<std::unique_ptr<Database>> connectServer(const std::filesystem::path& directory,
                                                           const ServerConfig& server);
    static Result<std::unique_ptr<Database>> openServer(const std::filesystem::path& directory,
                                                        const ServerConfig& server);
    // The catalogue, tables, views and properties of a new database, in one
    // transaction (left open in creation_ with `keepOpen`).
    Status build(const SchemaDef& schema, bool keepOpen = false);
    Status loadCatalog();
    // A property of the catalog ("comment", "kind"); "" when it has none.
    Result<std::string> catalogProperty(std::string_view name);
    // Refuses a database that lacks one of its tables.
    Status checkTables();

    std::filesystem::path directory_;
    Connection connection_;
    std::optional<CipherSettings> cipher_;
    bool encrypted_ = false;
    bool onServer_ = false;
    std::string server_;
    // The transaction of a creation left open (beginOnServer); ends before the connection.
    std::optional<Transaction> creation_;
    std::vector<TableDef> tables_;
    std::vector<std::string> views_;
};

// Creates one stored table with its indexes and its catalog rows, on an open
// connection (inside the caller's transaction).
Status createStoredTable(Connection& connection, const TableDef& table);
// Adds a field (its column, blank in every row, and its catalog row after the
// table's last field). `table` is the name as the catalog spells it.
Status addStoredField(Connection& connection, std::string_view table, const FieldDef& field);
// Records a view in the database (replacing an older record of that name).
Status recordView(Connection& connection, const ViewDef& view);

class EncryptionRegistry;

// The cipher under which a directory's database opens: the pass phrase
// registered for its file (with the default cipher settings), or none.
std::optional<CipherSettings> registeredCipher(const std::filesystem::path& directory,
                                               const EncryptionRegistry& registry);

// Refuses (NotADatabase) the database of a reference folder where a data
// directory's is needed, naming the folder and what it holds.
Status requireDataDirectory(Database& db);

// Splits "table.field" into its two names; a name without a point is a field
// of no table.
std::pair<std::string, std::string> splitQualifiedField(std::string_view qualified);

}  // namespace almanor::data
