// A client slow to send the first request of a new connection (a busy
// machine) is answered all the same by the loopback portals: the test
// portal and the demo portal close a connection left idle for a second, but
// not before its first request.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "DemoPortal.h"
#include "support/OrbentaTest.h"
#include "support/TestPortal.h"

namespace {

// What a raw connection to 127.0.0.1:port receives for a GET of path sent
// `late` after connecting (the first bytes of the reply; "" when the
// connection was closed unanswered).
std::string lateRequestReply(int port, const std::string& path, std::chrono::milliseconds late) {
  const int sock = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (sock < 0) return "";
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
  std::string reply;
  if (connect(sock, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
    // The client is late on purpose: the scenario, not a wait for something.
    std::this_thread::sleep_for(late);
    const std::string request = "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
    if (send(sock, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
      timeval watchdog{60, 0};
      setsockopt(sock, SOL_SOCKET, SO_RCVTIMEO, &watchdog, sizeof watchdog);
      char buffer[256];
      const ssize_t got = recv(sock, buffer, sizeof buffer, 0);
      if (got > 0) reply.assign(buffer, static_cast<std::size_t>(got));
    }
  }
  close(sock);
  return reply;
}

class LateFirstRequestTest : public OrbentaTest {};

}  // namespace

TEST_F(LateFirstRequestTest, ALateFirstRequestIsAnswered) {
  TestPortal portal;
  portal.replyJSON("/late", R"({"status":1})");
  DemoPortal demo;
  ASSERT_TRUE(demo.start());
  struct Case {
    const char* name;
    int port;
    std::string path;
  };
  const Case cases[] = {
      {"test portal", portal.port(), "/late"},
      {"demo portal", demo.port(), "/do/myapi/xwlm.php?lmid=3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto late : {std::chrono::milliseconds(0), std::chrono::milliseconds(1500)}) {
      SCOPED_TRACE(late.count());
      EXPECT_EQ(lateRequestReply(c.port, c.path, late).rfind("HTTP/1.1 200", 0), 0u);
    }
  }
  EXPECT_EQ(portal.requestCount("/late"), 2u);
}
