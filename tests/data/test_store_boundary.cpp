// Statements on stored rows live in src/data: the row store and the store's
// named reads. Screens, the command line tool, the calculation and the
// reference import ask the store; none of them writes SQL, holds a
// statement or a connection's transaction, or knows the hidden columns, the
// engine's row ids or its pragmas. This test reads every source file under
// src/ outside src/data and names each line that does.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Term {
    std::regex pattern;
    const char* what;
};

const std::vector<Term>& storeTerms() {
    static const std::vector<Term> terms = {
        // A string literal that opens a statement: upper case and followed
        // by a name, so that a caption ("Update", "Select a folder") passes;
        // lower case only in the shape of a whole statement.
        {std::regex(R"re("\s*(SELECT|INSERT INTO|REPLACE INTO|UPDATE|DELETE FROM) +["\w*(])re"),
         "SQL text"},
        {std::regex(R"re("\s*(CREATE|DROP|ALTER) (TABLE|INDEX|VIEW|TEMP)\b)re"), "SQL text"},
        {std::regex(R"re("\s*(WITH RECURSIVE|ATTACH|VACUUM|COMMIT|ROLLBACK|BEGIN( [A-Z]+)?)\b)re"),
         "SQL text"},
        {std::regex(R"re("\s*(insert into|replace into|delete from) )re"), "SQL text"},
        {std::regex(R"re("\s*(select .* from|update \w+ set) )re"), "SQL text"},
        {std::regex(R"(\b(_deleted|_recno)\b)"), "a hidden column"},
        {std::regex(R"(\b(rowid|ROWID|_rowid_)\b)"), "the engine's row id"},
        {std::regex(R"(\bPRAGMA\b|"\s*pragma\s)"), "a pragma"},
        {std::regex(R"(\bsqlite3|\bQSql)"), "the engine's interface"},
        {std::regex(R"((\.|->)\s*prepare(Kept)?\s*\(|connection\(\)\s*(\.|->)\s*exec\s*\()"),
         "a statement prepared or run on a connection"},
        {std::regex(R"(\bdata::(Connection|Statement|KeptStatement|Transaction)\b)"),
         "the engine's connection, statements or transactions"},
    };
    return terms;
}

// What a line shows of the store's inside ("" when nothing).
std::string storeTermIn(const std::string& line) {
    for (const Term& term : storeTerms()) {
        if (std::regex_search(line, term.pattern)) {
            return term.what;
        }
    }
    return {};
}

TEST(StoreBoundary, TheTermsCatchStoreTextsAndPassOrdinaryWords) {
    struct Case {
        const char* line;
        bool caught;
    };
    const std::vector<Case> cases = {
        {R"c(    "SELECT id, name FROM nutridat WHERE x = ?1")c", true},
        {R"c(prepare("SELECT DISTINCT g.id FROM recipegroup g"))c", true},
        {R"c(std::string sql = "INSERT INTO nutridat (id) VALUES (?)";)c", true},
        {R"c(c.exec("UPDATE foodgroups SET parentid = 0");)c", true},
        {R"c(auto s = "DELETE FROM recipelist WHERE id = ?";)c", true},
        {R"c(run("CREATE TABLE t (a)");)c", true},
        {R"c(run("BEGIN IMMEDIATE");)c", true},
        {R"c(q = "select name from allergens";)c", true},
        {R"c(q = "update recipelist set quan = 1";)c", true},
        {R"c(    "g._deleted = 0 WHERE l.itemid = ?1 ")c", true},
        {R"c(if (row.isDeleted) order = "_recno";)c", true},
        {R"c(std::int64_t rowid = 0;)c", true},
        {R"c(exec("PRAGMA user_version");)c", true},
        {R"c(#include <sqlite3.h>)c", true},
        {R"c(auto statement = db.connection().prepare(sql);)c", true},
        {R"c(auto kept = connection->prepareKept(text);)c", true},
        {R"c(workspace.database().connection().exec(text);)c", true},
        {R"c(data::Status write(data::Connection& c);)c", true},
        {R"c(auto tx = data::Transaction::begin(c);)c", true},
        // Ordinary words and the program's own names.
        {R"c(button->setText(tr("Update"));)c", false},
        {R"c(box.setText(tr("UPDATE"));)c", false},
        {R"c(title = tr("Select the reference folder");)c", false},
        {R"c(label = tr("Delete from the recipe?");)c", false},
        {R"c(#pragma once)c", false},
        {R"c(for (const auto& [allergen, rowId] : current_) {)c", false},
        {R"c(if (c.deleted()) { return; })c", false},
        {R"c(cursor.setShowDeleted(true);)c", false},
        {R"c(// The store (SQLCipher) keeps the rows.)c", false},
        {R"c(auto mark = workspace.database().connection().changeMark();)c", false},
        {R"c(QObject::connect(a, &A::changed, b, &B::update, Qt::QueuedConnection);)c", false},
        {R"c(dialog.exec();)c", false},
        {R"c(auto rows = data::recipeUsers(workspace.database(), id);)c", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(!storeTermIn(c.line).empty(), c.caught) << c.line;
    }
}

TEST(StoreBoundary, NothingOutsideTheStoreKnowsItsInside) {
    const fs::path src = fs::path(ALMANOR_SOURCE_DIR) / "src";
    const fs::path store = src / "data";
    ASSERT_TRUE(fs::is_directory(store)) << store;
    std::vector<std::string> faults;
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(src)) {
        const fs::path& path = entry.path();
        const std::string extension = path.extension().string();
        if (!entry.is_regular_file() ||
            (extension != ".cpp" && extension != ".h" && extension != ".in")) {
            continue;
        }
        const fs::path relative = path.lexically_relative(src);
        if (*relative.begin() == "data") {
            continue;
        }
        ++files;
        std::ifstream in(path);
        std::string line;
        for (int number = 1; std::getline(in, line); ++number) {
            if (const std::string what = storeTermIn(line); !what.empty()) {
                faults.push_back("src/" + relative.generic_string() + ":" + std::to_string(number) +
                                 ": " + what + ": " + line);
            }
        }
    }
    EXPECT_GT(files, 100);  // the walk found the program's sources
    std::string text;
    for (const std::string& fault : faults) {
        text += "\n  " + fault;
    }
    EXPECT_TRUE(faults.empty()) << "ask the store (src/data/store_reads.h) instead:" << text;
}

}  // namespace
