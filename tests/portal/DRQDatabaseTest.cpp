/*
 * Exercises DRQDatabase's read marks and favourites against a real SQLite file reached through a
 * DatabaseQueue. Before each test the fixture opens a queue on DRQDatabase::databasePath() and
 * creates both tables, and each test then runs its statements inside queue->inDatabase. The tests
 * check that marks and favourites are stored once per id, that awkward ids round-trip, the
 * newest-first order, the two time text patterns, failure on a queue that cannot open, and
 * recovery when another connection holds the file locked. Calls that are expected to fail and log
 * are wrapped in Log::beginCapture/endCapture.
 */
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/NSDate.h"
#include "foundation/NSLog.h"
#include "kits/DatabaseQueue.h"
#include "portal/DRQDatabase.h"
#include "support/OrbentaTest.h"

namespace {

class DRQDatabaseTest : public OrbentaTest {
 protected:
  // An ASSERT inside the lambda only returns from the lambda, so a failed create is reported but
  // the test body still runs.
  void SetUp() override {
    OrbentaTest::SetUp();
    queue = DatabaseQueue::databaseQueueWithPath(DRQDatabase::databasePath());
    queue->inDatabase([](Database& db) {
      ASSERT_TRUE(db.executeUpdate(DRQDatabase::kCreateCollectionTable));
      ASSERT_TRUE(db.executeUpdate(DRQDatabase::kCreateReadTable));
    });
  }
  // Connection used by most tests; tests that need a competing connection open their own Database
  // or queue on the same path.
  std::shared_ptr<DatabaseQueue> queue;
};

// A mark is stored once per id, lookups match the whole id, and the stored read time uses the
// 12-hour pattern.
TEST_F(DRQDatabaseTest, ReadMarksInsertOnceAndCount) {
  queue->inDatabase([](Database& db) {
    EXPECT_FALSE(DRQDatabase::isRead(db, "100"));
    EXPECT_TRUE(DRQDatabase::insertReadMark(db, "100"));
    EXPECT_TRUE(DRQDatabase::isRead(db, "100"));
    Log::beginCapture();
    EXPECT_FALSE(DRQDatabase::insertReadMark(db, "100"));  // already marked: "not done"
    Log::endCapture();
    EXPECT_FALSE(DRQDatabase::isRead(db, "1000"));
    // Reads the raw column with a bound parameter, without going through DRQDatabase, to see the
    // exact stored text.
    auto rows = db.executeQuery("SELECT readtime FROM t_read WHERE itemid=?", {std::string("100")});
    ASSERT_TRUE(rows && rows->next());
    const std::string time = rows->stringForColumn("readtime");
    // "yyyy-MM-dd hh:mm:ss": the hour on the 12-hour clock, no day-half mark.
    ASSERT_EQ(time.size(), 19u);
    // Characters 11 and 12 hold the hour. On a 12-hour clock it lies in 1..12, so a mark written
    // at 13:05 is stored as 01 and one at 00:30 as 12.
    const int hour = std::stoi(time.substr(11, 2));
    EXPECT_GE(hour, 1);
    EXPECT_LE(hour, 12);
  });
}

TEST_F(DRQDatabaseTest, IdsWithQuotesAndSQLRoundTripUnchanged) {
  // Quotes, an injection-shaped id, non-ASCII text and SQL wildcards must all be stored and found
  // again byte for byte.
  const std::vector<std::string> ids = {"it's", "\"quoted\"", "1'); DROP TABLE t_read;--", "中文 id", "%_"};
  queue->inDatabase([&](Database& db) {
    for (const auto& id : ids) {
      SCOPED_TRACE(id);
      EXPECT_TRUE(DRQDatabase::insertReadMark(db, id));
      EXPECT_TRUE(DRQDatabase::isRead(db, id));
      EXPECT_TRUE(DRQDatabase::insertCollection(db, id, 1, "名字 '" + id, "http://p/" + id));
      EXPECT_TRUE(DRQDatabase::isCollected(db, id));
    }
    auto rows = DRQDatabase::collectionsOfType(db, 1);
    ASSERT_TRUE(rows);
    // All five ids went in as type 1, and each name and picture URL still ends with its own id, so
    // nothing was cut or altered.
    ASSERT_EQ(rows->size(), ids.size());
    for (const auto& row : *rows) {
      EXPECT_EQ(row.itemname, "名字 '" + row.itemid);
      EXPECT_EQ(row.picurl, "http://p/" + row.itemid);
    }
    // An exact match is required: neither the id that begins with 1 nor the wildcard id may count
    // as a mark for 1.
    EXPECT_FALSE(DRQDatabase::isRead(db, "1"));
  });
}

TEST_F(DRQDatabaseTest, FavouritesByTypeNewestFirstAndDelete) {
  queue->inDatabase([](Database& db) {
    // Rows written at known times, on both sides of noon.
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"a", "2024-05-01 09:00:00"}, {"b", "2024-05-01 13:00:00"}, {"c", "2024-05-02 08:00:00"}};
    // Goes through the raw insert statement so that the collect time can be chosen; its parameters
    // are id, type, name, picture URL and time, in that order.
    for (auto& [id, time] : rows) {
      ASSERT_TRUE(
          db.executeUpdate(DRQDatabase::kInsertCollection, {id, 0LL, std::string("n") + id, std::string(""), time}));
    }
    ASSERT_TRUE(DRQDatabase::insertCollection(db, "v", 1, "video", ""));
    Log::beginCapture();
    // A second favourite for an id that is already stored is refused even with another type and
    // name.
    EXPECT_FALSE(DRQDatabase::insertCollection(db, "a", 0, "again", ""));
    Log::endCapture();

    auto news = DRQDatabase::collectionsOfType(db, 0);
    ASSERT_TRUE(news);
    std::vector<std::string> order;
    for (auto& row : *news) order.push_back(row.itemid);
    // Newest first gives c, b, a. If b's 13:00 were written on a 12-hour clock as 01:00, it would
    // sort below a's 09:00 as text and the order would break.
    EXPECT_EQ(order, (std::vector<std::string>{"c", "b", "a"}));
    auto videos = DRQDatabase::collectionsOfType(db, 1);
    ASSERT_EQ(videos->size(), 1u);
    EXPECT_EQ(videos->front().itemtype, 1);
    // Written with the current time in the favourites' pattern.
    EXPECT_EQ(videos->front().collecttime.size(), 19u);
    // Only the first ten characters, the day, are compared, because the insert and this call fall
    // at different seconds.
    EXPECT_EQ(videos->front().collecttime.substr(0, 10), DRQDatabase::collectTimeText(NSDate::date()).substr(0, 10));

    EXPECT_TRUE(DRQDatabase::deleteCollection(db, "b"));
    EXPECT_FALSE(DRQDatabase::isCollected(db, "b"));
    EXPECT_TRUE(DRQDatabase::isCollected(db, "a"));
  });
}

// Formats one instant in both patterns: everything except the two hour digits must agree, and the
// read hour is the collect hour on a 12-hour clock.
TEST_F(DRQDatabaseTest, TimePatternsDifferOnlyInTheHourClock) {
  // 2024-05-01 13:05:09 in the default zone, whatever it is.
  const NSDate afternoon = NSDate::dateWithTimeIntervalSince1970(1714568709);
  const std::string read = DRQDatabase::readTimeText(afternoon);
  const std::string collect = DRQDatabase::collectTimeText(afternoon);
  ASSERT_EQ(read.size(), 19u);
  ASSERT_EQ(collect.size(), 19u);
  EXPECT_EQ(read.substr(0, 11), collect.substr(0, 11));
  EXPECT_EQ(read.substr(13), collect.substr(13));
  const int hour24 = std::stoi(collect.substr(11, 2));
  const int hour12 = std::stoi(read.substr(11, 2));
  // For example, 13 becomes 1, while 0 and 12 both become 12.
  EXPECT_EQ(hour12, hour24 % 12 == 0 ? 12 : hour24 % 12);
}

// The queue cannot open a file in folders that do not exist; every statement and helper must then
// report failure, and at least one line is logged.
TEST_F(DRQDatabaseTest, StatementsOnAQueueThatCouldNotOpenFail) {
  Log::beginCapture();
  auto broken = DatabaseQueue::databaseQueueWithPath(sandboxRoot + "/no/such/folder/drq.db");
  broken->inDatabase([](Database& db) {
    EXPECT_FALSE(db.executeUpdate(DRQDatabase::kCreateReadTable));
    EXPECT_FALSE(DRQDatabase::insertReadMark(db, "1"));
    EXPECT_FALSE(DRQDatabase::isRead(db, "1"));
    // When the query cannot run, this returns a value that tests false, not a list.
    EXPECT_FALSE(DRQDatabase::collectionsOfType(db, 0));
  });
  EXPECT_FALSE(Log::endCapture().empty());
}

// Another connection (a second program on the same data, a person's sqlite3)
// holds a new database file locked while the application starts, so the
// tables cannot be made then. Once it lets go, the first statements make
// them: the next favourite and read mark are kept.
TEST_F(DRQDatabaseTest, AFavouriteAfterALockHeldAtTheStartIsKept) {
  struct Case {
    const char* name;
    std::vector<const char*> whileHeld;  // then released with the last
  };
  // In the last case the other connection creates the read table itself, so after the release one
  // table exists and the other is still missing.
  const Case cases[] = {
      {"an exclusive transaction let go", {"BEGIN EXCLUSIVE", "ROLLBACK"}},
      {"a write transaction let go", {"BEGIN IMMEDIATE", "CREATE TABLE other(x)", "ROLLBACK"}},
      {"the other made one table", {"BEGIN EXCLUSIVE", DRQDatabase::kCreateReadTable, "COMMIT"}},
  };
  int file = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh file for each case, so tables made in an earlier case cannot hide a failure.
    const std::string path = sandboxRoot + "/Documents/locked" + std::to_string(++file) + ".db";
    Database other(path);
    ASSERT_TRUE(other.open());
    // Runs every statement except the last, which leaves the lock held.
    for (std::size_t i = 0; i + 1 < c.whileHeld.size(); ++i) ASSERT_TRUE(other.executeUpdate(c.whileHeld[i]));
    auto started = DatabaseQueue::databaseQueueWithPath(path);
    Log::beginCapture();
    started->inDatabase([](Database& db) {
      db.setBusyTimeout(0.01);  // the lock outlasts the wait
      // Both creates fail, so the application starts with no tables of its own.
      EXPECT_FALSE(db.executeUpdate(DRQDatabase::kCreateCollectionTable));
      EXPECT_FALSE(db.executeUpdate(DRQDatabase::kCreateReadTable));
    });
    Log::endCapture();
    // Once the lock is released, the helpers alone must bring the missing tables into being for
    // the calls below to succeed.
    ASSERT_TRUE(other.executeUpdate(c.whileHeld.back()));
    started->inDatabase([](Database& db) {
      // The first lookup runs against a file that may still lack the table, and it must answer
      // "not collected".
      EXPECT_FALSE(DRQDatabase::isCollected(db, "7"));
      EXPECT_TRUE(DRQDatabase::insertCollection(db, "7", 1, "文章", "http://p/7.jpg"));
      EXPECT_TRUE(DRQDatabase::isCollected(db, "7"));
      EXPECT_TRUE(DRQDatabase::insertReadMark(db, "7"));
      EXPECT_TRUE(DRQDatabase::isRead(db, "7"));
      auto rows = DRQDatabase::collectionsOfType(db, 1);
      ASSERT_TRUE(rows);
      ASSERT_EQ(rows->size(), 1u);
      EXPECT_EQ(rows->front().itemname, "文章");
      EXPECT_TRUE(DRQDatabase::deleteCollection(db, "7"));
      EXPECT_FALSE(DRQDatabase::isCollected(db, "7"));
    });
  }
}

// The scheduling state of a thread of this process ('R' running, 'S'
// sleeping...); 0 when it cannot be read.
char threadState(pid_t thread) {
  // Linux's per-thread stat line reads "tid (name) state ..."; the name may itself contain ')', so
  // the last one is searched for.
  std::ifstream stat("/proc/self/task/" + std::to_string(thread) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const auto close = text.rfind(')');
  // close + 2 skips the ')' and the space, so "12 (x) S 1" yields 'S'. The function returns 0 when
  // the file is empty, unreadable or ends before the state letter.
  return close != std::string::npos && close + 2 < text.size() ? text[close + 2] : 0;
}

// A lock another connection holds for a moment is waited out: a favourite
// asked for meanwhile is kept once the lock goes. The lock goes once the
// favourite's thread sleeps waiting for it (or has given up).
TEST_F(DRQDatabaseTest, AShortLockIsWaitedOut) {
  Database other(DRQDatabase::databasePath());
  ASSERT_TRUE(other.open());
  ASSERT_TRUE(other.executeUpdate("BEGIN EXCLUSIVE"));
  // Holds the Linux thread id of the worker once it is inside the queue; 0 means it has not got
  // there yet.
  std::atomic<pid_t> asking{0};
  std::atomic<bool> answered{false};
  // Written by the worker and read only after join, which orders the two accesses.
  bool kept = false;
  Log::beginCapture();
  std::thread favourite([&] {
    // A separate queue and connection on the same file, so the insert runs into the exclusive lock
    // that other holds.
    auto queue = DatabaseQueue::databaseQueueWithPath(DRQDatabase::databasePath());
    queue->inDatabase([&](Database& db) {
      asking = gettid();
      kept = DRQDatabase::insertCollection(db, "8", 1, "文章", "http://p/8.jpg");
    });
    answered = true;
  });
  while (!answered && (asking == 0 || threadState(asking) != 'S')) std::this_thread::yield();
  // Ends the exclusive transaction; the pending insert must then succeed within its busy wait.
  ASSERT_TRUE(other.executeUpdate("COMMIT"));
  favourite.join();
  Log::endCapture();
  EXPECT_TRUE(kept);
  // Checks through the fixture's own connection that the favourite was really committed.
  queue->inDatabase([](Database& db) { EXPECT_TRUE(DRQDatabase::isCollected(db, "8")); });
}

}  // namespace
