// data::CursorGuard: what it puts back, for each of its options.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "../data/testdir.h"
#include "../testkit/engine_gtest.h"
#include "data/cursorguard.h"
#include "data/workspace.h"

namespace almanor::data {
namespace {

using Restore = CursorGuard::Restore;
using DeletedRow = CursorGuard::DeletedRow;

// Allergens B (id 1), A (id 2) and C (id 3), in a cursor ordered by name, the
// deleted rows hidden; C is marked deleted while the guard is held.
class CursorGuardTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.create(std::nullopt));
        auto ws = Workspace::open(dir.path(), std::nullopt);
        ASSERT_TRUE(ws);
        workspace = std::move(*ws);
        auto opened =
            workspace->use("allergens", "", CursorOptions{false, Buffering::None, "name"});
        ASSERT_TRUE(opened);
        cursor = *opened;
        for (const auto& [id, name] : {std::pair{1, "B"}, std::pair{2, "A"}, std::pair{3, "C"}}) {
            ASSERT_TRUE(cursor->append());
            ASSERT_TRUE(cursor->replace("id", Value(std::int64_t{id})));
            ASSERT_TRUE(cursor->replace("name", Value(std::string(name))));
        }
    }

    // Puts the pointer on the allergen with the id (0: past the last row).
    void goTo(std::int64_t id) {
        if (id == 0) {
            cursor->goBottom();
            cursor->skip();
            return;
        }
        ASSERT_TRUE(cursor->locate([id](const Cursor& c) { return c.integer("id") == id; }));
    }

    // What a walk does to the cursor: another order, every row shown, the
    // pointer elsewhere, and C marked deleted.
    void walk() {
        ASSERT_TRUE(cursor->setOrder("id"));
        cursor->setShowDeleted(true);
        ASSERT_TRUE(cursor->seek(Value(std::int64_t{3})));
        ASSERT_TRUE(cursor->deleteRow());
        ASSERT_TRUE(cursor->goTop());
    }

    std::int64_t currentId() const { return cursor->eof() ? 0 : cursor->integer("id"); }

    almanor::testing::EngineDir dir;
    std::unique_ptr<Workspace> workspace;
    Cursor* cursor = nullptr;
};

struct GuardCase {
    const char* what;
    std::int64_t start;  // allergen id under the pointer, 0 past the end
    Restore restore;
    DeletedRow deletedRow;
    std::int64_t end;  // where the pointer is after the guard

    friend void PrintTo(const GuardCase& c, std::ostream* os) { *os << c.what; }
};

class CursorGuardCases : public CursorGuardTest, public ::testing::WithParamInterface<GuardCase> {};

TEST_P(CursorGuardCases, PutsBackWhatItWasAskedTo) {
    const GuardCase& c = GetParam();
    goTo(c.start);
    {
        const CursorGuard guard(*cursor, c.restore, c.deletedRow);
        walk();
    }
    EXPECT_EQ(currentId(), c.end) << c.what;
    if (c.restore == Restore::PointerOrderAndDeleted) {
        EXPECT_EQ(cursor->order(), "name") << c.what;
        EXPECT_FALSE(cursor->showDeleted()) << c.what;
    } else {
        EXPECT_EQ(cursor->order(), "id") << c.what;
        EXPECT_TRUE(cursor->showDeleted()) << c.what;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Options, CursorGuardCases,
    ::testing::Values(
        GuardCase{"pointer on a row", 2, Restore::Pointer, DeletedRow::Kept, 2},
        GuardCase{"pointer past the end", 0, Restore::Pointer, DeletedRow::Kept, 0},
        GuardCase{"all on a row", 1, Restore::PointerOrderAndDeleted, DeletedRow::Kept, 1},
        GuardCase{"all past the end", 0, Restore::PointerOrderAndDeleted, DeletedRow::PastEnd, 0},
        GuardCase{"row deleted meanwhile, kept", 3, Restore::PointerOrderAndDeleted,
                  DeletedRow::Kept, 3},
        GuardCase{"row deleted meanwhile, past the end", 3, Restore::PointerOrderAndDeleted,
                  DeletedRow::PastEnd, 0},
        // Deleted rows still shown: the pointer stays on its row either way.
        GuardCase{"row deleted meanwhile, still shown", 3, Restore::Pointer, DeletedRow::PastEnd,
                  3}));

TEST_F(CursorGuardTest, APointerWhoseRowIsGoneEndsPastTheEnd) {
    workspace->close(cursor->alias());
    auto opened =
        workspace->use("allergens", "", CursorOptions{false, Buffering::OptimisticTable, "name"});
    ASSERT_TRUE(opened);
    cursor = *opened;
    ASSERT_TRUE(cursor->append());  // a new row, gone again when reverted
    {
        const CursorGuard guard(*cursor);
        cursor->revert();
    }
    EXPECT_TRUE(cursor->eof());
}

}  // namespace
}  // namespace almanor::data
