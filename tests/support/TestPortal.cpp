/*
 * Runs a loopback HTTP server on httplib for tests. Every method and path reaches handle(), which
 * records the request under mutex_, parks it while its path is held, and then answers from the
 * first table that has the path: live playlists, then streamed replies, then canned replies, else
 * 404. The test thread fills those tables through the reply and hold calls and reads the record,
 * while server threads read them under the same mutex. All of them wait on the one condition
 * variable changed_, which signals new requests, releases, stall releases and shutdown. Streamed
 * bodies come from content providers that run after handle() has returned, outside the lock, and
 * check stopping_ on each call.
 */
#include "support/TestPortal.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include <httplib.h>

#include "foundation/NSURL.h"
#include "foundation/RunLoop.h"
#include "foundation/StringText.h"
#include "net/HTTPEngine.h"

namespace {

using StringText::equalsNoCase;

// Splits on '&', then on the first '=', and percent-decodes both halves with the same flag. A pair
// without '=' gets an empty value, empty pairs from "&&" or a trailing '&' are skipped, and a
// repeated key keeps its last value: "a=1&&b&a=2" gives {a:"2", b:""}.
std::map<std::string, std::string> parseForm(std::string_view text) {
  std::map<std::string, std::string> fields;
  while (!text.empty()) {
    const std::size_t amp = text.find('&');
    std::string_view pair = text.substr(0, amp);
    // Without a further '&', this pair is the rest of the text and the loop ends after it.
    text = amp == std::string_view::npos ? std::string_view() : text.substr(amp + 1);
    if (pair.empty()) continue;
    const std::size_t eq = pair.find('=');
    std::string key = NSURL::percentDecode(pair.substr(0, eq), true);
    std::string value = eq == std::string_view::npos ? std::string() : NSURL::percentDecode(pair.substr(eq + 1), true);
    fields[std::move(key)] = std::move(value);
  }
  return fields;
}

}  // namespace

// A linear scan in record order, so among duplicate headers the first one wins.
std::optional<std::string> TestPortal::Request::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (equalsNoCase(key, name)) return value;
  }
  return std::nullopt;
}

// Matches the name exactly, with case.
const TestPortal::Part* TestPortal::Request::part(std::string_view name) const {
  for (const auto& part : parts) {
    if (part.name == name) return &part;
  }
  return nullptr;
}

// One handler serves six methods with the pattern ".*", so httplib does no routing: handle() picks
// the reply from the portal's tables.
TestPortal::TestPortal() : server_(std::make_unique<httplib::Server>()) {
  auto handler = [this](const httplib::Request& request, httplib::Response& response) { handle(request, response); };
  server_->Get(".*", handler);
  server_->Post(".*", handler);
  server_->Put(".*", handler);
  server_->Delete(".*", handler);
  server_->Patch(".*", handler);
  server_->Options(".*", handler);
  // Replies go out at once, and a connection serves any number of requests
  // (as the client's connection cache expects of a portal).
  server_->set_tcp_nodelay(true);
  server_->set_keep_alive_max_count(1000000);
  // An idle connection closes after a second, so shutting down never waits for one.
  server_->set_keep_alive_timeout(1);
  // That second also bounds the wait for a new connection's first request:
  // a client slow to send it (a busy machine) lost the connection unanswered.
  // A new connection is handed over once its request has come.
  server_->set_socket_options([](socket_t sock) {
    httplib::default_socket_options(sock);
    int seconds = 60;
    // With TCP_DEFER_ACCEPT the kernel holds a connection back from accept until its first bytes
    // arrive, or until about 60 seconds pass, so the one-second keep-alive timeout starts only
    // once a request is there.
    setsockopt(sock, IPPROTO_TCP, TCP_DEFER_ACCEPT, &seconds, sizeof seconds);
  });
  // The port is chosen by the system; a failed bind yields a value of zero or less.
  port_ = server_->bind_to_any_port("127.0.0.1");
  if (port_ <= 0) throw std::runtime_error("TestPortal: cannot bind to 127.0.0.1");
  // listen_after_bind blocks this thread until stop().
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  // listen_after_bind accepts connections queued before it runs, so the port
  // is usable at once; wait briefly for the loop to run all the same.
  for (int i = 0; i < 200 && !server_->is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// stopping_ is set and broadcast first, so that requests parked in a hold, stall, delay or pace
// wait return instead of leaving stop() and the join waiting on them.
TestPortal::~TestPortal() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  // The server waits for open keep-alive connections when it stops; have the
  // client close the ones it keeps for reuse.
  HTTPEngine::shared().closeIdleConnections();
  server_->stop();
  if (thread_.joinable()) thread_.join();
}

std::string TestPortal::rootURL() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

// Strips every leading '/', so "//a" and "a" both give rootURL() + "a".
std::string TestPortal::url(std::string_view path) const {
  while (!path.empty() && path.front() == '/') path.remove_prefix(1);
  return rootURL() + std::string(path);
}

// Prepends one '/' only when it is missing: "a" becomes "/a" and "" becomes "/". Nothing else is
// changed, and every table key and record comparison goes through it.
std::string TestPortal::normalized(std::string_view path) {
  std::string out(path);
  if (out.empty() || out.front() != '/') out.insert(out.begin(), '/');
  return out;
}

// The streamed and playlist entries are erased because handle() checks those tables before
// replies_, so a leftover entry would shadow the new reply.
void TestPortal::reply(std::string_view path, Reply reply) {
  std::lock_guard lock(mutex_);
  streamed_.erase(normalized(path));
  livePlaylists_.erase(normalized(path));
  replies_[normalized(path)] = std::move(reply);
}

void TestPortal::replyJSON(std::string_view path, std::string body, std::string contentType, int status) {
  reply(path, Reply{status, std::move(contentType), std::move(body), {}});
}

void TestPortal::replyStatus(std::string_view path, int status, std::string body, std::string contentType) {
  reply(path, Reply{status, std::move(contentType), std::move(body), {}});
}

void TestPortal::replyBinary(std::string_view path, std::string bytes, std::string contentType) {
  reply(path, Reply{200, std::move(contentType), std::move(bytes), {}});
}

void TestPortal::redirect(std::string_view path, std::string location, int status) {
  if (!location.empty() && location.front() == '/') location = url(location);
  reply(path, Reply{status, "text/html", "moved", {{"Location", std::move(location)}}});
}

void TestPortal::replyEndless(std::string_view path, bool chunked, std::string contentType, std::size_t chunkBytes,
                              std::size_t maximumBytes, std::optional<std::size_t> announcedLength) {
  Streamed streamed;
  streamed.kind = chunked ? Streamed::Kind::EndlessChunked : Streamed::Kind::Endless;
  streamed.contentType = std::move(contentType);
  // A chunkBytes of 0 is raised to 1, so every write sends at least one byte.
  streamed.pieceBytes = std::max<std::size_t>(1, chunkBytes);
  streamed.maximumBytes = maximumBytes;
  streamed.announcedLength = announcedLength;
  std::lock_guard lock(mutex_);
  replies_.erase(normalized(path));
  streamed_[normalized(path)] = std::move(streamed);
}

void TestPortal::replyEndlessPage(std::string_view path, std::string head, std::string piece, std::size_t pieceBytes,
                                  std::size_t maximumBytes, std::optional<std::size_t> announcedLength) {
  Streamed streamed;
  // With a length, the Endless kind goes through the length-bound provider in serveStreaming;
  // without one, the page goes out chunked.
  streamed.kind = announcedLength ? Streamed::Kind::Endless : Streamed::Kind::EndlessChunked;
  streamed.contentType = "text/html; charset=utf-8";
  streamed.head = std::move(head);
  // An empty piece becomes "x", so the filler loop in serveStreaming always grows.
  streamed.piece = piece.empty() ? std::string("x") : std::move(piece);
  streamed.pieceBytes = std::max<std::size_t>(1, pieceBytes);
  streamed.maximumBytes = maximumBytes;
  streamed.announcedLength = announcedLength;
  std::lock_guard lock(mutex_);
  replies_.erase(normalized(path));
  streamed_[normalized(path)] = std::move(streamed);
}

std::size_t TestPortal::streamedBytes(std::string_view path) const {
  std::lock_guard lock(mutex_);
  auto it = streamed_.find(normalized(path));
  // The counter is shared by every connection served from this entry. Replacing the reply creates
  // a fresh counter, and an unknown path gives 0.
  return it == streamed_.end() ? 0 : it->second.sent->load();
}

void TestPortal::replyDeeplyNested(std::string_view path, std::size_t depth, std::string contentType) {
  // A depth of 3 gives "[[[]]]"; a depth of 0 gives an empty body.
  replyJSON(path, std::string(depth, '[') + std::string(depth, ']'), std::move(contentType));
}

void TestPortal::replyDripping(std::string_view path, std::string body, std::size_t pieceBytes, double intervalSeconds,
                               std::string contentType) {
  Streamed streamed;
  streamed.kind = Streamed::Kind::Dripping;
  streamed.contentType = std::move(contentType);
  streamed.body = std::move(body);
  streamed.pieceBytes = std::max<std::size_t>(1, pieceBytes);
  streamed.intervalSeconds = intervalSeconds;
  std::lock_guard lock(mutex_);
  replies_.erase(normalized(path));
  streamed_[normalized(path)] = std::move(streamed);
}

void TestPortal::removeReply(std::string_view path) {
  std::lock_guard lock(mutex_);
  replies_.erase(normalized(path));
  streamed_.erase(normalized(path));
  livePlaylists_.erase(normalized(path));
}

// Affects only requests that arrive afterwards; requests already past the check in handle() go on.
void TestPortal::hold(std::string_view path) {
  std::lock_guard lock(mutex_);
  heldPaths_.insert(normalized(path));
}

void TestPortal::release(std::string_view path) {
  {
    std::lock_guard lock(mutex_);
    const std::string key = normalized(path);
    heldPaths_.erase(key);
    // Waiters compare generation_ with the value they captured, so a hold() right after release()
    // cannot park them again.
    ++generation_[key];
  }
  changed_.notify_all();
}

// Counts the requests parked now, not the ones held so far.
std::size_t TestPortal::heldCount(std::string_view path) const {
  std::lock_guard lock(mutex_);
  auto it = waiting_.find(normalized(path));
  return it == waiting_.end() ? 0 : it->second;
}

std::vector<TestPortal::Request> TestPortal::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

std::vector<TestPortal::Request> TestPortal::requestsTo(std::string_view path) const {
  // Compares with the recorded path, which has no query, so a path given with "?..." never
  // matches.
  const std::string key = normalized(path);
  std::lock_guard lock(mutex_);
  std::vector<Request> matching;
  for (const auto& request : requests_) {
    if (request.path == key) matching.push_back(request);
  }
  return matching;
}

std::size_t TestPortal::requestCount() const {
  std::lock_guard lock(mutex_);
  return requests_.size();
}

std::size_t TestPortal::requestCount(std::string_view path) const { return requestsTo(path).size(); }

std::optional<TestPortal::Request> TestPortal::lastRequest() const {
  std::lock_guard lock(mutex_);
  if (requests_.empty()) return std::nullopt;
  return requests_.back();
}

std::optional<TestPortal::Request> TestPortal::lastRequest(std::string_view path) const {
  auto matching = requestsTo(path);
  if (matching.empty()) return std::nullopt;
  return matching.back();
}

void TestPortal::clearRequests() {
  std::lock_guard lock(mutex_);
  requests_.clear();
}

// Counts every recorded request to the path, including ones from before the call unless
// clearRequests() came first.
bool TestPortal::waitForRequests(std::string_view path, std::size_t count, double seconds) const {
  const std::string key = normalized(path);
  auto arrived = [&] {
    return std::count_if(requests_.begin(), requests_.end(), [&](const Request& r) { return r.path == key; }) >=
           static_cast<std::ptrdiff_t>(count);
  };
  // The client's transfers run on the main thread: waiting there, they are
  // moved on meanwhile (without turning the run loop).
  if (RunLoop::main().isMainThread()) {
    // driveUntil polls the predicate, which takes the lock on each call, so handle() can keep
    // recording meanwhile.
    return HTTPEngine::shared().driveUntil(
        [&] {
          std::lock_guard lock(mutex_);
          return arrived();
        },
        seconds);
  }
  std::unique_lock lock(mutex_);
  // handle() notifies changed_ after each record. wait_for with a predicate returns the
  // predicate's last value, so count reached exactly at the timeout still answers true.
  return changed_.wait_for(lock, std::chrono::duration<double>(seconds), arrived);
}

// The system picks a free port for port 0, and getsockname reads it back. If socket, bind or
// getsockname fails, port 9 is used instead.
std::string TestPortal::closedPortURL() {
  // Bind an ephemeral port, then close it: nothing listens there afterwards.
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  socklen_t length = sizeof address;
  int port = 9;  // discard: refused on a machine without that service
  if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
    port = ntohs(address.sin_port);
  }
  if (fd >= 0) ::close(fd);
  return "http://127.0.0.1:" + std::to_string(port) + "/";
}

// Every value the providers need is captured by copy or shared_ptr, because they run after the
// handler and after the caller's Streamed copy is gone.
void TestPortal::serveStreaming(const Streamed& reply, const httplib::Request& request, httplib::Response& response,
                                const std::string& path) {
  response.status = 200;
  // The provider runs after the handler, on the connection's thread; it
  // stops when the client hangs up (the sink refuses) or the portal stops.
  auto stopping = [this] {
    std::lock_guard lock(mutex_);
    return stopping_;
  };
  if (reply.kind == Streamed::Kind::Media) {
    serveMedia(reply, request, response, path);
    return;
  }
  if (reply.kind == Streamed::Kind::Dripping) {
    // The provider owns this copy of the body for as long as the connection serves it.
    auto body = std::make_shared<std::string>(reply.body);
    const std::size_t piece = reply.pieceBytes;
    const auto interval = std::chrono::duration<double>(reply.intervalSeconds);
    response.set_content_provider(
        body->size(), reply.contentType,
        [body, piece, interval, stopping](std::size_t offset, std::size_t, httplib::DataSink& sink) {
          if (stopping()) return false;
          if (offset > 0) std::this_thread::sleep_for(interval);
          return sink.write(body->data() + offset, std::min(piece, body->size() - offset));
        });
    return;
  }
  // The filler: 'x' (or the page's text repeated) up to the piece's size; a page's head first.
  auto filler = std::make_shared<std::string>();
  // The text is repeated whole until it reaches pieceBytes, so the filler may run longer: "abc"
  // with pieceBytes 7 gives 9 bytes.
  if (reply.piece.empty()) {
    filler->assign(reply.pieceBytes, 'x');
  } else {
    while (filler->size() < reply.pieceBytes) *filler += reply.piece;
  }
  auto head = std::make_shared<std::string>(reply.head);
  auto sent = reply.sent;
  auto write = [filler, head, sent](std::size_t offset, httplib::DataSink& sink) {
    // The head goes out once, as the first write; its bytes count toward maximum and sent like the
    // filler's.
    const std::string& bytes = offset == 0 && !head->empty() ? *head : *filler;
    if (!sink.write(bytes.data(), bytes.size())) return false;
    *sent += bytes.size();
    return true;
  };
  const std::size_t maximum = reply.maximumBytes;
  auto endless = [write, maximum, stopping](std::size_t offset, httplib::DataSink& sink) {
    // The bound is checked before each write, so the last piece can pass maximum: with maximum 100
    // and 64-byte filler, writes at offsets 0 and 64 go out, and offset 128 ends the body after
    // 128 bytes.
    if (stopping() || offset >= maximum) {
      sink.done();
      return true;
    }
    return write(offset, sink);
  };
  if (reply.kind == Streamed::Kind::EndlessChunked) {
    response.set_chunked_content_provider(reply.contentType, endless);
  } else if (reply.announcedLength) {
    // A provider with a length has no done(): past the bound it hangs up.
    response.set_content_provider(*reply.announcedLength, reply.contentType,
                                  [write, maximum, stopping](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                    // Returning false drops the connection, since a length-bound
                                    // body cannot be ended early with done().
                                    if (stopping() || offset >= maximum) return false;
                                    return write(offset, sink);
                                  });
  } else {
    // Without a length or chunking, the end of the body is marked by closing the connection.
    response.set_content_provider(reply.contentType, endless);
  }
}

void TestPortal::handle(const httplib::Request& request, httplib::Response& response) {
  Request record;
  record.method = request.method;
  record.path = request.path;
  record.target = request.target;
  // Only the text after the first '?' of the target is the query; a second '?' stays in the
  // values.
  if (const std::size_t question = request.target.find('?'); question != std::string::npos) {
    record.queryString = request.target.substr(question + 1);
    record.query = parseForm(record.queryString);
  }
  for (const auto& [key, value] : request.headers) record.headers.emplace_back(key, value);
  const std::string contentType = request.get_header_value("Content-Type");
  if (request.is_multipart_form_data()) {
    for (const auto& [name, file] : request.files) {
      record.parts.push_back(Part{file.name, file.filename, file.content_type, file.content});
    }
  } else {
    // For multipart bodies the raw body is not kept; their bytes are only in parts.
    record.body = request.body;
    // The rfind at 0 is a prefix test, so a type with parameters, such as "; charset=utf-8", is
    // parsed too; the test is case-sensitive.
    if (contentType.rfind("application/x-www-form-urlencoded", 0) == 0) record.form = parseForm(request.body);
  }

  std::unique_lock lock(mutex_);
  // The path is copied before the record is moved into requests_.
  const std::string path = record.path;
  requests_.push_back(std::move(record));
  // The record and the notification come before any hold, so waitForRequests also sees requests
  // that are held.
  changed_.notify_all();
  if (heldPaths_.count(path)) {
    // The waiter wakes only when release() changes this generation or the portal stops; clearing
    // heldPaths_ alone does not wake it.
    const std::size_t generation = generation_[path];
    ++waiting_[path];
    // The wait gives up the mutex, so other requests and test calls go on while this one is
    // parked.
    changed_.wait(lock, [&] { return stopping_ || generation_[path] != generation; });
    --waiting_[path];
  }
  // Held requests woken by the destructor, and any that arrive after it began, get 503 instead of
  // their reply.
  if (stopping_) {
    response.status = 503;
    response.set_content("stopping", "text/plain");
    return;
  }
  if (auto live = livePlaylists_.find(path); live != livePlaylists_.end()) {
    response.set_header("Cache-Control", "no-cache");
    response.set_content(livePlaylistText(live->second), "application/vnd.apple.mpegurl");
    return;
  }
  if (auto streamed = streamed_.find(path); streamed != streamed_.end()) {
    // A copy, because the lock is dropped below and the entry may be replaced; the copy shares the
    // entry's sent counter.
    const Streamed reply = streamed->second;
    // The delay waits on changed_, so the destructor cuts it short, and the mutex is free while it
    // runs.
    if (reply.kind == Streamed::Kind::Media && reply.media.delaySeconds > 0) {
      // A late reply: nothing, not even the status line, before the delay.
      changed_.wait_for(lock, std::chrono::duration<double>(reply.media.delaySeconds), [&] { return stopping_; });
    }
    // The providers take mutex_ themselves, so it must be free before they run.
    lock.unlock();
    serveStreaming(reply, request, response, path);
    return;
  }
  auto it = replies_.find(path);
  if (it == replies_.end()) {
    response.status = 404;
    response.set_content("not found", "text/html");
    return;
  }
  // The lock is still held until return, so this reference stays valid.
  const Reply& reply = it->second;
  response.status = reply.status;
  // Media replies answer a byte range with its part: the server cuts the body
  // to the range; the status says so.
  const bool ranged = std::any_of(reply.headers.begin(), reply.headers.end(), [](const auto& header) {
    return header.first == "Accept-Ranges" && header.second == "bytes";
  });
  // Only a 200 reply becomes 206; httplib cuts the body to the range. Other statuses keep their
  // own status even with Accept-Ranges.
  if (ranged && reply.status == 200 && !request.ranges.empty()) response.status = 206;
  for (const auto& [key, value] : reply.headers) response.set_header(key, value);
  // Assigning the body directly leaves out the Content-Type header.
  if (reply.contentType.empty()) {
    response.body = reply.body;
  } else {
    response.set_content(reply.body, reply.contentType);
  }
}

void TestPortal::serveMedia(const Streamed& reply, const httplib::Request& request, httplib::Response& response,
                            const std::string& path) {
  const MediaServing serving = reply.media;
  if (serving.ranges) {
    response.set_header("Accept-Ranges", "bytes");
    if (!request.ranges.empty()) response.status = 206;
  } else {
    // The server library cuts a reply to the asked range by itself: a server
    // without ranges never sees the header.
    const_cast<httplib::Request&>(request).ranges.clear();
  }
  // What one reply has sent, for its pace.
  struct Progress {
    bool started = false;
    // The offset of the first call, which is the range's start, so the pace is measured from
    // there.
    std::size_t first = 0;
    std::chrono::steady_clock::time_point since;
  };
  auto body = std::make_shared<std::string>(reply.body);
  auto progress = std::make_shared<Progress>();
  // Small pieces keep the stall, cut and pace checks frequent.
  constexpr std::size_t kPiece = 4096;
  response.set_content_provider(
      body->size(), reply.contentType,
      [this, body, progress, serving, path](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
        if (!progress->started) {
          progress->started = true;
          progress->first = offset;
          progress->since = std::chrono::steady_clock::now();
        }
        // Offsets count bytes of the whole body, so a range starting at or past cutAt hangs up at
        // once.
        if (serving.cutAt && offset >= *serving.cutAt) return false;  // hangs up
        // The test is for equality. A read that starts before stallAt is trimmed below to end at
        // it, and a range starting after stallAt never stalls.
        if (serving.stallAt && offset == *serving.stallAt) {
          std::unique_lock lock(mutex_);
          // Once the path is released, later replies pass without stalling. The notify lets a test
          // see stalledCount change.
          if (!stallsReleased_.count(path)) {
            ++stalled_[path];
            changed_.notify_all();
            changed_.wait(lock, [&] { return stopping_ || stallsReleased_.count(path) > 0; });
            --stalled_[path];
          }
          if (stopping_) return false;
        }
        // The piece is limited by kPiece, the length httplib asks for, and the end of the body.
        std::size_t piece = std::min({kPiece, length, body->size() - offset});
        if (serving.stallAt && offset < *serving.stallAt) piece = std::min(piece, *serving.stallAt - offset);
        if (serving.cutAt && offset < *serving.cutAt) piece = std::min(piece, *serving.cutAt - offset);
        // A piece is due at since + (offset - first) / bytesPerSecond: at 8192 bytes per second,
        // offset 8192 goes out one second after the first piece. The wait returns true only when
        // the portal is stopping.
        if (serving.bytesPerSecond > 0) {
          // Each piece goes out once the pace allows it.
          const auto due =
              progress->since + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                    std::chrono::duration<double>((offset - progress->first) / serving.bytesPerSecond));
          std::unique_lock lock(mutex_);
          if (changed_.wait_until(lock, due, [&] { return stopping_; })) return false;
        }
        return sink.write(body->data() + offset, piece);
      });
}

// The release mark is erased, so the new reply stalls again at its stallAt.
void TestPortal::replyMedia(std::string_view path, std::string bytes, std::string contentType, MediaServing serving) {
  Streamed streamed;
  streamed.kind = Streamed::Kind::Media;
  streamed.contentType = std::move(contentType);
  streamed.body = std::move(bytes);
  streamed.media = serving;
  std::lock_guard lock(mutex_);
  replies_.erase(normalized(path));
  livePlaylists_.erase(normalized(path));
  stallsReleased_.erase(normalized(path));
  streamed_[normalized(path)] = std::move(streamed);
}

void TestPortal::releaseStall(std::string_view path) {
  {
    std::lock_guard lock(mutex_);
    stallsReleased_.insert(normalized(path));
  }
  changed_.notify_all();
}

std::size_t TestPortal::stalledCount(std::string_view path) const {
  std::lock_guard lock(mutex_);
  auto it = stalled_.find(normalized(path));
  return it == stalled_.end() ? 0 : it->second;
}

// A canned reply. handle() sees the Accept-Ranges header and turns a ranged 200 into 206.
void TestPortal::replyMedia(std::string_view path, std::string bytes, std::string contentType) {
  // The server answers a Range header of a 200 reply with 206 and that part.
  reply(path, Reply{200, std::move(contentType), std::move(bytes), {{"Accept-Ranges", "bytes"}}});
}

// The window is at least 1. Setting the reply again restarts the sequence from now, and the
// playlist takes precedence over any other reply of the path.
void TestPortal::replyLivePlaylist(std::string_view path, std::vector<std::string> segmentPaths, double segmentSeconds,
                                   std::size_t window) {
  std::lock_guard lock(mutex_);
  livePlaylists_[normalized(path)] = LivePlaylist{std::move(segmentPaths), segmentSeconds,
                                                  std::max<std::size_t>(window, 1), std::chrono::steady_clock::now()};
}

// The sequence is the number of whole segment periods elapsed, and the window lists segments from
// it cyclically. With 3 segments of 2 s, a window of 4 and 5 s elapsed, the sequence is 2 and the
// discontinuity sequence is 0. The list is seg[2], a DISCONTINUITY, then seg[0], seg[1], seg[2].
std::string TestPortal::livePlaylistText(const LivePlaylist& playlist) {
  const std::size_t count = playlist.segments.size();
  const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - playlist.since).count();
  const auto sequence = static_cast<std::size_t>(elapsed / playlist.segmentSeconds);
  char duration[32];
  std::snprintf(duration, sizeof duration, "%.3f", playlist.segmentSeconds);
  std::string text = "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:" +
                     std::to_string(static_cast<long>(std::ceil(playlist.segmentSeconds))) +
                     "\n#EXT-X-MEDIA-SEQUENCE:" + std::to_string(sequence) + "\n";
  // With no segments, only the header lines are sent.
  if (count == 0) return text;
  text += "#EXT-X-DISCONTINUITY-SEQUENCE:" + std::to_string(sequence / count) + "\n";
  for (std::size_t i = sequence; i < sequence + playlist.window; ++i) {
    // Each time the segments start over, their timestamps start over too.
    if (i % count == 0 && i > 0) text += "#EXT-X-DISCONTINUITY\n";
    text += "#EXTINF:" + std::string(duration) + ",\n" + playlist.segments[i % count] + "\n";
  }
  return text;
}
