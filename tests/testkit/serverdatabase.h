// A database of its own on the test run's PostgreSQL cluster (ALMANOR_TEST_SERVER,
// started by scripts/test): made empty under a random name, dropped when the
// object goes (sessions still on it are ended first).
#pragma once

#include <libpq-fe.h>

#include <cstdlib>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>

namespace almanor::testing {

// The run's cluster ("" when none was given).
inline std::string testServer() {
    const char* server = std::getenv("ALMANOR_TEST_SERVER");
    return server == nullptr ? std::string() : std::string(server);
}

class ServerDatabase {
  public:
    // On the run's cluster, or on the server `server` names (a cluster of the
    // test's own).
    explicit ServerDatabase(std::string server = requireServer()) : server_(std::move(server)) {
        std::random_device rd;
        name_ = "almanor_t_" + std::to_string(rd()) + "_" + std::to_string(rd());
        run("CREATE DATABASE " + name_ + " STRATEGY FILE_COPY");
        connection_ = withDatabase(name_);
    }
    ServerDatabase(const ServerDatabase&) = delete;
    ServerDatabase& operator=(const ServerDatabase&) = delete;
    ~ServerDatabase() {
        try {
            run("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = '" + name_ +
                "' AND pid <> pg_backend_pid()");
            run("DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)");
        } catch (const std::exception&) {
            // The cluster went away (a test stopped it); scripts/test removes it whole.
        }
    }

    const std::string& name() const { return name_; }
    // The connection string of this database ("server.conf" holds it).
    const std::string& connection() const { return connection_; }

  private:
    using Handle = std::unique_ptr<PGconn, decltype(&PQfinish)>;

    static Handle connect(const std::string& conninfo) {
        Handle conn(PQconnectdb(conninfo.c_str()), &PQfinish);
        if (PQstatus(conn.get()) != CONNECTION_OK) {
            throw std::runtime_error("the test server \"" + conninfo +
                                     "\" cannot be reached: " + PQerrorMessage(conn.get()));
        }
        return conn;
    }

    // The server's connection string with its database replaced by `database`.
    std::string withDatabase(const std::string& database) const {
        const std::string& server = server_;
        char* error = nullptr;
        std::unique_ptr<PQconninfoOption, decltype(&PQconninfoFree)> options(
            PQconninfoParse(server.c_str(), &error), &PQconninfoFree);
        if (!options) {
            std::string cause = error == nullptr ? "out of memory" : error;
            PQfreemem(error);
            throw std::runtime_error("the test server \"" + server + "\": " + cause);
        }
        std::string text;
        for (const PQconninfoOption* option = options.get(); option->keyword != nullptr; ++option) {
            const std::string keyword = option->keyword;
            if (keyword == "dbname" || option->val == nullptr) {
                continue;
            }
            text += keyword + "='" + quoted(option->val) + "' ";
        }
        return text + "dbname=" + database;
    }

    static std::string quoted(const std::string& value) {
        std::string out;
        for (char c : value) {
            if (c == '\'' || c == '\\') {
                out += '\\';
            }
            out += c;
        }
        return out;
    }

    static std::string requireServer() {
        std::string server = testServer();
        if (server.empty()) {
            throw std::runtime_error(
                "ALMANOR_TEST_SERVER is not set (scripts/test starts a cluster and sets it)");
        }
        return server;
    }

    void run(const std::string& sql) const {
        Handle conn = connect(server_);
        std::unique_ptr<PGresult, decltype(&PQclear)> result(PQexec(conn.get(), sql.c_str()),
                                                             &PQclear);
        const ExecStatusType status = PQresultStatus(result.get());
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            throw std::runtime_error("on the test server: " + sql + ": " +
                                     PQerrorMessage(conn.get()));
        }
    }

    std::string server_;
    std::string name_;
    std::string connection_;
};

}  // namespace almanor::testing
