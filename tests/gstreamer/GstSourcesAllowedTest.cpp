// The media helper's registry while a web stream plays, in the test's own
// process: every element that takes an address as a source is out but the
// HTTP one (the refusing source stands for their schemes), and all of them
// come back for a file of the program's own.
#if ORBENTA_GSTREAMER_IN_TESTS
#include "gstreamer/GstSourcesAllowed.h"

#include <gst/gst.h>

#include <set>
#include <string>

#include <gtest/gtest.h>

namespace {

class GstSourcesAllowedTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { gst_init(nullptr, nullptr); }
  void TearDown() override { GstSourcesAllowed::networkOnly(false); }

  // The element factories of the registry that take addresses as a source.
  static std::set<std::string> addressSources() {
    std::set<std::string> names;
    GList* factories = gst_registry_get_feature_list(gst_registry_get(), GST_TYPE_ELEMENT_FACTORY);
    for (GList* item = factories; item; item = item->next) {
      auto* factory = GST_ELEMENT_FACTORY(item->data);
      if (gst_element_factory_get_uri_type(factory) == GST_URI_SRC) names.insert(GST_OBJECT_NAME(factory));
    }
    gst_plugin_feature_list_free(factories);
    return names;
  }
  // The factory of the source GStreamer makes for the address ("" for none).
  static std::string sourceFor(const std::string& address) {
    GstElement* source = gst_element_make_from_uri(GST_URI_SRC, address.c_str(), nullptr, nullptr);
    if (!source) return "";
    gst_object_ref_sink(source);
    const std::string name = GST_OBJECT_NAME(gst_element_get_factory(source));
    gst_object_unref(source);
    return name;
  }
  static int refusingSourceReferences() {
    GstPluginFeature* feature = gst_registry_lookup_feature(gst_registry_get(), "orbentarefusingsrc");
    if (!feature) return 0;
    const int references = static_cast<int>(GST_OBJECT_REFCOUNT_VALUE(feature)) - 1;
    gst_object_unref(feature);
    return references;
  }
};

TEST_F(GstSourcesAllowedTest, OnlyTheHttpSourceTakesAddressesWhileAWebStreamPlays) {
  struct Case {
    const char* address;
    const char* before;  // the source that takes it otherwise (checked where this machine has it)
  };
  const Case cases[] = {
      {"pushfile:///tmp/secret.ts", "pushfilesrc"},    {"dvd:///tmp", "rsndvdbin"},
      {"splitmux:///tmp/secret*.ts", "splitmuxsrc"},   {"testbin://video", "testsrcbin"},
      {"rtp://127.0.0.1:5004", "rtpsrc"},              {"radio://", nullptr},
      {"file:///tmp/secret.ts", nullptr},              {"udp://127.0.0.1:5008", "udpsrc"},
      {"data:video/mp2t;base64,R0dH", "dataurisrc"},   {"sdp:///tmp/secret.sdp", "sdpsrc"},
  };
  const auto everyBefore = addressSources();
  std::set<std::string> present;
  for (const auto& c : cases) {
    if (c.before && everyBefore.count(c.before)) present.insert(c.address);
  }

  GstSourcesAllowed::networkOnly(true);
  const auto during = addressSources();
  EXPECT_EQ(during, (std::set<std::string>{"orbentarefusingsrc", "souphttpsrc"}));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address);
    const std::string made = sourceFor(c.address);
    EXPECT_TRUE(made == "orbentarefusingsrc" || made.empty()) << made;
  }
  EXPECT_EQ(sourceFor("http://127.0.0.1/a.m3u8"), "souphttpsrc");

  GstSourcesAllowed::networkOnly(false);
  EXPECT_EQ(addressSources(), everyBefore) << "every source is back, the refusing one out";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address);
    if (present.count(c.address)) {
      EXPECT_EQ(sourceFor(c.address), c.before);
    }
  }
}

// Streams come and go for the life of the helper: the refusing source goes
// in and out of the registry as often, holding no more each time.
TEST_F(GstSourcesAllowedTest, TheRefusingSourceHoldsNoMoreForEachWebStream) {
  GstSourcesAllowed::networkOnly(true);
  const int first = refusingSourceReferences();
  ASSERT_GT(first, 0);
  for (int stream = 0; stream < 3; ++stream) {
    GstSourcesAllowed::networkOnly(false);
    GstSourcesAllowed::networkOnly(true);
    EXPECT_EQ(refusingSourceReferences(), first) << "after web stream " << stream + 2;
  }
}

}  // namespace
#endif
