#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>
#include "support/Watchdog.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

// The loopback test portal: an HTTP server on 127.0.0.1 (ephemeral port) that
// serves canned replies and records every request it receives.
//
//   TestPortal portal;
//   portal.replyJSON("/do/myapi/xwlist.php", R"({"status":1,"list":[]})");
//   ... point the client at portal.rootURL() ...
//   auto request = portal.lastRequest("/do/myapi/xwlist.php");
//   EXPECT_EQ(request->query.at("id"), "0");
//
// Paths are absolute ("/do/myapi/login.php"); a path given without the
// leading "/" gets one. A path without a canned reply answers 404 with
// content type "text/html" and the body "not found". Every method is safe to
// call from the test while requests are served.
class TestPortal {
 public:
  // One part of a multipart/form-data body.
  struct Part {
    std::string name;
    std::string filename;  // empty for a text field
    std::string contentType;
    std::string bytes;
  };

  // A request as the portal received it.
  struct Request {
    std::string method;
    std::string path;                          // without the query ("/do/myapi/login.php")
    std::string target;                        // as sent, with the query
    std::string queryString;                   // without "?" (empty when none)
    std::map<std::string, std::string> query;  // decoded query parameters
    std::map<std::string, std::string> form;   // decoded x-www-form-urlencoded body fields
    std::vector<Part> parts;                   // multipart parts, ordered by name
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;  // raw body (empty for multipart, whose bytes are in parts)

    // Header value by name (without case), or nothing.
    std::optional<std::string> header(std::string_view name) const;
    // The first part with this name, or nullptr.
    const Part* part(std::string_view name) const;
  };

  // A canned reply. An empty contentType sends no Content-Type header.
  struct Reply {
    int status = 200;
    std::string contentType = "text/html";
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
  };

  TestPortal();
  // Releases every held request and stops the server.
  ~TestPortal();
  TestPortal(const TestPortal&) = delete;
  TestPortal& operator=(const TestPortal&) = delete;

  int port() const { return port_; }
  // "http://127.0.0.1:<port>/": the server root of a portal.
  std::string rootURL() const;
  // rootURL() followed by path (its leading "/" dropped).
  std::string url(std::string_view path) const;

  // --- Canned replies (replacing any earlier one for the path) ---
  void reply(std::string_view path, Reply reply);
  // A JSON (or any text) body, served by default as "text/html" as the
  // portal does; pass "text/json" or "application/json" to test the client's
  // content-type rule.
  void replyJSON(std::string_view path, std::string body, std::string contentType = "text/html", int status = 200);
  // A status with an optional body (an HTTP error page by default).
  void replyStatus(std::string_view path, int status, std::string body = "error",
                   std::string contentType = "text/html");
  // Bytes for a download ("application/octet-stream" by default).
  void replyBinary(std::string_view path, std::string bytes, std::string contentType = "application/octet-stream");
  // A redirect to location: an absolute URL, or a path ("/new") of this portal.
  void redirect(std::string_view path, std::string location, int status = 302);
  // --- Hostile replies ---
  // A body of repeated filler that does not end: sent in pieces of
  // chunkBytes, with chunked transfer coding or (chunked false) without a
  // length, until the client hangs up, the portal stops, or maximumBytes have
  // gone (a safety bound; the client is meant to stop far earlier). With
  // announcedLength, that Content-Length is sent instead (and not kept to).
  void replyEndless(std::string_view path, bool chunked, std::string contentType = "text/html",
                    std::size_t chunkBytes = 64 * 1024, std::size_t maximumBytes = 512 * 1024 * 1024,
                    std::optional<std::size_t> announcedLength = std::nullopt);
  // A web page that does not end: `head`, then `piece` again and again in
  // pieces of about pieceBytes, at full speed, with chunked transfer coding
  // or (announcedLength) a Content-Length it never reaches, until the client
  // hangs up, the portal stops, or maximumBytes have gone.
  void replyEndlessPage(std::string_view path, std::string head, std::string piece, std::size_t pieceBytes,
                        std::size_t maximumBytes, std::optional<std::size_t> announcedLength = std::nullopt);
  // The bytes sent so far to clients by the endless replies of path.
  std::size_t streamedBytes(std::string_view path) const;
  // Arrays nested depth levels deep ("[[[...]]]"), as a portal reply.
  void replyDeeplyNested(std::string_view path, std::size_t depth, std::string contentType = "text/html");
  // body, a piece of pieceBytes every intervalSeconds (real time).
  void replyDripping(std::string_view path, std::string body, std::size_t pieceBytes, double intervalSeconds,
                     std::string contentType = "text/html");
  // Forgets the canned reply of a path (it answers 404 again).
  void removeReply(std::string_view path);

  // --- Media ---
  // Media bytes that answer range requests ("Range: bytes=A-B" → 206 with
  // that part), as a media server does, so a player can seek in them.
  void replyMedia(std::string_view path, std::string bytes, std::string contentType);
  // How a media server on a real network serves: slowly, late, without byte
  // ranges, stalling or hanging up part way. Offsets count bytes of the whole
  // body, whatever range was asked.
  struct MediaServing {
    bool ranges = true;                  // false: a Range header is ignored (200 and the whole body, no Accept-Ranges)
    double bytesPerSecond = 0;           // the body's pace (real time); 0: as fast as the client takes it
    double delaySeconds = 0;             // before the reply starts (real time): a segment that always comes late
    std::optional<std::size_t> stallAt;  // the body stops before this offset until releaseStall(path)
    std::optional<std::size_t> cutAt;    // the connection closes at this offset, the body unfinished
  };
  void replyMedia(std::string_view path, std::string bytes, std::string contentType, MediaServing serving);
  // Replies of path stalled at their stallAt go on, and later ones no longer stall.
  void releaseStall(std::string_view path);
  // Replies of path waiting at their stallAt now.
  std::size_t stalledCount(std::string_view path) const;
  // A live HLS playlist at path over the given segments (paths of this
  // portal, served with replyMedia; each segmentSeconds long): a window of
  // `window` segments that moves on by one every segmentSeconds of real time
  // since this call, cycling through the segments, without an end tag. The
  // default window is long enough that a player reading the playlist late on
  // a busy machine still finds where it stood.
  void replyLivePlaylist(std::string_view path, std::vector<std::string> segmentPaths, double segmentSeconds,
                         std::size_t window = 15);

  // --- Holding (for cancellation) ---
  // Requests to path are recorded, then wait until release(path) or the
  // portal's destruction before they are answered.
  void hold(std::string_view path);
  // Lets the waiting requests to path go on and stops holding new ones.
  void release(std::string_view path);
  // Requests to path waiting now.
  std::size_t heldCount(std::string_view path) const;

  // --- The record ---
  std::vector<Request> requests() const;
  std::vector<Request> requestsTo(std::string_view path) const;
  std::size_t requestCount() const;
  std::size_t requestCount(std::string_view path) const;
  std::optional<Request> lastRequest() const;
  std::optional<Request> lastRequest(std::string_view path) const;
  void clearRequests();
  // Waits (real time, without turning the run loop) until at least count
  // requests to path have arrived, a minute at most; answers whether they did.
  bool waitForRequests(std::string_view path, std::size_t count = 1, double seconds = kWatchdogSeconds) const;

  // An http URL on 127.0.0.1 where nothing listens (connections are refused):
  // "http://127.0.0.1:<port>/".
  static std::string closedPortURL();

 private:
  void handle(const httplib::Request& request, httplib::Response& response);
  // A reply sent in pieces (see replyEndless and replyDripping).
  struct Streamed {
    enum class Kind { Endless, EndlessChunked, Dripping, Media } kind = Kind::Endless;
    std::string contentType;
    std::string body;
    std::size_t pieceBytes = 1;
    std::size_t maximumBytes = 0;
    std::optional<std::size_t> announcedLength;
    double intervalSeconds = 0;
    MediaServing media;  // Kind::Media
    // An endless page's head and the text repeated after it (empty: 'x' filler).
    std::string head;
    std::string piece;
    std::shared_ptr<std::atomic<std::size_t>> sent = std::make_shared<std::atomic<std::size_t>>(0);
  };
  void serveStreaming(const Streamed& reply, const httplib::Request& request, httplib::Response& response,
                      const std::string& path);
  struct LivePlaylist {
    std::vector<std::string> segments;
    double segmentSeconds = 2;
    std::size_t window = 15;
    std::chrono::steady_clock::time_point since;
  };
  static std::string livePlaylistText(const LivePlaylist& playlist);
  void serveMedia(const Streamed& reply, const httplib::Request& request, httplib::Response& response,
                  const std::string& path);
  static std::string normalized(std::string_view path);

  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = 0;

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::map<std::string, Reply> replies_;
  std::map<std::string, Streamed> streamed_;
  std::map<std::string, LivePlaylist> livePlaylists_;
  std::set<std::string> heldPaths_;
  std::set<std::string> stallsReleased_;
  std::map<std::string, std::size_t> stalled_;
  std::map<std::string, std::size_t> waiting_;
  std::map<std::string, std::size_t> generation_;
  std::vector<Request> requests_;
  bool stopping_ = false;
};
