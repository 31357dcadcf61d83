// One client of the saving benchmark: opens a server directory in a
// workspace and saves kSavesPerClient times through its cursors, each save a
// workspace transaction (a new ingredient, a new allergen link to it, one
// added to the counter of a shared group), and reports each save as a line
// of its standard output:
//   ready                              (the workspace is open; it then waits for the go file)
//   ack N INGREDIENT LINK GROUP        (saved)
//   conflict N INGREDIENT GROUP TEXT   (refused as a conflict, with its message)
//   error N INGREDIENT GROUP TEXT      (refused otherwise)
// The counter of a group is its `parentid`, the groups being only there for this.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../bench_support.h"
#include "data/workspace.h"

namespace almanor::bench {

inline constexpr int kSavesPerClient = 200;
inline constexpr int kSharedGroups = 4;

struct SaveRecord {
    int number = 0;
    bool acknowledged = false;
    bool conflict = false;
    std::int64_t ingredientId = 0;
    std::int64_t linkId = 0;
    std::int64_t group = 0;
    std::string message;
};

struct ClientReport {
    int client = 0;
    std::vector<SaveRecord> saves;
};

// The name of the ingredient that save `number` of `client` adds.
inline std::string saveName(int client, int number) {
    return "Client " + std::to_string(client) + " save " + std::to_string(number);
}

// Adds the shared groups (counters at 0); returns their ids.
inline std::vector<std::int64_t> addSharedGroups(const std::filesystem::path& directory) {
    auto workspace = data::Workspace::open(directory, std::nullopt);
    check(workspace, "cannot open the server directory");
    auto groups = (*workspace)->use("foodgroups");
    check(groups, "cannot open foodgroups");
    std::vector<std::int64_t> ids;
    for (int g = 1; g <= kSharedGroups; ++g) {
        check((*groups)->append(), "cannot add a group");
        check((*groups)->replace("name", data::Value(std::string("Shared ") + std::to_string(g))),
              "cannot name a group");
        ids.push_back((*groups)->integer("id"));
    }
    check((*groups)->tableUpdate(true), "cannot save the groups");
    return ids;
}

// Waits until every client's output begins with "ready".
inline void waitForReady(const std::vector<std::string>& logs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (const std::string& log : logs) {
        for (;;) {
            std::ifstream in(log);
            std::string first;
            if (std::getline(in, first) && first == "ready") {
                break;
            }
            if (std::chrono::steady_clock::now() > deadline) {
                std::fprintf(stderr, "a client did not get ready: %s\n", log.c_str());
                std::exit(1);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
}

inline ClientReport readClientReport(int client, const std::string& log) {
    ClientReport report;
    report.client = client;
    std::ifstream in(log);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        SaveRecord save;
        if (kind == "ack") {
            save.acknowledged = true;
            words >> save.number >> save.ingredientId >> save.linkId >> save.group;
        } else if (kind == "conflict" || kind == "error") {
            save.conflict = kind == "conflict";
            words >> save.number >> save.ingredientId >> save.group;
            std::getline(words >> std::ws, save.message);
        } else {
            continue;
        }
        report.saves.push_back(std::move(save));
    }
    return report;
}

namespace save_detail {

inline data::Status save(data::Workspace& workspace, int client, int number, std::int64_t group,
                         std::int64_t& ingredientId, std::int64_t& linkId) {
    data::Cursor* ingredients = workspace.cursor("nutridat");
    data::Cursor* links = workspace.cursor("alookup");
    data::Cursor* groups = workspace.cursor("foodgroups");
    // Others' counts become visible before this one is added.
    ALMANOR_TRY(groups->requery());
    ALMANOR_TRY(workspace.beginTransaction());
    ALMANOR_TRY(ingredients->append());
    ingredientId = ingredients->integer("id");
    ALMANOR_TRY(ingredients->replace("name", data::Value(saveName(client, number))));
    ALMANOR_TRY(ingredients->tableUpdate());
    ALMANOR_TRY(links->append());
    ALMANOR_TRY(workspace.ensureId("alookup"));
    linkId = links->integer("id");
    ALMANOR_TRY(links->replace("itemid", data::Value(ingredientId)));
    ALMANOR_TRY(links->replace("allergen", data::Value(std::int64_t{1 + client})));
    ALMANOR_TRY(links->tableUpdate());
    if (!groups->seek(data::Value(group))) {
        return data::makeError(data::ErrorCode::NotFound, "the shared group is not there");
    }
    ALMANOR_TRY(groups->replace("parentid", data::Value(groups->number("parentid") + 1)));
    ALMANOR_TRY(groups->tableUpdate());
    return workspace.endTransaction();
}

}  // namespace save_detail

// The client's program; returns its exit code.
inline int runSaveClient(int client, const std::filesystem::path& directory,
                         const std::filesystem::path& go) {
    auto opened = data::Workspace::open(directory, std::nullopt);
    check(opened, "cannot open the server directory");
    data::Workspace& workspace = **opened;
    check(workspace.use("nutridat", "nutridat", {false, data::Buffering::OptimisticTable, "id"}),
          "cannot open nutridat");
    check(workspace.use("alookup", "alookup", {false, data::Buffering::OptimisticTable, "id"}),
          "cannot open alookup");
    check(
        workspace.use("foodgroups", "foodgroups", {false, data::Buffering::OptimisticTable, "id"}),
        "cannot open foodgroups");
    auto groupCursor = workspace.cursor("foodgroups");
    std::vector<std::int64_t> groups;
    for (const std::int64_t recno : groupCursor->visibleRecords()) {
        groups.push_back(data::valueInteger(groupCursor->row(recno)->value("id")));
    }
    if (groups.size() != static_cast<std::size_t>(kSharedGroups)) {
        std::fprintf(stderr, "the shared groups are not there\n");
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    while (!std::filesystem::exists(go)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    for (int n = 0; n < kSavesPerClient; ++n) {
        const std::int64_t group = groups[static_cast<std::size_t>((n + client) % kSharedGroups)];
        std::int64_t ingredientId = 0;
        std::int64_t linkId = 0;
        const data::Status saved =
            save_detail::save(workspace, client, n, group, ingredientId, linkId);
        if (saved) {
            std::printf("ack %d %lld %lld %lld\n", n, static_cast<long long>(ingredientId),
                        static_cast<long long>(linkId), static_cast<long long>(group));
            continue;
        }
        const bool conflict = saved.error().code == data::ErrorCode::Conflict;
        std::string message = saved.error().message;
        for (char& c : message) {
            if (c == '\n') {
                c = ' ';
            }
        }
        std::printf("%s %d %lld %lld %s\n", conflict ? "conflict" : "error", n,
                    static_cast<long long>(ingredientId), static_cast<long long>(group),
                    message.c_str());
        // The refused save is given up: its rows and its count go.
        if (workspace.inTransaction()) {
            workspace.rollback();
        }
        for (data::Cursor* cursor : workspace.cursors()) {
            cursor->revert(true);
        }
    }
    std::fflush(stdout);
    return 0;
}

}  // namespace almanor::bench
