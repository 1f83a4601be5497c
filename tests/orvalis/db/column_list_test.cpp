// Declared result columns: the SELECT list written from them, reads by name landing on the
// right value, and a read of a column the list does not hold stopping the build.
#include <gtest/gtest.h>

#include "orvalis/db/column_list.h"
#include "orvalis/db/database.h"
#include "orvalis/db/statement.h"

namespace orv {
namespace {

constexpr ColumnList kRunner{"id", "r.lastname", "upper(r.club) AS club_upper"};
constexpr ColumnList kMore{"number"};
constexpr auto kBoth = kRunner + kMore;

static_assert(kRunner["id"] == 0 && kRunner["lastname"] == 1 && kRunner["club_upper"] == 2);
static_assert(kRunner.Count() == 3 && kBoth.Count() == 4);
static_assert(kBoth["lastname"] == kRunner["lastname"] && kBoth["number"] == 3);

TEST(ColumnListTest, WritesTheSelectList) {
    EXPECT_EQ(kRunner.Sql(), "\"id\",r.\"lastname\",upper(r.club) AS club_upper");
    EXPECT_EQ(kBoth.Sql(), kRunner.Sql() + ",\"number\"");
    EXPECT_EQ(kBoth.Sql("v"), "v.\"id\",r.\"lastname\",upper(r.club) AS club_upper,v.\"number\"");
}

TEST(ColumnListTest, ReadsLandOnTheirColumns) {
    Database db(":memory:");
    db.Exec("CREATE TABLE \"Runner\" (\"id\" INTEGER, \"number\" INTEGER, \"lastname\" TEXT, \"club\" TEXT)");
    db.Exec("INSERT INTO \"Runner\" VALUES (4, 101, 'Tamm', 'Tartu OK')");
    Statement s = db.Prepare("SELECT " + kBoth.Sql() + " FROM \"Runner\" r");
    ASSERT_TRUE(s.Step());
    EXPECT_EQ(s.Int(kBoth["id"]), 4);
    EXPECT_EQ(s.Int(kBoth["number"]), 101);
    EXPECT_EQ(s.Text(kBoth["lastname"]), "Tamm");
    EXPECT_EQ(s.Text(kBoth["club_upper"]), "TARTU OK");
    // Each declared name is the name the engine gives the column.
    for (int i = 0; i < kBoth.Count(); ++i) EXPECT_EQ(s.ColumnIndex(s.ColumnName(i)), i);
    EXPECT_EQ(s.ColumnName(kBoth["club_upper"]), "club_upper");
}

}  // namespace
}  // namespace orv
