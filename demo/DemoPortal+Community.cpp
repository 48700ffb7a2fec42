// The demo portal's community: the vote topics, the news tips (the sample
// posts under the ones sent, and the photos and videos sent with them), the
// reports, and the comments under an article.
#include <ctime>

#include "DemoPortalImpl.h"
#include "foundation/JSON.h"

using json = nlohmann::json;

// Builds the community endpoints. Script entries are registered by routes() under "/do/myapi/" for
// both GET and POST, and Path entries as GET routes. The handlers share the bundled data and the
// mutex-guarded tips, comments, tipPhotos and tipVideos maps, so that what upload.php and
// conmment.php store is what baoliao.php, conmmentlist.php and the two media routes hand back.
DemoPortal::Impl::Endpoints DemoPortal::Impl::communityEndpoints() {
  using Kind = Endpoint::Kind;
  return {
      {Kind::Script, "waptpimg.php",
       [this](const httplib::Request&, httplib::Response& res) {
         // Each vote in the bundled data becomes one entry, in the data's order, with its picture
         // name turned into an address by pic.
         json list = json::array();
         for (const auto& v : data["votes"]) {
           list.push_back({{"id", v["id"]}, {"title", v["title"]}, {"picurl", pic(v["pic"])}, {"ifvote", v["ifvote"]}});
         }
         reply(res, {{"status", 1}, {"list", list}});
       }},
      {Kind::Script, "waptplist.php",
       [this](const httplib::Request& req, httplib::Response& res) {
         // Every vote becomes a list item with a fixed description and hit count, and a post time
         // one day (86400 s) before now. vodid falls back to an empty string when a vote has none,
         // and picurl is a one-element array here rather than the single address waptpimg.php
         // gives.
         std::vector<json> all;
         for (const auto& v : data["votes"]) {
           all.push_back({{"id", v["id"]},
                          {"title", v["title"]},
                          {"description", "参与投票"},
                          {"hits", "560"},
                          {"posttime", std::to_string(std::time(nullptr) - 86400)},
                          {"ifvote", v["ifvote"]},
                          {"vodid", v.value("vodid", "")},
                          {"picurl", json::array({pic(v["pic"])})}});
         }
         reply(res, page(all, paramOr(req, "id")));
       }},
      {Kind::Script, "baoliaolm.php",
       [this](const httplib::Request&, httplib::Response& res) {
         // The category list is handed over exactly as the bundled data holds it.
         reply(res, {{"status", 1}, {"list", data["communityColumns"]}});
       }},
      {Kind::Script, "baoliao.php",
       [this](const httplib::Request& req, httplib::Response& res) {
         // The sent tips are copied out under the lock, so the address rewriting below changes
         // only the copies and not the stored tips.
         std::vector<json> all;
         {
           // Tips sent to this category come first, newest first.
           std::lock_guard lock(mutex);
           // The key is the raw lmid parameter, the same key upload.php stores under. A category
           // that has received nothing gives no sent tips.
           auto it = tips.find(paramOr(req, "lmid"));
           if (it != tips.end()) all.assign(it->second.rbegin(), it->second.rend());
         }
         // Stored tips keep the relative paths upload.php gave them ("demo/img/...",
         // "demo/tip/..."). Only the copies sent out have their icon and each picture passed
         // through absolute.
         for (auto& tip : all) {
           tip["icon"] = absolute(tip.value("icon", ""));
           for (auto& picture : tip["picurl"]) picture = absolute(picture.get<std::string>());
         }
         // Every category shows the sample posts, each beginning at another one.
         const auto posts = samplePosts(digitsOnly(paramOr(req, "lmid", "71")));
         // The sample posts always follow the sent tips. Their lmid is cut to its digits and
         // defaults to "71", while the tip lookup above uses the raw value.
         all.insert(all.end(), posts.begin(), posts.end());
         reply(res, page(all, paramOr(req, "id")));
       }},
      {Kind::Script, "jubao.php",
       [](const httplib::Request&, httplib::Response& res) {
         // A report is acknowledged with success without the request being read or anything being
         // kept.
         reply(res, {{"status", 1}, {"jubao", "1"}});
       }},
      {Kind::Script, "conmmentlist.php",
       [this](const httplib::Request& req, httplib::Response& res) {
         // Comments are looked up by aid, but conmment.php stores under id first and uses aid only
         // as a fallback. A client must send the same value in both for its comment to show.
         const std::string aid = paramOr(req, "aid");
         std::vector<json> all;
         {
           std::lock_guard lock(mutex);
           auto it = comments.find(aid);
           // conmment.php appends, so reversing the list puts the newest comment first.
           if (it != comments.end()) all.assign(it->second.rbegin(), it->second.rend());
         }
         // Every article has the same few readers' comments under its own.
         const long now = static_cast<long>(std::time(nullptr));
         // These four fixed comments are appended after any stored ones, so they always trail.
         // Their ids run from 4 to 1, and they are 30, 60, 90 and 120 minutes old.
         all.push_back({{"id", "4"},
                        {"content", "周末带孩子去看了，很热闹。"},
                        {"username", "lanvey"},
                        {"posttime", std::to_string(now - 1800)}});
         all.push_back({{"id", "3"},
                        {"content", "建议：\n1. 增加夜间公交班次；\n2. 路口多设几处指示牌；\n3. 停车场早点开放。"},
                        {"username", "城东老李"},
                        {"posttime", std::to_string(now - 3600)}});
         all.push_back({{"id", "2"},
                        {"content", "报道很及时，希望后续继续跟进这件事的进展，让大家都能了解最新情况。"},
                        {"username", "15987654321"},
                        {"posttime", std::to_string(now - 5400)}});
         all.push_back({{"id", "1"},
                        {"content", "支持兰维发展！"},
                        {"username", "13812345678"},
                        {"posttime", std::to_string(now - 7200)}});
         reply(res, page(all, paramOr(req, "id")));
       }},
      {Kind::Script, "conmment.php",
       [this](const httplib::Request& req, httplib::Response& res) {
         const std::string content = paramOr(req, "content");
         // An empty comment is refused before the lock is taken, and nothing is stored or saved.
         if (content.empty()) {
           reply(res, {{"isOK", false}, {"errMessage", "评论内容不能为空"}});
           return;
         }
         std::lock_guard lock(mutex);
         // operator[] creates the article's list on its first comment.
         auto& list = comments[paramOr(req, "id", paramOr(req, "aid"))];
         // The id is 100 plus the list's size before the push: the first comment is "100", the
         // second "101". This keeps them clear of the fixed ids 1 to 4.
         list.push_back({{"id", std::to_string(100 + list.size())},
                         {"content", content},
                         {"username", userName(paramOr(req, "uid"))},
                         {"posttime", std::to_string(std::time(nullptr))}});
         saveState();
         reply(res, {{"isOK", true}});
       }},
      {Kind::Script, "upload.php",
       [this](const httplib::Request& req, httplib::Response& res) {
         // A field is read from a multipart part when one exists, otherwise from a plain
         // parameter, so both kinds of form post work.
         auto field = [&req](const char* key) {
           return req.has_file(key) ? req.get_file_value(key).content : paramOr(req, key);
         };
         const std::string uid = field("uid"), message = field("message"), lmid = field("lmid");
         const bool video = field("type") == "vod";
         std::lock_guard lock(mutex);
         std::string poster = "兰维网友";
         // The nickname comes from the user whose id matches uid; if several match, the last one
         // wins. A match without a nickname, or no match at all, keeps the default name.
         for (const auto& u : data["users"]) {
           if (u["id"] == uid) poster = u.value("nickname", poster);
         }
         std::size_t count = 0;
         for (const auto& [category, list] : tips) count += list.size();
         // Tip ids count on from 9001 over all categories together. With three tips already stored
         // anywhere, the new one is "9004".
         const std::string id = std::to_string(9001 + count);
         // When nothing usable is sent, the picture is a drawn one, served by the
         // "/demo/img/<name>.png" route. "post_9004" fits that route's name pattern.
         std::string picture = "demo/img/post_" + id + ".png";
         std::string photoFile;
         // A photo is taken only for a non-video tip with a non-empty "onefile" part. The bytes
         // stay in memory for the "/demo/tip/<id>.jpg" route, and uploadFile also writes them as
         // "tip_<id>" when a state directory is set.
         if (!video && req.has_file("onefile") && !req.get_file_value("onefile").content.empty()) {
           tipPhotos[id] = req.get_file_value("onefile").content;
           picture = "demo/tip/" + id + ".jpg";
           photoFile = uploadFile("tip_" + id, tipPhotos[id]);
         }
         // A video tip's clip is the video sent, which its post plays.
         if (video && req.has_file("onefile") && !req.get_file_value("onefile").content.empty()) {
           // The same rule holds for a video tip. Its clip is served by the
           // "/demo/tipvideo/<id>.mp4" route and written as "tipvideo_<id>".
           tipVideos[id] = req.get_file_value("onefile").content;
           picture = "demo/tipvideo/" + id + ".mp4";
           photoFile = uploadFile("tipvideo_" + id, tipVideos[id]);
         }
         // The tip is stored under the raw lmid. The icon names an avatar picture from the digits
         // of uid.
         tips[lmid].push_back({{"id", id},
                               {"title", poster},
                               {"description", message},
                               {"hits", "0"},
                               {"posttime", std::to_string(std::time(nullptr))},
                               {"type", video ? "vod" : "img"},
                               {"vodid", ""},
                               {"icon", "demo/img/avatar_" + digitsOnly(uid) + ".png"},
                               {"picurl", json::array({picture})}});
         saveState(photoFile);
         reply(res, {{"isOK", true}, {"msg", "爆料成功，感谢您的参与"}});
       }},
      {Kind::Path, R"(/demo/tip/([0-9]+)\.jpg)",
       [this](const httplib::Request& req, httplib::Response& res) {
         std::lock_guard lock(mutex);
         // matches[1] is the run of digits captured from the path. An id that was never sent, or
         // was not reloaded from the state directory, gets a 404 with no body.
         auto it = tipPhotos.find(req.matches[1]);
         if (it == tipPhotos.end()) {
           res.status = 404;
           return;
         }
         res.set_content(it->second, "image/jpeg");
       }},
      {Kind::Path, R"(/demo/tipvideo/([0-9]+)\.mp4)",
       [this](const httplib::Request& req, httplib::Response& res) {
         std::lock_guard lock(mutex);
         // This works as the photo route does, but over the stored videos.
         auto it = tipVideos.find(req.matches[1]);
         if (it == tipVideos.end()) {
           res.status = 404;
           return;
         }
         res.set_content(it->second, "video/mp4");
       }},
  };
}

// Turns the bundled posts into list items for one category. The rotation and ids depend on lmid,
// so each category starts its list at a different post.
std::vector<json> DemoPortal::Impl::samplePosts(const std::string& lmid) const {
  std::vector<json> all;
  const auto& posts = data["posts"];
  const std::size_t count = posts.size();
  // The start index is the lmid's number modulo the post count. For example, lmid "71" with 5
  // posts starts at posts[1]. With no posts, the start is 0 and the loop does not run, so there is
  // no modulo by zero.
  const std::size_t start = count ? static_cast<std::size_t>(JSON::integerValueOfText(lmid)) % count : 0;
  const std::time_t now = std::time(nullptr);
  for (std::size_t i = 0; i < count; ++i) {
    const json& post = posts[(start + i) % count];
    // The id is the lmid followed by 100 + count - i. With lmid "71" and 5 posts, the ids are
    // "71105" down to "71101". articleVideoPoster relies on this by cutting the last three digits
    // to recover the category.
    const std::string id = (lmid.empty() ? "0" : lmid) + std::to_string(100 + count - i);
    const std::string kind = post.value("kind", "text");
    const std::string name = post.value("name", "");
    json item = {{"id", id},
                 {"title", name},
                 {"description", post.value("text", "")},
                 {"hits", std::to_string(20 + (i * 17) % 300)},
                 {"posttime", std::to_string(now - 90 - static_cast<long long>(i * i) * 2700)},
                 {"type", kind == "clip" ? "vod" : "img"},
                 {"vodid", kind == "article" ? "v" + id : ""},
                 {"icon", name.empty() ? "" : pic("avatar_" + id)},
                 {"picurl", json::array()}};
    // A video post carries the sample clip; picture posts and the video article a picture.
    if (kind == "clip") item["picurl"] = json::array({clip("riverside")});
    // Picture posts and articles get one drawn picture named after their id. A text post keeps an
    // empty picurl.
    if (kind == "img" || kind == "article") item["picurl"] = json::array({pic("post_" + id)});
    all.push_back(item);
  }
  return all;
}
