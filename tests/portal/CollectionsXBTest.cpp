// Nil-safe collection reads and changes, and the log utility.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "foundation/NSLog.h"
#include "portal/NSArray+XB.h"
#include "portal/NSDictionary+XB.h"
#include "portal/NSMutableArray+XB.h"
#include "portal/NSMutableDictionary+XB.h"
#include "portal/RUVKModel.h"
#include "portal/XBLogUtil.h"

namespace {

using nlohmann::json;

// Builds a record whose mid is the given text. Each call makes a new object, so two records with
// the same mid are equal in value but not identical.
std::shared_ptr<RUVKModel> record(const char* mid) {
  auto r = std::make_shared<RUVKModel>();
  r->mid = mid;
  return r;
}

// Turns a list of records into their mid values, with "-" for a record that has none, so that list
// orders compare as plain strings.
std::vector<std::string> ids(const std::vector<std::shared_ptr<RUVKModel>>& list) {
  std::vector<std::string> out;
  for (const auto& r : list) out.push_back(r->mid.value_or("-"));
  return out;
}

TEST(CollectionsXBTest, ReadsPastTheEndOrOfNullAnswerNothing) {
  const std::vector<std::string> letters = {"A", "B", "C"};
  // Index 2 is the last of three letters and is answered. Index 3 is one past the end and gives
  // nullopt instead of throwing.
  EXPECT_EQ(NSArray_XB::objectOrNilAtIndex(letters, 2), "C");
  EXPECT_EQ(NSArray_XB::objectOrNilAtIndex(letters, 3), std::nullopt);
  EXPECT_EQ(NSArray_XB::firstObject(std::vector<std::string>{}), std::nullopt);
  const std::vector<std::shared_ptr<RUVKModel>> records = {record("1"), record("2")};
  EXPECT_EQ(NSArray_XB::objectOrNilAtIndex(records, 1), records[1]);
  // Casting -1 to size_t gives the largest possible index, far past the end, so the read answers
  // nullptr instead of wrapping around to the last element.
  EXPECT_EQ(NSArray_XB::objectOrNilAtIndex(records, static_cast<std::size_t>(-1)), nullptr);

  const json reply = json::parse(R"({"list":[{"id":1},null],"msg":null,"count":0})");
  // A key holding JSON null is treated like a missing key. The present 0 in "count" is still
  // returned, so a falsy value is not mistaken for absence.
  EXPECT_EQ(NSDictionary_XB::objectOrNilForKey(reply, "msg"), nullptr);
  EXPECT_EQ(NSDictionary_XB::objectOrNilForKey(reply, "missing"), nullptr);
  EXPECT_EQ(*NSDictionary_XB::objectOrNilForKey(reply, "count"), 0);
  // For the null "msg" the space and zero variants substitute " " and "0". For the present "count"
  // the zero variant returns the stored number 0 itself, not the text "0".
  EXPECT_EQ(NSDictionary_XB::objectOrSpaceStrForKey(reply, "msg"), " ");
  EXPECT_EQ(NSDictionary_XB::objectOrZeroStrForKey(reply, "msg"), "0");
  EXPECT_EQ(NSDictionary_XB::objectOrZeroStrForKey(reply, "count"), 0);
  const json& list = reply["list"];
  EXPECT_NE(NSArray_XB::objectOrNilAtIndex(list, 0), nullptr);
  // The list's second element is JSON null, so it answers nullptr just as index 2 does, which is
  // past its end.
  EXPECT_EQ(NSArray_XB::objectOrNilAtIndex(list, 1), nullptr);
  EXPECT_EQ(NSArray_XB::objectOrNilAtIndex(list, 2), nullptr);
  EXPECT_EQ(NSArray_XB::objectOrNilAtIndex(reply, 0), nullptr);  // not an array

  const std::map<std::string, std::string> params = {{"uid", "7"}};
  // On a std::map the read returns a pointer to the stored value, which is why the next line
  // dereferences it only after this non-null assert.
  ASSERT_NE(NSDictionary_XB::objectOrNilForKey(params, "uid"), nullptr);
  EXPECT_EQ(*NSDictionary_XB::objectOrNilForKey(params, "uid"), "7");
  EXPECT_EQ(NSDictionary_XB::objectOrNilForKey(params, "id"), nullptr);
}

TEST(CollectionsXBTest, NilSafeStoresChangeNothingForAbsentValues) {
  std::map<std::string, std::string> params = {{"lmid", "1"}};
  std::optional<std::string> absent;
  // An absent value leaves the existing "lmid" untouched and an absent key stores nothing, so only
  // the third call changes the map.
  NSMutableDictionary_XB::setObject_forKeyIfNotNil(params, absent, "lmid");
  NSMutableDictionary_XB::setObject_forKeyIfNotNil(params, "5", absent);
  NSMutableDictionary_XB::setObject_forKeyIfNotNil(params, "7", "id");
  EXPECT_EQ(params, (std::map<std::string, std::string>{{"id", "7"}, {"lmid", "1"}}));
  // Removing with an absent key does nothing. Removing "lmid" leaves only the "id" entry added
  // above.
  NSMutableDictionary_XB::removeObjectForKeyIfNotNil(params, absent);
  NSMutableDictionary_XB::removeObjectForKeyIfNotNil(params, "lmid");
  EXPECT_EQ(params, (std::map<std::string, std::string>{{"id", "7"}}));

  json dictionary = {{"a", 1}};
  const json two = 2;
  // For JSON the value is passed by pointer. A null pointer leaves "a" at 1 instead of overwriting
  // it.
  NSMutableDictionary_XB::setObject_forKeyIfNotNil(dictionary, nullptr, "a");
  NSMutableDictionary_XB::setObject_forKeyIfNotNil(dictionary, &two, "b");
  EXPECT_EQ(dictionary, (json{{"a", 1}, {"b", 2}}));

  std::vector<std::shared_ptr<RUVKModel>> records;
  // Adding nullptr returns nullptr and leaves the list empty. A real record is returned as the
  // added element, which here sits at index 0.
  EXPECT_EQ(NSMutableArray_XB::addObjectIfNotNil(records, nullptr), nullptr);
  auto added = NSMutableArray_XB::addObjectIfNotNil(records, record("1"));
  EXPECT_EQ(added, records.at(0));
  // A default-constructed json is null. The first real add turns it into an array holding 2.
  json array;
  EXPECT_EQ(NSMutableArray_XB::addObjectIfNotNil(array, nullptr), nullptr);
  EXPECT_NE(NSMutableArray_XB::addObjectIfNotNil(array, &two), nullptr);
  EXPECT_EQ(array, json::array({2}));
}

TEST(CollectionsXBTest, ArrayChanges) {
  auto a = record("A"), b = record("B"), c = record("C");
  // Each case names a change, the mids the list starts with, and the mids expected after the
  // change.
  struct Case {
    const char* name;
    std::function<void(std::vector<std::shared_ptr<RUVKModel>>&)> change;
    std::vector<std::string> start;
    std::vector<std::string> expected;
  };
  auto fromIds = [](const std::vector<std::string>& names) {
    std::vector<std::shared_ptr<RUVKModel>> list;
    for (const auto& n : names) list.push_back(record(n.c_str()));
    return list;
  };
  // Insert accepts indexes up to the count, so 3 on three items appends D while 4 is refused.
  // Moving A from 0 to 2 yields B, C, A and returns the moved record. A move to the same index or
  // past the end answers nullptr and changes nothing.
  const Case cases[] = {
      {"insert at the count appends",
       [&](auto& l) { EXPECT_NE(NSMutableArray_XB::insertObject_atIndexIfNotNil(l, record("D"), 3), nullptr); },
       {"A", "B", "C"},
       {"A", "B", "C", "D"}},
      {"insert past the count does nothing",
       [&](auto& l) { EXPECT_EQ(NSMutableArray_XB::insertObject_atIndexIfNotNil(l, record("D"), 4), nullptr); },
       {"A", "B", "C"},
       {"A", "B", "C"}},
      {"move from 0 to 2",
       [&](auto& l) { EXPECT_EQ(NSMutableArray_XB::moveObjectAtIndex_toIndex(l, 0, 2)->mid, "A"); },
       {"A", "B", "C"},
       {"B", "C", "A"}},
      {"move to the same index does nothing",
       [&](auto& l) { EXPECT_EQ(NSMutableArray_XB::moveObjectAtIndex_toIndex(l, 1, 1), nullptr); },
       {"A", "B", "C"},
       {"A", "B", "C"}},
      {"move past the end does nothing",
       [&](auto& l) { EXPECT_EQ(NSMutableArray_XB::moveObjectAtIndex_toIndex(l, 0, 3), nullptr); },
       {"A", "B", "C"},
       {"A", "B", "C"}},
      {"unequal keeps the first of each",
       [&](auto& l) { NSMutableArray_XB::unequal(l); },
       {"A", "B", "A", "C", "B"},
       {"A", "B", "C"}},
      {"reverse of five",
       [&](auto& l) { NSMutableArray_XB::reverse(l); },
       {"1", "2", "3", "4", "5"},
       {"5", "4", "3", "2", "1"}},
      {"remove first", [&](auto& l) { NSMutableArray_XB::removeFirstObject(l); }, {"A", "B"}, {"B"}},
      {"remove first of nothing", [&](auto& l) { NSMutableArray_XB::removeFirstObject(l); }, {}, {}},
      {"add unequal skips an equal record",
       [&](auto& l) { EXPECT_EQ(NSMutableArray_XB::addUnequalObjectIfNotNil(l, record("A")), nullptr); },
       {"A"},
       {"A"}},
      {"add unidentical adds an equal but other record",
       [&](auto& l) { EXPECT_NE(NSMutableArray_XB::addUnidenticalObjectIfNotNil(l, record("A")), nullptr); },
       {"A"},
       {"A", "A"}},
  };
  // Every case rebuilds its list from its start mids, so one case's change cannot leak into the
  // next.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto list = fromIds(c.start);
    c.change(list);
    EXPECT_EQ(ids(list), c.expected);
  }

  // Identity against equality; stack and queue.
  std::vector<std::shared_ptr<RUVKModel>> list = {a, b, a, c};
  // unidentical drops the second copy of the same pointer a. The table's unequal case, by
  // contrast, drops separately built records that only share a mid.
  NSMutableArray_XB::unidentical(list);
  EXPECT_EQ(ids(list), (std::vector<std::string>{"A", "B", "C"}));
  // A freshly built "B" is found by equality but not by identity. Only the stored pointer b
  // matches identically.
  EXPECT_TRUE(NSArray_XB::hasObjectEqualTo(list, record("B")));
  EXPECT_FALSE(NSArray_XB::hasObjectIdenticalTo(list, record("B")));
  EXPECT_TRUE(NSArray_XB::hasObjectIdenticalTo(list, b));
  // pop takes from the end (C) and dequeue from the front (A), leaving B. push then appends C,
  // giving B, C.
  EXPECT_EQ(NSMutableArray_XB::pop(list), c);
  EXPECT_EQ(NSMutableArray_XB::dequeue(list), a);
  NSMutableArray_XB::push(list, c);
  EXPECT_EQ(ids(list), (std::vector<std::string>{"B", "C"}));
  list.clear();
  // On an empty list, pop, dequeue and randomObject all answer nullptr instead of failing.
  EXPECT_EQ(NSMutableArray_XB::pop(list), nullptr);
  EXPECT_EQ(NSMutableArray_XB::dequeue(list), nullptr);
  EXPECT_EQ(NSArray_XB::randomObject(list), nullptr);
}

TEST(CollectionsXBTest, ShuffleKeepsTheElementsAndReachesEveryOrder) {
  std::map<std::vector<int>, int> orders;
  // 3000 shuffles of three values spread over 3! = 6 orders, about 500 each. The bound of 350
  // below allows for chance while still catching an order that is rarely or never reached.
  for (int i = 0; i < 3000; ++i) {
    std::vector<int> values = {1, 2, 3};
    NSMutableArray_XB::shuffle(values);
    ++orders[values];
  }
  EXPECT_EQ(orders.size(), 6u);
  for (const auto& [order, count] : orders) EXPECT_GT(count, 350) << order[0] << order[1] << order[2];
  // A one-element list has only one order, so it must come back unchanged.
  std::vector<int> one = {7};
  NSMutableArray_XB::shuffle(one);
  EXPECT_EQ(one, std::vector<int>{7});
}

TEST(CollectionsXBTest, QueryStrings) {
  // An empty object gives nullopt, not an empty query string.
  EXPECT_EQ(NSDictionary_XB::queryString(json::object()), std::nullopt);
  // Keys come out sorted (id, name, q). Values are percent-encoded: a space becomes %20, & becomes
  // %26, = becomes %3D, and non-ASCII text becomes its encoded bytes.
  EXPECT_EQ(NSDictionary_XB::queryString(json{{"name", "张 三"}, {"id", 5}, {"q", "a&b=c"}}),
            "id=5&name=%E5%BC%A0%20%E4%B8%89&q=a%26b%3Dc");
  EXPECT_EQ(NSDictionary_XB::queryString(std::map<std::string, std::string>{{"b", "2"}, {"a", "1"}}), "a=1&b=2");
  EXPECT_TRUE(NSDictionary_XB::hasKeyEqualTo(json{{"a", 1}}, "a"));
  EXPECT_TRUE(NSDictionary_XB::hasObjectEqualTo(json{{"a", 1}}, 1));
  // Values are compared together with their JSON type, so the number 1 does not match the text
  // "1".
  EXPECT_FALSE(NSDictionary_XB::hasObjectEqualTo(json{{"a", 1}}, "1"));
}

TEST(CollectionsXBTest, LogUtilityWritesErrorsOnly) {
  Log::beginCapture();
  // Only this error line is captured. The info call and the call without a format write nothing.
  XBLogError(std::string("went wrong"));
  XBLogInfo(std::string("VQSettingViewController Dealloc"));
  XBLogUtil::logErrorWithFile_function_line_format(__FILE__, "viewDidLoad", 1, std::nullopt);
  const auto lines = Log::endCapture();
  ASSERT_EQ(lines.size(), 1u);
  // The captured line is the calling function's name, a space, then the message.
  EXPECT_EQ(lines[0], std::string(__func__) + " went wrong");
}

}  // namespace
