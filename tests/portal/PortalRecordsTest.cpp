// What each portal record reads from its JSON object.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "foundation/NSURL.h"
#include "kits/BrowserPhoto.h"
#include "portal/FCUser.h"
#include "portal/HDModel.h"
#include "portal/LMObject.h"
#include "portal/UserInfo.h"
#include "portal/VQActiveVoeteObj.h"
#include "portal/VQActiveVoteImgObj.h"
#include "portal/VQCommentModel.h"
#include "portal/VQImageObj.h"
#include "portal/VQIndexModel.h"
#include "portal/VQLiveObj.h"
#include "portal/VQNewsObj.h"
#include "portal/VQPicListObj.h"
#include "portal/VQPicsObj.h"
#include "portal/VQPlayBillObj.h"
#include "portal/VQTextObj.h"

using nlohmann::json;

namespace {

// Builds the record by default construction and then calls initWithDictionary on the parsed text.
// Malformed JSON makes json::parse throw before the record is filled.
template <class T>
std::shared_ptr<T> make(const char* text) {
  auto record = std::make_shared<T>();
  record->initWithDictionary(json::parse(text));
  return record;
}

// Turns a URL into its absolute text and a null URL into nullopt, so EXPECT_EQ can compare URL
// fields with plain optional texts.
std::optional<std::string> urlText(const std::shared_ptr<NSURL>& url) {
  return url ? std::optional<std::string>(url->absoluteString()) : std::nullopt;
}

// The "title" key fills name, while the "name" key is ignored. "icon" fills img, and the first
// entry of the "picurl" array becomes basepicurl. isRead starts false.
TEST(PortalRecordsTest, NewsItem) {
  auto r = make<VQNewsObj>(R"({"id":"11","title":"Bridge opens","name":"no","description":"d","hits":"42",
      "posttime":"1400000000","vodid":"v9","icon":"http://p/i.png","picurl":["http://p/a.jpg"]})");
  EXPECT_EQ(r->mid, "11");
  EXPECT_EQ(r->name, "Bridge opens");
  EXPECT_EQ(r->desc, "d");
  EXPECT_EQ(r->hits, "42");
  EXPECT_EQ(r->postTime, "1400000000");
  EXPECT_EQ(r->vodid, "v9");
  EXPECT_EQ(r->img, "http://p/i.png");
  EXPECT_EQ(r->basepicurl, "http://p/a.jpg");
  EXPECT_FALSE(r->isRead);

  // A JSON null gives no value rather than the text "null", and a null "picurl" leaves imgURLs
  // unset.
  auto nulls = make<VQNewsObj>(R"({"id":null,"title":null,"hits":null,"vodid":null,"picurl":null})");
  EXPECT_EQ(nulls->mid, std::nullopt);
  EXPECT_EQ(nulls->name, std::nullopt);
  EXPECT_EQ(nulls->hits, std::nullopt);
  EXPECT_EQ(nulls->vodid, std::nullopt);
  EXPECT_EQ(nulls->imgURLs, std::nullopt);

  // Numbers are read as their decimal text, so ids, hits and times come out the same whichever
  // JSON type is sent.
  auto numbers = make<VQNewsObj>(R"({"id":7,"hits":120,"posttime":1400000000})");
  EXPECT_EQ(numbers->mid, "7");
  EXPECT_EQ(numbers->hits, "120");
  EXPECT_EQ(numbers->postTime, "1400000000");
}

// Unlike the news item, a community post reads "icon" into usericon and also keeps "type".
TEST(PortalRecordsTest, CommunityPost) {
  auto r = make<HDModel>(R"({"id":"3","title":"Poster","description":"text","hits":"1","posttime":"5",
      "type":"vod","vodid":"x","icon":"http://p/avatar.png"})");
  EXPECT_EQ(r->mid, "3");
  EXPECT_EQ(r->name, "Poster");
  EXPECT_EQ(r->desc, "text");
  EXPECT_EQ(r->type, "vod");
  EXPECT_EQ(r->vodid, "x");
  EXPECT_EQ(r->usericon, "http://p/avatar.png");
  EXPECT_EQ(r->postTime, "5");
}

// Both vote classes turn ifvote into an integer the same way. Text is read from its leading digits
// after skipping blanks, so " 2x" gives 2. A float is truncated, so 1.9 gives 1. A missing, null
// or non-numeric value gives 0.
TEST(PortalRecordsTest, VoteTopicAndVoteBannerReadIfvoteAsAnInteger) {
  struct Case {
    const char* name;
    const char* ifvote;  // JSON text; nullptr: missing
    std::int64_t value;
  };
  const Case cases[] = {
      {"text 1", R"("1")", 1}, {"number 1", "1", 1},       {"missing", nullptr, 0}, {"null", "null", 0},
      {"text 0", R"("0")", 0}, {"text 2x", R"(" 2x")", 2}, {"float", "1.9", 1},     {"object", "{}", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string dic = R"({"id":"1","title":"T","picurl":"http://p/v.jpg")";
    // The member is added only when the case has one, which separates a missing key from an
    // explicit null.
    if (c.ifvote) dic += std::string(R"(,"ifvote":)") + c.ifvote;
    dic += "}";
    EXPECT_EQ(make<VQActiveVoeteObj>(dic.c_str())->ifvote, c.value);
    EXPECT_EQ(make<VQActiveVoteImgObj>(dic.c_str())->ifvote, c.value);
  }
  // An empty vodid stays an empty text rather than becoming no value.
  auto topic = make<VQActiveVoeteObj>(R"({"id":"1","title":"T","description":"D","hits":"2","posttime":"3",
      "vodid":"","icon":"i","picurl":["http://p/1.jpg"]})");
  EXPECT_EQ(topic->name, "T");
  EXPECT_EQ(topic->desc, "D");
  EXPECT_EQ(topic->img, "i");
  EXPECT_EQ(topic->vodid, "");
  EXPECT_EQ(topic->basepicurl, "http://p/1.jpg");
}

// These two classes expect "picurl" as one text. basepicurl keeps that text even when it forms no
// URL, and then picURL is null. An array, a number or null gives neither field.
TEST(PortalRecordsTest, ImageRecordsReadPicurlAsASingleText) {
  struct Case {
    const char* name;
    const char* picurl;  // JSON text; nullptr: missing
    std::optional<std::string> basepicurl;
    std::optional<std::string> picURL;
  };
  const Case cases[] = {
      {"a URL text", R"("http://p/b.jpg")", "http://p/b.jpg", "http://p/b.jpg"},
      {"a text that forms no URL", R"("http://p/a b.jpg")", "http://p/a b.jpg", std::nullopt},
      {"an array", R"(["http://p/b.jpg"])", std::nullopt, std::nullopt},
      {"a number", "5", std::nullopt, std::nullopt},
      {"null", "null", std::nullopt, std::nullopt},
      {"missing", nullptr, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string dic = R"({"id":"4","title":"Banner","vodid":"v")";
    if (c.picurl) dic += std::string(R"(,"picurl":)") + c.picurl;
    dic += "}";
    auto image = make<VQImageObj>(dic.c_str());
    EXPECT_EQ(image->mid, "4");
    EXPECT_EQ(image->name, "Banner");
    EXPECT_EQ(image->vodid, "v");
    EXPECT_EQ(image->basepicurl, c.basepicurl);
    EXPECT_EQ(urlText(image->picURL), c.picURL);
    auto vote = make<VQActiveVoteImgObj>(dic.c_str());
    EXPECT_EQ(vote->basepicurl, c.basepicurl);
    EXPECT_EQ(urlText(vote->picURL), c.picURL);
    EXPECT_EQ(vote->vodid, "v");
  }
}

// The "listdata" array becomes a list of image records. Elements that are not objects, like the 3
// here, are skipped, and the others keep their order.
TEST(PortalRecordsTest, HomeSectionListdata) {
  auto section = make<VQIndexModel>(R"({"id":"2","name":"Today","logo":"http://p/logo.png",
      "listdata":[{"id":"a","title":"A","picurl":"http://p/a.jpg"}, 3, {"id":"b","title":"B"}]})");
  EXPECT_EQ(section->mid, "2");
  EXPECT_EQ(section->name, "Today");
  EXPECT_EQ(section->logoUrl, "http://p/logo.png");
  ASSERT_TRUE(section->contentList);
  ASSERT_EQ(section->contentList->size(), 2u);
  EXPECT_EQ((*section->contentList)[0]->name, "A");
  EXPECT_EQ(urlText((*section->contentList)[0]->picURL), "http://p/a.jpg");
  EXPECT_EQ((*section->contentList)[1]->mid, "b");

  // Only an array makes a list: an object or null gives no list, while an empty array gives an
  // empty one.
  EXPECT_EQ(make<VQIndexModel>(R"({"id":"2","listdata":{"id":"a"}})")->contentList, std::nullopt);
  EXPECT_EQ(make<VQIndexModel>(R"({"id":"2","listdata":null})")->contentList, std::nullopt);
  auto empty = make<VQIndexModel>(R"({"id":"2","listdata":[]})");
  ASSERT_TRUE(empty->contentList);
  EXPECT_TRUE(empty->contentList->empty());
}

// A live channel reads "picurl" straight into picURL and leaves basepicurl unset.
TEST(PortalRecordsTest, ChannelColumnAndComment) {
  auto live = make<VQLiveObj>(R"({"id":"1","title":"Lanvey TV","description":"news","picurl":"http://p/tv.png",
      "liveurl":"http://s/live.m3u8"})");
  EXPECT_EQ(live->mid, "1");
  EXPECT_EQ(live->name, "Lanvey TV");
  EXPECT_EQ(live->desc, "news");
  EXPECT_EQ(urlText(live->picURL), "http://p/tv.png");
  EXPECT_EQ(live->liveurl, "http://s/live.m3u8");
  EXPECT_EQ(live->basepicurl, std::nullopt);
  EXPECT_EQ(make<VQLiveObj>(R"({"id":"1"})")->picURL, nullptr);

  // A column reads its description from "descrip", not from "description", and reads its logo as a
  // URL.
  auto column = make<LMObject>(R"({"id":"42","name":"Sport","descrip":"all sport","description":"no",
      "logo":"http://p/s.png"})");
  EXPECT_EQ(column->name, "Sport");
  EXPECT_EQ(column->desc, "all sport");
  EXPECT_EQ(urlText(column->logo), "http://p/s.png");

  // A comment fills name from "username" and its text from "content"; the "name" key is ignored.
  auto comment = make<VQCommentModel>(R"({"id":"9","content":"Nice","username":"13812345678",
      "posttime":"1400000000","name":"no"})");
  EXPECT_EQ(comment->mid, "9");
  EXPECT_EQ(comment->conTent, "Nice");
  EXPECT_EQ(comment->name, "13812345678");
  EXPECT_EQ(comment->postTime, "1400000000");

  auto notice = make<VQTextObj>(R"({"id":"1","title":"Road closed","name":"no"})");
  EXPECT_EQ(notice->title, "Road closed");
  EXPECT_EQ(notice->name, std::nullopt);
}

// enabled is true only for the exact text "true". Capitals, "1", a JSON boolean or a missing key
// all give false. playurl comes from "ios", where the text "null" becomes "" but a JSON null gives
// no value.
TEST(PortalRecordsTest, ProgrammeEnabledAndPlayURL) {
  struct Case {
    const char* name;
    const char* extra;  // JSON members added to the object
    bool enabled;
    std::optional<std::string> playurl;
  };
  const Case cases[] = {
      {"enabled true", R"("enabled":"true","ios":"http://s/p.m3u8")", true, "http://s/p.m3u8"},
      {"capital letters", R"("enabled":"TRUE")", false, std::nullopt},
      {"text 1", R"("enabled":"1")", false, std::nullopt},
      {"JSON boolean", R"("enabled":true)", false, std::nullopt},
      {"missing", R"("other":1)", false, std::nullopt},
      {"ios null text", R"("enabled":"true","ios":"null")", true, ""},
      {"ios JSON null", R"("ios":null)", false, std::nullopt},
      {"ios empty", R"("ios":"")", false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case shares the same id, name and time, and the case's own members follow the trailing
    // comma.
    const std::string dic = std::string(R"({"id":"1","name":"News at six","time":"18:00:00",)") + c.extra + "}";
    auto programme = make<VQPlayBillObj>(dic.c_str());
    EXPECT_EQ(programme->enabled, c.enabled);
    EXPECT_EQ(programme->playurl, c.playurl);
    EXPECT_EQ(programme->name, "News at six");
    EXPECT_EQ(programme->time, "18:00:00");
    EXPECT_FALSE(programme->currentPlay);
    EXPECT_FALSE(programme->currentLive);
  }
}

// The list record skips "title" but reads the counters, and it reads "picurl" as a URL.
TEST(PortalRecordsTest, PictureSetsAndTheirCaptions) {
  auto listItem = make<VQPicListObj>(R"({"id":"5","title":"no","description":"d","hits":"1","comments":"2",
      "digg_num":"3","picurl":"http://p/c.jpg"})");
  EXPECT_EQ(listItem->name, std::nullopt) << "the list record reads no title";
  EXPECT_EQ(listItem->desc, "d");
  EXPECT_EQ(listItem->comments, "2");
  EXPECT_EQ(listItem->digg_num, "3");
  EXPECT_EQ(urlText(listItem->picURL), "http://p/c.jpg");

  auto set = make<VQPicsObj>(R"({"id":"5","title":"Harbour","description":"At dawn","hits":"1","comments":"2",
      "digg_num":"3","photourl":["http://p/1.jpg", 7, "http://p/2.jpg"]})");
  EXPECT_EQ(set->name, "Harbour");
  ASSERT_TRUE(set->photos);
  ASSERT_EQ(set->photos->size(), 2u);
  // Every photo shows the description: one text, shared.
  for (const auto& photo : *set->photos) {
    // Every caption points to one shared text built from "description", so the pointers themselves
    // compare equal.
    ASSERT_TRUE(photo->caption);
    EXPECT_EQ(*photo->caption, "At dawn");
    EXPECT_EQ(photo->caption, set->photos->front()->caption);
  }
  EXPECT_EQ(urlText((*set->photos)[0]->photoURL()), "http://p/1.jpg");
  EXPECT_EQ(urlText((*set->photos)[1]->photoURL()), "http://p/2.jpg");

  // A single text instead of an array yields no photos, and without "description" the photos get
  // no caption.
  EXPECT_EQ(make<VQPicsObj>(R"({"id":"5","photourl":"http://p/1.jpg"})")->photos, std::nullopt);
  auto noCaption = make<VQPicsObj>(R"({"id":"5","photourl":["http://p/1.jpg"]})");
  ASSERT_TRUE(noCaption->photos);
  EXPECT_FALSE(noCaption->photos->front()->caption);
}

// "truename" fills nickname, and a JSON null leaves it unset. "password" is not read, so pwd stays
// empty.
TEST(PortalRecordsTest, UserAndProfile) {
  auto user = make<FCUser>(R"({"id":"77","name":"lin","truename":null,"icon":"http://p/u.png","password":"x"})");
  EXPECT_EQ(user->mid, "77");
  EXPECT_EQ(user->name, "lin");
  EXPECT_EQ(user->nickname, std::nullopt);
  EXPECT_EQ(user->icon, "http://p/u.png");
  EXPECT_EQ(user->pwd, std::nullopt) << "never from the reply";

  struct Case {
    const char* name;
    const char* sex;  // JSON text; nullptr: missing
    std::optional<std::string> text;
  };
  // The text or the number 1 gives the first text. Any other value, "0" and "2" included, gives
  // the second, and a missing or null value gives none.
  const Case cases[] = {
      {"text 1", R"("1")", "男"},         {"number 1", "1", "男"},
      {"text 2", R"("2")", "女"},         {"text 0", R"("0")", "女"},
      {"missing", nullptr, std::nullopt}, {"null", "null", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // "truename" fills nickname and "question" fills referee; beathday is not filled from any of
    // these keys.
    std::string dic = R"({"id":"77","name":"lin","truename":"Lin","icon":"i","email":"l@x.cn","question":"wang")";
    if (c.sex) dic += std::string(R"(,"sex":)") + c.sex;
    dic += "}";
    auto info = make<UserInfo>(dic.c_str());
    EXPECT_EQ(info->sex, c.text);
    EXPECT_EQ(info->mid, "77");
    EXPECT_EQ(info->nickname, "Lin");
    EXPECT_EQ(info->email, "l@x.cn");
    EXPECT_EQ(info->referee, "wang");
    EXPECT_EQ(info->beathday, std::nullopt);
  }
}

}  // namespace
