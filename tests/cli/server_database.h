// A database of its own on the test cluster (ALMANOR_TEST_SERVER) for the
// command-line tests of server directories: made empty under a random name,
// dropped with every session on it when the object goes.
#pragma once

#include <libpq-fe.h>

#include <cstdlib>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>

namespace almanor::testing {

// The test cluster's connection string; "" when the run has none.
inline std::string cliTestServer() {
    const char* server = std::getenv("ALMANOR_TEST_SERVER");
    return server == nullptr ? std::string() : std::string(server);
}

class CliServerDatabase {
  public:
    CliServerDatabase() {
        std::random_device random;
        name_ = "almanor_t_" + std::to_string(random()) + "_" + std::to_string(random());
        run("CREATE DATABASE " + name_);
        // A later dbname overrides the cluster's own.
        connection_ = cliTestServer() + " dbname=" + name_;
    }
    CliServerDatabase(const CliServerDatabase&) = delete;
    CliServerDatabase& operator=(const CliServerDatabase&) = delete;
    ~CliServerDatabase() {
        try {
            run("DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)");
        } catch (const std::exception&) {
            // The cluster is gone; its folder goes with it.
        }
    }

    // The connection string of the database, as "server.conf" holds it.
    const std::string& connection() const { return connection_; }

    // Runs constant SQL on the database (test set-up only).
    void exec(const std::string& sql) const { run(sql, connection_); }

  private:
    static void run(const std::string& sql, const std::string& conninfo = cliTestServer()) {
        std::unique_ptr<PGconn, decltype(&PQfinish)> conn(PQconnectdb(conninfo.c_str()), &PQfinish);
        if (PQstatus(conn.get()) != CONNECTION_OK) {
            throw std::runtime_error("the test server cannot be reached: " +
                                     std::string(PQerrorMessage(conn.get())));
        }
        std::unique_ptr<PGresult, decltype(&PQclear)> result(PQexec(conn.get(), sql.c_str()),
                                                             &PQclear);
        const ExecStatusType status = PQresultStatus(result.get());
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            throw std::runtime_error(sql + ": " + PQerrorMessage(conn.get()));
        }
    }

    std::string name_;
    std::string connection_;
};

}  // namespace almanor::testing
