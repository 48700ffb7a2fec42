#include "shell/ReadMarks.h"

#include "kits/DatabaseQueue.h"
#include "portal/DRQDatabase.h"
#include "shell/AppDelegate.h"

namespace {

// Runs the statement on the item's id in the application's database queue;
// false without a delegate, a queue or an id.
bool onApplicationDatabase(const std::optional<std::string>& itemId, bool (*statement)(Database&, const std::string&)) {
  auto app = itemId ? AppDelegate::sharedDelegate() : nullptr;
  auto queue = app ? app->dbqueue() : nullptr;
  if (!queue) return false;
  bool answer = false;
  queue->inDatabase([&](Database& db) { answer = statement(db, *itemId); });
  return answer;
}

}  // namespace

bool ReadMarks::isMarked(const std::optional<std::string>& itemId) {
  return onApplicationDatabase(itemId, DRQDatabase::isRead);
}

bool ReadMarks::mark(const std::optional<std::string>& itemId) {
  return onApplicationDatabase(itemId, DRQDatabase::insertReadMark);
}
