#include <gtest/gtest.h>

#include "../testkit/engine_gtest.h"
#include "data/database.h"
#include "data/datadir.h"
#include "data/nutrients.h"
#include "data/schema.h"
#include "data/upgrade.h"
#include "data/workspace.h"
#include "testdir.h"

using namespace almanor::data;
using almanor::testing::EngineDir;

TEST(ReferenceSchema, AReferenceFolderHasItsOwnTablesAndOpensAsOne) {
    EngineDir ref;
    InitOptions options;
    options.schema = &referenceSchema();
    ASSERT_TRUE(ref.init(options));

    auto db = Database::open(ref.path(), std::nullopt);
    ASSERT_TRUE(db) << db.error().message;
    EXPECT_EQ(*(*db)->kind(), kReferenceKind);
    EXPECT_EQ((*db)->tableNames(),
              (std::vector<std::string>{"foodgroups", "keys", "ndnotes", "nlookup", "nutridat"}));
    // The layouts of the data directory's tables of the same names.
    // The user's fields and the food's code in its table.
    EXPECT_EQ((*db)->table("nutridat")->fields.size(),
              currentSchema().table("nutridat")->fields.size() + 1);
    EXPECT_NE((*db)->table("nutridat")->field("foodcode"), nullptr);
    EXPECT_EQ((*db)->fieldComment("nutridat.na").value(), "UNIT=mg");
    {
        auto ws = Workspace::open(ref.path(), std::nullopt);
        ASSERT_TRUE(ws);
        auto names = (*ws)->use("nlookup");
        ASSERT_TRUE(names);
        EXPECT_EQ((*names)->visibleCount(), static_cast<std::size_t>(kNutridatFieldCount));
    }

    // Not a data directory: its structure is neither verified nor changed.
    auto verified = verifyStructures(**db, UpgradeOptions{});
    ASSERT_FALSE(verified);
    EXPECT_NE(verified.error().message.find("holds reference data"), std::string::npos);
    EXPECT_FALSE((*db)->hasTable("recipegroup"));

    // A reference database without its notes is damaged.
    ASSERT_TRUE((*db)->connection().exec("DROP TABLE ndnotes"));
    db->reset();
    auto damaged = Database::open(ref.path(), std::nullopt);
    ASSERT_FALSE(damaged);
    EXPECT_NE(damaged.error().message.find("lacks its table \"ndnotes\""), std::string::npos);
}

TEST(ReferenceSchema, ADataDirectoryIsNoReferenceFolder) {
    EngineDir data;
    ASSERT_TRUE(data.init(InitOptions{}));
    auto db = Database::open(data.path(), std::nullopt);
    ASSERT_TRUE(db);
    EXPECT_EQ(*(*db)->kind(), "");
    EXPECT_FALSE((*db)->hasTable("ndnotes"));
    EXPECT_TRUE((*db)->hasTable("allergens"));
}
