#include "data/store_copy.h"

#include <algorithm>
#include <array>
#include <system_error>
#include <utility>
#include <vector>

#include "data/datadir.h"
#include "data/filelock.h"
#include "data/server_config.h"
#include "platform/file_system.h"

namespace almanor::data {

namespace fs = std::filesystem;

namespace {

// How a column's values are read and bound: as the engine stores them.
enum class ColumnClass { Text, Real, Integer };

struct CopiedColumn {
    std::string name;
    ColumnClass kind = ColumnClass::Text;
};

ColumnClass classOf(FieldType type) {
    switch (type) {
        case FieldType::Numeric:
            return ColumnClass::Real;
        case FieldType::Integer:
        case FieldType::Logical:
            return ColumnClass::Integer;
        case FieldType::Character:
        case FieldType::Memo:
            break;
    }
    return ColumnClass::Text;
}

struct CatalogueTable {
    std::string_view name;
    std::vector<CopiedColumn> columns;
    // The order its rows are read and written in; none: the order they were
    // recorded in (the tags', which has a meaning).
    std::string_view order;
};

constexpr std::string_view kViewsCatalogue = "_catalog_views";

// The catalogue's tables in the order they are copied, with their columns.
const std::vector<CatalogueTable>& catalogueTables() {
    using enum ColumnClass;
    static const std::vector<CatalogueTable> tables = {
        {"_catalog_props", {{"name", Text}, {"value", Text}}, "name"},
        {"_catalog_fields",
         {{"tablename", Text},
          {"position", Integer},
          {"name", Text},
          {"type", Text},
          {"width", Integer},
          {"decimals", Integer},
          {"caption", Text},
          {"comment", Text}},
         "tablename, position"},
        {"_catalog_tables", {{"name", Text}, {"free", Integer}}, "name"},
        {"_catalog_tags",
         {{"tablename", Text}, {"name", Text}, {"field", Text}, {"descending", Integer}},
         ""},
        {kViewsCatalogue, {{"name", Text}, {"definition", Text}}, "name"},
    };
    return tables;
}

// The columns of a stored table: the record number, the deletion mark and
// the fields the catalogue lists.
std::vector<CopiedColumn> storedColumns(const TableDef& table) {
    std::vector<CopiedColumn> columns;
    columns.reserve(table.fields.size() + 2);
    columns.push_back({std::string(kRecnoColumn), ColumnClass::Integer});
    columns.push_back({std::string(kDeletedColumn), ColumnClass::Integer});
    for (const auto& field : table.fields) {
        columns.push_back({field.name, classOf(field.type)});
    }
    return columns;
}

// Copies every row of `table` from one connection to the other in `order`,
// one row at a time: one statement prepared on each side, each value bound
// as it is read. Gives the number of rows copied.
Result<std::int64_t> copyRows(Connection& from, Connection& to, std::string_view table,
                              const std::vector<CopiedColumn>& columns, std::string_view order) {
    auto quotedTable = quoteIdentifier(table);
    if (!quotedTable) {
        return quotedTable.error();
    }
    std::string names;
    std::string places;
    for (const auto& column : columns) {
        auto quoted = quoteIdentifier(column.name);
        if (!quoted) {
            return quoted.error();
        }
        names += (names.empty() ? "" : ", ") + *quoted;
        places += places.empty() ? "?" : ", ?";
    }
    auto read = from.prepare("SELECT " + names + " FROM " + *quotedTable + " ORDER BY " +
                             std::string(order));
    if (!read) {
        return read.error();
    }
    auto write =
        to.prepare("INSERT INTO " + *quotedTable + " (" + names + ") VALUES (" + places + ")");
    if (!write) {
        return write.error();
    }
    std::int64_t rows = 0;
    while (true) {
        auto more = read->step();
        if (!more) {
            return more.error();
        }
        if (!*more) {
            break;
        }
        ALMANOR_TRY(write->reset());
        for (int i = 0; i < static_cast<int>(columns.size()); ++i) {
            const int place = i + 1;
            if (read->columnIsNull(i)) {
                ALMANOR_TRY(write->bindNull(place));
                continue;
            }
            switch (columns[static_cast<std::size_t>(i)].kind) {
                case ColumnClass::Text:
                    ALMANOR_TRY(write->bind(place, read->columnTextView(i)));
                    break;
                case ColumnClass::Real:
                    ALMANOR_TRY(write->bind(place, read->columnDouble(i)));
                    break;
                case ColumnClass::Integer:
                    ALMANOR_TRY(write->bind(place, read->columnInt64(i)));
                    break;
            }
        }
        ALMANOR_TRY(write->run());
        ++rows;
    }
    return rows;
}

// Moves the table's row keys past the highest record number written.
Status resetRowKeys(Connection& connection, std::string_view table) {
    auto quoted = quoteIdentifier(table);
    if (!quoted) {
        return quoted.error();
    }
    return connection.resetRowKeys(*quoted);
}

// The source's snapshot: one read transaction, in which the source's
// catalogue is read again so that the tables copied are those of the
// snapshot. On a server the transaction is repeatable read and read only
// (the session's characteristics while it begins, so that it starts so).
class Snapshot {
  public:
    static Result<Snapshot> begin(Database& source) {
        Snapshot snapshot(source);
        if (source.onServer()) {
            ALMANOR_TRY(source.connection().exec(
                "SET SESSION CHARACTERISTICS AS TRANSACTION ISOLATION LEVEL REPEATABLE READ,"
                " READ ONLY"));
            snapshot.characteristics_ = true;
        }
        auto transaction = Transaction::begin(source.connection(), TransactionMode::Deferred);
        if (!transaction) {
            return transaction.error();
        }
        snapshot.transaction_.emplace(std::move(*transaction));
        ALMANOR_TRY(source.reloadCatalog());
        return snapshot;
    }
    Snapshot(Snapshot&& other) noexcept
        : source_(other.source_),
          transaction_(std::move(other.transaction_)),
          characteristics_(std::exchange(other.characteristics_, false)) {
        other.transaction_.reset();
    }
    Snapshot& operator=(Snapshot&&) = delete;
    // On a way out that already failed: that failure is what the caller is told.
    ~Snapshot() { (void)end(); }

    // Ends the read; the session is as it was before.
    Status end() {
        if (transaction_) {
            transaction_->rollback();
            transaction_.reset();
        }
        if (!std::exchange(characteristics_, false)) {
            return {};
        }
        return source_->connection().exec(
            "SET SESSION CHARACTERISTICS AS TRANSACTION ISOLATION LEVEL READ COMMITTED,"
            " READ WRITE");
    }

  private:
    explicit Snapshot(Database& source) : source_(&source) {}
    Database* source_ = nullptr;
    std::optional<Transaction> transaction_;
    bool characteristics_ = false;
};

Status dropTable(Connection& connection, std::string_view table) {
    auto quoted = quoteIdentifier(table);
    if (!quoted) {
        return quoted.error();
    }
    return connection.exec("DROP TABLE " + *quoted);
}

// Gives the destination the catalogue of views exactly when the source has one.
Status matchViewsCatalogue(Connection& source, Connection& destination) {
    auto inSource = source.tableExists(kViewsCatalogue);
    if (!inSource) {
        return inSource.error();
    }
    auto inDestination = destination.tableExists(kViewsCatalogue);
    if (!inDestination) {
        return inDestination.error();
    }
    if (*inSource && !*inDestination) {
        // Made as the store makes it, then emptied for the source's rows.
        ViewDef made;
        made.name = "made";
        ALMANOR_TRY(recordView(destination, made));
    }
    if (!*inSource && *inDestination) {
        ALMANOR_TRY(dropTable(destination, kViewsCatalogue));
    }
    return {};
}

// Empties every catalogue table the connection's store holds.
Status clearCatalogue(Connection& connection) {
    for (const auto& catalogue : catalogueTables()) {
        auto present = connection.tableExists(catalogue.name);
        if (!present) {
            return present.error();
        }
        if (*present) {
            ALMANOR_TRY(connection.exec("DELETE FROM " + std::string(catalogue.name)));
        }
    }
    return {};
}

Status writeStore(Database& source, Database& destination, const CopyObserver& observer) {
    Connection& from = source.connection();
    Connection& to = destination.connection();
    // What the destination stored goes, the source's tables come.
    ALMANOR_TRY(destination.reloadCatalog());
    for (const auto& table : destination.tableNames()) {
        ALMANOR_TRY(dropTable(to, table));
    }
    ALMANOR_TRY(clearCatalogue(to));
    const std::vector<std::string> tables = source.tableNames();
    for (const auto& name : tables) {
        auto stray = to.tableExists(name);
        if (!stray) {
            return stray.error();
        }
        if (*stray) {
            ALMANOR_TRY(dropTable(to, name));
        }
        ALMANOR_TRY(createStoredTable(to, *source.table(name)));
    }
    // The catalogue rows as the source holds them, in their order (the tags'
    // order is their recorded order).
    ALMANOR_TRY(matchViewsCatalogue(from, to));
    ALMANOR_TRY(clearCatalogue(to));
    for (const auto& catalogue : catalogueTables()) {
        auto present = from.tableExists(catalogue.name);
        if (!present) {
            return present.error();
        }
        if (!*present) {
            continue;
        }
        const std::string order =
            catalogue.order.empty() ? from.insertionOrder() : std::string(catalogue.order);
        auto copied = copyRows(from, to, catalogue.name, catalogue.columns, order);
        if (!copied) {
            return copied.error();
        }
    }
    for (const auto& name : tables) {
        const TableDef& table = *source.table(name);
        auto copied = copyRows(from, to, table.name, storedColumns(table), kRecnoColumn);
        if (!copied) {
            return copied.error();
        }
        ALMANOR_TRY(resetRowKeys(to, table.name));
        if (observer.onTable) {
            observer.onTable(table.name, *copied);
        }
    }
    if (observer.testPoint) {
        observer.testPoint("copy:rows");
    }
    return {};
}

std::string quoted(const fs::path& path) {
    return "\"" + path.string() + "\"";
}

Error ioError(TextSource text, const fs::path& path, const std::error_code& ec) {
    return makeError(ErrorCode::Io, message(text, {quoted(path), ec.message()}), ec.value());
}

// The schema of a new store that holds the catalogue and nothing else.
const SchemaDef& catalogueOnly() {
    static const SchemaDef schema;
    return schema;
}

Error holdsData(const fs::path& destination, std::string_view what) {
    return makeError(ErrorCode::AlreadyExists,
                     message(ALMANOR_TEXT("almanor::data",
                                          "the destination %1 is not empty (it holds %2); "
                                          "nothing was copied: copy into an empty folder or "
                                          "an empty server database"),
                             {quoted(destination), std::string(what)}));
}

// The destination folder, made when missing; refused unless empty.
Status prepareFolder(const fs::path& destination, bool& made) {
    std::error_code ec;
    if (fs::exists(destination, ec) && !fs::is_directory(destination, ec)) {
        return makeError(
            ErrorCode::AlreadyExists,
            message(ALMANOR_TEXT("almanor::data", "%1 is a file, not a folder; nothing was copied"),
                    {quoted(destination)}));
    }
    made = !fs::exists(destination, ec);
    fs::create_directories(destination, ec);
    if (ec) {
        return ioError(ALMANOR_TEXT("almanor::data", "cannot make the folder %1: %2"), destination,
                       ec);
    }
    fs::directory_iterator it(destination, ec);
    if (ec) {
        return ioError(ALMANOR_TEXT("almanor::data", "cannot read the folder %1: %2"), destination,
                       ec);
    }
    if (it != fs::directory_iterator()) {
        return holdsData(destination, quoted(it->path().filename()));
    }
    return {};
}

Status copyIntoFolder(Database& source, const fs::path& destination, const CopyOptions& options) {
    bool made = false;
    ALMANOR_TRY(prepareFolder(destination, made));
    auto work = makeWorkFolder(destination, kCopyWorkPrefix);
    if (!work) {
        return work.error();
    }
    Status status = [&]() -> Status {
        ALMANOR_TRY(
            copyStoreIntoFolder(source, *work, options.destinationCipher, options.observer));
        std::error_code ec;
        const bool moved = platform::placeWithoutReplacing(*work / kDatabaseFileName,
                                                           destination / kDatabaseFileName, ec);
        if (ec) {
            return makeError(ErrorCode::Io,
                             message(ALMANOR_TEXT("almanor::data",
                                                  "cannot move the new database into place: %1"),
                                     {ec.message()}),
                             ec.value());
        }
        if (!moved) {
            return holdsData(destination, std::string(kDatabaseFileName));
        }
        return {};
    }();
    std::error_code ec;
    fs::remove_all(*work, ec);
    if (!status && made) {
        fs::remove_all(destination, ec);
    }
    platform::syncFolder(destination);
    return status;
}

// Drops every table a failed copy left in a server database that was empty.
void removeCopiedTables(Database& database) {
    Connection& c = database.connection();
    auto transaction = Transaction::begin(c, TransactionMode::Exclusive);
    auto names = c.tableNames();
    if (!transaction || !names) {
        return;
    }
    for (const auto& name : *names) {
        if (!dropTable(c, name)) {
            return;
        }
    }
    (void)transaction->commit();
}

Error notEmptyServer(const fs::path& destination, const Error& refusal) {
    return makeError(ErrorCode::AlreadyExists,
                     message(ALMANOR_TEXT("almanor::data",
                                          "the destination %1 names a server database that is "
                                          "not empty (%2); nothing was copied: copy into an "
                                          "empty folder or an empty server database"),
                             {quoted(destination), refusal.message}));
}

// Into an empty server database: its catalogue made, then the copy; nothing
// is left when the copy fails. `refuseStore`: a database that holds tables is
// refused, else its store is replaced.
Status copyIntoServer(Database& source, const fs::path& destination, bool refuseStore,
                      const CopyObserver& observer) {
    auto config = readServerConfig(destination);
    if (!config) {
        return config.error();
    }
    auto created = Database::createOnServer(destination, *config, catalogueOnly());
    if (!created) {
        if (created.error().code != ErrorCode::AlreadyExists) {
            return created.error();
        }
        if (refuseStore) {
            return notEmptyServer(destination, created.error());
        }
        auto stored = Database::open(destination, std::nullopt);
        if (!stored) {
            return stored.error();
        }
        return copyStore(source, **stored, observer);
    }
    Status copied = copyStore(source, **created, observer);
    if (!copied) {
        // The copy's own transaction left nothing; the empty catalogue made
        // before it goes too, so that the database is empty as it was.
        removeCopiedTables(**created);
    }
    return copied;
}

}  // namespace

Status copyStore(Database& source, Database& destination, const CopyObserver& observer) {
    if (source.connection().inTransaction() || destination.connection().inTransaction()) {
        return makeError(ErrorCode::InvalidArgument,
                         "a store is copied outside any transaction of its two databases");
    }
    auto snapshot = Snapshot::begin(source);
    if (!snapshot) {
        return snapshot.error();
    }
    Status status = [&]() -> Status {
        auto transaction = Transaction::begin(destination.connection(), TransactionMode::Exclusive);
        if (!transaction) {
            return transaction.error();
        }
        ALMANOR_TRY(writeStore(source, destination, observer));
        return transaction->commit();
    }();
    Status ended = snapshot->end();
    // As stored now: the copy after a commit, the old tables after a failure.
    Status reloaded = destination.reloadCatalog();
    ALMANOR_TRY(status);
    ALMANOR_TRY(ended);
    return reloaded;
}

Status copyStoreIntoFolder(Database& source, const fs::path& folder,
                           const std::optional<CipherSettings>& cipher,
                           const CopyObserver& observer) {
    auto created = Database::create(folder, cipher, catalogueOnly());
    if (!created) {
        return created.error();
    }
    return copyStore(source, **created, observer);
}

Status replaceServerStore(Database& source, const fs::path& serverDirectory,
                          const CopyObserver& observer) {
    return copyIntoServer(source, serverDirectory, false, observer);
}

Status copyDirectoryData(const fs::path& source, const fs::path& destination,
                         const CopyOptions& options) {
    std::error_code ec;
    if (!fs::is_directory(source, ec)) {
        return makeError(ErrorCode::NotFound,
                         message(ALMANOR_TEXT("almanor::data", "the folder %1 does not exist"),
                                 {quoted(source)}));
    }
    auto from = Database::open(source, options.sourceCipher);
    if (!from) {
        return from.error();
    }
    if (namesServer(destination)) {
        return copyIntoServer(**from, destination, true, options.observer);
    }
    return copyIntoFolder(**from, destination, options);
}

}  // namespace almanor::data
