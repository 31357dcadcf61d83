/*
 * Makes and opens the databases and keeps their catalogue, the _catalog_ tables that describe the
 * stored tables, fields, tags and views. Creation writes the catalogue tables first, then each
 * table with its catalogue rows, in one transaction; opening checks the file, connects, and reads
 * the catalogue back into tables_ and views_. Lookups by name are answered from that memory, while
 * properties such as the comment and the kind are queried from the store. The free functions that
 * add tables, fields or views change the store alone, so reloadCatalog has to follow them before a
 * Database that is already open sees the result.
 */
#include "data/database.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <system_error>

#include "data/archive.h"
#include "data/encryption.h"
#include "data/journal_settle.h"
#include "data/server_config.h"

namespace almanor::data {

namespace {

// The catalogue's tables, in the engine's column types (on the embedded engine
// the text is the one its files have always held).
std::string catalogDdl(const Connection& c) {
    const std::string text = c.columnDefinition(ColumnKind::Text);
    const std::string integer = c.columnDefinition(ColumnKind::Integer);
    // Empty when the engine needs no column of its own to remember the order of insertion.
    // Otherwise the column goes into _catalog_tags, because loadCatalog reads the tags back in the
    // order they were recorded.
    const std::string order = c.insertionOrderColumn();
    return "CREATE TABLE _catalog_props (name " + text + " PRIMARY KEY, value " + text +
           " NOT NULL DEFAULT '');"
           "CREATE TABLE _catalog_fields (tablename " +
           text + " NOT NULL, position " + integer + " NOT NULL, name " + text +
           " NOT NULL, type " + text + " NOT NULL, width " + integer + " NOT NULL, decimals " +
           integer + " NOT NULL, caption " + text + " NOT NULL DEFAULT '', comment " + text +
           " NOT NULL DEFAULT '', PRIMARY KEY (tablename, name));"
           "CREATE TABLE _catalog_tables (name " +
           text + " PRIMARY KEY, free " + integer +
           " NOT NULL DEFAULT 0);"
           "CREATE TABLE _catalog_tags (tablename " +
           text + " NOT NULL, name " + text + " NOT NULL, field " + text +
           " NOT NULL, descending " + integer + " NOT NULL DEFAULT 0" +
           (order.empty() ? std::string() : ", " + order) + ", PRIMARY KEY (tablename, name));";
}

// The views a database holds (created by the upgrade or at creation). A view's
// behaviour is the build's; the row records that it exists and its text.
std::string catalogViewsDdl(const Connection& c) {
    const std::string text = c.columnDefinition(ColumnKind::Text);
    return "CREATE TABLE IF NOT EXISTS _catalog_views (name " + text + " PRIMARY KEY, definition " +
           text + " NOT NULL DEFAULT '')";
}

// Sets the value of a row by its key, adding the row when there is none.
Status replaceRow(Connection& c, std::string_view update, std::string_view insert,
                  std::string_view key, std::string_view value) {
    // The two statements take their parameters in opposite order: the update binds value then key,
    // the insert key then value. SQL passed in by a caller has to keep to that, or names and
    // values change places.
    auto changed = c.prepare(update);
    if (!changed) {
        return changed.error();
    }
    ALMANOR_TRY(changed->bind(1, value));
    ALMANOR_TRY(changed->bind(2, key));
    ALMANOR_TRY(changed->run());
    // The count of changed rows tells whether the key was there. Only a count of zero leads to the
    // insert, so an existing key is not inserted a second time against the primary key.
    if (c.changes() > 0) {
        return {};
    }
    auto added = c.prepare(insert);
    if (!added) {
        return added.error();
    }
    ALMANOR_TRY(added->bind(1, key));
    ALMANOR_TRY(added->bind(2, value));
    return added->run();
}

// The known types are NOT NULL with a default, so a column added to a table that already has rows
// gives those rows a blank value: an empty text or 0. Logical fields share the integer column; the
// difference between the two survives only in the catalogue's type letter.
std::string columnType(const Connection& c, FieldType type) {
    switch (type) {
        case FieldType::Character:
        case FieldType::Memo:
            return c.columnDefinition(ColumnKind::Text) + " NOT NULL DEFAULT ''";
        case FieldType::Numeric:
            return c.columnDefinition(ColumnKind::Real) + " NOT NULL DEFAULT 0";
        case FieldType::Integer:
        case FieldType::Logical:
            return c.columnDefinition(ColumnKind::Integer) + " NOT NULL DEFAULT 0";
    }
    // Reached by a value that none of the cases name. FieldType values read from the catalogue are
    // cast from a stored letter, so the type system alone does not rule this out.
    return c.columnDefinition(ColumnKind::Text);
}

// Creates the table, then its indexes, then the catalogue rows describing it. It begins no
// transaction, so the steps stand or fall together only when the caller has one open, as build
// does. The _catalog_ tables must exist beforehand.
Status createTable(Connection& c, const TableDef& table) {
    auto name = quoteIdentifier(table.name);
    if (!name) {
        return name.error();
    }
    // Every stored table starts with two columns that the schema does not list: the record key and
    // the deletion mark, which is 0 for a new row. They get no row in _catalog_fields, so they do
    // not show up among a table's fields after loading.
    std::string sql = "CREATE TABLE " + *name + " (" + std::string(kRecnoColumn) + " " +
                      c.columnDefinition(ColumnKind::RowKey) + ", " + std::string(kDeletedColumn) +
                      " " + c.columnDefinition(ColumnKind::Integer) + " NOT NULL DEFAULT 0";
    for (const auto& field : table.fields) {
        auto fieldName = quoteIdentifier(field.name);
        if (!fieldName) {
            return fieldName.error();
        }
        sql += ", " + *fieldName + " " + columnType(c, field.type);
    }
    sql += ")";
    ALMANOR_TRY(c.exec(sql));

    for (const auto& tag : table.tags) {
        auto field = quoteIdentifier(tag.field);
        // The index name joins table and tag, so that different tables can use the same tag name:
        // tag "name" on tables "a" and "b" gives the indexes "a_name" and "b_name".
        auto index = quoteIdentifier(table.name + "_" + tag.name);
        if (!field || !index) {
            return makeError(ErrorCode::InvalidArgument, "bad tag " + tag.name);
        }
        ALMANOR_TRY(c.exec("CREATE INDEX " + *index + " ON " + *name + " (" + *field +
                           (tag.descending ? " DESC" : "") + ")"));
    }

    auto tableRow = c.prepare("INSERT INTO _catalog_tables (name, free) VALUES (?, ?)");
    if (!tableRow) {
        return tableRow.error();
    }
    ALMANOR_TRY(tableRow->bind(1, std::string_view(table.name)));
    ALMANOR_TRY(tableRow->bind(2, std::int64_t{table.freeTable ? 1 : 0}));
    ALMANOR_TRY(tableRow->run());

    auto fieldRow = c.prepare(
        "INSERT INTO _catalog_fields (tablename, position, name, type, width, decimals, caption,"
        " comment) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    if (!fieldRow) {
        return fieldRow.error();
    }
    // Positions count from 1, as the increment comes before the bind. loadCatalog sorts by them,
    // which keeps the fields in the order of the schema; three fields get 1, 2 and 3.
    std::int64_t position = 0;
    for (const auto& field : table.fields) {
        // One prepared statement serves all the fields. It has to be reset after a run before it
        // takes new values and runs again.
        ALMANOR_TRY(fieldRow->reset());
        ALMANOR_TRY(fieldRow->bind(1, std::string_view(table.name)));
        ALMANOR_TRY(fieldRow->bind(2, ++position));
        ALMANOR_TRY(fieldRow->bind(3, std::string_view(field.name)));
        // The type is stored as a one-letter text made from the enumerator's character value.
        // loadCatalog casts the first letter back, so changing the value of an enumerator would
        // change the meaning of databases already written.
        ALMANOR_TRY(
            fieldRow->bind(4, std::string_view(std::string(1, static_cast<char>(field.type)))));
        ALMANOR_TRY(fieldRow->bind(5, std::int64_t{field.width}));
        ALMANOR_TRY(fieldRow->bind(6, std::int64_t{field.decimals}));
        ALMANOR_TRY(fieldRow->bind(7, std::string_view(field.caption)));
        ALMANOR_TRY(fieldRow->bind(8, std::string_view(field.comment)));
        ALMANOR_TRY(fieldRow->run());
    }

    auto tagRow = c.prepare(
        "INSERT INTO _catalog_tags (tablename, name, field, descending) VALUES (?, ?, ?, ?)");
    if (!tagRow) {
        return tagRow.error();
    }
    // The order of this loop is the order in which loadCatalog returns the tags, since it sorts
    // them by insertion and not by name.
    for (const auto& tag : table.tags) {
        ALMANOR_TRY(tagRow->reset());
        ALMANOR_TRY(tagRow->bind(1, std::string_view(table.name)));
        ALMANOR_TRY(tagRow->bind(2, std::string_view(tag.name)));
        ALMANOR_TRY(tagRow->bind(3, std::string_view(tag.field)));
        ALMANOR_TRY(tagRow->bind(4, std::int64_t{tag.descending ? 1 : 0}));
        ALMANOR_TRY(tagRow->run());
    }
    return {};
}

}  // namespace

// Gives code outside this file access to createTable. It works on the connection alone: the
// catalogue rows are written, but a Database already open keeps its old list until reloadCatalog.
Status createStoredTable(Connection& connection, const TableDef& table) {
    return createTable(connection, table);
}

// Adds the column first and its catalogue row second, without a transaction of its own. The table
// name goes into the catalogue as passed, so it should be spelled as in _catalog_tables:
// loadCatalog finds the fields by comparing tablename with that spelling.
Status addStoredField(Connection& connection, std::string_view table, const FieldDef& field) {
    auto tableName = quoteIdentifier(table);
    auto fieldName = quoteIdentifier(field.name);
    if (!tableName) {
        return tableName.error();
    }
    if (!fieldName) {
        return fieldName.error();
    }
    ALMANOR_TRY(connection.exec("ALTER TABLE " + *tableName + " ADD COLUMN " + *fieldName + " " +
                                columnType(connection, field.type)));
    // The table name is used twice but bound once, through the numbered parameter ?1. The subquery
    // puts the field after the last one: with positions 1 to 3 stored the new field gets 4, and
    // with none stored coalesce turns the null maximum into 0 and the field gets 1.
    auto row = connection.prepare(
        "INSERT INTO _catalog_fields (tablename, position, name, type, width, decimals, caption,"
        " comment) VALUES (?1, (SELECT coalesce(max(position), 0) + 1 FROM _catalog_fields"
        " WHERE tablename = ?1), ?2, ?3, ?4, ?5, ?6, ?7)");
    if (!row) {
        return row.error();
    }
    ALMANOR_TRY(row->bind(1, table));
    ALMANOR_TRY(row->bind(2, std::string_view(field.name)));
    ALMANOR_TRY(row->bind(3, std::string_view(std::string(1, static_cast<char>(field.type)))));
    ALMANOR_TRY(row->bind(4, std::int64_t{field.width}));
    ALMANOR_TRY(row->bind(5, std::int64_t{field.decimals}));
    ALMANOR_TRY(row->bind(6, std::string_view(field.caption)));
    ALMANOR_TRY(row->bind(7, std::string_view(field.comment)));
    return row->run();
}

// Adds the view, or replaces the definition of one recorded under the same name. Creating
// _catalog_views also ends the fallback in loadCatalog that assumes every view of the current
// schema, so in a database that lacked this table all the views it should offer have to be
// recorded, not just one.
Status recordView(Connection& connection, const ViewDef& view) {
    ALMANOR_TRY(connection.exec(catalogViewsDdl(connection)));
    return replaceRow(connection, "UPDATE _catalog_views SET definition = ? WHERE name = ?",
                      "INSERT INTO _catalog_views (name, definition) VALUES (?, ?)", view.name,
                      view.selectSql);
}

// The registry is asked by the path of the database file, not by the directory. No registered pass
// phrase gives nullopt; otherwise only the pass phrase is filled in and the remaining cipher
// settings keep their defaults.
std::optional<CipherSettings> registeredCipher(const std::filesystem::path& directory,
                                               const EncryptionRegistry& registry) {
    auto passPhrase = registry.passPhraseFor(directory / kDatabaseFileName);
    if (!passPhrase) {
        return std::nullopt;
    }
    CipherSettings cipher;
    cipher.passPhrase = std::move(*passPhrase);
    return cipher;
}

// Splits at the first point, so "a.b" gives "a" and "b", and "a.b.c" gives "a" and "b.c". Without
// a point the whole text is the field name and the table name is empty.
std::pair<std::string, std::string> splitQualifiedField(std::string_view qualified) {
    auto point = qualified.find('.');
    if (point == std::string_view::npos) {
        return {std::string(), std::string(qualified)};
    }
    return {std::string(qualified.substr(0, point)), std::string(qualified.substr(point + 1))};
}

// Only takes over the directory and the connection. The catalogue lists are still empty
// afterwards; create and open fill them through loadCatalog and set the cipher members themselves.
Database::Database(std::filesystem::path directory, Connection connection)
    : directory_(std::move(directory)), connection_(std::move(connection)) {}

Database::~Database() = default;

// Writes the whole structure inside one transaction. With keepOpen the transaction outlives the
// call, so that the caller can add its first contents and then end everything at once with
// commitCreation.
Status Database::build(const SchemaDef& schema, bool keepOpen) {
    Connection& c = connection_;
    auto tx = Transaction::begin(c);
    if (!tx) {
        return tx.error();
    }
    if (onServer_) {
        // Only an empty database is taken: nothing of another program's is
        // mixed with ours (the engine's own tables do not count).
        auto stored = c.tableNames();
        if (!stored) {
            return stored.error();
        }
        if (!stored->empty()) {
            return makeError(ErrorCode::AlreadyExists,
                             message(ALMANOR_TEXT("almanor::data",
                                                  "The database on the server %1 already holds "
                                                  "tables: an Almanor database is made only in "
                                                  "an empty one"),
                                     {server_}));
        }
        ALMANOR_TRY(c.createEngineTables());
    }
    // The catalogue has to come before the tables, because createTable inserts a row for each
    // table, field and tag.
    ALMANOR_TRY(c.exec(catalogDdl(c)));
    for (const auto& table : schema.tables) {
        ALMANOR_TRY(createTable(c, table));
    }
    // recordView would create this table too, but a schema without views would then leave it out,
    // and loadCatalog would take its absence to mean that the database holds every view of the
    // current schema.
    ALMANOR_TRY(c.exec(catalogViewsDdl(c)));
    for (const auto& view : schema.views) {
        ALMANOR_TRY(recordView(c, view));
    }
    // The schema version is kept under the name "comment". checkTables compares it with the
    // version of the expected schema to decide whether all of that schema's tables must be
    // present.
    auto props = c.prepare("INSERT INTO _catalog_props (name, value) VALUES ('comment', ?)");
    if (!props) {
        return props.error();
    }
    ALMANOR_TRY(props->bind(1, std::string_view(schema.version)));
    ALMANOR_TRY(props->run());
    // An empty kind gets no row. catalogProperty returns an empty text for a missing row, so the
    // reader sees the same value either way.
    if (!schema.kind.empty()) {
        auto kind = c.prepare("INSERT INTO _catalog_props (name, value) VALUES ('kind', ?)");
        if (!kind) {
            return kind.error();
        }
        ALMANOR_TRY(kind->bind(1, std::string_view(schema.kind)));
        ALMANOR_TRY(kind->run());
    }
    if (keepOpen) {
        creation_.emplace(std::move(*tx));
        return {};
    }
    return tx->commit();
}

// Ends a creation that build left open. The held transaction is dropped whether or not the commit
// succeeds, so a second call gets InvalidArgument instead of committing again.
Status Database::commitCreation() {
    if (!creation_) {
        return makeError(ErrorCode::InvalidArgument, "no creation to commit");
    }
    auto status = creation_->commit();
    creation_.reset();
    return status;
}

Result<std::unique_ptr<Database>> Database::create(const std::filesystem::path& directory,
                                                   const std::optional<CipherSettings>& cipher,
                                                   const SchemaDef& schema) {
    // The folder must already be there, and a database file in it is refused, so an existing
    // database is not built over.
    std::error_code ec;
    if (!std::filesystem::is_directory(directory, ec)) {
        return makeError(ErrorCode::NotFound,
                         message(ALMANOR_TEXT("almanor::data", "folder %1 does not exist"),
                                 {directory.string()}));
    }
    auto file = directory / kDatabaseFileName;
    if (std::filesystem::exists(file, ec)) {
        return makeError(
            ErrorCode::AlreadyExists,
            message(ALMANOR_TEXT("almanor::data", "%1 already exists"), {file.string()}));
    }
    OpenOptions options;
    options.create = true;
    options.cipher = cipher;
    auto connection = Connection::open(file, options);
    if (!connection) {
        return connection.error();
    }

    std::unique_ptr<Database> db(new Database(directory, std::move(*connection)));
    db->cipher_ = cipher;
    db->encrypted_ = cipher.has_value();

    // The catalogue is read back from the store, not copied from the schema. A new database
    // therefore has the same state in memory as one that was opened, with its tables sorted by
    // name and not in schema order.
    ALMANOR_TRY(db->build(schema));
    ALMANOR_TRY(db->loadCatalog());
    return db;
}

namespace {

std::string quotedPath(const std::filesystem::path& path) {
    return "\"" + path.string() + "\"";
}

constexpr int kEngineCantOpen = 14;  // the engine's numbers, kept in the messages
constexpr int kEngineNotADb = 26;

Error unreadableFolder(const std::filesystem::path& directory) {
    return makeError(
        ErrorCode::Io,
        message(ALMANOR_TEXT("almanor::data", "the folder %1 cannot be read: permission denied"),
                {quotedPath(directory)}),
        kEngineCantOpen);
}

Error damaged(const std::filesystem::path& file) {
    return makeError(ErrorCode::NotADatabase,
                     message(ALMANOR_TEXT("almanor::data",
                                          "the database file %1 is damaged or is not an Almanor "
                                          "database"),
                             {quotedPath(file)}),
                     kEngineNotADb);
}

// Why a directory's database cannot be opened, as far as it shows before the
// engine reads it: the folder or the file missing or unreadable, an empty file,
// an encrypted file that is not whole pages.
Status checkDatabaseFile(const std::filesystem::path& directory, const std::filesystem::path& file,
                         bool plain, const std::optional<CipherSettings>& cipher) {
    // The tests go from the folder to the file and its contents, so the message names the
    // outermost cause. For instance, an unreadable folder is not reported as a missing database.
    std::error_code ec;
    auto folder = std::filesystem::status(directory, ec);
    if (ec == std::errc::permission_denied) {
        return unreadableFolder(directory);
    }
    if (!std::filesystem::is_directory(folder)) {
        return makeError(ErrorCode::NotFound,
                         message(ALMANOR_TEXT("almanor::data", "the folder %1 does not exist"),
                                 {quotedPath(directory)}));
    }
    // Asking for the status does not read the file's contents, so a refusal here is put down to
    // the folder. A file that may not be read itself shows up at the fopen below.
    auto status = std::filesystem::status(file, ec);
    if (ec == std::errc::permission_denied) {
        return unreadableFolder(directory);
    }
    // Measured on the absolute path, as a short relative path can stand for a long one. This comes
    // before the existence test, because a path the system refuses for its length would otherwise
    // be reported as a missing database.
    if (std::filesystem::absolute(file, ec).native().size() > kMaxDatabasePathLength) {
        return makeError(ErrorCode::Io,
                         message(ALMANOR_TEXT("almanor::data",
                                              "the path of the folder %1 is too long: the "
                                              "database engine opens files of at most %2 "
                                              "characters; move the folder higher up"),
                                 {quotedPath(directory), std::to_string(kMaxDatabasePathLength)}),
                         kEngineCantOpen);
    }
    if (!std::filesystem::exists(status)) {
        return makeError(ErrorCode::NotFound,
                         message(ALMANOR_TEXT("almanor::data",
                                              "the folder %1 does not hold an Almanor database "
                                              "(%2 does not exist)"),
                                 {quotedPath(directory), std::string(kDatabaseFileName)}));
    }
    // A folder or another special file under the database's name ends here, before anything tries
    // to read it.
    if (!std::filesystem::is_regular_file(status)) {
        return damaged(file);
    }
    {
        // Opening the file for reading is the actual test of access. errno is cleared first and
        // copied straight after the failure, since the calls that build the message may overwrite
        // it.
        errno = 0;
        std::FILE* probe = std::fopen(file.string().c_str(), "rb");
        if (probe == nullptr) {
            int why = errno;
            return makeError(
                ErrorCode::Io,
                message(ALMANOR_TEXT("almanor::data", "the database file %1 cannot be read: %2"),
                        {quotedPath(file), std::generic_category().message(why)}),
                kEngineCantOpen);
        }
        std::fclose(probe);
    }
    // When the size cannot be read, ec is set and the number means nothing, so both tests below
    // look at ec first. With pages of 4096 bytes, for example, a file of 8192 bytes passes, while
    // one of 10000 leaves a remainder of 1808 and counts as damaged.
    auto size = std::filesystem::file_size(file, ec);
    if (!ec && size == 0) {
        return makeError(ErrorCode::NotADatabase,
                         message(ALMANOR_TEXT("almanor::data",
                                              "the database file %1 is empty (0 bytes): it is "
                                              "not an Almanor database"),
                                 {quotedPath(file)}),
                         kEngineNotADb);
    }
    // An encrypted database is whole pages; anything else was cut short or
    // was never one.
    if (!ec && !plain && cipher && cipher->pageSize > 0 &&
        size % static_cast<std::uintmax_t>(cipher->pageSize) != 0) {
        return damaged(file);
    }
    return {};
}

// Whether the file's first page holds only zero bytes: no database and no
// encrypted one (whose first bytes are its salt) looks like that.
bool startsEmpty(const std::filesystem::path& file) {
    std::FILE* probe = std::fopen(file.string().c_str(), "rb");
    if (probe == nullptr) {
        return false;
    }
    char page[1024] = {};
    const std::size_t got = std::fread(page, 1, sizeof page, probe);
    std::fclose(probe);
    // The full 1024 bytes must have been read. A shorter file gives false even if all its bytes
    // are zero, and so does one that cannot be opened.
    return got == sizeof page && std::all_of(page, page + got, [](char c) { return c == 0; });
}

// Whether the opened file holds the catalog every database of ours has.
Result<bool> hasCatalog(Connection& c) {
    auto stored = c.tableNames();
    if (!stored) {
        return stored.error();
    }
    // _catalog_views is not asked for, because loadCatalog accepts a database without it.
    for (std::string_view table :
         {"_catalog_props", "_catalog_fields", "_catalog_tables", "_catalog_tags"}) {
        if (std::find(stored->begin(), stored->end(), table) == stored->end()) {
            return false;
        }
    }
    return true;
}

}  // namespace

Result<std::unique_ptr<Database>> Database::open(const std::filesystem::path& directory,
                                                 const std::optional<CipherSettings>& cipher) {
    // A directory that names a server goes its own way: the file checks below do not apply to it,
    // and the cipher argument is not used.
    if (namesServer(directory)) {
        auto server = readServerConfig(directory);
        if (!server) {
            return server.error();
        }
        return openServer(directory, *server);
    }
    // A restore killed part way leaves the directory a mix of new files and
    // the old database: it is completed (or its leftovers removed) first.
    ALMANOR_TRY(completeInterruptedRestore(directory));
    auto file = directory / kDatabaseFileName;
    // Decides how the file is treated from here on: a plain file is settled and opened without a
    // cipher even when the caller passes one, and the Database then has no cipher settings and is
    // not marked encrypted.
    bool plain = isPlainDatabaseFile(file);
    if (hasSideFiles(directory)) {
        // What a crashed writer left is settled now, not carried into a
        // backup; a database that does not open is reported below.
        (void)settleLeftJournal(directory, plain ? std::nullopt : cipher);
    }
    // Has to come before the test for a missing pass phrase, so that a missing or empty file is
    // reported as such and not as one that may be encrypted.
    ALMANOR_TRY(checkDatabaseFile(directory, file, plain, cipher));
    if (!plain && !cipher) {
        return makeError(ErrorCode::WrongKey,
                         message(ALMANOR_TEXT("almanor::data",
                                              "the database file %1 is not a plain database and "
                                              "no pass phrase is registered for it: it is "
                                              "encrypted, or it is damaged"),
                                 {quotedPath(file)}),
                         kEngineNotADb);
    }
    OpenOptions options;
    if (!plain) {
        options.cipher = cipher;
    }
    auto connection = Connection::open(file, options);
    if (!connection) {
        // Only the two codes that mean "not readable as a database" are reworded, using what is
        // known about the file: plain, starting with zeros, or neither. Other errors go back
        // unchanged.
        const Error& error = connection.error();
        if (error.code == ErrorCode::NotADatabase || error.code == ErrorCode::WrongKey) {
            if (plain) {
                return damaged(file);
            }
            if (startsEmpty(file)) {
                return makeError(ErrorCode::NotADatabase,
                                 message(ALMANOR_TEXT("almanor::data",
                                                      "the file %1 is not a database: its first "
                                                      "page holds only zero bytes; it is damaged"),
                                         {quotedPath(file)}),
                                 error.engineCode);
            }
            // The cipher cannot tell a file under another key from one that
            // is damaged or random.
            return makeError(ErrorCode::WrongKey,
                             message(ALMANOR_TEXT("almanor::data",
                                                  "the database file %1 does not open with the "
                                                  "pass phrase: it is a database under another "
                                                  "pass phrase, or it is damaged or not a "
                                                  "database"),
                                     {quotedPath(file)}),
                             error.engineCode);
        }
        return error;
    }
    std::unique_ptr<Database> db(new Database(directory, std::move(*connection)));
    db->encrypted_ = !plain;
    if (!plain) {
        db->cipher_ = cipher;
    }
    // Asked before loadCatalog, so that another program's database gets its own message. In
    // loadCatalog the missing tables would surface as errors that are reported as damage.
    auto catalog = hasCatalog(db->connection_);
    if (!catalog) {
        return damaged(file);
    }
    if (!*catalog) {
        return makeError(ErrorCode::NotADatabase,
                         message(ALMANOR_TEXT("almanor::data",
                                              "the file %1 is a database, but not an Almanor "
                                              "database"),
                                 {quotedPath(file)}),
                         kEngineNotADb);
    }
    // Errors that point to a catalogue of the wrong shape are reported as damage to the file; any
    // other error keeps its own code and text.
    auto loaded = db->loadCatalog();
    if (!loaded) {
        if (loaded.error().code == ErrorCode::Sql || loaded.error().code == ErrorCode::NotFound ||
            loaded.error().code == ErrorCode::NotADatabase) {
            return damaged(file);
        }
        return loaded.error();
    }
    // Needs the loaded tables_, so it comes last.
    ALMANOR_TRY(db->checkTables());
    return db;
}

// Compares in two steps: each table of the catalogue must be in the store, and at the expected
// version each table of the schema must be in the catalogue. Together they show that the schema's
// tables are really stored.
Status Database::checkTables() {
    auto names = connection_.tableNames();
    if (!names) {
        return names.error();
    }
    const std::vector<std::string>& stored = *names;
    auto isStored = [&stored](std::string_view name) {
        return std::any_of(stored.begin(), stored.end(),
                           [name](const std::string& t) { return sameName(t, name); });
    };
    const std::string location = onServer_ ? "\"" + server_ + "\"" : quotedPath(file());
    auto missing = [this, &location](std::string_view table) {
        return makeError(ErrorCode::NotADatabase,
                         message(ALMANOR_TEXT("almanor::data",
                                              "the database %1 of the data directory %2 lacks "
                                              "its table \"%3\"; the data directory is damaged"),
                                 {location, quotedPath(directory_), std::string(table)}),
                         kEngineNotADb);
    };
    for (const auto& table : tables_) {
        if (!isStored(table.name)) {
            return missing(table.name);
        }
    }
    // At this build's structure version every table of the schema belongs;
    // older versions get theirs through the upgrade. A reference folder's
    // database has its own set of tables.
    auto version = comment();
    auto storedKind = kind();
    // A kind that is missing, or that cannot be read, selects the schema of a data directory. A
    // version that cannot be read, or that differs, skips the second step.
    const SchemaDef& expected =
        storedKind && *storedKind == kReferenceKind ? referenceSchema() : currentSchema();
    if (version && *version == expected.version) {
        for (const auto& table : expected.tables) {
            if (!hasTable(table.name)) {
                return missing(table.name);
            }
        }
    }
    return {};
}

// Collects everything in local lists and replaces the members only at the end, so a failure part
// way leaves the previous catalogue in use. A successful call destroys the old definitions, and
// pointers obtained from table() before it must no longer be used.
Status Database::loadCatalog() {
    std::vector<TableDef> tables;
    auto t = connection_.prepare("SELECT name, free FROM _catalog_tables ORDER BY name");
    if (!t) {
        return t.error();
    }
    ALMANOR_TRY(t->forEachRow([&](const Statement& row) {
        TableDef table;
        table.name = row.columnText(0);
        table.freeTable = row.columnInt64(1) != 0;
        tables.push_back(std::move(table));
    }));
    auto f = connection_.prepare(
        "SELECT name, type, width, decimals, caption, comment FROM _catalog_fields"
        " WHERE tablename = ? ORDER BY position");
    // The tags in the order they were recorded.
    auto g = connection_.prepare(
        "SELECT name, field, descending FROM _catalog_tags WHERE tablename = ? ORDER BY " +
        connection_.insertionOrder());
    if (!f) {
        return f.error();
    }
    if (!g) {
        return g.error();
    }
    for (auto& table : tables) {
        ALMANOR_TRY(f->reset());
        ALMANOR_TRY(f->bind(1, std::string_view(table.name)));
        ALMANOR_TRY(f->forEachRow([&](const Statement& row) {
            FieldDef field;
            field.name = row.columnText(0);
            auto type = row.columnText(1);
            // An empty type text is read as Character, which also avoids taking the first letter
            // of an empty string.
            field.type = type.empty() ? FieldType::Character : static_cast<FieldType>(type[0]);
            field.width = static_cast<int>(row.columnInt64(2));
            field.decimals = static_cast<int>(row.columnInt64(3));
            field.caption = row.columnText(4);
            field.comment = row.columnText(5);
            table.fields.push_back(std::move(field));
        }));
        ALMANOR_TRY(g->reset());
        ALMANOR_TRY(g->bind(1, std::string_view(table.name)));
        ALMANOR_TRY(g->forEachRow([&](const Statement& row) {
            table.tags.push_back({row.columnText(0), row.columnText(1), row.columnInt64(2) != 0});
        }));
    }
    std::vector<std::string> views;
    auto hasViews = connection_.tableExists("_catalog_views");
    if (!hasViews) {
        return hasViews.error();
    }
    if (*hasViews) {
        auto v = connection_.prepare("SELECT name FROM _catalog_views ORDER BY name");
        if (!v) {
            return v.error();
        }
        ALMANOR_TRY(
            v->forEachRow([&](const Statement& row) { views.push_back(row.columnText(0)); }));
    } else {
        // Made before the views were recorded: such a database has always held
        // every view of its structure.
        for (const auto& view : currentSchema().views) {
            views.push_back(view.name);
        }
    }
    tables_ = std::move(tables);
    views_ = std::move(views);
    return {};
}

// To be called after createStoredTable, addStoredField or recordView has changed the store behind
// this object. Pointers from table() have to be fetched anew afterwards.
Status Database::reloadCatalog() {
    return loadCatalog();
}

// A property without a row gives an empty text and no error, so callers cannot tell it from one
// stored empty. An error means that the query itself failed.
Result<std::string> Database::catalogProperty(std::string_view name) {
    auto s = connection_.prepare("SELECT value FROM _catalog_props WHERE name = ?");
    if (!s) {
        return s.error();
    }
    ALMANOR_TRY(s->bind(1, name));
    auto row = s->step();
    if (!row) {
        return row.error();
    }
    return *row ? s->columnText(0) : std::string();
}

Result<std::string> Database::comment() {
    return catalogProperty("comment");
}

Result<std::string> Database::kind() {
    return catalogProperty("kind");
}

// Only the reference kind is refused. A database without a recorded kind reads as empty and passes
// as a data directory.
Status requireDataDirectory(Database& db) {
    auto kind = db.kind();
    if (!kind) {
        return kind.error();
    }
    if (*kind == kReferenceKind) {
        return makeError(ErrorCode::NotADatabase,
                         message(ALMANOR_TEXT("almanor::data",
                                              "the folder \"%1\" holds reference data (a food "
                                              "composition table), not a data directory"),
                                 {db.directory().string()}));
    }
    return {};
}

// Since checkTables takes this text as the structure version, storing the current version makes
// the next open demand every table of the schema. An upgrade should therefore add its tables
// before it sets the new version.
Status Database::setComment(std::string_view text) {
    return replaceRow(connection_, "UPDATE _catalog_props SET value = ? WHERE name = ?",
                      "INSERT INTO _catalog_props (name, value) VALUES (?, ?)", "comment", text);
}

std::vector<std::string> Database::tableNames() const {
    std::vector<std::string> names;
    names.reserve(tables_.size());
    for (const auto& t : tables_) {
        names.push_back(t.name);
    }
    return names;
}

bool Database::hasTable(std::string_view name) const {
    return table(name) != nullptr;
}

// The pointer leads into tables_ and holds until the catalogue is next loaded. Names are compared
// with sameName, here and in hasTable, which relies on this method.
const TableDef* Database::table(std::string_view name) const {
    for (const auto& t : tables_) {
        if (sameName(t.name, name)) {
            return &t;
        }
    }
    return nullptr;
}

// The definition comes from the current schema, not from the text recorded in the database. The
// record only decides whether the view is offered, together with the presence of its base table.
const ViewDef* Database::view(std::string_view name) const {
    const ViewDef* v = currentSchema().view(name);
    if (v == nullptr || !hasRecordedView(name)) {
        return nullptr;
    }
    // A view needs its base table and every table it reads.
    return hasTable(v->baseTable) ? v : nullptr;
}

bool Database::hasRecordedView(std::string_view name) const {
    return std::any_of(views_.begin(), views_.end(),
                       [&](const std::string& each) { return sameName(each, name); });
}

// An unknown table or field gives an empty text, just like a field without a caption; fieldComment
// and setFieldComment report an error in that case.
std::string Database::fieldCaption(std::string_view tableName, std::string_view fieldName) const {
    const TableDef* t = table(tableName);
    if (t == nullptr) {
        return {};
    }
    const FieldDef* f = t->field(fieldName);
    return f != nullptr ? f->caption : std::string();
}

// Expects "table.field" and answers from the loaded catalogue without a query.
Result<std::string> Database::fieldComment(std::string_view qualifiedField) const {
    auto [tableName, fieldName] = splitQualifiedField(qualifiedField);
    const TableDef* t = table(tableName);
    const FieldDef* f = t != nullptr ? t->field(fieldName) : nullptr;
    if (f == nullptr) {
        return makeError(ErrorCode::NotFound,
                         "no field " + std::string(qualifiedField) + " in the database");
    }
    return f->comment;
}

// Writes the store first and the loaded definition after it, so a failed update leaves the memory
// as it was.
Status Database::setFieldComment(std::string_view qualifiedField, std::string_view text) {
    auto [tableName, fieldName] = splitQualifiedField(qualifiedField);
    const TableDef* t = table(tableName);
    const FieldDef* f = t != nullptr ? t->field(fieldName) : nullptr;
    if (f == nullptr) {
        return makeError(ErrorCode::NotFound,
                         "no field " + std::string(qualifiedField) + " in the database");
    }
    auto s = connection_.prepare(
        "UPDATE _catalog_fields SET comment = ? WHERE tablename = ? AND name = ?");
    if (!s) {
        return s.error();
    }
    ALMANOR_TRY(s->bind(1, text));
    // Binds the names as the catalogue spells them, not as the caller wrote them, so the update
    // finds the same row that the lookup by sameName found.
    ALMANOR_TRY(s->bind(2, std::string_view(t->name)));
    ALMANOR_TRY(s->bind(3, std::string_view(f->name)));
    ALMANOR_TRY(s->run());
    // t gives read access only, so the same element is looked up again by its address to change
    // it. The index is valid because the field was found above.
    for (auto& table : tables_) {
        if (&table == t) {
            table.fields[static_cast<std::size_t>(t->fieldIndex(fieldName))].comment =
                std::string(text);
        }
    }
    return {};
}

}  // namespace almanor::data
