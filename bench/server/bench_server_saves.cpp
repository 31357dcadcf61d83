// Eight clients saving at once into one server directory on a local server
// that the benchmark starts (durable, Unix socket): eight processes (this
// program started again as a client), each opening the directory in a
// workspace and saving 200 times through its cursors. Each save is one
// workspace transaction: a new ingredient (its id given at once), a new
// allergen link to it (ensureId), and one added to a counter of one of four
// groups that every client edits, so that saves overlap on purpose. Then
// the rows on the server are counted: every acknowledged save present whole
// (its two rows, its counts in the groups), none of a refused one, ids unique
// in each table written, every refusal a conflict with its message, and the
// rate of acknowledged saves.
#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../bench_support.h"
#include "../child_process.h"
#include "data/workspace.h"
#include "save_client.h"
#include "throwaway_cluster.h"

using namespace almanor;

namespace {

constexpr int kClients = 8;

struct Outcome {
    int acknowledged = 0;
    int lost = 0;            // acknowledged but absent (a row, or a count in a group)
    int duplicates = 0;      // rows whose id another row of the table also has
    int conflicts = 0;       // refused as conflicts, with their message
    int bareConflicts = 0;   // refused as conflicts without a message
    int otherErrors = 0;     // refused otherwise
    int writtenRefused = 0;  // rows or counts of refused saves found on the server
    std::string firstError;
    double seconds = 0;
};

Outcome outcome;

std::string selfProgram() {
    return std::filesystem::read_symlink("/proc/self/exe").string();
}

// The rows of a query, each column as text.
std::vector<std::vector<std::string>> query(PGconn* connection, const std::string& sql) {
    PGresult* result = PQexec(connection, sql.c_str());
    if (PQresultStatus(result) != PGRES_TUPLES_OK) {
        std::fprintf(stderr, "%s: %s\n", sql.c_str(), PQerrorMessage(connection));
        std::exit(1);
    }
    std::vector<std::vector<std::string>> rows;
    for (int r = 0; r < PQntuples(result); ++r) {
        auto& row = rows.emplace_back();
        for (int c = 0; c < PQnfields(result); ++c) {
            row.emplace_back(PQgetvalue(result, r, c));
        }
    }
    PQclear(result);
    return rows;
}

long long number(const std::string& text) {
    return std::atoll(text.c_str());
}

// Counts what the server holds against what the clients reported.
void count(const std::string& conninfo, const std::vector<bench::ClientReport>& reports,
           const std::vector<std::int64_t>& groups) {
    PGconn* connection = PQconnectdb(conninfo.c_str());
    if (PQstatus(connection) != CONNECTION_OK) {
        std::fprintf(stderr, "cannot connect to count: %s\n", PQerrorMessage(connection));
        std::exit(1);
    }
    for (const char* table : {"nutridat", "alookup", "foodgroups"}) {
        const auto rows =
            query(connection, std::string("SELECT count(*) - count(DISTINCT id) FROM ") + table +
                                  " WHERE _deleted = 0");
        outcome.duplicates += static_cast<int>(number(rows[0][0]));
    }
    std::map<std::string, std::set<long long>> ingredients;  // name -> ids
    for (const auto& row : query(connection, "SELECT id, name FROM nutridat WHERE _deleted = 0")) {
        ingredients[row[1]].insert(number(row[0]));
    }
    std::set<std::pair<long long, long long>> links;  // (id, itemid)
    for (const auto& row : query(connection, "SELECT id, itemid FROM alookup WHERE _deleted = 0")) {
        links.insert({number(row[0]), number(row[1])});
    }
    std::map<long long, long long> counters;
    for (const auto& row :
         query(connection,
               "SELECT id, CAST(parentid AS bigint) FROM foodgroups WHERE _deleted = 0")) {
        counters[number(row[0])] = number(row[1]);
    }
    PQfinish(connection);

    std::map<long long, long long> counted;  // acknowledged additions per group
    for (const bench::ClientReport& report : reports) {
        for (const bench::SaveRecord& save : report.saves) {
            const std::string name = bench::saveName(report.client, save.number);
            const auto found = ingredients.find(name);
            const bool ingredientThere =
                found != ingredients.end() && found->second.count(save.ingredientId) != 0;
            if (save.acknowledged) {
                ++outcome.acknowledged;
                ++counted[save.group];
                if (!ingredientThere || links.count({save.linkId, save.ingredientId}) == 0) {
                    ++outcome.lost;
                }
                continue;
            }
            if (found != ingredients.end()) {
                ++outcome.writtenRefused;
            }
            if (save.conflict) {
                ++(save.message.empty() ? outcome.bareConflicts : outcome.conflicts);
            } else {
                ++outcome.otherErrors;
                if (outcome.firstError.empty()) {
                    outcome.firstError = save.message;
                }
            }
        }
    }
    for (const std::int64_t group : groups) {
        const long long stored = counters.count(group) != 0 ? counters[group] : 0;
        const long long expected = counted[group];
        if (stored < expected) {
            outcome.lost += static_cast<int>(expected - stored);
        } else {
            outcome.writtenRefused += static_cast<int>(stored - expected);
        }
    }
}

void BM_EightClientsSaving(benchmark::State& state) {
    bench::ThrowawayCluster cluster("saves");
    const std::filesystem::path directory = bench::makeServerDirectory(cluster, "almanor_b_saves");
    const std::vector<std::int64_t> groups = bench::addSharedGroups(directory);
    const std::filesystem::path go = directory / "go";
    for (auto _ : state) {
        std::vector<bench::StartedChild> children;
        std::vector<std::string> logs;
        for (int c = 0; c < kClients; ++c) {
            logs.push_back((directory / ("client-" + std::to_string(c) + ".log")).string());
            children.push_back(bench::startChild(
                {selfProgram(), "--client", std::to_string(c), directory.string(), go.string()},
                logs.back(), {}, logs.back() + ".err"));
        }
        bench::waitForReady(logs);
        const auto start = std::chrono::steady_clock::now();
        std::ofstream(go) << "go\n";
        std::vector<bench::ClientReport> reports;
        for (int c = 0; c < kClients; ++c) {
            const bench::ChildRun run = bench::waitChild(children[static_cast<std::size_t>(c)]);
            if (run.status != 0) {
                std::fprintf(
                    stderr, "client %d failed (exit %d):\n%s\n", c, run.status,
                    bench::readWholeFile(logs[static_cast<std::size_t>(c)] + ".err").c_str());
                std::exit(1);
            }
        }
        outcome.seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(outcome.seconds);
        for (int c = 0; c < kClients; ++c) {
            reports.push_back(bench::readClientReport(c, logs[static_cast<std::size_t>(c)]));
        }
        count(cluster.conninfo("almanor_b_saves"), reports, groups);
    }
    cluster.stop();
    std::filesystem::remove_all(directory);
}
BENCHMARK(BM_EightClientsSaving)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::string(argv[1]) == "--client") {
        return bench::runSaveClient(std::atoi(argv[2]), argv[3], argv[4]);
    }
    benchmark::Initialize(&argc, argv);
    bench::MedianTimes reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (outcome.seconds <= 0) {
        std::fprintf(stderr, "the clients did not run\n");
        return 1;
    }
    std::printf(
        "\n%d saves acknowledged of %d in %.2f s; refused otherwise: %d%s%s;"
        " conflicts without their message: %d; rows or counts of refused saves"
        " written: %d\n",
        outcome.acknowledged, kClients * bench::kSavesPerClient, outcome.seconds,
        outcome.otherErrors,
        outcome.firstError.empty() ? "" : ", the first: ", outcome.firstError.c_str(),
        outcome.bareConflicts, outcome.writtenRefused);
    std::printf(
        "server %d clients x %d saves: %d lost, %d duplicate ids, %d refused as conflicts,"
        " %.0f saves/s\n",
        kClients, bench::kSavesPerClient, outcome.lost, outcome.duplicates, outcome.conflicts,
        outcome.acknowledged / outcome.seconds);
    return 0;
}
