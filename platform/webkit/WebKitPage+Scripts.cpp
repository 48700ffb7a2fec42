// The page's scripts: each sent to the web process, its answer taken on a
// turn of the engine, and waited for (turning only the engine) where the
// caller needs it at once.

#include "webkit/WebKitPage.h"

#include <algorithm>
#include <chrono>
#include <memory>

#include "webkit/GLibEventSource.h"
#include "webkit/WebKitEngine.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr const char* kScriptLate = "the script did not answer in time";
constexpr const char* kScriptBusy = "the page is busy: the script runs when the page gets to it";

}  // namespace

// A script on its way: its answer, and whether someone still waits for it.
struct ScriptWait {
  LifeToken::Weak alive;
  WebKitPage* page = nullptr;
  bool done = false;
  bool waitedInVain = false;
  std::function<void(const WebScriptResult&)> answer;
  WebScriptResult result;
};

std::shared_ptr<ScriptWait> WebKitPage::sendScript(const std::string& script,
                                                   std::function<void(const WebScriptResult&)> answer) {
  auto wait = std::make_shared<ScriptWait>();
  wait->alive = alive_.weak();
  wait->page = this;
  wait->answer = std::move(answer);
  webkit_web_view_evaluate_javascript(
      view_, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr, nullptr,
      [](GObject* object, GAsyncResult* asyncResult, gpointer data) {
        std::unique_ptr<std::shared_ptr<ScriptWait>> holder(static_cast<std::shared_ptr<ScriptWait>*>(data));
        auto& wait = **holder;
        GError* error = nullptr;
        JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(object), asyncResult, &error);
        if (!value) {
          wait.result.ok = false;
          wait.result.failure = WebScriptResult::Failure::Threw;
          wait.result.error = error && error->message ? error->message : "the script failed";
          if (error) g_error_free(error);
        } else {
          wait.result.ok = true;
          if (!jsc_value_is_undefined(value) && !jsc_value_is_null(value)) {
            char* text = jsc_value_to_string(value);
            wait.result.value = text ? text : "";
            g_free(text);
          }
          g_object_unref(value);
        }
        wait.done = true;
        if (!wait.alive) return;
        wait.page->scriptAnswered(wait.waitedInVain);
        if (wait.answer) wait.answer(wait.result);
      },
      new std::shared_ptr<ScriptWait>(wait));
  return wait;
}

void WebKitPage::scriptAnswered(bool waitedInVain) {
  if (waitedInVain && lateScripts_ > 0) --lateScripts_;
}

WebScriptResult WebKitPage::evaluateScript(const std::string& script, double timeoutSeconds) {
  if (isBusy()) {
    // Sent all the same: the page runs it when it gets to it.
    sendScript(script, [this](const WebScriptResult&) { draw(); });
    WebScriptResult busy;
    busy.failure = WebScriptResult::Failure::Busy;
    busy.error = kScriptBusy;
    return busy;
  }
  auto wait = sendScript(script, nullptr);
  const auto deadline = SteadyClock::now() + std::chrono::duration_cast<SteadyClock::duration>(
                                                 std::chrono::duration<double>(std::max(timeoutSeconds, 0.0)));
  while (!wait->done && SteadyClock::now() < deadline) engine_.source->iterate(deadline, false);
  if (!wait->done) {
    // Not waited for again: the page is busy until it answers this one.
    wait->waitedInVain = true;
    ++lateScripts_;
    WebScriptResult late;
    late.failure = WebScriptResult::Failure::Late;
    late.error = kScriptLate;
    return late;
  }
  // The script may have changed the page, its size too: measured before the
  // picture is taken, so the size is known once the picture shows.
  if (committed_) askContentSize(true);
  draw();
  return wait->result;
}
