/*
 * Exercises a SQLite wrapper made of a connection opened on a file under the test root and
 * statements prepared with a list of bound values, then stepped row by row or run to completion.
 * The tests check three things. Each bound kind (64-bit integer, text holding a NUL, double, null)
 * must come back through the column readers. Bad SQL, too many values or a constraint failure must
 * be reported instead of run. A connection that cannot open must yield statements that never
 * prepare.
 */
#include "platform/foundation/SqliteConnection.h"
#include "platform/foundation/SqliteStatement.h"
#include "testkit/PlatformTest.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

namespace kestrova {
namespace {

class SqliteStatementTest : public test::PlatformTest {
 protected:
  std::filesystem::path file() const { return root() / "store.db"; }
};

TEST_F(SqliteStatementTest, EveryKindOfValueIsBoundAndReadBack) {
  SqliteConnection connection(file());
  ASSERT_TRUE(connection.isOpen());
  EXPECT_EQ(connection.openResult(), SQLITE_OK);
  ASSERT_TRUE(connection.execute("CREATE TABLE T (ID INTEGER PRIMARY KEY, N INTEGER, S TEXT, D DOUBLE, X TEXT)"));
  // A text with an embedded NUL and a quote must arrive whole: it is bound, not spliced.
  const std::string text("it's\0here", 9);
  ASSERT_TRUE(SqliteStatement(connection, "INSERT INTO T (N, S, D, X) VALUES (?, ?, ?, ?)",
                              {int64_t{1} << 40, text, 2.5, nullptr})
                  .run());

  SqliteStatement select(connection, "SELECT N, S, D, X, typeof(X) FROM T");
  ASSERT_TRUE(select.step());
  // 1 << 40 needs more than 32 bits, so getting it back intact shows the value was bound and read
  // as 64-bit.
  EXPECT_EQ(select.columnInt64(0), int64_t{1} << 40);
  EXPECT_EQ(select.columnText(1), std::optional<std::string_view>(text));
  EXPECT_DOUBLE_EQ(select.columnDouble(2), 2.5);
  // A SQL NULL reads as nullopt, not as an empty string, and typeof on the next column confirms
  // the stored value is really null.
  EXPECT_EQ(select.columnText(3), std::nullopt);
  EXPECT_EQ(select.columnText(4), std::optional<std::string_view>("null"));
  // reachedEnd only turns true after a step finds no further row, not as soon as the last row is
  // read.
  EXPECT_FALSE(select.reachedEnd());
  EXPECT_FALSE(select.step());
  EXPECT_TRUE(select.reachedEnd());
}

TEST_F(SqliteStatementTest, FailuresAreReportedNotRun) {
  SqliteConnection connection(file());
  ASSERT_TRUE(connection.execute("CREATE TABLE T (N INTEGER NOT NULL)"));

  SqliteStatement malformed(connection, "SELEC N FROM T");
  EXPECT_FALSE(malformed.isPrepared());
  EXPECT_FALSE(malformed.step());
  // A statement that never prepared reports no end either, so a failure can be told apart from an
  // empty result.
  EXPECT_FALSE(malformed.reachedEnd());

  // More values than the statement has places: nothing runs.
  EXPECT_FALSE(SqliteStatement(connection, "INSERT INTO T (N) VALUES (?)", {int64_t{1}, int64_t{2}}).isPrepared());
  // This statement prepares, but running it breaks NOT NULL, and the reason is then read from the
  // connection.
  EXPECT_FALSE(SqliteStatement(connection, "INSERT INTO T (N) VALUES (?)", {nullptr}).run());
  EXPECT_NE(connection.errorMessage().find("NOT NULL"), std::string::npos);

  SqliteStatement count(connection, "SELECT COUNT(*) FROM T");
  ASSERT_TRUE(count.step());
  // A count of zero shows that neither rejected insert left a row behind.
  EXPECT_EQ(count.columnInt(0), 0);
}

TEST_F(SqliteStatementTest, AFileThatCannotOpenGivesItsReasonAndNoStatement) {
  SqliteConnection connection(root() / "missing-folder" / "store.db");
  EXPECT_FALSE(connection.isOpen());
  EXPECT_EQ(connection.openResult(), SQLITE_CANTOPEN);
  EXPECT_EQ(connection.errorMessage(), "unable to open database file");
  EXPECT_FALSE(connection.execute("CREATE TABLE T (N INTEGER)"));

  SqliteStatement statement(connection, "SELECT 1");
  EXPECT_FALSE(statement.isPrepared());
  EXPECT_FALSE(statement.run());
}

}  // namespace
}  // namespace kestrova
