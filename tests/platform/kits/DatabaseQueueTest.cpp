/*
 * Checks the queue-wrapped database against a table `t` created fresh in each fixture. Values
 * bound through placeholders must come back unchanged, and a failing statement must return false
 * and keep its error message. A nested `inDatabase` call must be refused, and a queue whose file
 * could not be opened must still run its closures while every statement in them fails.
 * `Log::beginCapture` and `endCapture` bracket the failing calls so the test can count the lines
 * they log.
 */
#include "kits/DatabaseQueue.h"

#include <gtest/gtest.h>

#include "foundation/NSLog.h"
#include "foundation/Sandbox.h"

namespace {

class DatabaseQueueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = Sandbox::makeTemporaryRoot();
    queue = DatabaseQueue::databaseQueueWithPath(Sandbox::documentsDirectory() + "/test.db");
    queue->inDatabase([](Database& db) {
      // `ASSERT_TRUE` inside the closure only returns from the closure, so a failed CREATE marks
      // the test failed but does not stop `SetUp`.
      ASSERT_TRUE(db.executeUpdate("CREATE TABLE t(itemid text PRIMARY KEY, n integer, x real)"));
    });
  }
  void TearDown() override { FileUtil::removeItem(root); }
  std::string root;
  std::shared_ptr<DatabaseQueue> queue;
};

TEST_F(DatabaseQueueTest, BoundValuesRoundTripUnchangedIncludingQuotesAndSql) {
  // Quotes, a string shaped like an injected statement, non-ASCII text and an empty key all go
  // through `?` placeholders, so each must be stored and read back unchanged.
  const std::vector<std::string> ids = {"plain", "it's \"quoted\"", "1'); DROP TABLE t; --", "兰维", ""};
  queue->inDatabase([&](Database& db) {
    for (std::size_t i = 0; i < ids.size(); ++i) {
      EXPECT_TRUE(db.executeUpdate("INSERT INTO t(itemid, n, x) VALUES (?, ?, ?)",
                                   {ids[i], static_cast<long long>(i), 0.5 * static_cast<double>(i)}));
    }
  });
  queue->inDatabase([&](Database& db) {
    // `n` is the index into `ids`, so `ORDER BY n` gives the rows back in insertion order.
    auto rows = db.executeQuery("SELECT itemid, n, x FROM t ORDER BY n");
    ASSERT_TRUE(rows);
    std::size_t i = 0;
    while (rows->next()) {
      ASSERT_LT(i, ids.size());
      EXPECT_EQ(rows->stringForColumn("itemid"), ids[i]);
      EXPECT_EQ(rows->intForColumn("n"), static_cast<int>(i));
      EXPECT_DOUBLE_EQ(rows->doubleForColumn("x"), 0.5 * static_cast<double>(i));
      ++i;
    }
    EXPECT_EQ(i, ids.size());
    // Exactly one row matching `ids[2]` shows that the table was not dropped and that the text was
    // compared as a value.
    auto count = db.executeQuery("SELECT COUNT(*) AS count FROM t WHERE itemid = ?", {ids[2]});
    ASSERT_TRUE(count && count->next());
    EXPECT_EQ(count->intForColumn("count"), 1);
  });
}

TEST_F(DatabaseQueueTest, DuplicatePrimaryKeyFailsAndKeepsTheError) {
  queue->inDatabase([](Database& db) {
    EXPECT_TRUE(db.executeUpdate("INSERT INTO t(itemid) VALUES (?)", {std::string("a")}));
    Log::beginCapture();
    EXPECT_FALSE(db.executeUpdate("INSERT INTO t(itemid) VALUES (?)", {std::string("a")}));
    const auto lines = Log::endCapture();
    EXPECT_NE(db.lastErrorMessage().find("UNIQUE"), std::string::npos);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_FALSE(db.executeUpdate("INSERT INTO t(itemid) VALUES (?)", {}));  // wrong number of values
  });
}

TEST_F(DatabaseQueueTest, NestedUseIsRefusedInsteadOfDeadlocking) {
  bool innerRan = false;
  bool innerAnswer = true;
  Log::beginCapture();
  // The inner call runs inside the outer closure on the same queue. It must return false without
  // running its closure and log one line, instead of waiting on itself.
  queue->inDatabase([&](Database&) { innerAnswer = queue->inDatabase([&](Database&) { innerRan = true; }); });
  const auto lines = Log::endCapture();
  EXPECT_FALSE(innerRan);
  EXPECT_FALSE(innerAnswer);
  EXPECT_EQ(lines.size(), 1u);
  EXPECT_TRUE(queue->inDatabase([](Database&) {}));  // usable again afterwards
}

TEST_F(DatabaseQueueTest, AFailedOpenLeavesAQueueWhoseStatementsFail) {
  Log::beginCapture();
  // The parent folders do not exist, so opening fails, yet a queue is still returned.
  auto broken = DatabaseQueue::databaseQueueWithPath(root + "/missing/folder/x.db");
  bool ran = false;
  broken->inDatabase([&](Database& db) {
    ran = true;
    EXPECT_FALSE(db.executeUpdate("CREATE TABLE IF NOT EXISTS a(b)"));
    EXPECT_FALSE(db.executeQuery("SELECT 1"));
  });
  const auto lines = Log::endCapture();
  EXPECT_TRUE(ran);
  EXPECT_FALSE(broken->isOpen());
  // Three lines at least: room for the failed open and the two failed statements.
  EXPECT_GE(lines.size(), 3u);
}

}  // namespace
