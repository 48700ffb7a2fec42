// The demo portal's web pages (articles, vote topics, the forum, the two
// outside sites' stand-ins, the download page), the pictures it draws, its
// launch pictures and its latest version.
#include <cairo.h>

#include <cmath>

#include "DemoPortalImpl.h"
#include "foundation/JSON.h"

using json = nlohmann::json;

namespace {

// A picture for a name: a two-colour gradient with a few soft circles, stable per name.
std::string drawPicture(const std::string& name, int width, int height) {
  // This is a 32-bit FNV-1a hash of the name, so the same name always draws the same picture.
  unsigned hash = 2166136261u;
  for (unsigned char c : name) hash = (hash ^ c) * 16777619u;
  // channel scales the byte at a bit offset into the range 0 to 1. Offsets such as 4 and 12
  // overlap the others, so colours are not independent.
  auto channel = [&](int shift) { return ((hash >> shift) & 0xff) / 255.0; };
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  cairo_t* cr = cairo_create(surface);
  cairo_pattern_t* gradient = cairo_pattern_create_linear(0, 0, width, height);
  // Offsets and scales keep each component away from the extremes. The first stop lies within
  // 0.25–0.85 red, 0.25–0.75 green and 0.35–0.95 blue.
  cairo_pattern_add_color_stop_rgb(gradient, 0, 0.25 + 0.6 * channel(0), 0.25 + 0.5 * channel(8),
                                   0.35 + 0.6 * channel(16));
  cairo_pattern_add_color_stop_rgb(gradient, 1, 0.1 + 0.4 * channel(24), 0.2 + 0.4 * channel(4),
                                   0.3 + 0.5 * channel(12));
  cairo_set_source(cr, gradient);
  cairo_paint(cr);
  cairo_pattern_destroy(gradient);
  for (int i = 0; i < 5; ++i) {
    // Each circle's centre is a percentage of the size taken from shifted hash bits. The radius
    // grows from 8% to 28% of the shorter side, and the opacity from 0.10 to 0.26.
    const double x = ((hash >> (i * 3)) % 100) / 100.0 * width;
    const double y = ((hash >> (i * 5 + 1)) % 100) / 100.0 * height;
    const double r = (0.08 + 0.05 * i) * std::min(width, height);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.10 + 0.04 * i);
    cairo_arc(cr, x, y, r, 0, 2 * M_PI);
    cairo_fill(cr);
  }
  // A skyline along the bottom, so every picture reads as the city.
  cairo_set_source_rgba(cr, 0, 0, 0, 0.25);
  double x = 0;
  // A linear congruential sequence seeded from the hash keeps the skyline stable per name.
  // Buildings are 5–11% of the width wide and 15–44% of the height tall, drawn 2 px narrower to
  // leave gaps.
  unsigned seed = hash;
  while (x < width) {
    seed = seed * 1103515245u + 12345u;
    const double w = width * (0.05 + (seed % 7) / 100.0);
    const double h = height * (0.15 + ((seed >> 8) % 30) / 100.0);
    cairo_rectangle(cr, x, height - h, w - 2, h);
    x += w;
  }
  // All the rectangles are filled in one call. The last one may run past the right edge, where the
  // surface clips it.
  cairo_fill(cr);
  cairo_destroy(cr);
  std::string png;
  // The PNG is gathered into a string through the closure pointer. The callback always reports
  // success.
  cairo_surface_write_to_png_stream(
      surface,
      [](void* closure, const unsigned char* data, unsigned int length) {
        static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
        return CAIRO_STATUS_SUCCESS;
      },
      &png);
  cairo_surface_destroy(surface);
  return png;
}

}  // namespace

// Builds the page endpoints: launch images, the version check, drawn pictures, and the HTML pages
// built by the helpers below.
DemoPortal::Impl::Endpoints DemoPortal::Impl::pageEndpoints() {
  using Kind = Endpoint::Kind;
  return {
      {Kind::Script, "startimg.php",
       [this](const httplib::Request&, httplib::Response& res) {
         json list = json::array();
         for (const auto& l : data["launchImages"]) list.push_back({{"id", l["id"]}, {"picurl", pic(l["pic"])}});
         reply(res, {{"status", 1}, {"list", list}});
       }},
      {Kind::Script, "updateios.php",
       [this](const httplib::Request&, httplib::Response& res) {
         // The download address points at the "/apk_url.htm" route defined further down.
         reply(res, {{"status", 1}, {"version", data["latestVersion"]}, {"apkurl", root() + "apk_url.htm"}});
       }},
      {Kind::Path, R"(/demo/img/([A-Za-z0-9_]+)\.png)",
       [this](const httplib::Request& req, httplib::Response& res) {
         // The route's pattern allows only letters, digits and underscores in the name.
         const std::string name = req.matches[1];
         std::string png;
         {
           std::lock_guard lock(mutex);
           // Each picture is drawn once per name and then reused from the cache. The PNG is copied
           // out under the lock and sent after the lock is released.
           auto it = pictures.find(name);
           // An avatar is a square picture, as a person's photo cut for one is; the others are wide.
           const bool avatar = name.rfind("avatar_", 0) == 0;
           if (it == pictures.end()) {
             // Avatars are drawn at 240×240, and all other pictures at 640×360 (16:9).
             it = pictures.emplace(name, avatar ? drawPicture(name, 240, 240) : drawPicture(name, 640, 360)).first;
           }
           png = it->second;
         }
         res.set_content(png, "image/png");
       }},
      // The portal's pages: small real pages with the portal's look.
      {Kind::Path, "/wap/showplay.php",
       [this](const httplib::Request& req, httplib::Response& res) {
         // The aid is cut to its digits; articlePage turns an empty result into "0".
         res.set_content(articlePage(digitsOnly(paramOr(req, "aid"))), "text/html; charset=utf-8");
       }},
      {Kind::Path, "/wap/showplayatc.php",
       [this](const httplib::Request& req, httplib::Response& res) {
         res.set_content(votePage(digitsOnly(paramOr(req, "id"))), "text/html; charset=utf-8");
       }},
      {Kind::Path, "/bbs/discuz_login_api.php",
       [this](const httplib::Request&, httplib::Response& res) {
         res.set_content(forumPage(), "text/html; charset=utf-8");
       }},
      {Kind::Path, "/bbs/thread.php",
       [this](const httplib::Request& req, httplib::Response& res) {
         res.set_content(threadPage(digitsOnly(paramOr(req, "tid"))), "text/html; charset=utf-8");
       }},
      // The two outside sites of the home page's grid, as small pages of their own.
      {Kind::Path, "/demo/traffic.html",
       [](const httplib::Request&, httplib::Response& res) {
         // These pages are fixed text wrapped in the shared layout.
         res.set_content(demoPage("违章查询",
                                  "<header><h1>违章查询</h1><div class=\"meta\"><b>兰维交警</b></div></header>"
                                  "<div id=\"contentShow\"><p>请输入车牌号码和车架号后六位，查询本市交通违法记录。</p>"
                                  "<p>本页为演示页面，不连接交警系统。</p></div>"),
                         "text/html; charset=utf-8");
       }},
      {Kind::Path, "/demo/hospital.html",
       [](const httplib::Request&, httplib::Response& res) {
         res.set_content(
             demoPage("预约挂号",
                      "<header><h1>预约挂号</h1><div class=\"meta\"><b>兰维市卫生健康委</b></div></header>"
                      "<div id=\"contentShow\"><p>选择医院、科室和就诊日期，即可预约本市公立医院门诊号。</p>"
                      "<p>本页为演示页面，不连接医院系统。</p></div>"),
             "text/html; charset=utf-8");
       }},
      {Kind::Path, "/apk_url.htm",
       [](const httplib::Request&, httplib::Response& res) {
         res.set_content(demoPage("下载 Orbenta",
                                  "<header><h1>下载 Orbenta</h1></header><div id=\"contentShow\">"
                                  "<p>兰维第一新闻门户，新闻、直播、点播与互动社区尽在掌中。</p></div>"),
                         "text/html; charset=utf-8");
       }},
  };
}

// Wraps a title and body in the shared page and its style sheet. Both are inserted as given, so
// callers pass ready markup.
std::string DemoPortal::Impl::demoPage(const std::string& title, const std::string& body) {
  return "<!DOCTYPE html><html lang=\"zh-CN\"><head><meta charset=\"utf-8\">"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"><title>" +
         title +
         "</title><style>"
         "body{margin:0;font-family:'WenQuanYi Micro Hei',sans-serif;color:#222;background:#fff}"
         "header{padding:14px 16px 10px;border-bottom:1px solid #eee}"
         "h1{font-size:21px;line-height:1.4;margin:0 0 8px;font-weight:bold}"
         ".meta{font-size:12px;color:#999}.meta b{color:#fc861a;font-weight:normal}"
         "#contentShow{padding:4px 16px 20px;font-size:16px;line-height:1.75}"
         "#contentShow p{margin:10px 0;text-indent:2em}"
         "#contentShow p.pic{text-indent:0;margin:14px 0 4px}"
         "#contentShow img{display:block;width:100%;height:auto;border-radius:4px}"
         "#contentShow p.video{text-indent:0;margin:14px 0 4px}"
         "#contentShow video{display:block;width:100%;height:auto;aspect-ratio:16/9;background:#000;"
         "border-radius:4px}"
         ".caption{font-size:12px;color:#888;text-align:center;margin:0 0 12px}"
         "footer{font-size:12px;color:#aaa;padding:0 16px 24px}"
         "ul.list{list-style:none;margin:0;padding:0}"
         "ul.list li{border-bottom:1px solid #eee;padding:12px 16px}"
         "ul.list a{color:#222;text-decoration:none;font-size:16px}"
         "ul.list .meta{margin-top:4px}"
         "label.option{display:block;padding:10px 16px;border-bottom:1px solid #f2f2f2;font-size:16px}"
         "button{margin:16px;width:calc(100% - 32px);padding:12px;border:0;border-radius:6px;"
         "background:#fc861a;color:#fff;font-size:17px}"
         "#result{margin:0 16px;color:#fc861a;font-size:15px}"
         "</style></head><body>" +
         body + "</body></html>";
}

std::string DemoPortal::Impl::headline(long long number) const {
  const auto& headlines = data["headlines"];
  // With no headlines, a fixed title is returned instead of taking a modulo by zero.
  if (headlines.empty()) return "兰维新闻";
  // The number picks a headline modulo the count, so any number maps onto the list.
  return headlines[static_cast<std::size_t>(number % static_cast<long long>(headlines.size()))];
}

std::string DemoPortal::Impl::articleTitle(const std::string& id) const {
  const json item = listedArticle(id);
  // An id found among the listed items keeps its listed title. Any other id falls back to a
  // headline picked by its number.
  return item.is_null() ? headline(JSON::integerValueOfText(id)) : item.value("title", "");
}

// Searches the home banners, then the home-section items, then the generated column news. It
// returns null when none holds the id.
json DemoPortal::Impl::listedArticle(const std::string& id) const {
  for (const auto& b : data["homeBanners"]) {
    if (b.value("id", "") == id) return banner(b);
  }
  for (const auto& section : data["homeSections"]) {
    for (const auto& item : section["items"]) {
      if (item.value("id", "") == id) return banner(item);
    }
  }
  const long long number = JSON::integerValueOfText(id);
  const auto size = static_cast<long long>(data["headlines"].size());
  const long long column = number / 1000, fromEnd = number % 1000;
  // Column news is rebuilt only when the id has the form column·1000 + n, with n between 1 and the
  // headline count. With 10 headlines, "2003" gives column 2 and n 3, and it is found at index 7.
  if (column > 0 && fromEnd >= 1 && fromEnd <= size) {
    const auto news = columnNews(std::to_string(column));
    for (std::size_t i = 0; i < news.size(); ++i) {
      // The first kColumnBanners items come back in banner form, so an article's video matches the
      // banner that opened it.
      if (news[i]["id"] == id) return i < kColumnBanners ? columnBanner(news, i) : news[i];
    }
  }
  return nullptr;
}

std::string DemoPortal::Impl::articleVideoPoster(const std::string& id) const {
  json item = listedArticle(id);
  // A community post's id is its category's id and three digits.
  if (item.is_null() && id.size() > 3) {
    // Stripping the last three digits recovers the category. For example, "71105" gives "71",
    // whose sample posts are rebuilt and searched.
    for (const auto& post : samplePosts(id.substr(0, id.size() - 3))) {
      if (post["id"] == id) item = post;
    }
  }
  // An article without a vodid has no poster, and so its page shows no video.
  if (item.is_null() || item.value("vodid", "").empty()) return "";
  // A banner's picture is a single address, a list item's a list of them.
  return item["picurl"].is_string() ? item["picurl"].get<std::string>() : firstPicture(item).get<std::string>();
}

std::string DemoPortal::Impl::articlePage(const std::string& aid) const {
  // An empty aid becomes "0".
  const std::string id = aid.empty() ? std::string("0") : aid;
  const std::string title = articleTitle(id);
  static const char* const kParagraphs[] = {
      "记者从市有关部门获悉，这项工作自今年春季启动以来，各项进展顺利，市民反响良好。",
      "据介绍，相关部门将继续听取市民意见，分步推进，确保工程质量与安全，并及时向社会公布进展。",
      "不少市民表示，家门口的变化看得见、摸得着，生活越来越方便，对城市的未来充满期待。",
      "下一步，兰维市还将在更多街区推广这一做法，让更多群众共享城市发展成果。"};
  std::string body = "<header><h1>" + title + "</h1><div class=\"meta\"><b>兰维融媒</b> · 文章 " + id +
                     "</div></header><div id=\"contentShow\">";
  // Any video article plays the same riverside clip, with its own picture as the poster.
  if (const std::string poster = articleVideoPoster(id); !poster.empty()) {
    body += "<p class=\"video\"><video src=\"" + clip("riverside") + "\" poster=\"" + poster +
            "\" controls playsinline preload=\"none\"></video></p>";
  }
  // Three paragraphs, each followed by a drawn picture named article_<id>_<n> and a caption; the
  // fourth paragraph closes the text.
  for (int i = 1; i <= 3; ++i) {
    body += "<p>" + std::string(kParagraphs[i - 1]) + "</p>";
    body += "<p class=\"pic\"><img src=\"" + pic("article_" + id + "_" + std::to_string(i)) +
            "\" alt=\"\"></p><div class=\"caption\">图" + std::to_string(i) + "　" + title + "</div>";
  }
  body += "<p>" + std::string(kParagraphs[3]) + "</p></div><footer>来源：兰维新闻网　责任编辑：融媒中心</footer>";
  return demoPage(title, body);
}

std::string DemoPortal::Impl::votePage(const std::string& voteId) const {
  std::string title = "投票";
  // The last vote with a matching id gives the title. An unknown id keeps the default "投票".
  for (const auto& vote : data["votes"]) {
    if (vote.value("id", "") == voteId) title = vote.value("title", title);
  }
  // Its text sits in the portal pages' "contentShow" block, as the article's
  // does: the app's text-size control scales it.
  std::string body = "<header><h1>" + title +
                     "</h1><div class=\"meta\"><b>兰维互动</b> · 每人每天可投一票</div></header>"
                     "<div id=\"contentShow\">";
  static const char* const kOptions[] = {"兰维大桥夜景", "老城历史街巷", "滨江湿地公园", "西山观景台"};
  int index = 0;
  for (const char* option : kOptions) {
    // The options' values run from 0 to 3 in list order.
    body += "<label class=\"option\"><input type=\"radio\" name=\"choice\" value=\"" + std::to_string(index++) +
            "\"> " + option + "</label>";
  }
  // The button only shows a message in the page. No vote is sent to the server.
  body +=
      "<button id=\"vote\" onclick=\"var c=document.querySelector('input[name=choice]:checked');"
      "document.getElementById('result').textContent=c?'感谢参与投票':'请先选择一项';\">投票</button>"
      "<p id=\"result\"></p></div>";
  return demoPage(title, body);
}

std::string DemoPortal::Impl::forumPage() const {
  std::string body =
      "<header><h1>兰维论坛</h1><div class=\"meta\"><b>欢迎来到兰维论坛</b> · 今日新帖 12</div></header>"
      "<ul class=\"list\">";
  for (int i = 1; i <= 5; ++i) {
    // Five threads link to thread.php. Thread i is titled headline(i·7) and shows 3i + 2 replies.
    body += "<li><a href=\"thread.php?tid=" + std::to_string(i) + "\">" + headline(i * 7) +
            "</a><div class=\"meta\">回复 " + std::to_string(3 * i + 2) + "</div></li>";
  }
  return demoPage("兰维论坛", body + "</ul>");
}

std::string DemoPortal::Impl::threadPage(const std::string& tid) const {
  // The same headline(tid·7) rule as forumPage makes a thread's title match its link. For example,
  // tid 2 gives headline(14).
  const std::string title = headline(JSON::integerValueOfText(tid.empty() ? "0" : tid) * 7);
  return demoPage(title, "<header><h1>" + title +
                             "</h1><div class=\"meta\"><b>兰维论坛</b></div></header>"
                             "<div id=\"contentShow\"><p>欢迎大家讨论，文明发言。</p>"
                             "<p><a href=\"discuz_login_api.php\">返回论坛</a></p></div>");
}
