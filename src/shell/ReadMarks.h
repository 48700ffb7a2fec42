#pragma once

#include <optional>
#include <string>

// The read marks of the items the user opened (t_read), reached through the
// application's database queue: rows grey the titles of marked items, lists
// mark an item when it is opened.
namespace ReadMarks {

// Whether t_read holds the item's id (one count query). False without a
// delegate, a queue or an id, and when the query fails.
bool isMarked(const std::optional<std::string>& itemId);
// Writes the item's mark; false without a delegate, a queue or an id, and
// when the write fails.
bool mark(const std::optional<std::string>& itemId);

}  // namespace ReadMarks
