#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

class Database;
class DatabaseQueue;
class NSDate;

// The local database "drq.db" that the whole application shares: its file
// name, the two tables and every statement run against them. Statements
// take their values as bound parameters only. Run them inside a callback of
// AppDelegate's dbqueue, from the main thread.
namespace DRQDatabase {

inline constexpr const char* kFileName = "drq.db";

inline constexpr const char* kCreateCollectionTable =
    "CREATE TABLE IF NOT EXISTS t_collection(itemid text PRIMARY KEY,itemtype integer,itemname text,picurl "
    "text,collecttime text)";
inline constexpr const char* kCreateReadTable =
    "CREATE TABLE IF NOT EXISTS t_read(itemid text PRIMARY KEY,readtime text)";

// Read marks. Bound: itemid, readtime.
inline constexpr const char* kInsertRead = "INSERT INTO t_read(itemid,readtime) VALUES(?,?)";
// Bound: itemid. One row, column "count".
inline constexpr const char* kCountRead = "SELECT count(*) AS count FROM t_read WHERE itemid=?";

// Favourites. Bound: itemid.
inline constexpr const char* kCountCollection = "SELECT count(*) AS count FROM t_collection WHERE itemid=?";
// Bound: itemid, itemtype, itemname, picurl, collecttime.
inline constexpr const char* kInsertCollection =
    "INSERT INTO t_collection(itemid,itemtype,itemname,picurl,collecttime) VALUES(?,?,?,?,?)";
// Bound: itemid.
inline constexpr const char* kDeleteCollection = "DELETE FROM t_collection WHERE itemid=?";
// Bound: itemtype. Newest first by the collecttime text.
inline constexpr const char* kCollectionsOfType =
    "SELECT itemid,itemtype,itemname,picurl,collecttime FROM t_collection WHERE itemtype=? ORDER BY collecttime "
    "DESC";

// Time patterns: readtime keeps the 12-hour clock without a day-half mark;
// collecttime is written on the 24-hour clock so that the favourites sort
// newest first by their text.
inline constexpr const char* kReadTimePattern = "yyyy-MM-dd hh:mm:ss";
inline constexpr const char* kCollectTimePattern = "yyyy-MM-dd HH:mm:ss";

std::string readTimeText(const NSDate& date);
std::string collectTimeText(const NSDate& date);

// The path of "drq.db" in the Documents folder.
std::string databasePath();

// One favourite row.
struct CollectionRow {
  std::string itemid;
  long long itemtype = 0;
  std::string itemname;
  std::string picurl;
  std::string collecttime;
};

// --- The statements, run on an open database ---
// The two inserts make the tables first where they find them missing (the
// start could not make them: another process held the file then).
// Inserts the read mark with the current time; false when not done (among
// others, an id already marked).
bool insertReadMark(Database& db, const std::string& itemId);
// Whether t_read holds the id (false when the query fails).
bool isRead(Database& db, const std::string& itemId);
// Whether t_collection holds the id (false when the query fails).
bool isCollected(Database& db, const std::string& itemId);
// Inserts a favourite with the current time; false when not done.
bool insertCollection(Database& db, const std::string& itemId, long long itemType, const std::string& itemName,
                      const std::string& picUrl);
bool deleteCollection(Database& db, const std::string& itemId);
// The favourites of a type, newest first; nothing when the query fails.
std::optional<std::vector<CollectionRow>> collectionsOfType(Database& db, long long itemType);

}  // namespace DRQDatabase
