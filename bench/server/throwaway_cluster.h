// The local PostgreSQL cluster a server benchmark starts for itself
// (scripts/pg-cluster start DIR --durable, so that commits cost what they
// cost a site) and server data directories on it. The cluster is stopped when
// the benchmark ends, however it ends: a watcher process, forked before the
// cluster starts, stops it as soon as the benchmark's end of a pipe closes
// (at exit, on a crash or a kill alike).
#pragma once

#include <libpq-fe.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "../child_process.h"
#include "data/server_config.h"

namespace almanor::bench {

class ThrowawayCluster {
  public:
    // Starts a cluster in a fresh folder "<temp>/almanor-pg-<stem>-<pid>";
    // stops the program when it does not start.
    explicit ThrowawayCluster(const std::string& stem, bool durable = true) {
        dir_ = std::filesystem::temp_directory_path() /
               ("almanor-pg-" + stem + "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir_);
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) {
            std::perror("pipe");
            std::exit(1);
        }
        std::fflush(nullptr);
        watcher_ = ::fork();
        if (watcher_ == 0) {
            // The watcher outlives interrupts meant for the benchmark.
            ::signal(SIGINT, SIG_IGN);
            ::signal(SIGTERM, SIG_IGN);
            ::signal(SIGHUP, SIG_IGN);
            ::close(fds[1]);
            char byte = 0;
            while (::read(fds[0], &byte, 1) > 0) {
            }
            const std::string script = ALMANOR_PG_CLUSTER;
            const std::string folder = dir_.string();
            ::execl(script.c_str(), script.c_str(), "stop", folder.c_str(),
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[0]);
        keepAlive_ = fds[1];
        std::vector<std::string> args{ALMANOR_PG_CLUSTER, "start", dir_.string()};
        if (durable) {
            args.emplace_back("--durable");
        }
        mustRun(args, "scripts/pg-cluster start");
        std::ifstream conninfo(dir_ / "conninfo");
        std::getline(conninfo, conninfo_);
        std::ifstream port(dir_ / "port");
        std::getline(port, port_);
        if (conninfo_.empty() || port_.empty()) {
            std::fprintf(stderr, "the cluster in %s wrote no connection string\n", dir_.c_str());
            std::exit(1);
        }
    }
    ~ThrowawayCluster() { stop(); }
    ThrowawayCluster(const ThrowawayCluster&) = delete;
    ThrowawayCluster& operator=(const ThrowawayCluster&) = delete;

    // Stops the cluster and waits until it is gone.
    void stop() {
        if (keepAlive_ >= 0) {
            ::close(keepAlive_);
            keepAlive_ = -1;
            int status = 0;
            ::waitpid(watcher_, &status, 0);
        }
    }

    const std::filesystem::path& directory() const { return dir_; }
    // The superuser's connection to the cluster's database "postgres" (Unix socket).
    const std::string& conninfo() const { return conninfo_; }
    // The connection to another database of the cluster, over the same socket.
    std::string conninfo(const std::string& database) const {
        return "host=" + dir_.string() + " port=" + port_ + " user=almanor dbname=" + database;
    }

    // Makes an empty database on the (fresh) cluster and returns its
    // connection string.
    std::string makeDatabase(const std::string& name) const {
        exec(conninfo_, "CREATE DATABASE " + name);
        return conninfo(name);
    }

    // Runs constant SQL on a connection of its own; stops the program on failure.
    static void exec(const std::string& conninfo, const std::string& sql) {
        PGconn* connection = PQconnectdb(conninfo.c_str());
        if (PQstatus(connection) != CONNECTION_OK) {
            std::fprintf(stderr, "cannot connect to %s: %s\n", conninfo.c_str(),
                         PQerrorMessage(connection));
            std::exit(1);
        }
        PGresult* result = PQexec(connection, sql.c_str());
        const ExecStatusType status = PQresultStatus(result);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            std::fprintf(stderr, "%s: %s\n", sql.c_str(), PQerrorMessage(connection));
            std::exit(1);
        }
        PQclear(result);
        PQfinish(connection);
    }

  private:
    std::filesystem::path dir_;
    std::string conninfo_;
    std::string port_;
    pid_t watcher_ = 0;
    int keepAlive_ = -1;
};

// A data directory "<temp>/almanor-server-<name>-<pid>" naming a fresh
// database <name> of the cluster. Without `source` it is made as a site makes
// one (almanor-cli server init); with it, its "server.conf" names the empty
// database and almanor-cli copy brings that directory's data there (the
// source opens with the default pass phrase).
inline std::filesystem::path makeServerDirectory(const ThrowawayCluster& cluster,
                                                 const std::string& name,
                                                 const std::filesystem::path* source = nullptr) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("almanor-server-" + name + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string connection = cluster.makeDatabase(name);
    if (source == nullptr) {
        mustRun({ALMANOR_CLI_PROGRAM, "server", "init", dir.string(), connection},
                "almanor-cli server init");
        return dir;
    }
    if (auto written = data::writeServerConfig(dir, connection); !written) {
        std::fprintf(stderr, "cannot write server.conf: %s\n", written.error().describe().c_str());
        std::exit(1);
    }
    mustRun({ALMANOR_CLI_PROGRAM, "copy", source->string(), dir.string()}, "almanor-cli copy");
    return dir;
}

}  // namespace almanor::bench
