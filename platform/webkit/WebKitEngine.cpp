// The web engine module (liborbenta_webkit.so): WebKitGTK behind the web
// view. Loaded with dlopen on the first page, so a process that shows no web
// page never loads GTK or WebKit. Everything runs on the main thread: the
// main run loop drives GLib's default context (GLibEventSource), and signal
// handlers only post to the run loop.

#include "webkit/WebKitEngine.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <gtk/gtk.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <utility>

#include "webkit/GLibEventSource.h"
#include "webkit/WebKitPage.h"
#include "webkit/PageScripts.h"

// Xlib's names last: its macros (None, Status...) would rename the program's.
#include <X11/Xlib.h>
#include <gdk/gdkx.h>

WebKitEngine::WebKitEngine(WebEngineHost host, WebKitWebView* firstView, std::shared_ptr<GLibEventSource> source)
    : host(std::move(host)), firstView(firstView), source(std::move(source)) {}

std::unique_ptr<WebPage> WebKitEngine::makePage(WebPageClient& client, double width, double height) {
  return std::make_unique<WebKitPage>(*this, client, width, height);
}

WebKitWebView* WebKitEngine::acquirePrivateView() {
  if (!privateFirstView_) {
    WebKitWebContext* context = webkit_web_context_new_ephemeral();
    webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    privateFirstView_ = WEBKIT_WEB_VIEW(
        g_object_new(WEBKIT_TYPE_WEB_VIEW, "settings", webkit_web_view_get_settings(firstView), "web-context", context,
                     "user-content-manager", webkit_web_view_get_user_content_manager(firstView), nullptr));
    g_object_ref_sink(privateFirstView_);
    g_object_unref(context);
  }
  ++privatePages_;
  return privateFirstView_;
}

void WebKitEngine::releasePrivateView() {
  if (privatePages_ == 0 || --privatePages_ > 0 || !privateFirstView_) return;
  g_object_unref(privateFirstView_);
  privateFirstView_ = nullptr;
}

bool WebKitEngine::displayAlive() {
  if (!displayLost.empty()) return false;
  GdkDisplay* display = gdk_display_get_default();
  if (GDK_IS_X11_DISPLAY(display)) XSync(gdk_x11_display_get_xdisplay(display), False);
  return displayLost.empty();
}

// ---------------------------------------------------------------- start

namespace {

std::string webEngineJoin(const std::string& folder, const std::string& name) {
  return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

bool webEngineMakeFolder(const std::string& path) { return g_mkdir_with_parents(path.c_str(), 0700) == 0; }

// This process only takes the pages' pictures as snapshots and never draws
// with OpenGL, yet the toolkit (a GLX probe when the display opens) and the
// engine (an EGL display made with the first web view) would each load the
// software GL driver with its compiler (some 50 MB and two threads) into it.
// The toolkit's probe is switched off; the EGL dispatcher of this process is
// made to read an empty list of drivers once, and the environment is given
// back, so that the engine's web process, started later, keeps its own.
void keepGLDriversOutOfThisProcess() {
  g_setenv("GDK_GL", "disable", TRUE);
  void* egl = dlopen("libEGL.so.1", RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
  if (!egl) return;
  using QueryString = const char* (*)(void*, int);
  auto query = reinterpret_cast<QueryString>(dlsym(egl, "eglQueryString"));
  if (query) {
    constexpr const char* kVendorList = "__EGL_VENDOR_LIBRARY_FILENAMES";
    const char* before = g_getenv(kVendorList);
    const std::string kept = before ? before : "";
    g_setenv(kVendorList, "/dev/null", TRUE);
    constexpr int kEGLExtensions = 0x3055;
    query(nullptr, kEGLExtensions);  // loads the (empty) list of drivers, once for the process
    if (before) {
      g_setenv(kVendorList, kept.c_str(), TRUE);
    } else {
      g_unsetenv(kVendorList);
    }
  }
  dlclose(egl);
}

// The engine, for the display's loss (it lives as long as the process).
WebKitEngine* webEngineOfProcess = nullptr;

// The display's connection broke (its server ended). The toolkit's own
// handler would end the whole process at once, and Xlib's after it; this one
// returns, so the program runs on without pages: from now on the broken
// connection answers every call of the toolkit with nothing, and its
// descriptor, made one that never becomes ready, no longer wakes the run loop.
void webEngineDisplayLost(Display* display, void*) {
  const int connection = ConnectionNumber(display);
  const int quiet = eventfd(0, EFD_CLOEXEC);
  if (quiet >= 0) {
    dup3(quiet, connection, O_CLOEXEC);
    close(quiet);
  }
  if (!webEngineOfProcess || !webEngineOfProcess->displayLost.empty()) return;
  webEngineOfProcess->displayLost = std::string("the display for web pages has gone (") + DisplayString(display) + ")";
  if (webEngineOfProcess->host.lost) webEngineOfProcess->host.lost(webEngineOfProcess->displayLost);
}

// Xlib calls the handler given for a broken connection and then ends the
// process (the toolkit's handler ends it itself): both are replaced.
int webEngineDisplayErrorReported(Display*) { return 0; }

}  // namespace

extern "C" __attribute__((visibility("default"))) WebEngine* orbenta_web_engine_start(const WebEngineHost* host,
                                                                                      std::string* error) {
  auto fail = [&](const std::string& why) -> WebEngine* {
    if (error) *error = why;
    return nullptr;
  };
  if (!host || host->interfaceVersion != kWebEngineInterfaceVersion) {
    return fail("the web engine module was built for another version of the program");
  }
  for (const auto* folder : {&host->dataDirectory, &host->cacheDirectory, &host->temporaryDirectory}) {
    if (folder->empty() || !webEngineMakeFolder(*folder)) return fail("the web engine's folder could not be made");
  }
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) return fail("there is no display for web pages");
  // The toolkit's own files stay in the engine's folders too.
  g_setenv("XDG_CACHE_HOME", webEngineJoin(host->cacheDirectory, "toolkit").c_str(), TRUE);
  g_setenv("XDG_DATA_HOME", webEngineJoin(host->dataDirectory, "toolkit-data").c_str(), TRUE);
  g_setenv("XDG_CONFIG_HOME", webEngineJoin(host->dataDirectory, "toolkit-config").c_str(), TRUE);
  g_setenv("GDK_SCALE", std::to_string(std::max(host->scale, 1)).c_str(), TRUE);
  gdk_set_allowed_backends("x11");
  keepGLDriversOutOfThisProcess();
  const bool displayOpened = gtk_init_check(nullptr, nullptr);
  // The toolkit has set the whole locale from the environment; numbers keep
  // the "C" form ('.' as the decimal point) for the rest of the process.
  std::setlocale(LC_NUMERIC, "C");
  if (!displayOpened) return fail("the display could not be opened for web pages");
  GdkDisplay* gdkDisplay = gdk_display_get_default();
  if (GDK_IS_X11_DISPLAY(gdkDisplay)) {
    XSetIOErrorHandler(webEngineDisplayErrorReported);
    XSetIOErrorExitHandler(gdk_x11_display_get_xdisplay(gdkDisplay), webEngineDisplayLost, nullptr);
  }

  WebKitWebsiteDataManager* manager =
      webkit_website_data_manager_new("base-data-directory", host->dataDirectory.c_str(), "base-cache-directory",
                                      host->cacheDirectory.c_str(), nullptr);
  webkit_cookie_manager_set_persistent_storage(webkit_website_data_manager_get_cookie_manager(manager),
                                               webEngineJoin(host->dataDirectory, "cookies.sqlite").c_str(),
                                               WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(manager);
  g_object_unref(manager);
  webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_WEB_BROWSER);

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  WebKitUserScript* textSizeAdjust =
      webkit_user_script_new(kTextSizeAdjustScript, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, textSizeAdjust);
  webkit_user_script_unref(textSizeAdjust);
  WebKitUserScript* tapCount = webkit_user_script_new(kTapCountScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, tapCount);
  webkit_user_script_unref(tapCount);

  // The pages' scripts run; what would let web content reach local files or
  // debug the page stays off. Media in a page plays after a tap on it, as by
  // default on the phone.
  WebKitSettings* settings = webkit_settings_new_with_settings(
      "enable-javascript", TRUE, "enable-developer-extras", FALSE, "allow-file-access-from-file-urls", FALSE,
      "allow-universal-access-from-file-urls", FALSE, "javascript-can-open-windows-automatically", FALSE,
      "enable-write-console-messages-to-stdout", FALSE, "media-playback-requires-user-gesture", TRUE,
      "hardware-acceleration-policy", WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER, nullptr);
  auto* firstView = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "settings", settings, "web-context", context,
                                                 "user-content-manager", content, nullptr));
  g_object_ref_sink(firstView);
  g_object_unref(settings);
  // The pages' web process starts now, while the first page is being made.
  webkit_web_view_load_uri(firstView, "about:blank");

  auto source = std::make_shared<GLibEventSource>();
  host->installEventSource(source);
  auto* engine = new WebKitEngine(*host, firstView, source);
  webEngineOfProcess = engine;
  return engine;
}
