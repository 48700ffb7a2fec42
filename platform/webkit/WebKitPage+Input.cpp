// The page's input: taps given as the pointer's events, the page scrolled,
// and the navigations (a link followed, a window opened) the page asks for.

#include "webkit/WebKitPage.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "webkit/WebKitEngine.h"

namespace {

// The releases of the pointer a page has taken (see kTapCountScript), and how
// often a page is asked before its taps count as taken.
constexpr const char* kTapsTakenExpression = "window.__orbentaTapsTaken";
constexpr int kInputPolls = 50;

}  // namespace

gboolean WebKitPage::onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                    gpointer data) {
  auto* self = static_cast<WebKitPage*>(data);
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
    // What the engine cannot show is not downloaded either.
    auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
    if (webkit_response_policy_decision_is_mime_type_supported(response)) {
      webkit_policy_decision_use(decision);
    } else {
      webkit_policy_decision_ignore(decision);
    }
    return TRUE;
  }
  auto* action = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  const std::string url = uri ? uri : "";
  const bool newWindow = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION;
  if (!newWindow && !self->approvedNewWindowURL_.empty() && url == self->approvedNewWindowURL_) {
    // A link meant for a new window, already allowed, now loading here.
    self->approvedNewWindowURL_.clear();
    webkit_policy_decision_use(decision);
    return TRUE;
  }
  const bool linkClicked = webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED;
  if (linkClicked || webkit_navigation_action_is_user_gesture(action)) self->startedByProgramOrPerson_ = true;
  const std::uint64_t id = self->nextDecision_++;
  self->held_[id] = WEBKIT_POLICY_DECISION(g_object_ref(decision));
  self->post([self, id, url, linkClicked, newWindow] { self->answerDecision(id, url, linkClicked, newWindow); });
  return TRUE;
}

void WebKitPage::answerDecision(std::uint64_t id, const std::string& url, bool linkClicked, bool newWindow) {
  auto it = held_.find(id);
  if (it == held_.end()) return;
  WebKitPolicyDecision* decision = it->second;
  held_.erase(it);
  const auto alive = alive_.weak();
  const bool allow = client_.webPageShouldNavigate(url, linkClicked);
  if (!alive) {
    // The delegate let the page go while it answered.
    webkit_policy_decision_ignore(decision);
    g_object_unref(decision);
    return;
  }
  if (newWindow) {
    // The page has no other windows: an allowed link meant for one loads here.
    webkit_policy_decision_ignore(decision);
    if (allow) {
      approvedNewWindowURL_ = url;
      webkit_web_view_load_uri(view_, url.c_str());
    }
  } else if (allow && !privateData_ && engine_.host.carriesCredential && engine_.host.carriesCredential(url)) {
    // Loaded again in the private context (see loadURL).
    webkit_policy_decision_ignore(decision);
    g_object_unref(decision);
    approvedNewWindowURL_ = url;  // already allowed: not asked again
    loadURL(url);
    return;
  } else if (allow) {
    navigatingTo_ = url;
    webkit_policy_decision_use(decision);
    // The page starts the load as it takes the answer (and tells it before
    // answering a script sent after): until then the load is on its way.
    ++startsAwaited_;
    sendScript("0", [this](const WebScriptResult&) { --startsAwaited_; });
  } else {
    webkit_policy_decision_ignore(decision);
  }
  g_object_unref(decision);
}

GtkWidget* WebKitPage::onCreate(WebKitWebView*, WebKitNavigationAction*, gpointer) {
  // No other window: a link meant for one was already answered as a navigation.
  return nullptr;
}

void WebKitPage::scrollTo(double x, double y) {
  char script[96];
  std::snprintf(script, sizeof script, "window.scrollTo(%.3f,%.3f)", x, y);
  webkit_web_view_evaluate_javascript(view_, script, -1, nullptr, nullptr, nullptr, nullptr, nullptr);
  draw();
}

void WebKitPage::sendPointerEvent(GdkEventType type, double x, double y, guint32 time, guint button) {
  GtkWidget* widget = GTK_WIDGET(view_);
  GdkWindow* window = gtk_widget_get_window(widget);
  if (!window) return;
  GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_window_get_display(window)));
  GdkEvent* event = gdk_event_new(type);
  if (type == GDK_MOTION_NOTIFY) {
    event->motion.window = GDK_WINDOW(g_object_ref(window));
    event->motion.send_event = TRUE;
    event->motion.time = time;
    event->motion.x = event->motion.x_root = x;
    event->motion.y = event->motion.y_root = y;
  } else {
    event->button.window = GDK_WINDOW(g_object_ref(window));
    event->button.send_event = TRUE;
    event->button.time = time;
    event->button.x = event->button.x_root = x;
    event->button.y = event->button.y_root = y;
    event->button.button = button;
    event->button.state = type == GDK_BUTTON_RELEASE ? GDK_BUTTON1_MASK : 0;
  }
  gdk_event_set_device(event, pointer);
  gtk_widget_event(widget, event);
  gdk_event_free(event);
}

void WebKitPage::click(double x, double y, int tapCount) {
  // The engine counts clicks by the events' times and places: each tap gets
  // the time and place that make the engine count it as the tap it is (a
  // first tap far from the one before, a second one right after it and where
  // it was), whatever time passed between the calls.
  gint doubleClickMs = 400;
  g_object_get(gtk_widget_get_settings(GTK_WIDGET(view_)), "gtk-double-click-time", &doubleClickMs, nullptr);
  const auto now = static_cast<guint32>(g_get_monotonic_time() / 1000);
  guint32 time = 0;
  if (tapCount >= 2 && lastClickTime_ != 0) {
    time = lastClickTime_ + 1;
    x = lastClickX_;
    y = lastClickY_;
  } else {
    time = std::max(now, lastClickTime_ + static_cast<guint32>(std::max(doubleClickMs, 0)) + 1);
  }
  lastClickTime_ = time;
  lastClickX_ = x;
  lastClickY_ = y;
  sendPointerEvent(GDK_MOTION_NOTIFY, x, y, time);
  sendPointerEvent(GDK_BUTTON_PRESS, x, y, time);
  sendPointerEvent(GDK_BUTTON_RELEASE, x, y, time);
  ++input_;
  ++tapsSinceCommit_;
  inputPolls_ = 0;
  confirmInput();
}

void WebKitPage::confirmInput() {
  // The engine hands the page its pointer events one after the other, each
  // once the page has taken the one before, so a tap is taken some time after
  // the call. Every page counts the releases it has taken (kTapCountScript):
  // it is asked until it has taken as many as it was given since its document
  // came (a tap inside a frame is not counted there: asked at most kInputPolls
  // times). The picture asked then shows what the tap did.
  if (confirmingInput_) return;
  confirmingInput_ = true;
  sendScript(kTapsTakenExpression, [this](const WebScriptResult& taken) {
    confirmingInput_ = false;
    const bool counted = taken.ok && !taken.value.empty();
    if (counted && std::strtoul(taken.value.c_str(), nullptr, 10) < tapsSinceCommit_ && ++inputPolls_ < kInputPolls) {
      return confirmInput();
    }
    confirmedInput_ = input_;
    drawNow();
  });
}
