/*
 * Puts one set of handles over whichever database engine a connection was opened on, passing most
 * calls straight to the engine object it owns. Opening picks the engine, and the connection then
 * prepares statements, which are bound, stepped and read by column. Statements prepared for
 * repeated use circulate: the connection lends one out, and the loan's destructor hands it back to
 * the connection's map. Loans and transactions hold a plain pointer to their connection, so it has
 * to stay alive and in place until they end. Failures travel as returned errors.
 */
#include "data/sql.h"

#include "data/postgres_engine.h"
#include "data/sqlite_engine.h"

namespace almanor::data {

// ---------------------------------------------------------------- Statement

Status Statement::bind(int index, std::int64_t value) {
    return engine_->bindInt64(index, value);
}

Status Statement::bind(int index, double value) {
    return engine_->bindDouble(index, value);
}

Status Statement::bind(int index, std::string_view text) {
    return engine_->bindText(index, text);
}

Status Statement::bindNull(int index) {
    return engine_->bindNull(index);
}

Status Statement::bind(int index, const Value& value) {
    // Strings and bools are converted by hand because passing either to bind as it is would be
    // ambiguous: a string converts equally well to a view or a Value, a bool to an integer or a
    // double. True is bound as 1, false as 0.
    return std::visit(
        [&](const auto& v) -> Status {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::string>) {
                return bind(index, std::string_view(v));
            } else if constexpr (std::is_same_v<T, bool>) {
                return bind(index, std::int64_t{v ? 1 : 0});
            } else {
                return bind(index, v);
            }
        },
        value);
}

Status Statement::bind(std::string_view name, const Value& value) {
    std::string key(name);
    int index = engine_->parameterIndex(key);
    // Parameters count from 1, so 0 is free to mean that the statement has no parameter of this
    // name.
    if (index == 0) {
        return makeError(ErrorCode::InvalidArgument, "no parameter " + key);
    }
    return bind(index, value);
}

Result<bool> Statement::step() {
    return engine_->step();
}

// Takes a single step and drops its answer, so a statement that does yield a row still counts as a
// success, with that row unread.
Status Statement::run() {
    auto stepped = step();
    if (!stepped) {
        return stepped.error();
    }
    return {};
}

Result<std::int64_t> Statement::insertReturningId() {
    return engine_->insertReturningId();
}

Status Statement::reset() {
    engine_->reset();
    return {};
}

int Statement::columnCount() const {
    return engine_->columnCount();
}

bool Statement::columnIsNull(int column) const {
    return engine_->columnIsNull(column);
}

std::int64_t Statement::columnInt64(int column) const {
    return engine_->columnInt64(column);
}

double Statement::columnDouble(int column) const {
    return engine_->columnDouble(column);
}

std::string_view Statement::columnTextView(int column) const {
    return engine_->columnText(column);
}

// Copies the text, so the result outlives the next step, which the view from columnTextView does
// not.
std::string Statement::columnText(int column) const {
    return std::string(columnTextView(column));
}

std::string Statement::columnName(int column) const {
    return engine_->columnName(column);
}

Value Statement::columnValue(int column, FieldType type) const {
    // NULL has to be caught before the typed reads, so that it becomes the blank of the requested
    // type.
    if (columnIsNull(column)) {
        return blankValue(type);
    }
    switch (type) {
        case FieldType::Character:
        case FieldType::Memo:
            return columnText(column);
        case FieldType::Numeric:
            return columnDouble(column);
        case FieldType::Integer:
            return columnInt64(column);
        case FieldType::Logical:
            // Any nonzero number reads as true: 0 gives false, 1 and 2 both give true.
            return columnInt64(column) != 0;
    }
    // Reached only with a type outside the cases above; the column is then read as text.
    return columnText(column);
}

// ---------------------------------------------------------------- Connection

Connection::Connection(Connection&& other) noexcept
    : engine_(std::move(other.engine_)),
      file_(std::move(other.file_)),
      kept_(std::move(other.kept_)) {
    other.kept_.clear();
}

Connection& Connection::operator=(Connection&& other) noexcept {
    if (this != &other) {
        // What this connection held is released before the new engine arrives, since its kept
        // statements belong to the old engine.
        close();
        engine_ = std::move(other.engine_);
        file_ = std::move(other.file_);
        kept_ = std::move(other.kept_);
        other.kept_.clear();
    }
    return *this;
}

Connection::~Connection() {
    close();
}

void Connection::close() {
    // The kept statements go first, so that the file really closes now.
    kept_.clear();
    engine_.reset();
}

Error Connection::lastError(std::string_view what) const {
    // A closed connection has no engine to ask, so the error is made here; a failed begin, for
    // instance, reads "begin: no open database".
    if (engine_ == nullptr) {
        return makeError(ErrorCode::InvalidArgument, std::string(what) + ": no open database");
    }
    return engine_->lastError(what);
}

namespace {

Result<std::unique_ptr<EngineConnection>> openEngine(const std::filesystem::path& file,
                                                     const OpenOptions& options) {
    switch (options.engine) {
        case EngineKind::Sqlite:
            return openSqliteConnection(file, options);
        case EngineKind::Postgres:
            // The file path plays no part here; the server is named by the options.
            return openPostgresConnection(options);
    }
    return makeError(ErrorCode::InvalidArgument, "no such engine");
}

}  // namespace

Result<Connection> Connection::open(const std::filesystem::path& file, const OpenOptions& options) {
    auto engine = openEngine(file, options);
    if (!engine) {
        return engine.error();
    }
    Connection connection;
    connection.file_ = file;
    connection.engine_ = std::move(*engine);
    return connection;
}

Status Connection::exec(std::string_view sql) {
    return engine_->exec(sql);
}

Result<Statement> Connection::prepare(std::string_view sql) {
    auto statement = engine_->prepare(sql);
    if (!statement) {
        return statement.error();
    }
    return Statement(std::move(*statement));
}

Result<KeptStatement> Connection::prepareKept(std::string_view sql) {
    if (auto it = kept_.find(sql); it != kept_.end()) {
        // The entry leaves the map while it is lent, so a second request for the same text during
        // the loan prepares another statement instead of sharing one cursor. When both come back,
        // the later one replaces the earlier.
        auto node = kept_.extract(it);
        return KeptStatement(this, std::move(node.key()), std::move(node.mapped()));
    }
    auto statement = prepare(sql);
    if (!statement) {
        return statement.error();
    }
    return KeptStatement(this, std::string(sql), std::move(*statement));
}

void Connection::keep(std::string sql, Statement statement) {
    // Statements are dropped if the connection has been closed, if they were moved from, or if the
    // map is full: with 16 kept, one more coming back is destroyed on return.
    if (engine_ == nullptr || statement.engineStatement() == nullptr ||
        kept_.size() >= kKeptStatements) {
        return;  // finalized here
    }
    // Ready for the next use: no row pending, no values bound.
    (void)statement.reset();
    kept_.insert_or_assign(std::move(sql), std::move(statement));
}

KeptStatement::KeptStatement(KeptStatement&& other) noexcept
    : connection_(other.connection_),
      sql_(std::move(other.sql_)),
      statement_(std::move(other.statement_)) {
    // Only one of the two objects may return the statement, so the source forgets its connection
    // and its destructor does nothing.
    other.connection_ = nullptr;
}

KeptStatement::~KeptStatement() {
    if (connection_ != nullptr) {
        connection_->keep(std::move(sql_), std::move(statement_));
    }
}

int Connection::changes() const {
    return engine_->changes();
}

Result<std::int64_t> Connection::changeMark() {
    return engine_->changeMark();
}

bool Connection::inTransaction() const {
    return engine_ != nullptr && engine_->inTransaction();
}

Result<bool> Connection::tableExists(std::string_view name) {
    return engine_->tableExists(name);
}

Result<std::vector<std::string>> Connection::tableNames() {
    return engine_->tableNames();
}

std::string Connection::insertionOrder() const {
    return engine_->insertionOrder();
}

std::string Connection::columnDefinition(ColumnKind kind) const {
    return engine_->columnDefinition(kind);
}

Status Connection::resetRowKeys(std::string_view quotedTable) {
    return engine_->resetRowKeys(quotedTable);
}

std::string Connection::insertionOrderColumn() const {
    return engine_->insertionOrderColumn();
}

Status Connection::createEngineTables() {
    return engine_->createEngineTables();
}

Status Connection::compact() {
    return engine_->compact();
}

Result<bool> Connection::checkIntegrity() {
    return engine_->checkIntegrity();
}

Status Connection::checkpoint() {
    return engine_->checkpoint();
}

// ---------------------------------------------------------------- Transaction

Result<Transaction> Transaction::begin(Connection& connection, Mode mode) {
    if (connection.engine_ == nullptr) {
        return connection.lastError("begin");
    }
    // The handle is made only after the engine has begun, so a failed begin leaves nothing for a
    // destructor to roll back.
    ALMANOR_TRY(connection.engine_->begin(mode));
    return Transaction(&connection);
}

Transaction::Transaction(Transaction&& other) noexcept : connection_(other.connection_) {
    other.connection_ = nullptr;
}

Transaction::~Transaction() {
    rollback();
}

Status Transaction::commit() {
    if (connection_ == nullptr) {
        return makeError(ErrorCode::InvalidArgument, "transaction already ended");
    }
    auto status = connection_->engine_->commit();
    if (!status) {
        // The commit's own error is already held in status, so rolling back does not replace what
        // the caller sees. It also clears connection_, which makes a second commit fail as already
        // ended.
        rollback();
        return status;
    }
    connection_ = nullptr;
    return {};
}

// May be called repeatedly or after a commit: the cleared pointer makes later calls do nothing.
// The engine is checked too, because the connection may have been closed while the transaction was
// open.
void Transaction::rollback() {
    if (connection_ != nullptr) {
        if (connection_->engine_ != nullptr) {
            connection_->engine_->rollback();
        }
        connection_ = nullptr;
    }
}

// ---------------------------------------------------------------- helpers

bool isPlainDatabaseFile(const std::filesystem::path& file) {
    return isPlainSqliteFile(file);
}

std::string cipherEngineVersion() {
    return sqlcipherVersion();
}

Result<std::string> quoteIdentifier(std::string_view name) {
    if (name.empty()) {
        return makeError(ErrorCode::InvalidArgument, "empty name");
    }
    // Letters are compared by ASCII range, so the locale has no say and accented letters are
    // refused. As a double quote cannot get through, the name needs no escaping: item_2 comes back
    // in quotes, while item-2 is an error. A leading digit is accepted, since the result is always
    // quoted.
    for (char c : name) {
        bool plain =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        if (!plain) {
            return makeError(ErrorCode::InvalidArgument, "not a plain name: " + std::string(name));
        }
    }
    return "\"" + std::string(name) + "\"";
}

}  // namespace almanor::data
