/*
 * Keeps at most one idle helper link in `waiting` and weak references to every link it started in
 * `all`, all under one mutex. take hands out the waiting link when it is still alive; failing
 * that, it reserves a live link that is closing and has no stream queued next; failing that, it
 * starts a new link. giveBack parks a link as the waiting one, or ends it when another already
 * waits, the pool has ended or the link is gone. expire ends the waiting link once it has waited
 * the settings' wait, and shutDown ends it at once.
 */
#include "media/GStreamerHelperPool.h"

#include "media/GStreamerHelperLink.h"

extern char** environ;

namespace {

// The environment the program started with, taken before main runs: the
// helpers start with it, not with what the program's own engines set for
// themselves later (the web engine points the toolkit's cache, data and
// configuration folders into the sandbox, where GStreamer would build its
// plugin registry anew).
std::vector<std::string> gstreamerCopyEnvironment() {
  std::vector<std::string> copy;
  // Copies each NAME=VALUE string; a null environ gives an empty list.
  for (char** entry = environ; entry && *entry; ++entry) copy.emplace_back(*entry);
  return copy;
}
const std::vector<std::string> kGStreamerStartEnvironment = gstreamerCopyEnvironment();

}  // namespace

GStreamerHelperSettings& GStreamerHelperSettings::shared() {
  static auto* settings = new GStreamerHelperSettings();
  return *settings;
}

std::chrono::steady_clock::duration GStreamerHelperSettings::wait() {
  std::lock_guard lock(mutex);
  return std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(waitSeconds));
}

std::vector<std::string> GStreamerHelperSettings::environment() {
  std::lock_guard lock(mutex);
  return environmentForTesting ? *environmentForTesting : kGStreamerStartEnvironment;
}

std::shared_ptr<GStreamerHelperLink> GStreamerHelperPool::take(const std::string& helper, std::string* error) {
  {
    std::lock_guard lock(mutex);
    // Moved out first so the pool never holds a link it hands out; the cleared waitingSince makes
    // a later expire of it return without ending it.
    auto link = std::move(waiting);
    waiting.reset();
    if (link) link->waitingSince.reset();
    if (link && link->alive()) return link;
    if (link) link->end();
    // A helper still closing its stream (a channel switched) is as warm.
    for (const auto& weak : all) {
      auto closing = weak.lock();
      if (!closing || !closing->closing || !closing->alive()) continue;
      std::lock_guard reserve(closing->streamMutex);
      // Checked again under streamMutex because the reading thread changes closing; reserved keeps
      // a second taker off, and a live next means a stream is already queued there.
      if (!closing->closing || closing->reserved || !closing->next.expired()) continue;
      closing->reserved = true;
      return closing;
    }
  }
  auto link = GStreamerHelperLink::start(helper, shared_from_this(), error);
  if (!link) return nullptr;
  std::lock_guard lock(mutex);
  // Expired entries are dropped before each append, so `all` holds only links still owned
  // somewhere.
  std::erase_if(all, [](const auto& weak) { return weak.expired(); });
  all.push_back(link);
  return link;
}

void GStreamerHelperPool::giveBack(const std::shared_ptr<GStreamerHelperLink>& link) {
  std::shared_ptr<GStreamerHelperLink> surplus;
  {
    std::lock_guard lock(mutex);
    // Only one link waits: a second one given back is ended, while the same link given back again
    // stays waiting with a fresh time.
    if (ended || link->gone || (waiting && waiting != link)) {
      surplus = link;
    } else {
      waiting = link;
      link->waitingSince = std::chrono::steady_clock::now();
    }
  }
  if (surplus) surplus->end();
}

void GStreamerHelperPool::expire(const std::shared_ptr<GStreamerHelperLink>& link) {
  {
    std::lock_guard lock(mutex);
    // Ends nothing unless this link still waits and its time is up: given back at 0 s with a 120 s
    // wait, expire at 90 s returns, at 121 s it ends the link.
    if (waiting != link || !link->waitingSince ||
        std::chrono::steady_clock::now() - *link->waitingSince < GStreamerHelperSettings::shared().wait()) {
      return;
    }
    waiting.reset();
    link->waitingSince.reset();
  }
  link->end();
}

void GStreamerHelperPool::forget(const GStreamerHelperLink* link) {
  std::lock_guard lock(mutex);
  if (waiting.get() == link) waiting.reset();
}

void GStreamerHelperPool::shutDown() {
  std::shared_ptr<GStreamerHelperLink> idle;
  {
    std::lock_guard lock(mutex);
    // From here on giveBack ends every link instead of keeping one.
    ended = true;
    idle = std::move(waiting);
    waiting.reset();
  }
  if (idle) idle->end();
}

std::vector<std::shared_ptr<GStreamerHelperLink>> GStreamerHelperPool::alive() {
  std::vector<std::shared_ptr<GStreamerHelperLink>> links;
  std::lock_guard lock(mutex);
  for (const auto& weak : all) {
    if (auto link = weak.lock(); link && !link->gone) links.push_back(link);
  }
  return links;
}

