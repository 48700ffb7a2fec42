#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// A value bound to a statement parameter.
using SQLValue = std::variant<std::nullptr_t, long long, double, std::string>;

// The rows of one query; stepped with next(), read by column name.
class ResultSet {
 public:
  ResultSet(std::shared_ptr<sqlite3> db, sqlite3_stmt* statement);
  ~ResultSet();
  ResultSet(const ResultSet&) = delete;
  ResultSet& operator=(const ResultSet&) = delete;

  // Moves to the next row; false after the last one (or on an error).
  bool next();
  // Column readers of the current row; a missing column reads as empty or 0.
  std::string stringForColumn(const std::string& name) const;
  std::optional<std::string> optionalStringForColumn(const std::string& name) const;
  long long longLongIntForColumn(const std::string& name) const;
  int intForColumn(const std::string& name) const;
  double doubleForColumn(const std::string& name) const;
  // Finishes the statement; further next() answer false.
  void close();

 private:
  int columnIndex(const std::string& name) const;
  std::shared_ptr<sqlite3> db_;
  sqlite3_stmt* statement_;
};

// An open SQLite database. Values are only ever bound as parameters.
class Database {
 public:
  explicit Database(std::string path);
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // How long a statement waits for another connection's lock on the file
  // before it fails with "database is locked".
  static constexpr double kBusyTimeoutSeconds = 2.0;

  // Opens the file (made when missing); false and logged on failure.
  bool open();
  // Changes how long statements wait for another connection's lock.
  void setBusyTimeout(double seconds);
  bool isOpen() const { return static_cast<bool>(db_); }
  const std::string& path() const { return path_; }

  // Runs a statement that returns no rows; answers success.
  bool executeUpdate(const std::string& sql, const std::vector<SQLValue>& arguments = {});
  // Runs a query; nothing on failure (the error is kept and logged).
  std::unique_ptr<ResultSet> executeQuery(const std::string& sql, const std::vector<SQLValue>& arguments = {});

  std::string lastErrorMessage() const { return lastError_; }

 private:
  sqlite3_stmt* prepare(const std::string& sql, const std::vector<SQLValue>& arguments);
  void fail(const std::string& sql);

  std::string path_;
  std::shared_ptr<sqlite3> db_;
  std::string lastError_;
  int lastErrorCode_ = 0;
};

// A serial queue on one database: callbacks run one at a time, synchronously,
// on the caller's thread. A callback that asks the queue again is refused and
// logged instead of deadlocking.
class DatabaseQueue {
 public:
  // Opens the database at path; a failed open leaves a queue whose statements
  // fail and are logged.
  static std::shared_ptr<DatabaseQueue> databaseQueueWithPath(const std::string& path);
  explicit DatabaseQueue(const std::string& path);

  // Runs block with the open database; answers false when refused.
  bool inDatabase(const std::function<void(Database&)>& block);
  const std::string& path() const { return database_.path(); }
  bool isOpen() const { return database_.isOpen(); }

 private:
  Database database_;
  bool running_ = false;
};
