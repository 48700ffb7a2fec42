/*
 * Tests FCHTTPClient against the portal test fixture. The areas covered are the version field on
 * form POSTs, which content types and statuses are accepted, how parsed replies and validity-hook
 * errors reach callbacks, per-instance cancellation, multipart upload with progress, downloads
 * into a destination path, the reply cache, and the status/isOK reply checks. Each test starts
 * requests, pumps the main run loop through waitFor or waitUntilIdle, and then inspects both the
 * recorded callbacks and the requests the portal saw (method, form, query, multipart parts).
 * PostRecorder covers the success/failure pair of the POST family, while ReplyRecorder and
 * ResultRecorder cover single completions. Every recorder also notes whether a callback ran off
 * the main thread.
 */
#include "portal/FCHTTPClient.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "foundation/JSON.h"
#include "foundation/NSError.h"
#include "foundation/NSKeyedArchiver.h"
#include "foundation/NSLog.h"
#include "foundation/NSURL.h"
#include "foundation/Sandbox.h"
#include "net/HTTPOperationQueue.h"
#include "net/HTTPRequestOperation.h"
#include "net/HTTPResponseSerializer.h"
#include "portal/NSString+XB.h"
#include "portal/Settings.h"
#include "portal/XBPathUtil.h"
#include "support/PortalTest.h"

namespace fs = std::filesystem;

namespace {

// What a success/failure pair of the POST family received.
struct PostRecorder {
  // Counts callbacks of either kind; the tests expect exactly one per request.
  int calls = 0;
  // Sticky through |=, so a single off-main callback stays recorded.
  bool offMainThread = false;
  bool hadOperation = false;
  // Stays empty when success is handed a null value, so "no reply" can be told apart from an empty
  // object.
  std::optional<nlohmann::json> reply;
  std::shared_ptr<NSError> error;

  // Both callbacks capture this, so the recorder must outlive the request; the tests keep it on
  // the stack until waitFor has seen the call.
  FCHTTPClient::Success success() {
    return [this](const std::shared_ptr<HTTPRequestOperation>& operation, const nlohmann::json* value) {
      ++calls;
      offMainThread |= !RunLoop::main().isMainThread();
      // Reflects only the latest callback; a reply served from the cache arrives with no
      // operation.
      hadOperation = operation != nullptr;
      if (value) reply = *value;
    };
  }
  FCHTTPClient::Failure failure() {
    return [this](const std::shared_ptr<HTTPRequestOperation>& operation, const std::shared_ptr<NSError>& e) {
      ++calls;
      offMainThread |= !RunLoop::main().isMainThread();
      hadOperation = operation != nullptr;
      error = e;
    };
  }
  bool called() const { return calls > 0; }
};

// The temporary stream closes at the end of the statement, so the file is complete before the path
// is returned.
std::string writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

std::string readFile(const std::string& path) {
  std::string contents;
  FileUtil::readFile(path, contents);
  return contents;
}

// Files directly in a folder (names only).
std::vector<std::string> filesIn(const std::string& folder) {
  std::vector<std::string> names;
  // With the error_code overload, a missing folder gives an empty list instead of an exception.
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    if (entry.is_regular_file()) names.push_back(entry.path().filename().string());
  }
  return names;
}

class FCHTTPClientTest : public PortalTest {
 protected:
  // A client without a base URL, as a list loader makes one.
  std::shared_ptr<FCHTTPClient> listClient = FCHTTPClient::init();
};

// The shared client is one instance. Its base URL is the settings' API URL with a trailing slash,
// so relative names resolve under it; it ignores caches and accepts only two content types.
TEST_F(FCHTTPClientTest, SharedClientLivesOnTheAPIBaseURLOfTheSettings) {
  auto shared = FCHTTPClient::sharedClient();
  EXPECT_EQ(shared, FCHTTPClient::sharedClient());
  EXPECT_EQ(Settings::apiBaseURL(), portal.rootURL() + "do/myapi");
  ASSERT_TRUE(shared->baseURL());
  EXPECT_EQ(shared->baseURL()->absoluteString(), portal.rootURL() + "do/myapi/");
  EXPECT_EQ(shared->absoluteURLString("login.php"), portal.rootURL() + "do/myapi/login.php");
  EXPECT_FALSE(listClient->baseURL());
  EXPECT_EQ(shared->requestSerializer()->cachePolicy(), NSURLRequestReloadIgnoringLocalAndRemoteCacheData);
  EXPECT_EQ(shared->responseSerializer()->acceptableContentTypes(), (std::set<std::string>{"text/html", "text/json"}));
}

// Which requests carry "version" "1.0.0": form POSTs only.
TEST_F(FCHTTPClientTest, VersionTravelsWithFormPostsOnly) {
  const std::string uploadPath = writeFile(Sandbox::temporaryDirectory() + "/a.txt", "hello");
  // Every endpoint answers the same small JSON, so every case ends in a callback.
  for (const char* name : {"login.php", "xwlist.php", "up.php"}) portal.replyJSON(apiPath(name), R"({"status":1})");
  auto shared = FCHTTPClient::sharedClient();
  auto api = [&](const char* name) { return NSURL::URLWithString(portal.url(apiPath(name))); };

  // send starts one request and calls done from whichever callback fires. form and query are
  // compared as whole maps, so any extra or missing field fails the case.
  struct Case {
    const char* name;
    std::function<void(std::function<void()> done)> send;
    const char* path;
    const char* method;
    std::map<std::string, std::string> form;   // expected form fields
    std::map<std::string, std::string> query;  // expected query
  };
  const std::vector<Case> cases = {
      {"form POST stamps version beside the fields",
       [&](auto done) {
         shared->POST_parameters_success_failure(
             "login.php", {{"username", "a"}, {"password", "b"}}, [done](auto&&...) { done(); },
             [done](auto&&...) { done(); });
       },
       "login.php",
       "POST",
       {{"username", "a"}, {"password", "b"}, {"version", "1.0.0"}},
       {}},
      {"a caller's version is replaced",
       [&](auto done) {
         shared->POST_parameters_success_failure(
             "login.php", {{"version", "9"}}, [done](auto&&...) { done(); }, [done](auto&&...) { done(); });
       },
       "login.php",
       "POST",
       {{"version", "1.0.0"}},
       {}},
      {"a POST without parameters carries version alone",
       [&](auto done) {
         shared->POST_parameters_success_failure(
             "login.php", {}, [done](auto&&...) { done(); }, [done](auto&&...) { done(); });
       },
       "login.php",
       "POST",
       {{"version", "1.0.0"}},
       {}},
      {"POST of an absolute URL stamps version",
       [&](auto done) {
         listClient->postWithURL_postDic_completion(api("login.php"), {{"id", "1"}}, [done](auto&&...) { done(); });
       },
       "login.php",
       "POST",
       {{"id", "1"}, {"version", "1.0.0"}},
       {}},
      {"the manager's GET has none",
       [&](auto done) {
         shared->GET_parameters_success_failure(
             "xwlist.php", {{"id", "0"}}, [done](auto&&...) { done(); }, [done](auto&&...) { done(); });
       },
       "xwlist.php",
       "GET",
       {},
       {{"id", "0"}}},
      {"GET of an absolute URL has none",
       [&](auto done) {
         listClient->getWithURL_postDic_completion(api("xwlist.php"), {{"id", "12"}, {"lmid", "3"}},
                                                   [done](auto&&...) { done(); });
       },
       "xwlist.php",
       "GET",
       {},
       {{"id", "12"}, {"lmid", "3"}}},
      {"GET without parameters",
       [&](auto done) { listClient->getWithURL_completion(api("xwlist.php"), [done](auto&&...) { done(); }); },
       "xwlist.php",
       "GET",
       {},
       {}},
  };
  // The requests are cleared before each case, so lastRequest cannot return an earlier case's
  // request to the same path.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    portal.clearRequests();
    bool finished = false;
    // finished is set from the callback and polled by waitFor on this thread.
    c.send([&finished] { finished = true; });
    ASSERT_TRUE(waitFor([&] { return finished; }));
    auto request = portal.lastRequest(apiPath(c.path));
    ASSERT_TRUE(request);
    EXPECT_EQ(request->method, c.method);
    EXPECT_EQ(request->form, c.form);
    EXPECT_EQ(request->query, c.query);
  }

  // The multipart upload carries none either.
  ReplyRecorder upload;
  // The upload goes to an absolute URL with one field, through the multipart path rather than the
  // form POST.
  listClient->uploadFile_toURL_params_progress_completion(uploadPath, api("up.php"), {{"uid", "7"}}, nullptr,
                                                          upload.completion());
  ASSERT_TRUE(waitFor([&] { return upload.called(); }));
  auto request = portal.lastRequest(apiPath("up.php"));
  ASSERT_TRUE(request);
  // Two parts are expected, the file and uid; a version field would make a third.
  EXPECT_EQ(request->parts.size(), 2u);
  EXPECT_FALSE(request->part("version"));
  EXPECT_TRUE(request->form.empty());
}

// Each row is answered to a generic GET and a shared-client POST at once. errorKey is the domain
// and code joined by a space, and it is empty when the reply comes through.
TEST_F(FCHTTPClientTest, RepliesAreAcceptedOnlyAsTextHTMLOrTextJSON) {
  struct Case {
    const char* contentType;
    int status;
    const char* body;
    std::string errorKey;  // "" when the reply comes through
  };
  const std::string parser = HTTPResponseSerializationErrorDomain;
  const Case cases[] = {
      {"text/html", 200, R"({"status":1})", ""},
      {"text/json", 200, R"({"status":1})", ""},
      {"text/html; charset=utf-8", 200, R"({"status":1})", ""},
      {"application/json", 200, R"({"status":1})", parser + " -1016"},
      {"text/plain", 200, R"({"status":1})", parser + " -1016"},
      {"text/html", 404, R"({"status":1})", parser + " -1011"},
      {"text/html", 500, "", parser + " -1011"},
      {"text/html", 200, "<html>maintenance</html>", std::string(NSCocoaErrorDomain) + " 3840"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.contentType) + " " + std::to_string(c.status) + " " + c.body);
    portal.replyJSON(apiPath("xwlist.php"), c.body, c.contentType, c.status);
    ReplyRecorder get;
    listClient->getWithURL_postDic_completion(NSURL::URLWithString(portal.url(apiPath("xwlist.php"))), {},
                                              get.completion());
    PostRecorder post;
    FCHTTPClient::sharedClient()->POST_parameters_success_failure("xwlist.php", {}, post.success(), post.failure());
    // Both requests share one reply setting. waitUntilIdle afterwards lets any second callback
    // turn up before the counts are checked against 1.
    ASSERT_TRUE(waitFor([&] { return get.called() && post.called(); }));
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(get.calls, 1);
    EXPECT_EQ(post.calls, 1);
    EXPECT_FALSE(get.offMainThread || post.offMainThread);
    EXPECT_EQ(get.errorKey(), c.errorKey);
    // The POST's error is formatted the same way as the GET's key, so both compare against one
    // expectation.
    EXPECT_EQ(post.error ? post.error->domain() + " " + std::to_string(post.error->code()) : "", c.errorKey);
    EXPECT_TRUE(post.hadOperation);
    if (c.errorKey.empty()) {
      EXPECT_EQ(get.reply, nlohmann::json({{"status", 1}}));
      EXPECT_EQ(post.reply, nlohmann::json({{"status", 1}}));
    } else {
      // When an error is reported, the generic GET hands on no reply.
      EXPECT_FALSE(get.reply);
    }
  }
}

// The generic requests hand on any parsed reply, whatever its top level.
TEST_F(FCHTTPClientTest, GenericRequestsHandOnEveryParsedReply) {
  struct Case {
    const char* body;
    std::optional<nlohmann::json> reply;
  };
  // Objects with a failing status, arrays and bare strings are all handed on, because these
  // requests apply no status check; an empty body gives neither a reply nor an error.
  const Case cases[] = {
      {R"({"status":"0","msg":"no"})", nlohmann::json{{"status", "0"}, {"msg", "no"}}},
      {"[1,2,3]", nlohmann::json{1, 2, 3}},
      {"\"text\"", nlohmann::json("text")},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    portal.replyJSON("/list.php", c.body);
    ReplyRecorder get;
    listClient->getWithURL_completion(NSURL::URLWithString(portal.url("list.php")), get.completion());
    ASSERT_TRUE(waitFor([&] { return get.called(); }));
    EXPECT_FALSE(get.error);
    EXPECT_EQ(get.reply, c.reply);
  }
}

// A null URL fails before any request exists: the call returns false and nothing reaches the
// portal.
TEST_F(FCHTTPClientTest, MissingURLFailsOnTheMainQueueWithoutAnOperation) {
  ReplyRecorder get, post;
  EXPECT_FALSE(listClient->getWithURL_postDic_completion(nullptr, {{"id", "0"}}, get.completion()));
  EXPECT_FALSE(listClient->postWithURL_postDic_completion(nullptr, {}, post.completion()));
  EXPECT_FALSE(listClient->getWithURL_completion(nullptr, nullptr));  // no completion: nothing to call
  // Nothing has been called yet, so the failure is delivered later on the main loop, not inside
  // the call.
  EXPECT_EQ(get.calls + post.calls, 0);
  // Running the loop delivers the queued failures.
  loop().runUntilIdle();
  EXPECT_EQ(get.errorKey(), "NSURLErrorDomain -1000");
  EXPECT_EQ(post.errorKey(), "NSURLErrorDomain -1000");
  EXPECT_EQ(portal.requestCount(), 0u);
}

TEST_F(FCHTTPClientTest, ValidityHookDecidesBetweenSuccessAndFailure) {
  // A client whose hook refuses replies without "ok".
  class StrictClient : public FCHTTPClient {
   public:
    using FCHTTPClient::FCHTTPClient;
    // Accepts only replies with an ok key. On refusal the hook fills *error, and that error
    // decides which callback the request ends in.
    bool responseisValid_error(const nlohmann::json* reply, std::shared_ptr<NSError>* error) override {
      if (reply && reply->contains("ok")) return true;
      *error = responseParamError("strict");
      return false;
    }
  };
  // The base URL is the portal root, so bad.php and good.php resolve directly under it.
  auto strict = std::make_shared<StrictClient>(NSURL::URLWithString(portal.rootURL()));
  portal.replyJSON("/bad.php", R"({"status":1})");
  portal.replyJSON("/good.php", R"({"ok":1})");

  PostRecorder bad, good;
  strict->POST_parameters_success_failure("bad.php", {}, bad.success(), bad.failure());
  strict->POST_parameters_success_failure("good.php", {}, good.success(), good.failure());
  ReplyRecorder getBad;
  strict->getWithURL_completion(NSURL::URLWithString(portal.url("bad.php")), getBad.completion());
  ASSERT_TRUE(waitFor([&] { return bad.called() && good.called() && getBad.called(); }));
  // The hook's own error is what failure receives, and success never runs for bad, so no reply is
  // recorded.
  EXPECT_EQ(bad.error->localizedDescription(), "Response Param Error[strict]");
  EXPECT_FALSE(bad.reply);
  EXPECT_FALSE(good.error);
  EXPECT_EQ(good.reply, nlohmann::json({{"ok", 1}}));
  // The generic requests hand on the reply beside the hook's error.
  EXPECT_EQ(getBad.errorKey(), "XBWebRequestErrorDomain 5");
  // Unlike the POST, the generic GET passes the refused reply along with the hook's error.
  EXPECT_EQ(getBad.reply, nlohmann::json({{"status", 1}}));
}

// Three clients each send a request to a held endpoint. Cancelling listClient must end only its
// own request; the other two finish normally after the release, and every completion runs exactly
// once.
TEST_F(FCHTTPClientTest, CancelAllEndsThisInstanceOnlyEachCompletionOnce) {
  portal.hold(apiPath("xwlist.php"));
  portal.replyJSON(apiPath("xwlist.php"), R"({"status":1,"list":[]})");
  // An absolute URL built from the shared client's base, so all three clients reach the same held
  // path; value() throws if no string was produced.
  auto url = NSURL::URLWithString(FCHTTPClient::sharedClient()->absoluteURLString("xwlist.php").value());
  ReplyRecorder page, otherPage, sharedPage;
  auto other = FCHTTPClient::init();
  listClient->getWithURL_postDic_completion(url, {{"id", "0"}}, page.completion());
  other->getWithURL_postDic_completion(url, {{"id", "1"}}, otherPage.completion());
  // The shared client's success/failure pair is fed into a ReplyRecorder, so all three requests
  // are checked the same way.
  FCHTTPClient::sharedClient()->GET_parameters_success_failure(
      "xwlist.php", {{"id", "2"}},
      [&](const auto&, const nlohmann::json* reply) { sharedPage.completion()(reply, nullptr); },
      [&](const auto&, const auto& error) { sharedPage.completion()(nullptr, error); });
  // Waits until all three are held at the portal, so the cancel hits a request that is in flight,
  // not one that was never sent.
  ASSERT_TRUE(portal.waitForRequests(apiPath("xwlist.php"), 3));

  listClient->cancelAllRequests();
  ASSERT_TRUE(waitFor([&] { return page.called(); }));
  EXPECT_EQ(page.errorKey(), "NSURLErrorDomain -999");
  EXPECT_FALSE(page.reply);
  EXPECT_FALSE(otherPage.called());
  EXPECT_FALSE(sharedPage.called());

  // After the release, the cancelled request's late answer must not reach its completion a second
  // time.
  portal.release(apiPath("xwlist.php"));
  ASSERT_TRUE(waitFor([&] { return otherPage.called() && sharedPage.called(); }));
  ASSERT_TRUE(waitUntilIdle());
  EXPECT_EQ(page.calls, 1);
  EXPECT_EQ(otherPage.calls, 1);
  EXPECT_EQ(sharedPage.calls, 1);
  EXPECT_FALSE(otherPage.error);
  EXPECT_FALSE(sharedPage.error);
  EXPECT_FALSE(page.offMainThread || otherPage.offMainThread || sharedPage.offMainThread);
}

TEST_F(FCHTTPClientTest, UploadOfAMissingFileFailsAtOnceAndSendsNothing) {
  struct Case {
    const char* name;
    std::string path;
  };
  // A missing file, an empty path and a folder are each rejected before anything is sent: no
  // operation is returned, the error has code 1, and progress is never reported.
  const Case cases[] = {
      {"missing file", Sandbox::temporaryDirectory() + "/nothing.jpg"},
      {"empty path", ""},
      {"a folder", Sandbox::temporaryDirectory()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ReplyRecorder done;
    auto operation = FCHTTPClient::sharedClient()->uploadFile_params_progress_completion(
        c.path, {{"uid", "1"}}, [](std::uint64_t, std::uint64_t) { ADD_FAILURE() << "no progress expected"; },
        done.completion());
    EXPECT_FALSE(operation);
    EXPECT_EQ(done.calls, 1);  // at once, on the caller's thread
    EXPECT_EQ(done.errorKey(), "XBWebRequestErrorDomain 1");
    EXPECT_EQ(done.error->localizedDescription(), "file does not exists");
    ASSERT_EQ(done.error->userInfo().size(), 1u);
  }
  // Without a completion nothing happens either.
  EXPECT_FALSE(listClient->uploadFile_toURL_params_progress_completion("", NSURL::URLWithString(portal.rootURL()), {},
                                                                       nullptr, nullptr));
  // Lets any stray asynchronous send show up before the request count is checked.
  ASSERT_TRUE(waitUntilIdle());
  EXPECT_EQ(portal.requestCount(), 0u);
}

TEST_F(FCHTTPClientTest, UploadSendsTheFileAndFieldsWithProgressOnTheMainQueue) {
  // 2 MiB where every seventh byte carries i mod 256 (byte 259 holds 3), so truncation, reordering
  // or text conversion shows up in the byte comparison.
  std::string bytes(2 * 1024 * 1024, 'x');
  for (std::size_t i = 0; i < bytes.size(); i += 7) bytes[i] = static_cast<char>(i % 256);
  struct Case {
    const char* fileName;
    const char* contentType;
  };
  // The content type follows the extension regardless of case, with octet-stream for an extension
  // that is not known.
  const Case cases[] = {
      {"photo.JPG", "image/jpeg"}, {"clip.mp4", "video/mp4"}, {"data.xyz", "application/octet-stream"}};
  portal.replyJSON(apiPath("other/upload"), R"({"isOK":true,"icon":"http://x/a.jpg"})");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fileName);
    const std::string path = writeFile(Sandbox::temporaryDirectory() + "/" + c.fileName, bytes);
    ReplyRecorder done;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> progress;
    bool progressOffMain = false;
    int progressAfterDone = 0;
    auto operation = FCHTTPClient::sharedClient()->uploadFile_params_progress_completion(
        path, {{"uid", "9"}, {"title", "\xE6\x8A\xA5\xE6\x96\x99"}},
        [&](std::uint64_t sent, std::uint64_t expected) {
          progressOffMain |= !RunLoop::main().isMainThread();
          // A bool adds as 0 or 1, so this counts progress reports that arrive after the
          // completion.
          progressAfterDone += done.called();
          progress.emplace_back(sent, expected);
        },
        done.completion());
    ASSERT_TRUE(operation);
    EXPECT_EQ(operation->request().cachePolicy, NSURLRequestReloadIgnoringLocalAndRemoteCacheData);
    ASSERT_TRUE(waitFor([&] { return done.called(); }));
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(done.calls, 1);
    EXPECT_FALSE(done.error);
    EXPECT_EQ(done.reply, nlohmann::json({{"isOK", true}, {"icon", "http://x/a.jpg"}}));

    auto request = portal.lastRequest(apiPath("other/upload"));
    ASSERT_TRUE(request);
    EXPECT_EQ(request->method, "POST");
    ASSERT_EQ(request->parts.size(), 3u);
    const auto* file = request->part("file");
    ASSERT_TRUE(file);
    EXPECT_EQ(file->filename, c.fileName);
    EXPECT_EQ(file->contentType, c.contentType);
    EXPECT_TRUE(file->bytes == bytes);
    EXPECT_EQ(request->part("uid")->bytes, "9");
    EXPECT_EQ(request->part("title")->bytes, "\xE6\x8A\xA5\xE6\x96\x99");

    ASSERT_FALSE(progress.empty());
    EXPECT_FALSE(progressOffMain);
    EXPECT_EQ(progressAfterDone, 0);
    // The final report has sent equal to expected, and both exceed the file size because the
    // multipart body also carries the boundaries and two text fields.
    EXPECT_EQ(progress.back().first, progress.back().second);
    EXPECT_GT(progress.back().first, bytes.size());
  }
}

class FCHTTPClientDownloadTest : public FCHTTPClientTest {
 protected:
  std::string destination() const { return XBPathUtil::documentsDirectory() + "/launch.png"; }
  // Files the download left in the caches directory.
  std::vector<std::string> leftovers() const { return filesIn(XBPathUtil::cacheDirectory()); }
};

TEST_F(FCHTTPClientDownloadTest, DownloadsIntoTheDestinationReplacingAnOldFile) {
  // The explicit length keeps the embedded NUL bytes; building the string from a plain C string
  // would stop at the first one.
  std::string bytes("\x89PNG\r\n\x1a\n\0\0binary", 16);
  portal.replyBinary("/img/a.png", bytes, "image/png");
  struct Case {
    const char* name;
    std::optional<std::string> existing;
  };
  // Runs once with no destination file and once with an old one, which the download must replace.
  const Case cases[] = {{"no file there", std::nullopt}, {"an old file there", std::string("old picture bytes")}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FileUtil::removeItem(destination());
    if (c.existing) writeFile(destination(), *c.existing);
    ResultRecorder<const std::optional<std::string>&> done;
    auto operation = FCHTTPClient::sharedClient()->downloadFileWithURL_toPath_completion(
        NSURL::URLWithString(portal.url("img/a.png")), destination(), done.completion());
    ASSERT_TRUE(operation);
    ASSERT_TRUE(waitFor([&] { return done.called(); }));
    EXPECT_FALSE(done.error);
    ASSERT_TRUE(done.result);
    EXPECT_EQ(*done.result, destination());
    EXPECT_TRUE(readFile(destination()) == bytes);
    // A finished download leaves no temporary file in the caches directory.
    EXPECT_TRUE(leftovers().empty());
    EXPECT_FALSE(done.offMainThread);
  }
  // A plain GET outside the client's serializer: no form, default cache policy.
  auto request = portal.lastRequest("/img/a.png");
  EXPECT_EQ(request->method, "GET");
  EXPECT_TRUE(request->query.empty());
}

// Each failure must leave the existing destination file unchanged and no temporary file in caches;
// the completion still passes a result, but an empty one.
TEST_F(FCHTTPClientDownloadTest, FailedDownloadsLeaveNoFileBehind) {
  writeFile(destination(), "kept");
  portal.replyStatus("/missing.png", 404, "not here");
  portal.replyBinary("/ok.png", "new bytes");
  portal.hold("/slow.png");
  auto client = FCHTTPClient::sharedClient();
  struct Case {
    const char* name;
    std::string url;
    std::string toPath;
    std::string errorKey;
    // Defaults to the client's download ceiling; the endless case lowers it to 1 MiB so the
    // cut-off is reached quickly.
    std::uint64_t maximumBytes = kHTTPMaximumDownloadBytes;
  };
  portal.replyEndless("/endless.png", true, "image/png");
  // The 404 is reported by the response serializer; the later cases fail at the connection, the
  // scheme, the size ceiling, or the final move into a folder that does not exist.
  const Case cases[] = {
      {"HTTP 404", portal.url("missing.png"), destination(), "HTTPResponseSerializationErrorDomain -1011"},
      {"a body without end, past the ceiling", portal.url("endless.png"), destination(), "NSURLErrorDomain -1103",
       1024 * 1024},
      {"refused connection", TestPortal::closedPortURL() + "a.png", destination(), "NSURLErrorDomain -1004"},
      {"not an http URL", "ftp://127.0.0.1/a.png", destination(), "NSURLErrorDomain -1002"},
      {"destination folder missing", portal.url("ok.png"), XBPathUtil::documentsDirectory() + "/no/such/dir/a.png",
       "NSCocoaErrorDomain 4"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ResultRecorder<const std::optional<std::string>&> done;
    client->downloadFileWithURL_toPath_completion(NSURL::URLWithString(c.url), c.toPath, done.completion(),
                                                  c.maximumBytes);
    ASSERT_TRUE(waitFor([&] { return done.called(); }));
    ASSERT_TRUE(done.error);
    EXPECT_EQ(done.error->domain() + " " + std::to_string(done.error->code()), c.errorKey);
    ASSERT_TRUE(done.result);
    EXPECT_FALSE(*done.result);
    EXPECT_EQ(readFile(destination()), "kept");
    EXPECT_TRUE(leftovers().empty());
  }

  // Cancelled while the body is on its way.
  ResultRecorder<const std::optional<std::string>&> cancelled;
  client->downloadFileWithURL_toPath_completion(NSURL::URLWithString(portal.url("slow.png")), destination(),
                                                cancelled.completion());
  ASSERT_TRUE(portal.waitForRequests("/slow.png"));
  EXPECT_EQ(leftovers().size(), 1u);  // the reserved temporary file
  // The body is held, so the cancel lands while the reserved temporary file exists; it must remove
  // that file and report the cancel code.
  client->cancelAllRequests();
  ASSERT_TRUE(waitFor([&] { return cancelled.called(); }));
  EXPECT_EQ(cancelled.error->code(), NSURLErrorCancelled);
  EXPECT_TRUE(leftovers().empty());
  portal.release("/slow.png");
  ASSERT_TRUE(waitUntilIdle());
  // The release after cancelling must not produce a second completion.
  EXPECT_EQ(cancelled.calls, 1);
  EXPECT_EQ(readFile(destination()), "kept");
}

TEST_F(FCHTTPClientDownloadTest, LeftoversOfAnEarlierRunAreSwept) {
  const std::string caches = XBPathUtil::cacheDirectory();
  const std::string key = FCHTTPClient::cacheKeyWithFileName("http://x/a.png");
  FileUtil::createDirectories(FileUtil::join(caches, "ImageCache"));
  struct Case {
    std::string path;
    bool removed;
  };
  // Only interrupted temporaries are removed: a cache key followed by a dot and a six-character
  // suffix, or a dot-prefixed name with such a suffix. Finished keys, real extensions and
  // unrelated names with a suffix are kept.
  const Case cases[] = {
      {FileUtil::join(caches, key + ".Ab12Cd"), true},                   // a download cut off
      {FileUtil::join(caches, "ImageCache/." + key + ".Q1w2E3"), true},  // an atomic write cut off
      {FileUtil::join(XBPathUtil::documentsDirectory(), ".xcz.Zx9Yw8"), true},
      {FileUtil::join(caches, key), false},  // a finished file
      {FileUtil::join(caches, key + ".png"), false},
      {FileUtil::join(caches, "notes.Ab12Cd"), false},
      {FileUtil::join(caches, "ImageCache/" + key), false},
      {FileUtil::join(XBPathUtil::documentsDirectory(), "xcz"), false},
  };
  for (const auto& c : cases) writeFile(c.path, "bytes");
  // removeLeftoverDownloads sweeps the caches directory; the other two calls sweep the
  // atomic-write leftovers of the folders they are given.
  FCHTTPClient::removeLeftoverDownloads();
  FileUtil::removeLeftoverTemporaryFiles(FileUtil::join(caches, "ImageCache"));
  FileUtil::removeLeftoverTemporaryFiles(XBPathUtil::documentsDirectory());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(FileUtil::exists(c.path), !c.removed);
  }
}

// A null URL fails synchronously, with code 1 and an empty path in the result.
TEST_F(FCHTTPClientDownloadTest, DownloadWithoutAURLFailsAtOnce) {
  ResultRecorder<const std::optional<std::string>&> done;
  EXPECT_FALSE(
      FCHTTPClient::sharedClient()->downloadFileWithURL_toPath_completion(nullptr, destination(), done.completion()));
  EXPECT_EQ(done.calls, 1);
  ASSERT_TRUE(done.error);
  EXPECT_EQ(done.error->domain(), XBWebRequestErrorDomain);
  EXPECT_EQ(done.error->code(), 1);
  EXPECT_EQ(done.error->localizedDescription(), "[URL] is invalid");
  // value() checks that the completion did pass a result; the optional inside it is empty.
  EXPECT_FALSE(done.result.value());
  // Without a completion the call still returns nothing, and no request is sent.
  EXPECT_FALSE(FCHTTPClient::sharedClient()->downloadFileWithURL_toPath_completion(nullptr, destination(), nullptr));
  EXPECT_EQ(portal.requestCount(), 0u);
}

TEST_F(FCHTTPClientTest, ReplyCacheFolderAndKeys) {
  const std::string folder = XBPathUtil::cacheDirectory() + "/json";
  // The json cache folder does not exist until a POST starts.
  EXPECT_FALSE(FileUtil::exists(folder));
  portal.replyJSON(apiPath("login.php"), R"({"status":1,"user":{"id":"3"}})");
  auto client = FCHTTPClient::sharedClient();
  PostRecorder first;
  client->POST_parameters_success_failure("login.php", {{"username", "u"}}, first.success(), first.failure());
  // The folder is made as the POST starts, and nothing is written into it.
  EXPECT_TRUE(FileUtil::isDirectory(folder));
  ASSERT_TRUE(waitFor([&] { return first.called(); }));
  EXPECT_TRUE(filesIn(folder).empty());

  // The key: URL string, then each key and value in ascending key order.
  EXPECT_EQ(FCHTTPClient::cacheFileWithURLString_parameters("a.php", {{"id", "5"}, {"aid", "7"}}),
            folder + "/" + NSString_XB::md5Hash("a.phpaid7id5"));
  // For the key above, a.php with id 5 and aid 7 hashes "a.phpaid7id5", since aid sorts first; a
  // bare name is hashed as it stands.
  EXPECT_EQ(FCHTTPClient::cacheKeyWithFileName("a.php"), NSString_XB::md5Hash("a.php"));
  EXPECT_EQ(FCHTTPClient::tmpPathWithFileName("http://x/a.png"),
            XBPathUtil::cacheDirectory() + "/" + NSString_XB::md5Hash("http://x/a.png"));

  // With the cache on, a reply is archived (without "version" in the key) and
  // the next call is answered from it at once, with nothing sent.
  PostRecorder stored;
  client->POST_useCache_parameters_success_failure("login.php", true, {{"username", "u"}}, stored.success(),
                                                   stored.failure());
  ASSERT_TRUE(waitFor([&] { return stored.called(); }));
  // Built from the caller's parameters alone, it names the file that the archived reply went to.
  const std::string file = FCHTTPClient::cacheFileWithURLString_parameters("login.php", {{"username", "u"}});
  ASSERT_TRUE(FileUtil::exists(file));
  const std::size_t sent = portal.requestCount();
  PostRecorder cached;
  // Returns false because no request starts; the archived reply reaches success synchronously and
  // without an operation.
  EXPECT_FALSE(client->POST_useCache_parameters_success_failure("login.php", true, {{"username", "u"}},
                                                                cached.success(), cached.failure()));
  EXPECT_EQ(cached.calls, 1);
  EXPECT_FALSE(cached.hadOperation);
  EXPECT_EQ(cached.reply, nlohmann::json::parse(R"({"status":1,"user":{"id":"3"}})"));
  EXPECT_EQ(portal.requestCount(), sent);

  // An unreadable cache file counts as missing.
  writeFile(file, "not an archive");
  PostRecorder unreadable;
  // A file that does not unarchive falls back to a real request, which returns true and calls back
  // with an operation.
  EXPECT_TRUE(client->POST_useCache_parameters_success_failure("login.php", true, {{"username", "u"}},
                                                               unreadable.success(), unreadable.failure()));
  ASSERT_TRUE(waitFor([&] { return unreadable.called(); }));
  EXPECT_TRUE(unreadable.hadOperation);

  FCHTTPClient::removeCacheFileWithURLString_paramters("login.php", {{"username", "u"}});
  EXPECT_FALSE(FileUtil::exists(file));
  // Removes the whole json folder, which cacheRootPath then recreates on demand.
  FCHTTPClient::cleanCache();
  EXPECT_FALSE(FileUtil::exists(folder));
  EXPECT_EQ(FCHTTPClient::cacheRootPath(), folder);
  EXPECT_TRUE(FileUtil::isDirectory(folder));
}

// The reply convention's checks and the integer and boolean readings they use.
TEST_F(FCHTTPClientTest, ReplyChecksReadStatusAndIsOKAsThePlatformDoes) {
  // status passes when it reads as integer 1, and isOK when it reads as true. As the rows show,
  // leading spaces and a sign are skipped, trailing text is ignored, 1.9 truncates to 1, 007 and
  // -2 read as true, and 0.5 reads as false. Non-object replies fail both checks.
  struct Case {
    const char* reply;
    bool statusPasses;
    bool isOKPasses;
  };
  const Case cases[] = {
      {R"({"status":1,"isOK":true})", true, true},
      {R"({"status":"1","isOK":"true"})", true, true},
      {R"({"status":" +1","isOK":"  yes"})", true, true},
      {R"({"status":"1abc","isOK":"T"})", true, true},
      {R"({"status":1.9,"isOK":"007"})", true, true},
      {R"({"status":true,"isOK":1})", true, true},
      {R"({"status":"01","isOK":-2})", true, true},
      {R"({"status":0,"isOK":false})", false, false},
      {R"({"status":"0","isOK":"false"})", false, false},
      {R"({"status":2,"isOK":"no"})", false, false},
      {R"({"status":"one","isOK":"0.5"})", false, false},
      {R"({"status":null,"isOK":null})", false, false},
      {R"({"isOK":""})", false, false},
      {R"({"status":[1],"isOK":{"a":1}})", false, false},
      {R"([{"status":1,"isOK":true}])", false, false},
      {R"(1)", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply);
    const auto reply = nlohmann::json::parse(c.reply);
    // A check passes by returning no error.
    EXPECT_EQ(FCHTTPClient::checkStatus(&reply) == nullptr, c.statusPasses);
    EXPECT_EQ(FCHTTPClient::checkIsOK(&reply) == nullptr, c.isOKPasses);
  }
}

// Every rejection is an error in XBWebRequestErrorDomain with code 5. Its description wraps the
// msg text, <null> for a JSON null, (null) when the text is absent or the reply is not an object,
// or the whole reply's description for the list and value checks.
TEST_F(FCHTTPClientTest, RejectedRepliesNameTheirTextInCodeFive) {
  const auto parsed = [](const char* text) { return nlohmann::json::parse(text); };
  const auto withMsg = parsed(R"({"status":0,"msg":"密码错误"})");
  const auto nullMsg = parsed(R"({"status":0,"msg":null})");
  const auto noMsg = parsed(R"({"status":0})");
  const auto comment = parsed(R"({"isOK":false,"errMessage":"请先登录"})");
  const auto noList = parsed(R"({"status":1,"list":{"a":1}})");
  const auto array = parsed(R"([1])");
  const auto report = parsed(R"({"status":1,"jubao":null})");
  const auto reported = parsed(R"({"status":1,"jubao":"ok"})");
  const auto list = parsed(R"({"status":"1","list":[]})");
  struct Case {
    const char* name;
    std::shared_ptr<NSError> error;
    std::optional<std::string> text;  // nothing: accepted
  };
  // The errors are computed while the table is built; the loop only inspects them.
  const Case cases[] = {
      {"status with msg", FCHTTPClient::checkStatus(&withMsg), "密码错误"},
      {"status with a null msg", FCHTTPClient::checkStatus(&nullMsg), "<null>"},
      {"status without msg", FCHTTPClient::checkStatus(&noMsg), "(null)"},
      {"status of no reply", FCHTTPClient::checkStatus(nullptr), "(null)"},
      {"status of an array", FCHTTPClient::checkStatus(&array), "(null)"},
      {"isOK with errMessage", FCHTTPClient::checkIsOK(&comment, "errMessage"), "请先登录"},
      {"list that is not an array", FCHTTPClient::checkStatusAndList(&noList), JSON::description(&noList)},
      {"list of an array reply", FCHTTPClient::checkStatusAndList(&array), JSON::description(&array)},
      {"list of no reply", FCHTTPClient::checkStatusAndList(nullptr), "(null)"},
      {"list accepted", FCHTTPClient::checkStatusAndList(&list), std::nullopt},
      {"value that is null", FCHTTPClient::checkStatusAndValue(&report, "jubao"), JSON::description(&report)},
      {"value accepted", FCHTTPClient::checkStatusAndValue(&reported, "jubao"), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.text) {
      EXPECT_FALSE(c.error);
      continue;
    }
    ASSERT_TRUE(c.error);
    EXPECT_EQ(c.error->domain(), "XBWebRequestErrorDomain");
    EXPECT_EQ(c.error->code(), 5);
    EXPECT_EQ(c.error->localizedDescription(), "Response Param Error[" + *c.text + "]");
    EXPECT_EQ(c.error->userInfo().size(), 1u);
  }
}

// The path helpers return the sandbox folders, and a failed backup attribute on a missing path
// logs exactly one line.
TEST_F(FCHTTPClientTest, PathUtilNamesTheSandboxFolders) {
  EXPECT_EQ(XBPathUtil::cacheDirectory(), Sandbox::cachesDirectory());
  EXPECT_EQ(XBPathUtil::documentsDirectory(), Sandbox::documentsDirectory());
  Log::beginCapture();
  XBPathUtil::addSkipBackupAttribute(XBPathUtil::documentsDirectory() + "/missing");
  auto lines = Log::endCapture();
  ASSERT_EQ(lines.size(), 1u);
  // rfind starting at position 0 can only match at the start, so this tests the prefix.
  EXPECT_EQ(lines[0].rfind("error to set do not backup attribute, error = ", 0), 0u);
}

}  // namespace
