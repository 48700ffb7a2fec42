#include "gstreamer/GstSourcesAllowed.h"

#include <gst/base/gstbasesrc.h>

#include <algorithm>
#include <cstring>

namespace {

// The source that stands for every scheme but http and https while a web
// stream plays. Its start fails as a download the server refused, so that a
// playlist's fragment, key or variant of another scheme takes the demuxers'
// path for a fragment the network failed (with no source at all for its
// scheme, the HLS demuxer posts a missing-plugin error while it holds its own
// lock, which can deadlock against the decoder's threads).
struct GstRefusingSource {
  GstBaseSrc parent;
  gchar* uri;
};
struct GstRefusingSourceClass {
  GstBaseSrcClass parent_class;
};

// The schemes it stands for: those of the sources taken out (set once, before
// its type is made).
std::vector<std::string>& gstRefusedSchemes() {
  static std::vector<std::string> schemes;
  return schemes;
}

GType gst_refusing_source_get_type();

// Told of each address refused so (GstSourcesAllowed::onRefusedAddress).
std::mutex gstRefusedMutex;
std::function<void(const std::string&)> gstOnRefusedAddress;

void gstRefusedAddress(const std::string& uri) {
  std::function<void(const std::string&)> told;
  {
    std::lock_guard lock(gstRefusedMutex);
    told = gstOnRefusedAddress;
  }
  if (told) told(uri);
}

void gstRefusingSourceInitHandler(gpointer iface, gpointer) {
  auto* handler = static_cast<GstURIHandlerInterface*>(iface);
  handler->get_type = [](GType) { return GST_URI_SRC; };
  handler->get_protocols = [](GType) -> const gchar* const* {
    static const std::vector<const gchar*> names = [] {
      std::vector<const gchar*> list;
      for (const auto& scheme : gstRefusedSchemes()) list.push_back(scheme.c_str());
      list.push_back(nullptr);
      return list;
    }();
    return names.data();
  };
  handler->get_uri = [](GstURIHandler* self) { return g_strdup(reinterpret_cast<GstRefusingSource*>(self)->uri); };
  handler->set_uri = [](GstURIHandler* self, const gchar* uri, GError**) -> gboolean {
    auto* source = reinterpret_cast<GstRefusingSource*>(self);
    g_free(source->uri);
    source->uri = g_strdup(uri);
    return TRUE;
  };
}

G_DEFINE_TYPE_WITH_CODE(GstRefusingSource, gst_refusing_source, GST_TYPE_BASE_SRC,
                        G_IMPLEMENT_INTERFACE(GST_TYPE_URI_HANDLER, gstRefusingSourceInitHandler))

void gst_refusing_source_init(GstRefusingSource*) {}

void gst_refusing_source_class_init(GstRefusingSourceClass* klass) {
  G_OBJECT_CLASS(klass)->finalize = [](GObject* object) {
    g_free(reinterpret_cast<GstRefusingSource*>(object)->uri);
    G_OBJECT_CLASS(gst_refusing_source_parent_class)->finalize(object);
  };
  static GstStaticPadTemplate source = GST_STATIC_PAD_TEMPLATE("src", GST_PAD_SRC, GST_PAD_ALWAYS, GST_STATIC_CAPS_ANY);
  gst_element_class_add_static_pad_template(GST_ELEMENT_CLASS(klass), &source);
  gst_element_class_set_static_metadata(GST_ELEMENT_CLASS(klass), "Refusing source", "Source",
                                        "Fails every address it is given", "Orbenta");
  GST_BASE_SRC_CLASS(klass)->start = [](GstBaseSrc* self) -> gboolean {
    const gchar* uri = reinterpret_cast<GstRefusingSource*>(self)->uri;
    gstRefusedAddress(uri ? uri : "");
    GST_ELEMENT_ERROR(self, RESOURCE, OPEN_READ, ("Only http and https are fetched: %s", uri ? uri : ""), (nullptr));
    return FALSE;
  };
}

}  // namespace

void GstSourcesAllowed::networkOnly(bool only) {
  networkOnly_ = only;
  if (only) {
    hookHttpSource();
    removeOtherSources();
  } else {
    restoreOtherSources();
  }
}

bool GstSourcesAllowed::isWebAddress(const char* uri) {
  gchar* scheme = uri ? gst_uri_get_protocol(uri) : nullptr;  // lower case
  const bool web = scheme && (std::strcmp(scheme, "http") == 0 || std::strcmp(scheme, "https") == 0);
  g_free(scheme);
  return web;
}

void GstSourcesAllowed::onRefusedAddress(std::function<void(const std::string&)> told) {
  std::lock_guard lock(gstRefusedMutex);
  gstOnRefusedAddress = std::move(told);
}

void GstSourcesAllowed::guard(GstElement* pipeline) {
  g_signal_connect(pipeline, "deep-element-added", G_CALLBACK(+[](GstBin*, GstBin*, GstElement* element, gpointer) {
                     GstElementFactory* factory = gst_element_get_factory(element);
                     if (!networkOnly_ || !factory || !isOtherSource(GST_PLUGIN_FEATURE(factory))) return;
                     gst_element_set_locked_state(element, TRUE);
                     gchar* uri = GST_IS_URI_HANDLER(element) ? gst_uri_handler_get_uri(GST_URI_HANDLER(element))
                                                              : nullptr;
                     gstRefusedAddress(uri ? uri : GST_OBJECT_NAME(factory));
                     g_free(uri);
                   }),
                   nullptr);
}

// By the addresses it handles, whatever its category says: a source bin, a
// test source or a tuner that takes addresses is a source of its scheme too.
bool GstSourcesAllowed::isOtherSource(GstPluginFeature* feature) {
  if (!GST_IS_ELEMENT_FACTORY(feature)) return false;
  auto* factory = GST_ELEMENT_FACTORY(feature);
  return gst_element_factory_get_uri_type(factory) == GST_URI_SRC &&
         std::strcmp(GST_OBJECT_NAME(factory), kHttpSource) != 0 &&
         std::strcmp(GST_OBJECT_NAME(factory), kRefusingSource) != 0;
}

// Out of the registry, kept to be put back. The rank alone would not do: a
// URI's source is looked up whatever its rank.
void GstSourcesAllowed::takeOut(GstPluginFeature* feature) {
  std::lock_guard lock(mutex_);
  removed_.push_back(GST_PLUGIN_FEATURE(gst_object_ref(feature)));
  gst_registry_remove_feature(gst_registry_get(), feature);
}

void GstSourcesAllowed::removeOtherSources() {
  GstRegistry* registry = gst_registry_get();
  static const bool watching = [registry] {
    // A plugin loaded later (its first element used) registers its sources
    // anew: those are taken out as well.
    g_signal_connect(registry, "feature-added", G_CALLBACK(+[](GstRegistry*, GstPluginFeature* feature, gpointer) {
                       if (networkOnly_ && isOtherSource(feature)) takeOut(feature);
                     }),
                     nullptr);
    return true;
  }();
  (void)watching;
  GList* sources = gst_registry_get_feature_list(registry, GST_TYPE_ELEMENT_FACTORY);
  for (GList* item = sources; item; item = item->next) {
    auto* feature = GST_PLUGIN_FEATURE(item->data);
    if (!isOtherSource(feature)) continue;
    if (!refusing_) {
      // The schemes the refusing source stands for, once.
      for (const gchar* const* scheme = gst_element_factory_get_uri_protocols(GST_ELEMENT_FACTORY(feature));
           scheme && *scheme; ++scheme) {
        auto& schemes = gstRefusedSchemes();
        if (std::find(schemes.begin(), schemes.end(), *scheme) == schemes.end()) schemes.emplace_back(*scheme);
      }
    }
    takeOut(feature);
  }
  gst_plugin_feature_list_free(sources);
  putRefusingSourceIn();
}

void GstSourcesAllowed::putRefusingSourceIn() {
  GstRegistry* registry = gst_registry_get();
  if (!refusing_) {
    if (gstRefusedSchemes().empty()) return;
    gst_element_register(nullptr, kRefusingSource, GST_RANK_NONE, gst_refusing_source_get_type());
    refusing_ = gst_registry_lookup_feature(registry, kRefusingSource);  // kept for the life of the process
  } else if (!refusingIn_) {
    gst_registry_add_feature(registry, refusing_);  // the registry takes a reference of its own
  }
  refusingIn_ = refusing_ != nullptr;
}

// In the order taken out: a source registered anew replaces the one its
// plugin had before it loaded.
void GstSourcesAllowed::restoreOtherSources() {
  std::vector<GstPluginFeature*> removed;
  {
    std::lock_guard lock(mutex_);
    removed.swap(removed_);
  }
  GstRegistry* registry = gst_registry_get();
  if (refusingIn_) {
    gst_registry_remove_feature(registry, refusing_);
    refusingIn_ = false;
  }
  for (GstPluginFeature* feature : removed) {
    gst_registry_add_feature(registry, feature);
    gst_object_unref(feature);
  }
}

// Every address the HTTP source is handed goes through its URI handler
// (the demuxers' fragments and downloads, playbin's source).
void GstSourcesAllowed::hookHttpSource() {
  if (httpSetUri_) return;
  GstElementFactory* factory = gst_element_factory_find(kHttpSource);
  if (!factory) return;
  auto* loaded = GST_ELEMENT_FACTORY(gst_plugin_feature_load(GST_PLUGIN_FEATURE(factory)));
  gst_object_unref(factory);
  if (!loaded) return;
  const GType type = gst_element_factory_get_element_type(loaded);
  gst_object_unref(loaded);
  gpointer klass = g_type_class_ref(type);  // kept for the life of the process
  auto* handler = static_cast<GstURIHandlerInterface*>(g_type_interface_peek(klass, GST_TYPE_URI_HANDLER));
  if (!handler || !handler->set_uri) return;
  httpSetUri_ = handler->set_uri;
  handler->set_uri = &GstSourcesAllowed::setHttpUri;
}

gboolean GstSourcesAllowed::setHttpUri(GstURIHandler* handler, const gchar* uri, GError** error) {
  if (networkOnly_ && !isWebAddress(uri)) {
    g_set_error(error, GST_URI_ERROR, GST_URI_ERROR_UNSUPPORTED_PROTOCOL, "Only http and https are fetched: %s",
                uri ? uri : "");
    return FALSE;
  }
  return httpSetUri_(handler, uri, error);
}
