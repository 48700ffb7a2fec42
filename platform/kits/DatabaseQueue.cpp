/*
 * Wraps SQLite. Database holds one connection in a shared_ptr whose deleter closes it, prepares
 * statements, binds SQLValue arguments by position, and records the last error code and message.
 * executeUpdate steps a statement to its end and finalizes it. executeQuery hands the prepared
 * statement to a ResultSet, which shares the connection so it stays open while rows are read. The
 * ResultSet finalizes its statement once exhausted, on an error, on close, or when destroyed.
 * DatabaseQueue owns a Database, opens it in its constructor, and runs callbacks against it,
 * refusing re-entrant calls with a flag.
 */
#include "kits/DatabaseQueue.h"

#include <sqlite3.h>

#include "foundation/NSLog.h"

// ---------------------------------------------------------------- ResultSet

ResultSet::ResultSet(std::shared_ptr<sqlite3> db, sqlite3_stmt* statement)
    : db_(std::move(db)), statement_(statement) {}

ResultSet::~ResultSet() { close(); }

void ResultSet::close() {
  // Nulling the pointer makes close() safe to call again, from next() and then from the
  // destructor.
  if (statement_) sqlite3_finalize(statement_);
  statement_ = nullptr;
}

bool ResultSet::next() {
  if (!statement_) return false;
  const int rc = sqlite3_step(statement_);
  if (rc == SQLITE_ROW) return true;
  // SQLITE_DONE is the normal end and is not logged. Either way the statement is closed, so later
  // calls return false without stepping.
  if (rc != SQLITE_DONE) NSLog(std::string("DB Error: ") + sqlite3_errmsg(db_.get()));
  close();
  return false;
}

// The search is case-insensitive and linear, and the first matching column wins when names repeat.
// It answers -1 for an absent column or once the statement is closed.
int ResultSet::columnIndex(const std::string& name) const {
  if (!statement_) return -1;
  const int count = sqlite3_column_count(statement_);
  for (int i = 0; i < count; ++i) {
    const char* column = sqlite3_column_name(statement_, i);
    if (column && sqlite3_stricmp(column, name.c_str()) == 0) return i;
  }
  return -1;
}

std::optional<std::string> ResultSet::optionalStringForColumn(const std::string& name) const {
  const int i = columnIndex(name);
  // SQL NULL reads as nothing, unlike an empty text. After the last row every column reads as
  // nothing, because columnIndex answers -1.
  if (i < 0 || sqlite3_column_type(statement_, i) == SQLITE_NULL) return std::nullopt;
  const auto* text = sqlite3_column_text(statement_, i);
  const int bytes = sqlite3_column_bytes(statement_, i);
  // Built with an explicit length, so embedded NUL bytes are kept.
  return std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(bytes));
}

std::string ResultSet::stringForColumn(const std::string& name) const {
  return optionalStringForColumn(name).value_or("");
}

long long ResultSet::longLongIntForColumn(const std::string& name) const {
  const int i = columnIndex(name);
  // An absent column reads 0; SQLite's own conversion also turns NULL into 0.
  return i < 0 ? 0 : sqlite3_column_int64(statement_, i);
}

int ResultSet::intForColumn(const std::string& name) const {
  const int i = columnIndex(name);
  return i < 0 ? 0 : sqlite3_column_int(statement_, i);
}

double ResultSet::doubleForColumn(const std::string& name) const {
  const int i = columnIndex(name);
  return i < 0 ? 0 : sqlite3_column_double(statement_, i);
}

// ---------------------------------------------------------------- Database

Database::Database(std::string path) : path_(std::move(path)) {}

Database::~Database() = default;

bool Database::open() {
  sqlite3* handle = nullptr;
  const int rc = sqlite3_open_v2(path_.c_str(), &handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) {
    lastErrorCode_ = rc;
    // A failed open can still allocate a handle, which carries the message and must be closed;
    // without a handle the message comes from the code.
    lastError_ = handle ? sqlite3_errmsg(handle) : sqlite3_errstr(rc);
    if (handle) sqlite3_close(handle);
    NSLog("DB Error: could not open " + path_ + ": " + lastError_);
    return false;
  }
  // With sqlite3_close_v2 the close waits for any unfinalized statements, and each ResultSet also
  // holds a share of the connection.
  db_ = std::shared_ptr<sqlite3>(handle, [](sqlite3* h) { sqlite3_close_v2(h); });
  // Another process (a second program on the same data, a person's sqlite3)
  // may hold the file a moment: a statement waits for it rather than failing.
  setBusyTimeout(kBusyTimeoutSeconds);
  return true;
}

void Database::setBusyTimeout(double seconds) {
  // Seconds become milliseconds, truncated: the default 2.0 gives 2000.
  if (db_) sqlite3_busy_timeout(db_.get(), static_cast<int>(seconds * 1000));
}

void Database::fail(const std::string& sql) {
  if (db_) {
    lastErrorCode_ = sqlite3_errcode(db_.get());
    lastError_ = sqlite3_errmsg(db_.get());
  } else {
    lastErrorCode_ = SQLITE_CANTOPEN;
    lastError_ = "database is not open";
  }
  NSLog("DB Error: " + std::to_string(lastErrorCode_) + " \"" + lastError_ + "\" in \"" + sql + "\"");
}

sqlite3_stmt* Database::prepare(const std::string& sql, const std::vector<SQLValue>& arguments) {
  if (!db_) {
    fail(sql);
    return nullptr;
  }
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db_.get(), sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
    fail(sql);
    return nullptr;
  }
  // The argument count must equal the statement's placeholder count. For example, "WHERE id = ?"
  // with two arguments is rejected before anything is bound.
  if (sqlite3_bind_parameter_count(statement) != static_cast<int>(arguments.size())) {
    sqlite3_finalize(statement);
    lastErrorCode_ = SQLITE_RANGE;
    lastError_ = "wrong number of bound values";
    NSLog("DB Error: " + lastError_ + " in \"" + sql + "\"");
    return nullptr;
  }
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    // SQLite numbers parameters from 1.
    const int index = static_cast<int>(i) + 1;
    const SQLValue& value = arguments[i];
    int rc = SQLITE_OK;
    if (std::holds_alternative<std::nullptr_t>(value)) {
      rc = sqlite3_bind_null(statement, index);
    } else if (const auto* n = std::get_if<long long>(&value)) {
      rc = sqlite3_bind_int64(statement, index, *n);
    } else if (const auto* d = std::get_if<double>(&value)) {
      rc = sqlite3_bind_double(statement, index, *d);
    } else {
      const auto& text = std::get<std::string>(value);
      // SQLITE_TRANSIENT makes SQLite copy the text, so the arguments need not outlive the
      // statement.
      rc = sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    }
    if (rc != SQLITE_OK) {
      fail(sql);
      sqlite3_finalize(statement);
      return nullptr;
    }
  }
  return statement;
}

bool Database::executeUpdate(const std::string& sql, const std::vector<SQLValue>& arguments) {
  sqlite3_stmt* statement = prepare(sql, arguments);
  if (!statement) return false;
  int rc;
  // Any rows a statement returns are stepped over and discarded.
  while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
  }
  const bool ok = rc == SQLITE_DONE;
  if (!ok) fail(sql);
  sqlite3_finalize(statement);
  // The last error is cleared only on success. A failed prepare or step leaves its code and
  // message in place.
  if (ok) {
    lastErrorCode_ = 0;
    lastError_.clear();
  }
  return ok;
}

std::unique_ptr<ResultSet> Database::executeQuery(const std::string& sql, const std::vector<SQLValue>& arguments) {
  sqlite3_stmt* statement = prepare(sql, arguments);
  if (!statement) return nullptr;
  // The ResultSet takes ownership of the statement and a share of the connection.
  return std::make_unique<ResultSet>(db_, statement);
}

// ---------------------------------------------------------------- DatabaseQueue

std::shared_ptr<DatabaseQueue> DatabaseQueue::databaseQueueWithPath(const std::string& path) {
  return std::make_shared<DatabaseQueue>(path);
}

// The result of open() is not checked here. A closed database makes every later prepare fail with
// SQLITE_CANTOPEN.
DatabaseQueue::DatabaseQueue(const std::string& path) : database_(path) { database_.open(); }

bool DatabaseQueue::inDatabase(const std::function<void(Database&)>& block) {
  // running_ is true only while a block runs, so a call made from inside the block lands here.
  if (running_) {
    NSLog("DatabaseQueue: a statement was run from inside another statement's callback; refused");
    return false;
  }
  if (!block) return true;
  running_ = true;
  // The guard clears the flag when the scope ends, including when the block throws.
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{running_};
  block(database_);
  return true;
}
