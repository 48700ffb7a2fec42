#include "shell/ReadMarks.h"

#include "kits/DatabaseQueue.h"
#include "portal/DRQDatabase.h"
#include "shell/AppDelegate.h"

namespace {

std::shared_ptr<DatabaseQueue> applicationQueue() {
  auto app = AppDelegate::sharedDelegate();
  return app ? app->dbqueue() : nullptr;
}

}  // namespace

bool ReadMarks::isMarked(const std::optional<std::string>& itemId) {
  auto queue = itemId ? applicationQueue() : nullptr;
  if (!queue) return false;
  bool marked = false;
  queue->inDatabase([&](Database& db) { marked = DRQDatabase::isRead(db, *itemId); });
  return marked;
}

bool ReadMarks::mark(const std::optional<std::string>& itemId) {
  auto queue = itemId ? applicationQueue() : nullptr;
  if (!queue) return false;
  bool inserted = false;
  queue->inDatabase([&](Database& db) { inserted = DRQDatabase::insertReadMark(db, *itemId); });
  return inserted;
}
