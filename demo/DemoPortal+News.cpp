// The demo portal's news: the home page's banners and sections, the news,
// service and picture columns with their news, and the photo sets.
#include <ctime>

#include "DemoPortalImpl.h"
#include "foundation/JSON.h"

using json = nlohmann::json;

// Builds the news endpoints. Three handlers are shared by pairs of scripts; all news is generated
// by columnNews from the headline list rather than stored.
DemoPortal::Impl::Endpoints DemoPortal::Impl::newsEndpoints() {
  using Kind = Endpoint::Kind;
  auto newsPage = [this](const httplib::Request& req, httplib::Response& res) {
    // The column comes from lmid and defaults to "2". The id parameter is passed to page along
    // with the whole generated column.
    reply(res, page(columnNews(paramOr(req, "lmid", "2")), paramOr(req, "id")));
  };
  auto columnBanners = [this](const httplib::Request& req, httplib::Response& res) {
    json list = json::array();
    // This handler reads the column from id, not lmid. It takes at most kColumnBanners items,
    // fewer when the column is shorter.
    const auto news = columnNews(paramOr(req, "id", "2"));
    for (std::size_t i = 0; i < kColumnBanners && i < news.size(); ++i) list.push_back(columnBanner(news, i));
    reply(res, {{"status", 1}, {"list", list}});
  };
  auto columns = [this](const httplib::Request&, httplib::Response& res) {
    json list = json::array();
    for (const auto& c : data["newsColumns"]) list.push_back({{"id", c["id"]}, {"name", c["name"]}});
    reply(res, {{"status", 1}, {"list", list}});
  };
  return {
      {Kind::Script, "index_top.php",
       [this](const httplib::Request&, httplib::Response& res) {
         json list = json::array();
         for (const auto& b : data["homeBanners"]) list.push_back(banner(b));
         reply(res, {{"status", 1}, {"list", list}});
       }},
      {Kind::Script, "index.php",
       [this](const httplib::Request&, httplib::Response& res) {
         json list = json::array();
         for (const auto& s : data["homeSections"]) {
           json items = json::array();
           for (const auto& it : s["items"]) items.push_back(banner(it));
           // Each home section is sent with an empty logo and its items shaped by banner.
           list.push_back({{"id", s["id"]}, {"name", s["name"]}, {"logo", ""}, {"listdata", items}});
         }
         reply(res, {{"status", 0}, {"list", list}});
       }},
      {Kind::Script, "index_contingency.php",
       [](const httplib::Request&, httplib::Response& res) {
         reply(res, {{"status", 1}, {"list", {{"id", "1"}, {"title", "兰维市今日天气晴好"}}}});
       }},
      {Kind::Script, "getsublmbyid.php",
       [this](const httplib::Request& req, httplib::Response& res) {
         const std::string lmid = paramOr(req, "lmid", "1");
         json list = json::array();
         // Column "42" lists its own sub-columns with their descriptions and logos. Every other
         // column lists the news columns.
         if (lmid == "42") {
           for (const auto& c : data["subColumns42"]) {
             list.push_back({{"id", c["id"]}, {"name", c["name"]}, {"descrip", c["descrip"]}, {"logo", pic(c["pic"])}});
           }
         } else {
           for (const auto& c : data["newsColumns"]) list.push_back({{"id", c["id"]}, {"name", c["name"]}});
         }
         reply(res, {{"status", 1}, {"list", list}});
       }},
      {Kind::Script, "xwlist.php", newsPage},
      {Kind::Script, "vodlist.php", newsPage},
      {Kind::Script, "recommend.php",
       [this](const httplib::Request&, httplib::Response& res) { reply(res, page(columnNews("9"), "")); }},
      {Kind::Script, "xwimg.php", columnBanners},
      {Kind::Script, "vodimg.php", columnBanners},
      {Kind::Script, "vodlm.php", columns},
      // The service columns: four under column "46", all six under any other.
      {Kind::Script, "xwlm.php",
       [this](const httplib::Request& req, httplib::Response& res) {
         // The loop stops at the count, or earlier when fewer service columns exist.
         const std::size_t count = paramOr(req, "lmid") == "46" ? 4 : 6;
         json list = json::array();
         for (const auto& c : data["serviceColumns"]) {
           if (list.size() == count) break;
           list.push_back({{"id", c["id"]}, {"name", c["name"]}});
         }
         reply(res, {{"status", 1}, {"list", list}});
       }},
      {Kind::Script, "imglm.php",
       [this](const httplib::Request&, httplib::Response& res) {
         json list = json::array();
         for (const auto& c : data["pictureChannels"]) list.push_back({{"id", c["id"]}, {"name", c["name"]}});
         reply(res, {{"status", 1}, {"list", list}});
       }},
      {Kind::Script, "vodlms.php",
       [this](const httplib::Request&, httplib::Response& res) {
         json list = json::array();
         for (const auto& c : data["subColumns42"]) {
           list.push_back({{"id", c["id"]}, {"name", c["name"]}, {"descrip", c["descrip"]}, {"logo", pic(c["pic"])}});
         }
         reply(res, {{"status", 1}, {"list", list}});
       }},
      {Kind::Script, "imglist.php",
       [this](const httplib::Request& req, httplib::Response& res) {
         std::vector<json> sets;
         // Each news item of the column (default "5") becomes a photo set titled with its
         // headline. Its cover comes from firstPicture, so a picture-less item still gets one.
         for (const auto& n : columnNews(paramOr(req, "lmid", "5"))) {
           sets.push_back({{"id", n["id"]},
                           {"description", n["title"]},
                           {"hits", n["hits"]},
                           {"comments", "12"},
                           {"digg_num", "30"},
                           {"picurl", firstPicture(n)}});
         }
         reply(res, page(sets, paramOr(req, "id")));
       }},
      {Kind::Script, "imgcent.php",
       [this](const httplib::Request& req, httplib::Response& res) {
         // A set of three to five photos, captioned with the set's description.
         const std::string id = digitsOnly(paramOr(req, "id", "1"));
         std::string description = "兰维影像集";
         // News ids are column·1000 + n, so dividing by 1000 recovers the column to search. For
         // example, "5012" searches column 5. An id not found there keeps the default description.
         for (const auto& n : columnNews(std::to_string(JSON::integerValueOfText(id) / 1000))) {
           if (n["id"] == id) description = n["title"];
         }
         json photos = json::array();
         // The set holds 3 + id mod 3 photos. For "5012", 5012 mod 3 is 2, giving 5 photos:
         // news_5012 and then set_5012_2 through set_5012_5.
         const long long count = 3 + JSON::integerValueOfText(id) % 3;
         // The cover of the set's row comes first.
         photos.push_back(pic("news_" + id));
         for (long long i = 2; i <= count; ++i) photos.push_back(pic("set_" + id + "_" + std::to_string(i)));
         reply(res, {{"status", 1},
                     {"list",
                      {{"id", id},
                       {"title", "兰维影像"},
                       {"description", description},
                       {"hits", "88"},
                       {"comments", "3"},
                       {"digg_num", "9"},
                       {"photourl", photos}}}});
       }},
  };
}

json DemoPortal::Impl::banner(const json& b) const {
  // picurl here is a single address, not an array. articleVideoPoster checks for this shape. A
  // missing vodid becomes an empty string.
  return {{"id", b["id"]}, {"title", b["title"]}, {"picurl", pic(b["pic"])}, {"vodid", b.value("vodid", "")}};
}

std::vector<json> DemoPortal::Impl::columnNews(const std::string& lmid) const {
  std::vector<json> items;
  const auto& headlines = data["headlines"];
  const long long column = JSON::integerValueOfText(lmid);
  const std::time_t now = std::time(nullptr);
  for (std::size_t i = 0; i < headlines.size(); ++i) {
    // Ids count down from the column's base. With column 2 and 10 headlines, they run from 2010 to
    // 2001, so n = id mod 1000 lies between 1 and the headline count. listedArticle checks that
    // range.
    const long long id = column * 1000 + static_cast<long long>(headlines.size() - i);
    // Columns 70 and 71 are all video. Elsewhere, items 3, 8, 13 and so on are video.
    const bool video = (column == 70 || column == 71) || i % 5 == 3;
    json item = {{"id", std::to_string(id)},
                 {"title", headlines[(i + static_cast<std::size_t>(column)) % headlines.size()]},
                 {"description", "兰维融媒讯"},
                 {"hits", std::to_string(120 + (id * 37) % 5000)},
                 {"posttime", std::to_string(now - static_cast<long long>(i) * 5400)},
                 {"vodid", video ? "v" + std::to_string(id) : ""},
                 {"picurl", json::array({pic("news_" + std::to_string(id))})}};
    // Some items come without a picture.
    if (i % 7 == 5) item["picurl"] = json::array();
    // Items 2, 8, 14 and so on carry three pictures. This check runs after the empty-picture rule,
    // so an item meeting both (i = 26) ends with three pictures.
    if (i % 6 == 2) {
      item["picurl"] = json::array({pic("news_" + std::to_string(id)), pic("news_" + std::to_string(id) + "b"),
                                    pic("news_" + std::to_string(id) + "c")});
    }
    items.push_back(item);
  }
  return items;
}

json DemoPortal::Impl::columnBanner(const std::vector<json>& news, std::size_t index) const {
  // The index must be below news.size(); both callers check this first.
  const json& item = news[index];
  // The second banner is always a video, the others as their item.
  const json vodid = index == 1 ? json("v" + item["id"].get<std::string>()) : item["vodid"];
  return {{"id", item["id"]}, {"title", item["title"]}, {"picurl", firstPicture(item)}, {"vodid", vodid}};
}

json DemoPortal::Impl::firstPicture(const json& item) const {
  // An item with no pictures falls back to the drawn news picture named after its id.
  if (!item["picurl"].empty()) return item["picurl"][0];
  return pic("news_" + item["id"].get<std::string>());
}
