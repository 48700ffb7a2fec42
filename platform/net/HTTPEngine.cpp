#include "net/HTTPEngine.h"

#include <poll.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <deque>
#include <future>
#include <limits>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "foundation/DeviceNetwork.h"
#include "foundation/DispatchQueue.h"
#include "foundation/NSError.h"
#include "foundation/NSURL.h"
#include "foundation/RunLoop.h"
#include "net/CurlHandles.h"
#include "net/HTTPMultipartFormData.h"

namespace {
constexpr long kMaximumRedirects = 16;
constexpr const char* kFailingURLStringKey = "NSErrorFailingURLStringKey";
// URL-loading codes this layer reports beyond those NSError.h names.
constexpr long kNSURLErrorHTTPTooManyRedirects = -1007;
constexpr long kNSURLErrorSecureConnectionFailed = -1200;
// Transfers that run at once; later ones wait their turn in order. Each
// running transfer holds a socket, and a download its file: a list of
// thousands of pictures started in one go would otherwise exhaust the
// process's file descriptors (1,024 by default), and then every open of the
// process fails, the database's and the sanitizer runtime's included.
constexpr std::size_t kMaximumRunningTransfers = 32;
}  // namespace

// One transfer: the easy handle and everything it points into. Members are
// destroyed in reverse order, so the easy handle goes before the header list
// and the MIME body it uses.
class HTTPTransfer {
 public:
  curl_handles::Slist headers;
  curl_handles::Mime mime;
  curl_handles::File file;  // opened when the transfer starts running
  curl_handles::PooledEasy easy;
  std::optional<std::string> outputFilePath;

  std::string URLString;
  std::string body;
  HTTPHeaders responseHeaders;
  bool fileWriteFailed = false;
  // Body bytes taken in so far, and the ceiling they may not pass.
  std::uint64_t received = 0;
  std::uint64_t maximumBytes = 0;
  bool tooLarge = false;
  char errorBuffer[CURL_ERROR_SIZE] = {};

  HTTPEngine::ProgressHandler onProgress;
  HTTPEngine::DoneHandler onDone;
  curl_off_t lastSent = -1;
  curl_off_t lastExpected = -1;
  // When it was handed to libcurl; kept only while a transfer timer is set.
  std::chrono::steady_clock::time_point handedOver;
};

namespace {

std::atomic<HTTPEngine::TransferTimer> gTransferTimer{nullptr};

void timeTransfer(const HTTPTransfer& transfer) {
  if (auto timer = gTransferTimer.load(std::memory_order_relaxed)) {
    timer(transfer.handedOver, std::chrono::steady_clock::now());
  }
}

// Idle easy handles, reset, ready for the next transfer. Reusing them saves
// the allocation of their buffers on every request.
constexpr std::size_t kMaximumIdleHandles = 16;
std::mutex gIdleMutex;
std::vector<CURL*>& idleHandles() {
  static auto* handles = new std::vector<CURL*>();
  return *handles;
}

CURL* acquireEasy() {
  {
    std::lock_guard lock(gIdleMutex);
    auto& idle = idleHandles();
    if (!idle.empty()) {
      CURL* easy = idle.back();
      idle.pop_back();
      return easy;
    }
  }
  return curlLibrary().curl_easy_init();
}

}  // namespace

void curl_handles::recycleEasy(CURL* easy) {
  if (!easy) return;
  curlLibrary().curl_easy_reset(easy);
  {
    std::lock_guard lock(gIdleMutex);
    auto& idle = idleHandles();
    if (idle.size() < kMaximumIdleHandles) {
      idle.push_back(easy);
      return;
    }
  }
  curlLibrary().curl_easy_cleanup(easy);
}

namespace {

std::size_t writeBody(char* data, std::size_t size, std::size_t count, void* context) {
  auto* transfer = static_cast<HTTPTransfer*>(context);
  const std::size_t bytes = size * count;
  // A body past its ceiling stops the transfer here, before it is kept.
  if (bytes > transfer->maximumBytes - std::min(transfer->received, transfer->maximumBytes)) {
    transfer->tooLarge = true;
    return 0;
  }
  transfer->received += bytes;
  if (transfer->file) {
    if (std::fwrite(data, 1, bytes, transfer->file.get()) != bytes) {
      transfer->fileWriteFailed = true;
      return 0;
    }
  } else {
    if (transfer->body.empty()) {
      // A body of announced length is kept in one block of that size, not
      // in one twice as large grown piece by piece.
      curl_off_t length = -1;
      if (curlLibrary().curl_easy_getinfo(transfer->easy.get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) ==
              CURLE_OK &&
          length > 0 && std::uint64_t(length) <= transfer->maximumBytes) {
        transfer->body.reserve(std::size_t(length));
      }
    }
    transfer->body.append(data, bytes);
  }
  return bytes;
}

std::size_t readHeader(char* data, std::size_t size, std::size_t count, void* context) {
  auto* transfer = static_cast<HTTPTransfer*>(context);
  const std::size_t bytes = size * count;
  std::string_view line(data, bytes);
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
  if (line.rfind("HTTP/", 0) == 0) {
    transfer->responseHeaders.clear();  // a new response (after a redirect or 100 Continue)
  } else if (const std::size_t colon = line.find(':'); colon != std::string_view::npos && colon > 0) {
    std::string_view value = line.substr(colon + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
    transfer->responseHeaders.emplace_back(std::string(line.substr(0, colon)), std::string(value));
  }
  return bytes;
}

int reportProgress(void* context, curl_off_t, curl_off_t, curl_off_t expected, curl_off_t sent) {
  auto* transfer = static_cast<HTTPTransfer*>(context);
  if (transfer->onProgress && sent > 0 && (sent != transfer->lastSent || expected != transfer->lastExpected)) {
    transfer->lastSent = sent;
    transfer->lastExpected = expected;
    transfer->onProgress(static_cast<std::uint64_t>(sent),
                         static_cast<std::uint64_t>(std::max<curl_off_t>(expected, 0)));
  }
  return 0;
}

std::shared_ptr<NSError> transportError(CURLcode code, const HTTPTransfer& transfer) {
  long errorCode = NSURLErrorUnknown;
  std::string text;
  switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      errorCode = NSURLErrorCannotFindHost;
      text = "A server with the specified hostname could not be found.";
      break;
    case CURLE_COULDNT_CONNECT:
      errorCode = NSURLErrorCannotConnectToHost;
      text = "Could not connect to the server.";
      break;
    case CURLE_OPERATION_TIMEDOUT:
      errorCode = NSURLErrorTimedOut;
      text = "The request timed out.";
      break;
    case CURLE_UNSUPPORTED_PROTOCOL:
      errorCode = NSURLErrorUnsupportedURL;
      text = "unsupported URL";
      break;
    case CURLE_URL_MALFORMAT:
      errorCode = NSURLErrorBadURL;
      text = "bad URL";
      break;
    case CURLE_TOO_MANY_REDIRECTS:
      errorCode = kNSURLErrorHTTPTooManyRedirects;
      text = "too many HTTP redirects";
      break;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
      errorCode = kNSURLErrorSecureConnectionFailed;
      text = "An SSL error has occurred and a secure connection to the server cannot be made.";
      break;
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_PARTIAL_FILE:
      errorCode = NSURLErrorNetworkConnectionLost;
      text = "The network connection was lost.";
      break;
    case CURLE_FILESIZE_EXCEEDED:
      errorCode = NSURLErrorDataLengthExceedsMaximum;
      text = "resource exceeds maximum size";
      break;
    case CURLE_WRITE_ERROR:
      if (transfer.tooLarge) {
        errorCode = NSURLErrorDataLengthExceedsMaximum;
        text = "resource exceeds maximum size";
        break;
      }
      if (transfer.fileWriteFailed) {
        errorCode = NSURLErrorCannotWriteToFile;
        text = "The file could not be written.";
        break;
      }
      [[fallthrough]];
    default:
      text = transfer.errorBuffer[0] ? transfer.errorBuffer : curlLibrary().curl_easy_strerror(code);
      break;
  }
  return NSError::errorWithDomain(NSURLErrorDomain, errorCode,
                                  {{NSLocalizedDescriptionKey, text}, {kFailingURLStringKey, transfer.URLString}});
}

}  // namespace

// The worker: parses large replies and frees what it made, so that neither
// holds up the main thread. Releases are held until work comes, which takes
// them first, or for at most a second.
struct HTTPEngine::Worker {
  DispatchQueue queue{"HTTPEngine.worker"};
  std::mutex mutex;
  std::vector<std::function<void()>> releases;  // guarded by mutex
  bool releaseTurnAsked = false;                // guarded by mutex

  void runReleases() {
    std::vector<std::function<void()>> released;
    {
      std::lock_guard lock(mutex);
      released.swap(releases);
      releaseTurnAsked = false;
    }
    for (auto& release : released) release();
  }
  void hold(std::function<void()> release) {
    bool askTurn = false;
    {
      std::lock_guard lock(mutex);
      releases.push_back(std::move(release));
      askTurn = !std::exchange(releaseTurnAsked, true);
    }
    if (askTurn) queue.asyncAfter(1.0, [this] { runReleases(); });
  }
  void run(std::function<void()> work) {
    queue.async([this, work = std::move(work)] {
      runReleases();
      work();
    });
  }
};

// The transfers run on the main thread: the engine is a poll source of the
// main run loop, which watches the sockets libcurl asks for (libcurl's
// socket interface) and its timer while it waits, so a request and its reply
// need no hand-over between threads.
struct HTTPEngine::State : RunLoopPollSource {
  enum class Command { Start, Cancel };

  curl_handles::Multi multi;
  // Commands from any thread, handled at the next turn of the main run loop.
  mutable std::mutex mutex;
  std::deque<std::pair<Command, std::shared_ptr<HTTPTransfer>>> commands;
  std::vector<std::promise<void>> closeRequests;
  std::atomic<bool> commandsWaiting{false};
  std::atomic<std::size_t> active{0};
  // Main thread only: transfers running, and those waiting for a place.
  std::unordered_map<CURL*, std::shared_ptr<HTTPTransfer>> running;
  std::deque<std::shared_ptr<HTTPTransfer>> waiting;
  std::unordered_map<curl_socket_t, int> watched;  // socket -> CURL_POLL_IN/OUT/INOUT
  std::optional<std::chrono::steady_clock::time_point> timerDue;
  std::vector<pollfd> ownPollSet;  // driveUntil's

  static int watchSocket(CURL*, curl_socket_t socket, int what, void* context, void*) {
    auto* state = static_cast<State*>(context);
    if (what == CURL_POLL_REMOVE) {
      state->watched.erase(socket);
    } else {
      state->watched[socket] = what;
    }
    return 0;
  }

  static int setTimer(CURLM*, long milliseconds, void* context) {
    auto* state = static_cast<State*>(context);
    if (milliseconds < 0) {
      state->timerDue.reset();
    } else {
      state->timerDue = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    }
    return 0;
  }

  void makeMulti() {
    if (!CurlLibrary::load()) return;  // no transfer starts without the library
    CURLM* made = curlLibrary().curl_multi_init();
    if (made) {
      curlLibrary().curl_multi_setopt(made, CURLMOPT_SOCKETFUNCTION, watchSocket);
      curlLibrary().curl_multi_setopt(made, CURLMOPT_SOCKETDATA, this);
      curlLibrary().curl_multi_setopt(made, CURLMOPT_TIMERFUNCTION, setTimer);
      curlLibrary().curl_multi_setopt(made, CURLMOPT_TIMERDATA, this);
    }
    multi.reset(made);
  }

  void send(Command command, std::shared_ptr<HTTPTransfer> transfer) {
    {
      std::lock_guard lock(mutex);
      commands.emplace_back(command, std::move(transfer));
      commandsWaiting.store(true);
    }
    // From another thread, the main run loop may be asleep: wake it.
    if (!RunLoop::main().isMainThread()) RunLoop::main().post([] {});
  }

  // Drops the connections kept for reuse by replacing the multi handle; only
  // when no transfer runs (their connections would go too).
  void closeIdleConnections() {
    if (!running.empty()) return;
    multi.reset();  // its sockets are closed and unwatched here
    watched.clear();
    timerDue.reset();
    makeMulti();
  }

  void finish(CURL* easy, CURLcode code) {
    auto it = running.find(easy);
    if (it == running.end()) return;
    std::shared_ptr<HTTPTransfer> transfer = std::move(it->second);
    running.erase(it);
    curlLibrary().curl_multi_remove_handle(multi.get(), easy);
    active.fetch_sub(1);
    timeTransfer(*transfer);

    HTTPTransferResult result;
    if (transfer->file) {
      if (std::fflush(transfer->file.get()) != 0 && code == CURLE_OK) {
        transfer->fileWriteFailed = true;
        code = CURLE_WRITE_ERROR;
      }
      transfer->file.reset();
    }
    if (code != CURLE_OK) {
      result.error = transportError(code, *transfer);
    } else {
      long status = 0;
      curlLibrary().curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
      char* contentType = nullptr;
      curlLibrary().curl_easy_getinfo(easy, CURLINFO_CONTENT_TYPE, &contentType);
      char* effectiveURL = nullptr;
      curlLibrary().curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &effectiveURL);
      result.response.statusCode = status;
      result.response.URLString = effectiveURL ? effectiveURL : transfer->URLString;
      result.response.MIMEType = contentType ? HTTPMIMETypeOfContentType(contentType) : std::string();
      result.response.headerFields = std::move(transfer->responseHeaders);
      result.body = std::move(transfer->body);
    }
    auto onDone = std::move(transfer->onDone);
    transfer->onDone = nullptr;
    transfer->onProgress = nullptr;
    if (onDone) onDone(std::move(result));
  }

  void cancelTransfer(const std::shared_ptr<HTTPTransfer>& transfer) {
    CURL* easy = transfer->easy.get();
    auto it = running.find(easy);
    if (it != running.end()) {
      curlLibrary().curl_multi_remove_handle(multi.get(), easy);
      running.erase(it);
      timeTransfer(*transfer);
    } else if (auto w = std::find(waiting.begin(), waiting.end(), transfer); w != waiting.end()) {
      waiting.erase(w);
    } else {
      return;
    }
    active.fetch_sub(1);
    transfer->file.reset();
    transfer->onDone = nullptr;
    transfer->onProgress = nullptr;
  }

  // Moves waiting transfers into the multi handle while there is room.
  void startWaiting() {
    while (!waiting.empty() && running.size() < kMaximumRunningTransfers) {
      std::shared_ptr<HTTPTransfer> transfer = std::move(waiting.front());
      waiting.pop_front();
      CURL* easy = transfer->easy.get();
      running.emplace(easy, transfer);
      if (gTransferTimer.load(std::memory_order_relaxed)) transfer->handedOver = std::chrono::steady_clock::now();
      if (transfer->outputFilePath) {
        transfer->file.reset(std::fopen(transfer->outputFilePath->c_str(), "wb"));
        if (!transfer->file) {
          transfer->fileWriteFailed = true;
          finish(easy, CURLE_WRITE_ERROR);
          continue;
        }
      }
      if (curlLibrary().curl_multi_add_handle(multi.get(), easy) != CURLM_OK) finish(easy, CURLE_FAILED_INIT);
    }
  }

  // Tells libcurl what happened (a socket ready, or its timer due), then
  // finishes the transfers that are done.
  void act(curl_socket_t socket, int events) {
    int stillRunning = 0;
    curlLibrary().curl_multi_socket_action(multi.get(), socket, events, &stillRunning);
    int queued = 0;
    while (CURLMsg* message = curlLibrary().curl_multi_info_read(multi.get(), &queued)) {
      if (message->msg == CURLMSG_DONE) finish(message->easy_handle, message->data.result);
    }
  }

  void actOnDueTimer() {
    if (timerDue && std::chrono::steady_clock::now() >= *timerDue) {
      timerDue.reset();
      act(CURL_SOCKET_TIMEOUT, 0);
    }
  }

  // Handles the commands sent so far (in order), then answers the requests
  // to close idle connections.
  void handleCommands() {
    if (!commandsWaiting.load()) return;
    std::deque<std::pair<Command, std::shared_ptr<HTTPTransfer>>> pending;
    std::vector<std::promise<void>> closes;
    {
      std::lock_guard lock(mutex);
      pending.swap(commands);
      closes.swap(closeRequests);
      commandsWaiting.store(false);
    }
    for (auto& [command, transfer] : pending) {
      if (command == Command::Start) {
        waiting.push_back(std::move(transfer));
      } else {
        cancelTransfer(transfer);
      }
    }
    pending.clear();
    if (!closes.empty()) {
      closeIdleConnections();
      for (auto& done : closes) done.set_value();
    }
  }

  void prepare(std::vector<pollfd>& fds, std::chrono::steady_clock::time_point& deadline) override {
    if (commandsWaiting.load() || (!waiting.empty() && running.size() < kMaximumRunningTransfers)) {
      deadline = std::min(deadline, std::chrono::steady_clock::now());
    }
    if (timerDue) deadline = std::min(deadline, *timerDue);
    for (const auto& [socket, what] : watched) {
      const short events =
          static_cast<short>(((what & CURL_POLL_IN) ? POLLIN : 0) | ((what & CURL_POLL_OUT) ? POLLOUT : 0));
      fds.push_back({socket, events, 0});
    }
  }

  void dispatch(const pollfd* fds, std::size_t count) override {
    handleCommands();
    startWaiting();
    actOnDueTimer();  // a transfer just added has its timer due at once
    // Acting may unwatch or close later sockets of the set (a transfer that
    // ends): each is looked up again first.
    for (std::size_t i = 0; i < count; ++i) {
      const pollfd& ready = fds[i];
      if (ready.revents == 0) continue;
      const auto it = watched.find(ready.fd);
      if (it == watched.end()) continue;
      // A hang-up or an error is left to libcurl's next read (or write).
      const bool broken = ready.revents & (POLLHUP | POLLERR);
      int events = 0;
      if ((ready.revents & POLLIN) || broken) events |= CURL_CSELECT_IN;
      if ((ready.revents & POLLOUT) || (broken && (it->second & CURL_POLL_OUT))) events |= CURL_CSELECT_OUT;
      if (ready.revents & POLLNVAL) events |= CURL_CSELECT_ERR;
      act(ready.fd, events);
    }
    actOnDueTimer();
    // Places freed for waiting transfers are filled at once.
    while (!waiting.empty() && running.size() < kMaximumRunningTransfers) {
      startWaiting();
      actOnDueTimer();
    }
  }

  // Waits (at most until `until`) for a socket or the timer without turning
  // the run loop, and acts on what is ready.
  void driveOnce(std::chrono::steady_clock::time_point until) {
    ownPollSet.clear();
    prepare(ownPollSet, until);
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count();
    if (poll(ownPollSet.data(), ownPollSet.size(), static_cast<int>(std::clamp<long long>(left, 0, 1000))) < 0) {
      for (pollfd& fd : ownPollSet) fd.revents = 0;
    }
    dispatch(ownPollSet.data(), ownPollSet.size());
  }
};

bool HTTPEngine::globalInit(std::string* error) { return CurlLibrary::load(error) != nullptr; }

namespace {
std::atomic<HTTPEngine*> gSharedEngine{nullptr};
}  // namespace

HTTPEngine& HTTPEngine::shared() {
  static HTTPEngine* engine = [] {
    auto* made = new HTTPEngine();  // never destroyed: its worker runs until exit
    gSharedEngine.store(made);
    return made;
  }();
  return *engine;
}

void HTTPEngine::setTransferTimer(TransferTimer timer) { gTransferTimer.store(timer); }

HTTPEngine::HTTPEngine() : state_(new State()), worker_(new Worker()) {
  globalInit();
  state_->makeMulti();
  auto& loop = RunLoop::main();
  if (loop.isMainThread()) {
    loop.addPollSource(state_);
  } else {
    loop.post([state = state_] { RunLoop::main().addPollSource(state); });
  }
}

std::size_t HTTPEngine::activeTransferCount() const { return state_->active.load(); }

std::shared_ptr<HTTPTransfer> HTTPEngine::start(const HTTPRequest& request,
                                                const std::optional<std::string>& outputFilePath,
                                                ProgressHandler onProgress, DoneHandler onDone,
                                                std::shared_ptr<NSError>* error) {
  auto fail = [&](long code, const std::string& text) -> std::shared_ptr<HTTPTransfer> {
    if (error) {
      *error = NSError::errorWithDomain(NSURLErrorDomain, code,
                                        {{NSLocalizedDescriptionKey, text}, {kFailingURLStringKey, request.URLString}});
    }
    return nullptr;
  };
  std::string unloaded;
  if (!globalInit(&unloaded)) return fail(NSURLErrorUnknown, "The transfer could not be set up: " + unloaded + ".");
  auto transfer = std::make_shared<HTTPTransfer>();
  transfer->URLString = request.URLString;
  transfer->easy.reset(acquireEasy());
  CURL* easy = transfer->easy.get();
  if (!easy) return fail(NSURLErrorUnknown, "The transfer could not be set up.");
  // Only absolute http and https URLs go out (libcurl would guess a scheme
  // for a text without one).
  auto url = NSURL::URLWithString(request.URLString);
  if (url && url->scheme() && !url->isHTTPURL()) return fail(NSURLErrorUnsupportedURL, "unsupported URL");
  if (!url || !url->host() || url->host()->empty()) return fail(NSURLErrorBadURL, "bad URL");
  // Without a network nothing goes out.
  if (!DeviceNetwork::isConnected()) {
    if (error) *error = DeviceNetwork::notConnectedError(request.URLString);
    return nullptr;
  }

  if (outputFilePath) {
    // Created (empty) now, so that a path that cannot be written fails here;
    // opened for writing only once the transfer runs.
    curl_handles::File probe(std::fopen(outputFilePath->c_str(), "wb"));
    if (!probe) return fail(NSURLErrorCannotCreateFile, "cannot create file: " + std::string(std::strerror(errno)));
    transfer->outputFilePath = outputFilePath;
  }

  curlLibrary().curl_easy_setopt(easy, CURLOPT_URL, request.URLString.c_str());
  curlLibrary().curl_easy_setopt(easy, CURLOPT_PRIVATE, transfer.get());
  curlLibrary().curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curlLibrary().curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curlLibrary().curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curlLibrary().curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  curlLibrary().curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaximumRedirects);
  curlLibrary().curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->errorBuffer);
  // The time-out is the longest wait for a connection or for data, not a cap
  // on the length of a transfer.
  const double timeout = request.timeoutInterval > 0 ? request.timeoutInterval : kHTTPDefaultTimeoutInterval;
  curlLibrary().curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeout * 1000));
  curlLibrary().curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curlLibrary().curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, std::max(1L, std::lround(timeout)));
  // The body's ceiling: a Content-Length past it fails at once, and
  // writeBody stops a body that grows past it (chunked or without length).
  transfer->maximumBytes = request.maximumResponseBytes;
  const std::uint64_t largestLength = std::numeric_limits<curl_off_t>::max();
  curlLibrary().curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE,
                                 static_cast<curl_off_t>(std::min(request.maximumResponseBytes, largestLength)));
  curlLibrary().curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, writeBody);
  curlLibrary().curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
  curlLibrary().curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, readHeader);
  curlLibrary().curl_easy_setopt(easy, CURLOPT_HEADERDATA, transfer.get());
  if (onProgress) {
    curlLibrary().curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, reportProgress);
    curlLibrary().curl_easy_setopt(easy, CURLOPT_XFERINFODATA, transfer.get());
    curlLibrary().curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
  }

  for (const auto& [field, value] : request.headers) {
    if (!transfer->headers.append((field + ": " + value).c_str())) return fail(NSURLErrorUnknown, "out of memory");
  }
  transfer->headers.append("Expect:");

  const std::string& method = request.method;
  if (request.multipart) {
    transfer->mime.reset(curlLibrary().curl_mime_init(easy));
    for (const auto& part : request.multipart->parts()) {
      curl_mimepart* mimePart = curlLibrary().curl_mime_addpart(transfer->mime.get());
      curlLibrary().curl_mime_name(mimePart, part.name.c_str());
      if (part.filePath) {
        if (curlLibrary().curl_mime_filedata(mimePart, part.filePath->c_str()) != CURLE_OK) {
          return fail(NSURLErrorUnknown, "cannot read file " + *part.filePath);
        }
      } else {
        curlLibrary().curl_mime_data(mimePart, part.data.data(), part.data.size());
      }
      if (part.fileName) curlLibrary().curl_mime_filename(mimePart, part.fileName->c_str());
      if (part.mimeType) curlLibrary().curl_mime_type(mimePart, part.mimeType->c_str());
    }
    curlLibrary().curl_easy_setopt(easy, CURLOPT_MIMEPOST, transfer->mime.get());
    if (method != "POST") curlLibrary().curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
  } else if (method == "GET") {
    curlLibrary().curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
  } else if (method == "HEAD") {
    curlLibrary().curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
  } else {
    curlLibrary().curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    curlLibrary().curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, request.body.data());
    if (method != "POST") curlLibrary().curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
  }
  curlLibrary().curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer->headers.get());

  transfer->onProgress = std::move(onProgress);
  transfer->onDone = std::move(onDone);
  state_->active.fetch_add(1);
  state_->send(State::Command::Start, transfer);
  return transfer;
}

void HTTPEngine::cancel(const std::shared_ptr<HTTPTransfer>& transfer) {
  if (transfer) state_->send(State::Command::Cancel, transfer);
}

void HTTPEngine::releaseOnWorker(std::function<void()> release) {
  if (!release) return;
  HTTPEngine* engine = gSharedEngine.load();
  // On the worker, or with no worker (nothing went over HTTP), at once.
  if (!engine || engine->worker_->queue.isCurrent()) {
    release();
    return;
  }
  engine->worker_->hold(std::move(release));
}

void HTTPEngine::runOnWorker(std::function<void()> work) {
  if (work) shared().worker_->run(std::move(work));
}

bool HTTPEngine::isWorkerThread() {
  HTTPEngine* engine = gSharedEngine.load();
  return engine && engine->worker_->queue.isCurrent();
}

bool HTTPEngine::driveUntil(const std::function<bool()>& done, double realSeconds) {
  using Clock = std::chrono::steady_clock;
  const auto deadline =
      Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(realSeconds));
  while (!done()) {
    const auto now = Clock::now();
    if (now >= deadline) return done();
    // Short slices: what done() looks at may change on another thread.
    state_->driveOnce(std::min(deadline, now + std::chrono::milliseconds(2)));
  }
  return true;
}

void HTTPEngine::closeIdleConnections() {
  if (RunLoop::main().isMainThread()) {
    state_->handleCommands();
    state_->closeIdleConnections();
    return;
  }
  std::future<void> done;
  {
    std::lock_guard lock(state_->mutex);
    state_->closeRequests.emplace_back();
    done = state_->closeRequests.back().get_future();
    state_->commandsWaiting.store(true);
  }
  RunLoop::main().post([] {});
  done.wait_for(std::chrono::seconds(5));
}
