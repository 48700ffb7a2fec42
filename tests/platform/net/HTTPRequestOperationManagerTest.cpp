/*
 * Drives HTTPRequestOperationManager against a local TestPortal server. It covers where parameters
 * go for GET and POST, which JSON content types are accepted, and how replies and transport
 * failures map to NSError domains and codes. It also covers offline behaviour through
 * Reachability, redirects, connection reuse, cancellation, multipart upload with progress,
 * streaming a body into a file and timeouts. The last tests check which thread parses and frees
 * replies. Outcome gathers one request's callbacks; tests wait on it with waitFor while the main
 * run loop turns, then call waitUntilIdle to be sure no second callback follows.
 */
#include "net/HTTPRequestOperationManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <map>
#include <mutex>
#include <numeric>
#include <thread>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "foundation/NSError.h"
#include "foundation/NSURL.h"
#include "foundation/Sandbox.h"
#include "net/HTTPEngine.h"
#include "net/HTTPOperationQueue.h"
#include "net/HTTPRequestOperation.h"
#include "net/HTTPResponseSerializer.h"
#include "net/JSONResponseSerializer.h"
#include "net/Reachability.h"
#include "support/OrbentaTest.h"
#include "support/TestPortal.h"

namespace {

// What one request's callbacks delivered.
struct Outcome {
  // Success and failure both add to this count, so any value above 1 means the request was
  // delivered twice.
  int calls = 0;
  bool offMainThread = false;
  std::optional<nlohmann::json> object;  // the reply object, when there was one
  std::shared_ptr<NSError> error;
  std::shared_ptr<HTTPRequestOperation> operation;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> progress;
  // Counts progress calls that came after success or failure; it must stay 0.
  int progressAfterCompletion = 0;

  // The closures capture this, so an Outcome must outlive its request. Each test keeps it on the
  // stack and waits for done() before leaving.
  HTTPRequestOperation::Success success() {
    return [this](const std::shared_ptr<HTTPRequestOperation>& op, const nlohmann::json* reply) {
      ++calls;
      offMainThread |= !RunLoop::main().isMainThread();
      operation = op;
      // An empty body gives a null reply, which leaves object unset instead of storing a JSON
      // null.
      if (reply) object = *reply;
    };
  }
  HTTPRequestOperation::Failure failure() {
    return [this](const std::shared_ptr<HTTPRequestOperation>& op, const std::shared_ptr<NSError>& e) {
      ++calls;
      offMainThread |= !RunLoop::main().isMainThread();
      operation = op;
      error = e;
    };
  }
  HTTPRequestOperation::Progress onProgress() {
    return [this](std::uint64_t sent, std::uint64_t expected) {
      offMainThread |= !RunLoop::main().isMainThread();
      if (calls > 0) ++progressAfterCompletion;
      progress.emplace_back(sent, expected);
    };
  }
  bool done() const { return calls > 0; }
};

class HTTPRequestOperationManagerTest : public OrbentaTest {
 protected:
  // The base string is parsed as a URL. An empty string gives a manager with no base, for tests
  // that pass absolute URLs.
  std::shared_ptr<HTTPRequestOperationManager> makeManager(const std::string& base) {
    return std::make_shared<HTTPRequestOperationManager>(NSURL::URLWithString(base));
  }

  TestPortal portal;
};

TEST_F(HTTPRequestOperationManagerTest, GetAndPostCarryTheirParametersWhereTheyBelong) {
  portal.replyJSON("/api/items.php", R"({"status":1})", "application/json");
  auto manager = makeManager(portal.url("api"));  // no trailing slash: the base rule adds it
  Outcome get, post;
  // The values include a space, & and =, and the last pair is made of multi-byte UTF-8 sequences,
  // to test escaping.
  const HTTPParameters parameters{{"id", "5"}, {"q", "a b&c=d"}, {"\xE5\x90\x8D", "\xE5\x80\xBC"}};
  manager->GET_parameters_success_failure("items.php", parameters, get.success(), get.failure());
  ASSERT_TRUE(waitFor([&] { return get.done(); }));
  manager->POST_parameters_success_failure("items.php", parameters, post.success(), post.failure());
  ASSERT_TRUE(waitFor([&] { return post.done(); }));
  EXPECT_FALSE(get.error);
  EXPECT_FALSE(post.error);

  auto requests = portal.requestsTo("/api/items.php");
  ASSERT_EQ(requests.size(), 2u);
  const auto& g = requests[0];
  EXPECT_EQ(g.method, "GET");
  EXPECT_EQ(g.query, (std::map<std::string, std::string>(parameters.begin(), parameters.end())));
  // Pairs keep the order given. A space becomes %20, not +. & and = are escaped inside values, and
  // each byte of a multi-byte character is percent-encoded.
  EXPECT_EQ(g.queryString, "id=5&q=a%20b%26c%3Dd&%E5%90%8D=%E5%80%BC");
  EXPECT_TRUE(g.body.empty());
  const auto& p = requests[1];
  EXPECT_EQ(p.method, "POST");
  EXPECT_TRUE(p.queryString.empty());
  // POST moves the same pairs into a url-encoded form body and leaves the query empty.
  EXPECT_EQ(p.form, (std::map<std::string, std::string>(parameters.begin(), parameters.end())));
  EXPECT_EQ(p.header("Content-Type"), "application/x-www-form-urlencoded; charset=utf-8");
  // No Expect header is sent, so the body goes out without a 100-continue round trip.
  EXPECT_FALSE(p.header("Expect"));
}

TEST_F(HTTPRequestOperationManagerTest, JSONParserAcceptsContentTypesWithoutTheirParameters) {
  struct Case {
    const char* name;
    std::optional<std::set<std::string>> accepted;  // nothing: the parser's defaults
    const char* served;
    bool ok;
  };
  // Parameters after ';' are ignored and case does not matter. A replaced set drops the defaults
  // entirely. A reply with no content type fails even against a set that would otherwise accept
  // the body.
  const Case cases[] = {
      {"default application/json", std::nullopt, "application/json", true},
      {"default text/json", std::nullopt, "text/json", true},
      {"default text/javascript", std::nullopt, "text/javascript", true},
      {"default refuses text/html", std::nullopt, "text/html", false},
      {"replaced: text/html with charset", std::set<std::string>{"text/html", "text/json"}, "text/html; charset=utf-8",
       true},
      {"replaced: case ignored", std::set<std::string>{"text/html"}, "Text/HTML", true},
      {"replaced: application/json refused", std::set<std::string>{"text/html", "text/json"}, "application/json",
       false},
      {"no content type refused", std::set<std::string>{"text/html"}, "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    portal.reply("/reply", TestPortal::Reply{200, c.served, R"({"status":1})", {}});
    auto manager = makeManager(portal.rootURL());
    if (c.accepted) manager->responseSerializer()->setAcceptableContentTypes(c.accepted);
    Outcome outcome;
    manager->GET_parameters_success_failure("reply", {}, outcome.success(), outcome.failure());
    ASSERT_TRUE(waitFor([&] { return outcome.done(); }));
    if (c.ok) {
      EXPECT_FALSE(outcome.error);
      ASSERT_TRUE(outcome.object);
      EXPECT_EQ((*outcome.object)["status"], 1);
    } else {
      ASSERT_TRUE(outcome.error);
      EXPECT_EQ(outcome.error->domain(), HTTPResponseSerializationErrorDomain);
      // A refused type fails as a serialization error with the cannot-decode code, before any JSON
      // parsing.
      EXPECT_EQ(outcome.error->code(), NSURLErrorCannotDecodeContentData);
    }
  }
}

TEST_F(HTTPRequestOperationManagerTest, RepliesBecomeObjectsOrErrors) {
  struct Case {
    const char* name;
    int status;
    std::string body;
    std::string errorDomain;  // empty: success
    long errorCode;
    std::optional<nlohmann::json> object;
  };
  // Any non-2xx status fails as a bad server response, whatever the body. A 2xx reply with invalid
  // JSON fails in the Cocoa domain. An empty body succeeds with no object, and top-level arrays
  // and scalars are accepted.
  const Case cases[] = {
      {"object", 200, R"({"status":"1","list":[]})", "", 0,
       nlohmann::json{{"status", "1"}, {"list", nlohmann::json::array()}}},
      {"array at the top", 200, R"([1,2])", "", 0, nlohmann::json{1, 2}},
      {"scalar at the top", 200, "7", "", 0, nlohmann::json(7)},
      {"empty body", 200, "", "", 0, std::nullopt},
      {"created", 201, R"({})", "", 0, nlohmann::json::object()},
      {"invalid JSON", 200, "<html>oops</html>", NSCocoaErrorDomain, NSPropertyListReadCorruptError, std::nullopt},
      {"not found", 404, R"({"status":1})", HTTPResponseSerializationErrorDomain, NSURLErrorBadServerResponse,
       std::nullopt},
      {"server error", 500, "", HTTPResponseSerializationErrorDomain, NSURLErrorBadServerResponse, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    portal.replyJSON("/r", c.body, "text/json", c.status);
    auto manager = makeManager(portal.rootURL());
    Outcome outcome;
    manager->GET_parameters_success_failure("r", {}, outcome.success(), outcome.failure());
    ASSERT_TRUE(waitFor([&] { return outcome.done(); }));
    // Waiting for idle after the first callback makes the calls == 1 check prove no later second
    // delivery.
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(outcome.calls, 1);
    EXPECT_FALSE(outcome.offMainThread);
    if (c.errorDomain.empty()) {
      EXPECT_FALSE(outcome.error);
      EXPECT_EQ(outcome.object, c.object);
    } else {
      ASSERT_TRUE(outcome.error);
      EXPECT_EQ(outcome.error->domain(), c.errorDomain);
      EXPECT_EQ(outcome.error->code(), c.errorCode);
      ASSERT_TRUE(outcome.operation);
      // Failures still hand over the operation, so the caller can read the response's status.
      EXPECT_EQ(outcome.operation->response()->statusCode, c.status);
    }
    if (c.status == 404) {
      // The description gives the status text and number, and userInfo holds the status as a
      // string.
      EXPECT_EQ(outcome.error->localizedDescription(), "Request failed: not found (404)");
      ASSERT_TRUE(outcome.error->userInfoValue(HTTPResponseStatusCodeErrorKey));
      EXPECT_EQ(*outcome.error->userInfoValue(HTTPResponseStatusCodeErrorKey), "404");
    }
  }
}

TEST_F(HTTPRequestOperationManagerTest, TransportFailuresUseTheURLLoadingCodes) {
  // One redirect leaves HTTP for a file URL; the other points at itself and never ends.
  portal.redirect("/to-file", "file:///etc/passwd");
  portal.redirect("/loop", "/loop");
  struct Case {
    const char* name;
    std::string URLString;
    long code;
  };
  const Case cases[] = {
      {"refused connection", TestPortal::closedPortURL() + "x", NSURLErrorCannotConnectToHost},
      {"redirect to a file URL", portal.url("to-file"), NSURLErrorUnsupportedURL},
      {"endless redirects", portal.url("loop"), -1007},
  };
  // With an empty base, each case's URL string is used as given.
  auto manager = makeManager("");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Outcome outcome;
    // The URL is valid, so an operation is returned; the transport failure arrives later through
    // the failure callback.
    ASSERT_TRUE(manager->GET_parameters_success_failure(c.URLString, {}, outcome.success(), outcome.failure()));
    ASSERT_TRUE(waitFor([&] { return outcome.done(); }));
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->domain(), NSURLErrorDomain);
    EXPECT_EQ(outcome.error->code(), c.code);
  }
}

// Without a network nothing goes out: a request or a download fails on the
// main queue with the not-connected error, and the portal hears nothing.
TEST_F(HTTPRequestOperationManagerTest, WithoutANetworkRequestsFailAtOnceAsNotConnected) {
  portal.replyJSON("/api/items.php", R"({"status":1})", "application/json");
  portal.replyBinary("/file.bin", "bytes");
  auto manager = makeManager(portal.url("api"));
  // Reachability is global; it is set back to a reachable status further down, so the rest of the
  // suite runs online.
  Reachability::setNetworkStatus(NotReachable);
  Outcome get, download;
  manager->GET_parameters_success_failure("items.php", {}, get.success(), get.failure());
  HTTPRequest request;
  request.URLString = portal.url("file.bin");
  // A standalone operation, started outside the manager's queue, is subject to the same offline
  // check.
  auto operation = std::make_shared<HTTPRequestOperation>(request);
  operation->setOutputFilePath(Sandbox::temporaryDirectory() + "/offline.bin");
  operation->setCompletionBlockWithSuccess_failure(download.success(), download.failure());
  operation->start();
  // Even a failure known at once is delivered on a later main-queue turn, never inside the call.
  EXPECT_FALSE(get.done() || download.done()) << "never inline";
  ASSERT_TRUE(waitFor([&] { return get.done() && download.done(); }));
  for (Outcome* outcome : {&get, &download}) {
    ASSERT_TRUE(outcome->done());
    ASSERT_TRUE(outcome->error);
    EXPECT_FALSE(outcome->offMainThread);
    EXPECT_EQ(outcome->error->domain(), NSURLErrorDomain);
    EXPECT_EQ(outcome->error->code(), NSURLErrorNotConnectedToInternet);
    EXPECT_EQ(outcome->error->localizedDescription(), "The Internet connection appears to be offline.");
  }
  EXPECT_EQ(portal.requestCount(), 0u);

  // The cellular network is a network.
  Reachability::setNetworkStatus(ReachableViaWWAN);
  Outcome again;
  manager->GET_parameters_success_failure("items.php", {}, again.success(), again.failure());
  ASSERT_TRUE(waitFor([&] { return again.done(); }));
  EXPECT_FALSE(again.error);
  EXPECT_EQ(portal.requestCount("/api/items.php"), 1u);
}

TEST_F(HTTPRequestOperationManagerTest, FollowsHTTPRedirects) {
  portal.redirect("/old", "/new", 301);
  portal.replyJSON("/new", R"({"moved":true})", "text/json");
  auto manager = makeManager(portal.rootURL());
  Outcome outcome;
  // The redirect is followed with the query attached. response()->URLString gives the final URL,
  // not the one requested.
  manager->GET_parameters_success_failure("old", {{"id", "1"}}, outcome.success(), outcome.failure());
  ASSERT_TRUE(waitFor([&] { return outcome.done(); }));
  ASSERT_FALSE(outcome.error);
  EXPECT_EQ((*outcome.object)["moved"], true);
  EXPECT_EQ(outcome.operation->response()->URLString, portal.url("new"));
}

// A reply with "Connection: close" makes the client close that connection;
// the next request opens a new one, often on the descriptor just freed, while
// other requests run on kept connections.
TEST_F(HTTPRequestOperationManagerTest, ConnectionsClosedAfterAReplyAreReplacedWhileOthersAreKept) {
  portal.reply("/closing", {200, "text/json", R"({"kind":"closing"})", {{"Connection", "close"}}});
  portal.replyJSON("/kept", R"({"kind":"kept"})", "text/json");
  auto manager = makeManager(portal.rootURL());
  // Five rounds, each sending two requests to each path, give the 10 per path checked at the end.
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE(round);
    const char* paths[] = {"closing", "kept", "closing", "kept"};
    Outcome outcomes[4];
    for (int i = 0; i < 4; ++i) {
      manager->GET_parameters_success_failure(paths[i], {}, outcomes[i].success(), outcomes[i].failure());
    }
    ASSERT_TRUE(waitFor([&] {
      for (const auto& outcome : outcomes) {
        if (!outcome.done()) return false;
      }
      return true;
    }));
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(outcomes[i].calls, 1);
      // The message is streamed only when the assertion fails, which is exactly when error is
      // non-null.
      ASSERT_FALSE(outcomes[i].error) << outcomes[i].error->localizedDescription();
      EXPECT_EQ((*outcomes[i].object)["kind"], paths[i]);
    }
  }
  EXPECT_EQ(portal.requestCount("/closing"), 10u);
  EXPECT_EQ(portal.requestCount("/kept"), 10u);
}

TEST_F(HTTPRequestOperationManagerTest, URLsThatCannotBeSentFailOnTheMainQueueWithoutAnOperation) {
  struct Case {
    const char* name;
    const char* base;
    const char* URLString;
    long code;
  };
  // These fail before any operation exists. The call returns a null operation, and the failure
  // arrives on the next main-loop turn with no operation attached.
  const Case cases[] = {
      {"not a URL", "", "http://h/a b", NSURLErrorBadURL},
      {"relative without a base", "", "login.php", NSURLErrorBadURL},
      {"file scheme", "", "file:///etc/passwd", NSURLErrorUnsupportedURL},
      {"ftp scheme", "", "ftp://127.0.0.1/x", NSURLErrorUnsupportedURL},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto manager = makeManager(c.base);
    Outcome outcome;
    EXPECT_FALSE(manager->GET_parameters_success_failure(c.URLString, {}, outcome.success(), outcome.failure()));
    EXPECT_EQ(outcome.calls, 0);  // never inline
    loop().runUntilIdle();
    EXPECT_EQ(outcome.calls, 1);
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->domain(), NSURLErrorDomain);
    EXPECT_EQ(outcome.error->code(), c.code);
    EXPECT_FALSE(outcome.operation);
  }
}

// Each manager has its own queue, so cancelling the first ends both of its requests and leaves the
// second manager's request running.
TEST_F(HTTPRequestOperationManagerTest, CancelAllEndsOnlyThisQueueEachRequestOnce) {
  portal.hold("/slow");
  portal.replyJSON("/slow", R"({"ok":1})", "text/json");
  auto first = makeManager(portal.rootURL());
  auto second = makeManager(portal.rootURL());
  Outcome a1, a2, b;
  first->GET_parameters_success_failure("slow", {{"n", "1"}}, a1.success(), a1.failure());
  first->GET_parameters_success_failure("slow", {{"n", "2"}}, a2.success(), a2.failure());
  second->GET_parameters_success_failure("slow", {{"n", "3"}}, b.success(), b.failure());
  // Waits until all three requests reach the server, so the cancel hits transfers in flight rather
  // than queued ones.
  ASSERT_TRUE(portal.waitForRequests("/slow", 3));
  EXPECT_EQ(first->operationQueue()->operationCount(), 2u);

  first->operationQueue()->cancelAllOperations();
  first->operationQueue()->cancelAllOperations();  // a second cancel changes nothing
  EXPECT_EQ(a1.calls, 0);                          // delivered on the main queue, not inline
  ASSERT_TRUE(waitFor([&] { return a1.done() && a2.done(); }));
  for (const Outcome* outcome : {&a1, &a2}) {
    ASSERT_TRUE(outcome->error);
    EXPECT_EQ(outcome->error->domain(), NSURLErrorDomain);
    EXPECT_EQ(outcome->error->code(), NSURLErrorCancelled);
    EXPECT_TRUE(outcome->operation->isCancelled());
  }
  // Cancelled operations leave their queue as soon as their failure has been delivered.
  EXPECT_EQ(first->operationQueue()->operationCount(), 0u);
  EXPECT_FALSE(b.done());

  portal.release("/slow");
  ASSERT_TRUE(waitFor([&] { return b.done(); }));
  ASSERT_TRUE(waitUntilIdle());
  EXPECT_FALSE(b.error);
  EXPECT_EQ((*b.object)["ok"], 1);
  // Once released, the server does answer the cancelled requests, yet they still have exactly one
  // callback each.
  EXPECT_EQ(a1.calls, 1);
  EXPECT_EQ(a2.calls, 1);
  EXPECT_EQ(b.calls, 1);
  EXPECT_FALSE(a1.offMainThread || a2.offMainThread || b.offMainThread);
}

// The test keeps only a weak reference, so it can check that a cancelled operation is freed once
// its callbacks let go of it.
TEST_F(HTTPRequestOperationManagerTest, DestroyingAManagerCancelsItsRequests) {
  portal.hold("/slow");
  Outcome outcome;
  std::weak_ptr<HTTPRequestOperation> operation;
  {
    auto manager = makeManager(portal.rootURL());
    // The returned shared_ptr is turned into the weak reference here, so the test itself keeps
    // nothing alive.
    operation = manager->GET_parameters_success_failure("slow", {}, outcome.success(), outcome.failure());
    ASSERT_TRUE(portal.waitForRequests("/slow"));
  }
  ASSERT_TRUE(waitFor([&] { return outcome.done(); }));
  ASSERT_TRUE(outcome.error);
  EXPECT_EQ(outcome.error->code(), NSURLErrorCancelled);
  // The transfer itself stops, not only its callbacks.
  EXPECT_TRUE(waitFor([] { return HTTPEngine::shared().activeTransferCount() == 0; }));
  portal.release("/slow");
  ASSERT_TRUE(waitUntilIdle());
  EXPECT_EQ(outcome.calls, 1);
  // Outcome held the last strong reference, taken in the failure callback; dropping it must free
  // the operation.
  outcome.operation.reset();
  EXPECT_TRUE(operation.expired());
}

TEST_F(HTTPRequestOperationManagerTest, AnOperationCancelledBeforeItStartsSendsNothing) {
  HTTPRequest request;
  request.URLString = portal.url("never");
  auto operation = std::make_shared<HTTPRequestOperation>(request);
  Outcome outcome;
  operation->setCompletionBlockWithSuccess_failure(outcome.success(), outcome.failure());
  // Cancelled before start: start() still reports the cancellation once, on the main queue, and
  // sends nothing.
  operation->cancel();
  operation->start();
  ASSERT_TRUE(waitFor([&] { return outcome.done(); }));
  ASSERT_TRUE(waitUntilIdle());
  EXPECT_EQ(outcome.calls, 1);
  EXPECT_EQ(outcome.error->code(), NSURLErrorCancelled);
  EXPECT_EQ(portal.requestCount(), 0u);
}

TEST_F(HTTPRequestOperationManagerTest, CancelAfterCompletionChangesNothing) {
  portal.replyJSON("/r", R"({"a":1})", "text/json");
  auto manager = makeManager(portal.rootURL());
  Outcome outcome;
  auto operation = manager->GET_parameters_success_failure("r", {}, outcome.success(), outcome.failure());
  ASSERT_TRUE(waitFor([&] { return outcome.done(); }));
  // A finished operation ignores cancel. Its earlier success stands and no failure follows.
  operation->cancel();
  ASSERT_TRUE(waitUntilIdle());
  EXPECT_EQ(outcome.calls, 1);
  EXPECT_FALSE(outcome.error);
  EXPECT_TRUE(operation->isFinished());
}

TEST_F(HTTPRequestOperationManagerTest, MultipartUploadSendsTextAndFilePartsWithProgress) {
  const std::string path = Sandbox::temporaryDirectory() + "/clip.mp4";
  // A little over 3 MiB of bytes, each set to i × 31 mod 251, so a part that is shifted, truncated
  // or repeated no longer matches.
  std::string bytes(3 * 1024 * 1024 + 7, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 31 % 251);
  std::ofstream(path, std::ios::binary) << bytes;

  portal.replyJSON("/upload.php", R"({"isOK":true})", "text/json");
  auto manager = makeManager(portal.rootURL());
  Outcome outcome;
  std::shared_ptr<NSError> partError;
  auto request =
      manager->requestSerializer()->multipartFormRequestWithMethod_URLString_parameters_constructingBodyWithBlock_error(
          "POST", portal.url("upload.php"), {{"uid", "42"}, {"title", "\xE6\x96\xB0 news"}},
          [&](HTTPMultipartFormData& form) {
            EXPECT_TRUE(form.appendPartWithFilePath_name_error(path, "onefile", &partError));
            // The missing file fails and fills partError, but the request is still built from the
            // parts that did succeed.
            EXPECT_FALSE(form.appendPartWithFilePath_name_error(path + ".missing", "x", &partError));
          });
  ASSERT_TRUE(request);
  ASSERT_TRUE(partError);
  auto operation =
      manager->HTTPRequestOperationWithRequest_success_failure(*request, outcome.success(), outcome.failure());
  operation->setUploadProgressBlock(outcome.onProgress());
  manager->operationQueue()->addOperation(operation);
  ASSERT_TRUE(waitFor([&] { return outcome.done(); }));
  ASSERT_TRUE(waitUntilIdle());
  ASSERT_FALSE(outcome.error);

  auto received = portal.lastRequest("/upload.php");
  ASSERT_TRUE(received);
  // rfind with position 0 returns 0 only when the header begins with that prefix.
  EXPECT_EQ(received->header("Content-Type").value_or("").rfind("multipart/form-data; boundary=", 0), 0u);
  EXPECT_FALSE(received->header("Expect"));
  // Three parts: uid, title and the one file that could be read.
  ASSERT_EQ(received->parts.size(), 3u);
  const auto* file = received->part("onefile");
  ASSERT_TRUE(file);
  EXPECT_EQ(file->filename, "clip.mp4");
  // The filename is the last path component, and the content type follows the .mp4 extension.
  EXPECT_EQ(file->contentType, "video/mp4");
  EXPECT_TRUE(file->bytes == bytes);
  ASSERT_TRUE(received->part("uid"));
  EXPECT_EQ(received->part("uid")->bytes, "42");
  EXPECT_EQ(received->part("uid")->filename, "");
  EXPECT_EQ(received->part("title")->bytes, "\xE6\x96\xB0 news");

  ASSERT_FALSE(outcome.progress.empty());
  EXPECT_FALSE(outcome.offMainThread);
  EXPECT_EQ(outcome.progressAfterCompletion, 0);
  for (std::size_t i = 1; i < outcome.progress.size(); ++i) {
    // Each progress report must send more bytes than the one before it.
    EXPECT_GT(outcome.progress[i].first, outcome.progress[i - 1].first);
  }
  // The final count exceeds the file size because boundaries, part headers and text parts are
  // counted too. It ends equal to the expected total.
  EXPECT_GT(outcome.progress.back().first, bytes.size());
  EXPECT_EQ(outcome.progress.back().first, outcome.progress.back().second);
}

TEST_F(HTTPRequestOperationManagerTest, StreamsABodyIntoAFile) {
  std::string bytes;
  // 200000 bytes cycling through every value from 0 to 255, so text handling that stops at a NUL
  // would show.
  for (int i = 0; i < 200000; ++i) bytes += static_cast<char>(i % 256);  // NUL bytes included
  portal.replyBinary("/file.bin", bytes);
  const std::string path = Sandbox::temporaryDirectory() + "/out.bin";
  // Content is already at the path; the equality check below proves the result holds only the
  // downloaded bytes.
  std::ofstream(path) << "an older, longer file that must be replaced entirely......................";
  HTTPRequest request;
  request.URLString = portal.url("file.bin");
  auto operation = std::make_shared<HTTPRequestOperation>(request);
  operation->setOutputFilePath(path);
  Outcome outcome;
  operation->setCompletionBlockWithSuccess_failure(outcome.success(), outcome.failure());
  operation->start();
  ASSERT_TRUE(waitFor([&] { return outcome.done(); }));
  ASSERT_FALSE(outcome.error);
  EXPECT_FALSE(outcome.object);  // plain handling: no reply object
  // A body streamed to a file is not also kept in memory.
  EXPECT_TRUE(operation->responseData().empty());
  std::string written;
  ASSERT_TRUE(FileUtil::readFile(path, written));
  EXPECT_TRUE(written == bytes);
}

TEST_F(HTTPRequestOperationManagerTest, ARequestThatReceivesNothingTimesOut) {
  portal.hold("/silent");
  auto manager = makeManager(portal.rootURL());
  // The 1-second timeout applies to requests this serializer builds, and the held reply never
  // comes.
  manager->requestSerializer()->setTimeoutInterval(1);
  Outcome outcome;
  manager->GET_parameters_success_failure("silent", {}, outcome.success(), outcome.failure());
  ASSERT_TRUE(waitFor([&] { return outcome.done(); }));
  ASSERT_TRUE(outcome.error);
  EXPECT_EQ(outcome.error->domain(), NSURLErrorDomain);
  EXPECT_EQ(outcome.error->code(), NSURLErrorTimedOut);
  // Fresh requests and serializers still default to 60 s; setting one manager's serializer changed
  // nothing shared.
  EXPECT_EQ(HTTPRequest().timeoutInterval, 60.0);
  EXPECT_EQ(HTTPRequestSerializer().timeoutInterval(), 60.0);
}

// Whatever the server does, a request ends at its time-out on the run
// loop's clock: a reply that never comes, an upload never answered, or a
// reply that trickles in forever.
TEST_F(HTTPRequestOperationManagerTest, EveryRequestEndsAtItsTimeOutWhateverTheServerDoes) {
  portal.hold("/held.php");
  portal.hold("/upload.php");
  // The reply is served slowly enough that it cannot finish before the default timeout.
  portal.replyDripping("/drip.php", std::string(1 << 20, 'x'), 1, 0.02);
  const std::string path = Sandbox::temporaryDirectory() + "/avatar.png";
  std::ofstream(path, std::ios::binary) << std::string(200000, 'p');
  struct Case {
    const char* name;
    const char* endpoint;
    bool upload;
  };
  for (const Case c :
       {Case{"a reply that never comes", "held.php", false}, Case{"an upload never answered", "upload.php", true},
        Case{"a reply that trickles in", "drip.php", false}}) {
    SCOPED_TRACE(c.name);
    auto manager = makeManager(portal.rootURL());
    Outcome outcome;
    if (c.upload) {
      auto request = manager->requestSerializer()
                         ->multipartFormRequestWithMethod_URLString_parameters_constructingBodyWithBlock_error(
                             "POST", portal.url(c.endpoint), {{"uid", "42"}}, [&](HTTPMultipartFormData& form) {
                               form.appendPartWithFilePath_name_error(path, "onefile", nullptr);
                             });
      ASSERT_TRUE(request);
      auto operation =
          manager->HTTPRequestOperationWithRequest_success_failure(*request, outcome.success(), outcome.failure());
      operation->setUploadProgressBlock(outcome.onProgress());
      manager->operationQueue()->addOperation(operation);
    } else {
      manager->GET_parameters_success_failure(c.endpoint, {}, outcome.success(), outcome.failure());
    }
    // The clock is not moved until the request has reached the server.
    ASSERT_TRUE(portal.waitForRequests(std::string("/") + c.endpoint));
    if (c.upload) {
      // The whole body has gone out: the last of its progress, which moves
      // the deadline on, has been heard.
      ASSERT_TRUE(waitFor([&] {
        return !outcome.progress.empty() && outcome.progress.back().first == outcome.progress.back().second;
      }));
    }
    // Timeouts run on the run loop's clock. One second short of the default nothing may end, and
    // one more second must end the request. For an upload, the deadline counts from its last
    // progress.
    loop().advance(kHTTPDefaultTimeoutInterval - 1);
    loop().runUntilIdle();
    EXPECT_FALSE(outcome.done());
    loop().advance(1);
    ASSERT_TRUE(waitFor([&] { return outcome.done(); }));
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->domain(), NSURLErrorDomain);
    EXPECT_EQ(outcome.error->code(), NSURLErrorTimedOut);
    EXPECT_EQ(outcome.calls, 1);
    // A timed-out operation is removed from its queue.
    EXPECT_EQ(manager->operationQueue()->operationCount(), 0u);
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(outcome.calls, 1);
  }
  // Every timed-out transfer is stopped in the engine, not only reported.
  EXPECT_TRUE(waitFor([] { return HTTPEngine::shared().activeTransferCount() == 0; }));
}

// A JSON parser that notes where and in which order it ran.
class RecordingJSONSerializer : public JSONResponseSerializer {
 public:
  // Parses with the base class, then records the reply's n (-1 when missing) and the thread it ran
  // on. The mutex is needed because the parse may run on the main thread or on the worker.
  std::shared_ptr<const nlohmann::json> responseObjectForResponse_data_error(
      const HTTPURLResponse& response, const std::string& data, std::shared_ptr<NSError>* error) const override {
    auto object = JSONResponseSerializer::responseObjectForResponse_data_error(response, data, error);
    std::lock_guard lock(mutex);
    const int n = object && object->contains("n") ? (*object)["n"].get<int>() : -1;
    parsed.push_back(n);
    // Keyed by n, so each of the distinct request numbers gets one entry.
    parsedOnMainThread[n] = RunLoop::main().isMainThread();
    return object;
  }
  std::size_t parsedCount() const {
    std::lock_guard lock(mutex);
    return parsed.size();
  }
  mutable std::mutex mutex;
  mutable std::vector<int> parsed;
  mutable std::map<int, bool> parsedOnMainThread;
};

// Small replies are parsed on the main thread as they come in, large ones on
// the HTTP worker; each arrives on the main thread once. Replies parsed on
// one thread arrive in the order of their parse; between the two threads no
// order is promised (a small reply parsed just after a large one may be
// handed over first).
TEST_F(HTTPRequestOperationManagerTest, LargeRepliesAreParsedOnTheWorkerAndAllArriveOnTheMainThreadOnceInOrder) {
  // isLarge picks n = 1, 4, 7 and 10: four large replies and eight small ones. Padding of
  // kHTTPParseOnWorkerBytes pushes a body over the worker threshold.
  constexpr int kRequests = 12;
  auto isLarge = [](int n) { return n % 3 == 1; };
  for (int i = 0; i < kRequests; ++i) {
    const std::string padding = isLarge(i) ? std::string(kHTTPParseOnWorkerBytes, 'x') : std::string("x");
    portal.replyJSON("/n" + std::to_string(i), R"({"n":)" + std::to_string(i) + R"(,"pad":")" + padding + "\"}",
                     "application/json");
  }
  auto manager = makeManager(portal.rootURL());
  auto serializer = std::make_shared<RecordingJSONSerializer>();
  manager->setResponseSerializer(serializer);
  std::vector<int> delivered;
  int failures = 0;
  bool offMainThread = false;
  for (int i = 0; i < kRequests; ++i) {
    manager->GET_parameters_success_failure(
        "n" + std::to_string(i), {},
        [&](const std::shared_ptr<HTTPRequestOperation>&, const nlohmann::json* reply) {
          offMainThread |= !RunLoop::main().isMainThread();
          delivered.push_back(reply ? (*reply)["n"].get<int>() : -2);
        },
        [&](const std::shared_ptr<HTTPRequestOperation>&, const std::shared_ptr<NSError>&) { ++failures; });
  }
  ASSERT_TRUE(waitFor([&] { return int(delivered.size()) + failures == kRequests; }));
  ASSERT_TRUE(waitUntilIdle());
  EXPECT_EQ(failures, 0);
  EXPECT_FALSE(offMainThread);
  // The lock is held to the end of the test; every callback has already run by now.
  std::lock_guard lock(serializer->mutex);
  ASSERT_EQ(serializer->parsedOnMainThread.size(), std::size_t(kRequests));
  for (const auto& [n, onMain] : serializer->parsedOnMainThread) {
    EXPECT_EQ(onMain, !isLarge(n)) << "reply " << n;
  }
  // Each reply once.
  std::vector<int> sorted = delivered;
  std::sort(sorted.begin(), sorted.end());
  std::vector<int> all(kRequests);
  std::iota(all.begin(), all.end(), 0);
  // The sorted list equals 0 to 11 only if each reply was delivered exactly once.
  EXPECT_EQ(sorted, all);
  // In the order of their parse, on each thread.
  for (const bool large : {false, true}) {
    auto ofKind = [&](const std::vector<int>& replies) {
      std::vector<int> kept;
      std::copy_if(replies.begin(), replies.end(), std::back_inserter(kept),
                   [&](int n) { return isLarge(n) == large; });
      return kept;
    };
    // Within one kind, the delivery order must match the parse order; the order across kinds is
    // not checked.
    EXPECT_EQ(ofKind(delivered), ofKind(serializer->parsed)) << (large ? "large" : "small") << " replies";
  }
}

// Parsed replies are freed on the worker that made them: releases handed
// over from the main thread run there, in order, at the worker's next turn;
// one handed over on the worker runs at once.
TEST_F(HTTPRequestOperationManagerTest, ReleasesHandedToTheWorkerRunThereInOrder) {
  portal.replyJSON("/wake", R"({"n":1})", "application/json");
  std::mutex mutex;
  std::vector<std::pair<int, std::thread::id>> ran;
  auto record = [&](int n) {
    std::lock_guard lock(mutex);
    ran.emplace_back(n, std::this_thread::get_id());
  };
  // Touching the shared engine starts its worker thread before anything is handed to it.
  HTTPEngine::shared();  // started, as by any request
  // Three releases handed over from the main thread are queued for the worker's next turn.
  for (int n = 1; n <= 3; ++n) HTTPEngine::releaseOnWorker([&, n] { record(n); });
  HTTPEngine::releaseOnWorker([&] {
    HTTPEngine::releaseOnWorker([&] { record(5); });  // on the worker: at once, before the next line
    record(4);
  });
  {
    std::lock_guard lock(mutex);
    EXPECT_TRUE(ran.empty()) << "never run on the calling thread";
  }
  // The worker takes them at its next turn (within a second), whatever the
  // main thread does meanwhile.
  Outcome outcome;
  // The request gives the worker a turn; the test waits only for the five releases, not for this
  // request's outcome.
  makeManager(portal.rootURL())->GET_parameters_success_failure("wake", {}, outcome.success(), outcome.failure());
  ASSERT_TRUE(waitFor([&] {
    std::lock_guard lock(mutex);
    return ran.size() == 5;
  }));
  std::lock_guard lock(mutex);
  std::vector<int> order;
  for (const auto& [n, thread] : ran) {
    order.push_back(n);
    EXPECT_NE(thread, std::this_thread::get_id());
    EXPECT_EQ(thread, ran.front().second);
  }
  // 1, 2 and 3 run in the order queued. In the fourth closure, the nested release runs at once on
  // the worker, so 5 is recorded before 4.
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 5, 4}));
}

// A reply parsed on the worker whose operation is cancelled before the main
// run loop turns is never delivered: the cancellation is.
TEST_F(HTTPRequestOperationManagerTest, AReplyParsedBeforeItsCancellationIsNeverDelivered) {
  portal.replyJSON("/r", R"({"n":7})", "application/json");
  auto manager = makeManager(portal.rootURL());
  auto serializer = std::make_shared<RecordingJSONSerializer>();
  manager->setResponseSerializer(serializer);
  Outcome outcome;
  auto operation = manager->GET_parameters_success_failure("r", {}, outcome.success(), outcome.failure());
  // Waits for the parse without turning the main run loop.
  HTTPEngine::shared().driveUntil([&] { return serializer->parsedCount() > 0; }, kWatchdogSeconds);
  ASSERT_EQ(serializer->parsedCount(), 1u);
  // The cancel comes after the parse but before delivery: the parsed object is dropped and only
  // the cancellation arrives, once.
  operation->cancel();
  ASSERT_TRUE(waitUntilIdle());
  EXPECT_EQ(outcome.calls, 1);
  EXPECT_FALSE(outcome.object);
  ASSERT_TRUE(outcome.error);
  EXPECT_EQ(outcome.error->code(), NSURLErrorCancelled);
  EXPECT_FALSE(outcome.offMainThread);
}

}  // namespace
