#include "portal/DRQDatabase.h"

#include "foundation/NSDate.h"
#include "foundation/NSDateFormatter.h"
#include "foundation/Sandbox.h"
#include "kits/DatabaseQueue.h"

namespace DRQDatabase {

std::string readTimeText(const NSDate& date) { return NSDateFormatter::format(date, kReadTimePattern); }
std::string collectTimeText(const NSDate& date) { return NSDateFormatter::format(date, kCollectTimePattern); }

std::string databasePath() { return FileUtil::join(Sandbox::documentsDirectory(), kFileName); }

namespace {
// Whether the last statement failed for want of one of the two tables: the
// start could not make them (another process held the file then).
bool tableMissing(Database& db) { return db.lastErrorMessage().rfind("no such table", 0) == 0; }

void createTables(Database& db) {
  db.executeUpdate(kCreateCollectionTable);
  db.executeUpdate(kCreateReadTable);
}

// Runs the statement; where its table is missing, makes the tables and runs
// it once more. For the statements that add a row: a read, or a delete, of a
// table not there fails as before.
template <typename Statement>
auto withTables(Database& db, Statement statement) {
  auto result = statement();
  if (!result && tableMissing(db)) {
    createTables(db);
    result = statement();
  }
  return result;
}

bool countIsPositive(Database& db, const char* sql, const std::string& itemId) {
  auto rows = db.executeQuery(sql, {itemId});
  if (!rows || !rows->next()) return false;
  return rows->longLongIntForColumn("count") >= 1;
}
}  // namespace

bool insertReadMark(Database& db, const std::string& itemId) {
  return withTables(db, [&] { return db.executeUpdate(kInsertRead, {itemId, readTimeText(NSDate::date())}); });
}

bool isRead(Database& db, const std::string& itemId) { return countIsPositive(db, kCountRead, itemId); }

bool isCollected(Database& db, const std::string& itemId) { return countIsPositive(db, kCountCollection, itemId); }

bool insertCollection(Database& db, const std::string& itemId, long long itemType, const std::string& itemName,
                      const std::string& picUrl) {
  return withTables(db, [&] {
    return db.executeUpdate(kInsertCollection, {itemId, itemType, itemName, picUrl, collectTimeText(NSDate::date())});
  });
}

bool deleteCollection(Database& db, const std::string& itemId) { return db.executeUpdate(kDeleteCollection, {itemId}); }

std::optional<std::vector<CollectionRow>> collectionsOfType(Database& db, long long itemType) {
  auto rows = db.executeQuery(kCollectionsOfType, {itemType});
  if (!rows) return std::nullopt;
  std::vector<CollectionRow> list;
  while (rows->next()) {
    list.push_back({rows->stringForColumn("itemid"), rows->longLongIntForColumn("itemtype"),
                    rows->stringForColumn("itemname"), rows->stringForColumn("picurl"),
                    rows->stringForColumn("collecttime")});
  }
  return list;
}

}  // namespace DRQDatabase
