#include <gtest/gtest.h>
#include <sys/resource.h>

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "foundation/JSON.h"
#include "foundation/NSError.h"
#include "foundation/NSURL.h"
#include "net/HTTPEngine.h"
#include "net/HTTPRequestOperation.h"
#include "net/HTTPRequestOperationManager.h"
#include "net/HTTPResponseSerializer.h"
#include "net/JSONResponseSerializer.h"
#include "support/OrbentaTest.h"
#include "support/TestPortal.h"

namespace {

// Peak resident memory of the process so far, in bytes.
std::uint64_t hostilePeakMemory() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<std::uint64_t>(usage.ru_maxrss) * 1024;
}

class HostileRepliesTest : public OrbentaTest {
 protected:
  static constexpr std::uint64_t kHostileCeiling = 2 * 1024 * 1024;

  struct Result {
    bool done = false;
    std::optional<nlohmann::json> object;
    std::shared_ptr<NSError> error;
  };

  // A portal reply through the JSON parser, with a small ceiling so that a
  // body without end reaches it quickly.
  Result get(const std::string& path) {
    HTTPRequest request;
    request.URLString = portal.url(path);
    request.maximumResponseBytes = kHostileCeiling;
    auto operation = std::make_shared<HTTPRequestOperation>(request);
    auto serializer = JSONResponseSerializer::serializer();
    serializer->setAcceptableContentTypes(std::set<std::string>{"text/html"});
    operation->setResponseSerializer(serializer);
    Result result;
    operation->setCompletionBlockWithSuccess_failure(
        [&](const std::shared_ptr<HTTPRequestOperation>&, const nlohmann::json* reply) {
          result.done = true;
          if (reply) result.object = *reply;
        },
        [&](const std::shared_ptr<HTTPRequestOperation>&, const std::shared_ptr<NSError>& error) {
          result.done = true;
          result.error = error;
        });
    operation->start();
    EXPECT_TRUE(waitFor([&] { return result.done; }));
    return result;
  }

  TestPortal portal;
};

}  // namespace

// Each hostile reply fails the request with the system's own error, within
// bounded memory; an endless body ends at the request's ceiling, not at the
// watchdog. (How long the run loop's turns last meanwhile is measured in
// bench/bench_hostile.)
TEST_F(HostileRepliesTest, PortalRepliesFailWithinBoundedMemory) {
  struct Case {
    const char* name;
    std::function<void(TestPortal&)> serve;
    std::string errorDomain;  // empty: a reply object
    long errorCode;
  };
  const std::size_t depth = JSON::kMaximumNestingDepth;
  const Case cases[] = {
      {"endless body without a length", [](TestPortal& p) { p.replyEndless("/r", false); }, NSURLErrorDomain,
       NSURLErrorDataLengthExceedsMaximum},
      {"endless chunked body", [](TestPortal& p) { p.replyEndless("/r", true); }, NSURLErrorDomain,
       NSURLErrorDataLengthExceedsMaximum},
      {"length announced past the ceiling",
       [](TestPortal& p) { p.replyEndless("/r", false, "text/html", 64 * 1024, 1024 * 1024, std::size_t(1) << 32); },
       NSURLErrorDomain, NSURLErrorDataLengthExceedsMaximum},
      {"nested 100,000 levels", [](TestPortal& p) { p.replyDeeplyNested("/r", 100000); }, NSCocoaErrorDomain,
       NSPropertyListReadCorruptError},
      {"nested one level past the limit", [](TestPortal& p) { p.replyDeeplyNested("/r", depth + 1); },
       NSCocoaErrorDomain, NSPropertyListReadCorruptError},
      {"nested at the limit", [](TestPortal& p) { p.replyDeeplyNested("/r", depth); }, "", 0},
      {"dripping a byte at a time", [](TestPortal& p) { p.replyDripping("/r", R"({"status":1,"list":[]})", 2, 0.01); },
       "", 0},
  };
  const std::uint64_t before = hostilePeakMemory();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.serve(portal);
    const Result result = get("r");
    if (c.errorDomain.empty()) {
      EXPECT_FALSE(result.error);
      EXPECT_TRUE(result.object);
    } else {
      ASSERT_TRUE(result.error);
      EXPECT_EQ(result.error->domain(), c.errorDomain);
      EXPECT_EQ(result.error->code(), c.errorCode);
    }
  }
  // An unbounded body grows by hundreds of megabytes here (the portal's
  // safety bound); a bounded one costs a few times its ceiling per request
  // (the growing buffer and its copies, which the sanitizer build keeps
  // aside for a while).
  EXPECT_LT(hostilePeakMemory() - before, 32 * kHostileCeiling);
  // Every request is bounded unless it says otherwise: by the portal
  // reply's ceiling.
  EXPECT_EQ(HTTPRequest{}.maximumResponseBytes, kHTTPMaximumPortalReplyBytes);
  EXPECT_EQ(HTTPEngine::shared().activeTransferCount(), 0u);
}

// The ceiling is the request's own: a file download may be larger than a
// reply, and a small ceiling stops a body that just passes it.
TEST_F(HostileRepliesTest, EachRequestCarriesItsCeiling) {
  portal.replyBinary("/blob", std::string(5000, 'b'));
  struct Case {
    std::uint64_t ceiling;
    bool ok;
  };
  for (const Case c : {Case{5000, true}, Case{4999, false}, Case{100000, true}}) {
    SCOPED_TRACE(c.ceiling);
    HTTPRequest request;
    request.URLString = portal.url("blob");
    request.maximumResponseBytes = c.ceiling;
    auto operation = std::make_shared<HTTPRequestOperation>(request);
    bool done = false;
    std::shared_ptr<NSError> error;
    operation->setCompletionBlockWithSuccess_failure(
        [&](const std::shared_ptr<HTTPRequestOperation>&, const nlohmann::json*) { done = true; },
        [&](const std::shared_ptr<HTTPRequestOperation>&, const std::shared_ptr<NSError>& e) {
          done = true;
          error = e;
        });
    operation->start();
    ASSERT_TRUE(waitFor([&] { return done; }));
    EXPECT_EQ(!error, c.ok);
    if (error) {
      EXPECT_EQ(error->code(), NSURLErrorDataLengthExceedsMaximum);
    }
    if (c.ok) {
      EXPECT_EQ(operation->responseData().size(), 5000u);
    }
  }
}
