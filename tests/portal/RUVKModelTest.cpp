/*
 * Tests the RUVKModel base record and the helpers built on it, either feeding parsed JSON into
 * initWithDictionary or setting mid and name directly. modelsWithDics turns a JSON array into
 * records; called through a subclass, it builds that subclass, so the subclass's own parser runs.
 * Equality and hash depend only on mid. That is why a copy, which keeps just mid and name in a
 * plain RUVKModel, still equals its source. The last test runs the same picture-list cases through
 * three news-like subclasses, which must all read "picurl" the same way.
 */
#include "portal/RUVKModel.h"

#include <functional>
#include <string>
#include <typeinfo>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "foundation/NSURL.h"
#include "portal/HDModel.h"
#include "portal/NSArray+RUVKModel.h"
#include "portal/VQActiveVoeteObj.h"
#include "portal/VQNewsObj.h"

using nlohmann::json;

namespace {

template <class T>
std::shared_ptr<T> make(const json& dic) {
  auto record = std::make_shared<T>();
  record->initWithDictionary(dic);
  return record;
}

// Sets the fields directly, skipping any parsing, so equality and formatting can be tested on
// exact values.
std::shared_ptr<RUVKModel> withId(std::optional<std::string> mid, std::optional<std::string> name = std::nullopt) {
  auto record = std::make_shared<RUVKModel>();
  record->mid = std::move(mid);
  record->name = std::move(name);
  return record;
}

// Only a JSON array gives a list: its objects become records in order, and other elements are
// skipped. Any other value, JSON null or a null pointer gives no list.
TEST(RUVKModelTest, ModelsWithDicsTakesOnlyArraysAndSkipsNonObjects) {
  struct Case {
    const char* name;
    std::optional<json> value;  // nullopt: no value at all
    std::optional<std::vector<std::string>> ids;
  };
  const Case cases[] = {
      {"array of objects, in order", json::parse(R"([{"id":"3"},{"id":"1"},{"id":"2"}])"),
       std::vector<std::string>{"3", "1", "2"}},
      {"empty array", json::array(), std::vector<std::string>{}},
      {"non-objects skipped", json::parse(R"([5, null, "x", [], {"id":"7"}, true])"), std::vector<std::string>{"7"}},
      {"object", json::parse(R"({"id":"1"})"), std::nullopt},
      {"text", json("list"), std::nullopt},
      {"number", json(3), std::nullopt},
      {"JSON null", json(nullptr), std::nullopt},
      {"nothing", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto models = RUVKModel::modelsWithDics(c.value ? &*c.value : nullptr);
    ASSERT_EQ(models.has_value(), c.ids.has_value());
    if (!models) continue;
    std::vector<std::string> ids;
    for (const auto& m : *models) ids.push_back(m->mid.value_or("?"));
    EXPECT_EQ(ids, *c.ids);
  }
}

// The base parser reads "name" into name, while VQNewsObj reads "title", so the resulting name
// shows which parser ran.
TEST(RUVKModelTest, ModelsWithDicsOnASubclassBuildsThatSubclass) {
  const json list = json::parse(R"([{"id":"1","title":"News","name":"ignored"}])");
  const auto news = VQNewsObj::modelsWithDics(&list);
  ASSERT_TRUE(news && news->size() == 1);
  const RUVKModel& parsed = *news->front();
  EXPECT_EQ(typeid(parsed), typeid(VQNewsObj));
  EXPECT_EQ(news->front()->name, "News") << "the subclass's own parser ran";

  const auto base = RUVKModel::modelsWithDics(&list);
  ASSERT_TRUE(base && base->size() == 1);
  const RUVKModel& plain = *base->front();
  EXPECT_EQ(typeid(plain), typeid(RUVKModel));
  EXPECT_EQ(base->front()->name, "ignored");
}

// Text ids keep leading zeros, and integers become their decimal text. 9007199254740993 is one
// above 2^53, so it comes out exactly only if it is never read through a double.
TEST(RUVKModelTest, IdsAreTextsWhateverTheJSONType) {
  struct Case {
    const char* name;
    json dic;
    std::optional<std::string> mid;
  };
  const Case cases[] = {
      {"text", json::parse(R"({"id":"0012"})"), "0012"},
      {"integer", json::parse(R"({"id":12})"), "12"},
      {"large integer", json::parse(R"({"id":9007199254740993})"), "9007199254740993"},
      {"JSON null", json::parse(R"({"id":null})"), std::nullopt},
      {"missing", json::object(), std::nullopt},
      {"object", json::parse(R"({"id":{"a":1}})"), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(make<RUVKModel>(c.dic)->mid, c.mid);
    EXPECT_EQ(make<VQNewsObj>(c.dic)->mid, c.mid);
  }
}

// Only mid counts, so records of different classes and names are equal when their ids match. A
// record without an id equals nothing, not even itself. A plain NSObject and null are never equal
// to a record.
TEST(RUVKModelTest, EqualityComparesIdsAcrossRecordClasses) {
  auto news = make<VQNewsObj>(json::parse(R"({"id":"5","title":"a news item"})"));
  auto base = withId("5", "another name");
  auto other = withId("6");
  auto noId = withId(std::nullopt, "x");
  auto plainObject = std::make_shared<NSObject>();

  struct Case {
    const char* name;
    std::shared_ptr<RUVKModel> a;
    const NSObject* b;
    bool equal;
  };
  const Case cases[] = {
      {"same id, other class and name", news, base.get(), true},
      {"the other way round", base, news.get(), true},
      {"itself", news, news.get(), true},
      {"different ids", base, other.get(), false},
      {"record without id and itself", noId, noId.get(), false},
      {"record without id and one with", noId, base.get(), false},
      {"one with an id and one without", base, noId.get(), false},
      {"an object that is no record", base, plainObject.get(), false},
      {"nothing", base, nullptr, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.a->isEqual(c.b), c.equal);
  }
  // Equal ids give equal hashes, and a record without an id hashes to 0.
  EXPECT_EQ(news->hash(), base->hash());
  EXPECT_EQ(noId->hash(), 0u);
}

// The copy is a new plain RUVKModel holding only mid and name. Subclass fields such as basepicurl
// and isRead are lost, yet the copy still equals the original by id.
TEST(RUVKModelTest, CopyIsABaseRecordWithIdAndNameOnly) {
  auto news = make<VQNewsObj>(json::parse(R"({"id":"5","title":"T","picurl":["http://p/1.jpg"],"hits":"9"})"));
  news->isRead = true;
  ASSERT_TRUE(news->basepicurl);
  auto copy = news->copyWithZone();
  const RUVKModel& copied = *copy;
  EXPECT_EQ(typeid(copied), typeid(RUVKModel));
  EXPECT_NE(copy.get(), news.get());
  EXPECT_EQ(copy->mid, "5");
  EXPECT_EQ(copy->name, "T");
  EXPECT_EQ(copy->basepicurl, std::nullopt);
  EXPECT_FALSE(copy->isRead);
  EXPECT_TRUE(copy->isEqual(news.get()));
}

TEST(RUVKModelTest, DescriptionShowsIdAndName) {
  EXPECT_EQ(withId("5", "Name")->description(), "[5:Name]");
  // A missing id or name prints as "(null)".
  EXPECT_EQ(withId(std::nullopt)->description(), "[(null):(null)]");
}

TEST(RUVKModelTest, IdsJoinedByString) {
  const RUVKModelList<RUVKModel> list = {withId("1"), withId(std::nullopt), withId("3")};
  // A record without an id contributes an empty piece, so the separators stay in place; an empty
  // list gives "".
  EXPECT_EQ(NSArray_RUVKModel::idsJoinedByString(list, ","), "1,,3");
  EXPECT_EQ(NSArray_RUVKModel::idsJoinedByString(RUVKModelList<RUVKModel>{}, ","), "");
}

TEST(RUVKModelTest, ImageURLWithString) {
  // No text and text that does not parse as a URL both give null.
  EXPECT_EQ(RUVKModel::imageURLWithString(std::nullopt), nullptr);
  EXPECT_EQ(RUVKModel::imageURLWithString(std::string("not a url")), nullptr);
  auto url = RUVKModel::imageURLWithString(std::string("http://p.example/a.jpg"));
  ASSERT_NE(url, nullptr);
  EXPECT_EQ(url->absoluteString(), "http://p.example/a.jpg");
}

// The picture list is read alike by news items, community posts and vote topics.
TEST(RUVKModelTest, PictureListOfNewsLikeRecords) {
  struct Case {
    const char* name;
    const char* picurl;  // JSON text of "picurl"; nullptr: missing
    std::vector<std::string> urls;
  };
  const Case cases[] = {
      {"nulls and empty texts skipped",
       R"([null, "", "http://p/1.jpg", "http://p/2.jpg"])",
       {"http://p/1.jpg", "http://p/2.jpg"}},
      {"texts that form no URL and other values skipped",
       R"(["a b", 5, {"u":1}, "http://p/3.jpg"])",
       {"http://p/3.jpg"}},
      {"a single text is ignored", R"("http://p/1.jpg")", {}},
      {"empty array", R"([])", {}},
      {"nothing usable", R"([null, ""])", {}},
      {"JSON null", R"(null)", {}},
      {"missing", nullptr, {}},
  };
  using Reader = std::function<std::pair<std::optional<URLList>, std::optional<std::string>>(const json&)>;
  // Each reader builds one subclass from the same dictionary and returns its picture list together
  // with basepicurl.
  const std::pair<const char*, Reader> readers[] = {
      {"VQNewsObj",
       [](const json& d) {
         auto r = make<VQNewsObj>(d);
         return std::make_pair(r->imgURLs, r->basepicurl);
       }},
      {"HDModel",
       [](const json& d) {
         auto r = make<HDModel>(d);
         return std::make_pair(r->imgURLs, r->basepicurl);
       }},
      {"VQActiveVoeteObj",
       [](const json& d) {
         auto r = make<VQActiveVoeteObj>(d);
         return std::make_pair(r->imgURLs, r->basepicurl);
       }},
  };
  for (const auto& [className, read] : readers) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(className) + ": " + c.name);
      json dic = {{"id", "1"}};
      if (c.picurl) dic["picurl"] = json::parse(c.picurl);
      const auto [imgURLs, basepicurl] = read(dic);
      // When nothing is usable, the result is no list at all rather than an empty one, and no
      // basepicurl either.
      if (c.urls.empty()) {
        EXPECT_EQ(imgURLs, std::nullopt) << "no empty list";
        EXPECT_EQ(basepicurl, std::nullopt);
        continue;
      }
      ASSERT_TRUE(imgURLs);
      std::vector<std::string> texts;
      for (const auto& url : *imgURLs) {
        ASSERT_TRUE(url);
        texts.push_back(url->absoluteString());
      }
      EXPECT_EQ(texts, c.urls);
      // basepicurl is the text of the first usable URL, found after nulls, empty texts and
      // non-URLs are skipped.
      EXPECT_EQ(basepicurl, c.urls.front());
    }
  }
}

}  // namespace
