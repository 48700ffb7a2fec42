/*
 * Tests the tip form screen end to end inside the navigation stack that AccountScreenTest
 * provides: the form's layout, the multipart upload to upload.php for each kind of tip, and the
 * refusals and failures that happen before or during sending. SetUp stubs an accepted reply,
 * stores a logged-in user and pushes a fresh form with lmid "12". Each test drives the form with
 * taps and typed text, then checks the toasts, the navigation stack and the requests the test
 * portal recorded. Helpers attach a photo or a video through the action sheet and the image
 * picker, and the upload reads that file from the form's filePath. The last two tests send to a
 * running demo portal and read the tip back.
 */
#include "account/VQBLViewController.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "AccountScreenTest.h"
#include "DemoPortal.h"
#include "portal/FCHTTPClient+BL.h"
#include "portal/PortalRequest.h"
#include "account/VQLoginViewController.h"
#include "framework/RUVKTextView.h"
#include "graphics/UIImage.h"
#include "foundation/NSURL.h"
#include "foundation/RunLoop.h"
#include "foundation/Sandbox.h"
#include "net/HTTPEngine.h"
#include "support/TestVideoClip.h"
#include "uikit/UIActionSheet.h"
#include "uikit/UIBarButtonItem.h"
#include "uikit/UIImageView.h"
#include "uikit/UINavigationItem.h"

namespace {

// Default reply for upload.php; the tests expect it to end in the "提交成功" toast with the form
// popped.
constexpr const char* kTipAccepted = R"({"isOK":true,"msg":"爆料成功"})";

std::shared_ptr<UIImage> tipFixturePhoto() {
  // A solid 60×40 image in which every pixel holds the same value, which is enough for the picker
  // to hand the form a photo.
  return std::make_shared<UIImage>(60, 40, std::vector<uint32_t>(60 * 40, 0xff3366ccu));
}

class VQBLViewControllerTest : public AccountScreenTest {
 protected:
  // The base SetUp runs first. The upload stub and the user "8" (the expected uid part) are in
  // place before the form is pushed, and "12" is the lmid every request must carry.
  void SetUp() override {
    AccountScreenTest::SetUp();
    UIActionSheet::resetForTesting();
    portal.replyJSON(apiPath("upload.php"), kTipAccepted);
    storeUser("8", "lanvey", "兰维市民", "secret1");
    tip = std::make_shared<VQBLViewController>();
    tip->setBlLMID(std::string("12"));
    push(tip);
  }
  void TearDown() override {
    // Sheets left open by one test would otherwise fail the single-sheet assertion in the next.
    // The form is released before the base class tears the stack down.
    UIActionSheet::resetForTesting();
    tip.reset();
    AccountScreenTest::TearDown();
  }

  // Answers the sheet that shows with the button of that title.
  void answerSheet(const std::string& title) {
    // Exactly one untitled sheet must be showing, and the button is clicked by its index in
    // buttonTitles. The ASSERT and FAIL end only this helper, so callers that go on afterwards
    // still run their remaining steps.
    auto sheets = UIActionSheet::visibleSheets();
    ASSERT_EQ(sheets.size(), 1u);
    EXPECT_FALSE(sheets[0]->title());
    const auto& titles = sheets[0]->buttonTitles();
    for (std::size_t i = 0; i < titles.size(); ++i) {
      if (titles[i] == title) {
        sheets[0]->clickButtonAtIndex(static_cast<long>(i));
        finishTransitions();
        return;
      }
    }
    FAIL() << "no button " << title;
  }
  void attachPhoto() {
    ASSERT_TRUE(tapButton("上传照片"));
    answerSheet("从相册中选取");
    // The fixture goes to the form's own picker, and finishTransitions lets the picker dismiss
    // before the caller continues.
    ASSERT_TRUE(tip->photoPicker()->imagePicker()->pickImage(tipFixturePhoto()));
    finishTransitions();
  }
  void attachVideo() {
    // The clip is written into the sandbox so the picker gets a real file URL. The type switch to
    // "vod" is waited for because it is not in place when pickMovie returns.
    const std::string source = FileUtil::join(sandboxRoot, "tip.mp4");
    ASSERT_TRUE(TestVideoClip::write(source, 0));
    ASSERT_TRUE(tapButton("上传视频"));
    answerSheet("从相册中选取");
    ASSERT_TRUE(tip->photoPicker()->imagePicker()->pickMovie(NSURL::fileURLWithPath(source)));
    ASSERT_TRUE(waitFor([&] { return tip->bltype() == "vod"; }));
    finishTransitions();
  }
  void typeTip(const std::string& text) { ASSERT_TRUE(driver.typeText(tip->textView(), text)); }
  // Taps "提交" in the navigation bar.
  void submit() { EXPECT_TRUE(driver.tapText("提交")); }
  // True only while the form is the top controller, so both a pop and a pushed log-in screen make
  // it false.
  bool onStack() const { return nav->topViewController() == tip; }
  // Returns the first part with that name, or nullptr. The pointer points into request.parts and
  // is only valid while that request lives.
  static const TestPortal::Part* tipPart(const TestPortal::Request& request, const std::string& name) {
    for (const auto& part : request.parts) {
      if (part.name == name) return &part;
    }
    return nullptr;
  }

  std::shared_ptr<VQBLViewController> tip;
};

// Layout rules: the text view is inset 10 on each side and is 125 high (with W = 320 that gives
// 10,10,300,125). The button row sits at y 140 with the photo button centred, "文字输入" 10 to its
// left and "上传视频" 10 to its right. The 200×200 image view sits 10 below the row.
TEST_F(VQBLViewControllerTest, BuildsTheForm) {
  const double W = tip->view()->bounds().size.width;
  EXPECT_EQ(tip->title().value_or(""), "爆料");
  EXPECT_EQ(tip->bltype(), "image");
  EXPECT_FALSE(tip->filePath());
  EXPECT_EQ(tip->textView()->frame(), CGRectMake(10, 10, W - 20, 125));
  auto item = tip->navigationItem()->rightBarButtonItem();
  ASSERT_TRUE(item);
  EXPECT_EQ(item->title().value_or(""), "提交");
  EXPECT_EQ(item->style(), UIBarButtonItemStyleDone);
  auto photo = buttonTitled("上传照片");
  auto words = buttonTitled("文字输入");
  auto video = buttonTitled("上传视频");
  ASSERT_TRUE(photo && words && video);
  EXPECT_EQ(photo->frame().origin.y, 140);
  EXPECT_DOUBLE_EQ(CGRectGetMidX(photo->frame()), W * 0.5);
  EXPECT_DOUBLE_EQ(CGRectGetMaxX(words->frame()), photo->frame().origin.x - 10);
  EXPECT_DOUBLE_EQ(video->frame().origin.x, CGRectGetMaxX(photo->frame()) + 10);
  EXPECT_EQ(tip->imageView()->frame(), CGRectMake(20, CGRectGetMaxY(photo->frame()) + 10, 200, 200));
  // "文字输入" brings up the keyboard on the text.
  ASSERT_TRUE(tapButton("文字输入"));
  EXPECT_TRUE(tip->textView()->isFirstResponder());
  // Each sheet: the choices, cancel last; cancel presents nothing.
  ASSERT_TRUE(tapButton("上传视频"));
  auto sheets = UIActionSheet::visibleSheets();
  ASSERT_EQ(sheets.size(), 1u);
  // Cancel comes last, and its index equals the number of choices, here 2.
  EXPECT_EQ(sheets[0]->buttonTitles(), (std::vector<std::string>{"从相册中选取", "录像", "取消"}));
  EXPECT_EQ(sheets[0]->cancelButtonIndex(), 2);
  answerSheet("取消");
  EXPECT_FALSE(tip->presentedViewController());
  ASSERT_TRUE(tapButton("上传照片"));
  EXPECT_EQ(UIActionSheet::visibleSheets()[0]->buttonTitles(),
            (std::vector<std::string>{"从相册中选取", "拍照", "取消"}));
  answerSheet("拍照");
  // The camera choice is checked through the picker's source type alone.
  EXPECT_EQ(tip->photoPicker()->imagePicker()->sourceType(), UIImagePickerControllerSourceTypeCamera);
}

// Expected results: blank text is still sent when a photo is attached, with an empty message. Text
// is trimmed ("  路灯坏了\n" becomes "路灯坏了") and keeps the type "image" with no onefile part. A video
// picked after a photo takes its place, giving the type "vod" and a .mp4 file.
TEST_F(VQBLViewControllerTest, SendsEachKindOfTip) {
  struct Case {
    const char* name;
    const char* text;
    bool photo, video;
    const char* message;
    const char* type;
    const char* fileSuffix;  // nullptr: no file part
  };
  const Case cases[] = {
      {"blank text and a photo", " \n ", true, false, "", "image", ".jpg"},
      {"text only", "  路灯坏了\n", false, false, "路灯坏了", "image", nullptr},
      {"photo then video", "积水", true, true, "积水", "vod", ".mp4"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.photo) attachPhoto();
    if (c.video) attachVideo();
    if (c.photo || c.video) {
      EXPECT_TRUE(tip->imageView()->image());
    }
    typeTip(c.text);
    // The portal keeps counting across loop iterations, so each case checks for exactly one new
    // request.
    const std::size_t before = portal.requestCount(apiPath("upload.php"));
    submit();
    ASSERT_TRUE(waitForToast("提交成功"));
    ASSERT_EQ(portal.requestCount(apiPath("upload.php")), before + 1);
    const auto request = *portal.lastRequest(apiPath("upload.php"));
    ASSERT_TRUE(tipPart(request, "uid") && tipPart(request, "message") && tipPart(request, "type") &&
                tipPart(request, "lmid"));
    EXPECT_EQ(tipPart(request, "uid")->bytes, "8");
    EXPECT_EQ(tipPart(request, "message")->bytes, c.message);
    EXPECT_EQ(tipPart(request, "type")->bytes, c.type);
    EXPECT_EQ(tipPart(request, "lmid")->bytes, "12");
    // No version part may be sent.
    EXPECT_FALSE(tipPart(request, "version"));
    const auto* file = tipPart(request, "onefile");
    if (c.fileSuffix) {
      ASSERT_TRUE(file);
      EXPECT_TRUE(file->filename.ends_with(c.fileSuffix)) << file->filename;
      std::string onDisk;
      // The uploaded bytes must match the file that filePath names at the time of sending.
      ASSERT_TRUE(FileUtil::readFile(*tip->filePath(), onDisk));
      EXPECT_EQ(file->bytes, onDisk);
    } else {
      EXPECT_FALSE(file);
    }
    // Success pops the form.
    finishTransitions();
    EXPECT_FALSE(onStack());
    // Any loading overlay must be gone by now; at most the success toast's HUD remains.
    EXPECT_TRUE(ProgressHUD::allHUDsForView(window).size() <= 1u);  // only the toast
    clearToasts();
    // A fresh form for the next case.
    tip = std::make_shared<VQBLViewController>();
    tip->setBlLMID(std::string("12"));
    push(tip);
  }
}

TEST_F(VQBLViewControllerTest, RefusesOrStopsBeforeSending) {
  // Blank text, no file: ASCII blanks, full-width and no-break spaces, line
  // separators.
  for (const char* blank : {" \n\t ", "\u3000\u3000", "\u00a0\r\n\u2028 \u3000"}) {
    SCOPED_TRACE(blank);
    typeTip(blank);
    submit();
    EXPECT_EQ(shownToasts(), std::vector<std::string>{"请输入爆料内容"});
    clearToasts();
  }

  // Nobody logged in: the log-in screen, no toast.
  FCUser::clearCurrentUser();
  typeTip("路口拥堵");
  submit();
  finishTransitions();
  EXPECT_TRUE(std::dynamic_pointer_cast<VQLoginViewController>(nav->topViewController()));
  EXPECT_TRUE(shownToasts().empty());
  nav->popViewControllerAnimated(false);
  finishTransitions();
  storeUser("8", "lanvey", "兰维市民", "secret1");

  // The picked file has gone: the upload's own error, nothing sent, the form kept.
  attachPhoto();
  const std::string path = *tip->filePath();
  // The file is deleted after picking. The upload fails with its own message before any request is
  // made, and the form keeps both its path and its ability to submit again.
  ASSERT_EQ(std::remove(path.c_str()), 0);
  submit();
  EXPECT_TRUE(waitForToast("file does not exists"));
  EXPECT_EQ(portal.requestCount(apiPath("upload.php")), 0u);
  EXPECT_TRUE(onStack());
  EXPECT_EQ(tip->filePath().value_or(""), path);
  EXPECT_FALSE(tip->isSubmitting());
}

TEST_F(VQBLViewControllerTest, ARejectedTipKeepsTheFormForAnotherTry) {
  // Overrides the SetUp stub. The toast wraps the portal's msg as "Response Param Error[…]", and
  // the text and file stay on the form for a retry.
  portal.replyJSON(apiPath("upload.php"), R"({"isOK":false,"msg":"内容违规"})");
  attachPhoto();
  typeTip("举报");
  submit();
  ASSERT_TRUE(waitForToast("Response Param Error[内容违规]"));
  EXPECT_TRUE(onStack());
  EXPECT_EQ(tip->textView()->text(), "举报");
  const auto kept = tip->filePath();
  EXPECT_TRUE(kept);
  clearToasts();
  portal.replyJSON(apiPath("upload.php"), kTipAccepted);
  submit();
  ASSERT_TRUE(waitForToast("提交成功"));
  // Both tries reached the portal, and the retry sent the kept file again.
  EXPECT_EQ(portal.requestCount(apiPath("upload.php")), 2u);
  EXPECT_TRUE(tipPart(*portal.lastRequest(apiPath("upload.php")), "onefile"));
}

TEST_F(VQBLViewControllerTest, ASecondSubmitWhileOneIsInFlightSendsNothing) {
  // Holding keeps the first upload unanswered. Calling submit(nullptr) directly checks that the
  // form's own guard blocks a second upload, not only the overlay. Only one request may exist
  // after release.
  portal.hold(apiPath("upload.php"));
  typeTip("第一次");
  submit();
  ASSERT_TRUE(portal.waitForRequests(apiPath("upload.php"), 1));
  EXPECT_TRUE(tip->isSubmitting());
  // The overlay takes the taps; the action itself must start nothing either.
  EXPECT_FALSE(driver.tapText("提交"));
  tip->submit(nullptr);
  ASSERT_TRUE(waitUntilIdle(1));
  portal.release(apiPath("upload.php"));
  ASSERT_TRUE(waitForToast("提交成功"));
  ASSERT_TRUE(waitUntilIdle());
  EXPECT_EQ(portal.requestCount(apiPath("upload.php")), 1u);
}

// A tip the portal never answers ends at the time-out: the overlay goes, the
// screen says so and takes taps again, back included.
TEST_F(VQBLViewControllerTest, ATipNeverAnsweredEndsAtTheTimeOut) {
  portal.hold(apiPath("upload.php"));
  typeTip("第一次");
  submit();
  ASSERT_TRUE(portal.waitForRequests(apiPath("upload.php"), 1));
  ASSERT_TRUE(waitUntilIdle(1));
  // After advance(59) the upload is still pending; one more advance(1) reaches the time-out. Both
  // steps use the driver's time, not the wall clock.
  driver.advance(59);
  ASSERT_TRUE(waitUntilIdle(1));
  EXPECT_TRUE(tip->isSubmitting());
  EXPECT_FALSE(driver.tapText("提交"));  // the overlay takes the taps
  driver.advance(1);
  ASSERT_TRUE(waitForToast("The request timed out."));
  EXPECT_FALSE(tip->isSubmitting());
  EXPECT_TRUE(onStack());
  EXPECT_EQ(tip->textView()->text(), "第一次");
  ASSERT_TRUE(driver.goBack());
  finishTransitions();
  EXPECT_FALSE(onStack());
  // Lets the held request go so it does not outlive the test.
  portal.release(apiPath("upload.php"));
}

// The demo portal lists a sent tip first in its own category only.
TEST_F(VQBLViewControllerTest, TheDemoPortalListsASentTipFirst) {
  DemoPortal demo;
  ASSERT_TRUE(demo.start());
  // Switching the server root and resetting the shared client make the form's upload and the list
  // queries below go to the demo portal.
  Settings::setServerRoot(demo.serverRoot());
  FCHTTPClient::resetSharedClientForTesting();
  attachPhoto();
  typeTip("桥下积水");
  // The lmid is changed after typing but before submit, so the upload must read it at send time.
  tip->setBlLMID(std::string("72"));
  submit();
  ASSERT_TRUE(waitForToast("提交成功"));

  // Returns the first entry of the category's list, or nullopt when the reply is missing, has no
  // list or the list is empty.
  auto firstOf = [&](const std::string& lmid) {
    std::optional<nlohmann::json> first;
    bool done = false;
    FCHTTPClient::sharedClient()->getWithURL_postDic_completion(
        NSURL::URLWithString(Settings::apiBaseURL() + "/baoliao.php"), HTTPParameters{{"lmid", lmid}},
        [&](const nlohmann::json* reply, std::shared_ptr<NSError>) {
          if (reply && reply->contains("list") && !(*reply)["list"].empty()) first = (*reply)["list"][0];
          done = true;
        });
    EXPECT_TRUE(waitFor([&] { return done; }));
    return first;
  };
  auto sent = firstOf("72");
  ASSERT_TRUE(sent);
  EXPECT_EQ((*sent)["description"], "桥下积水");
  EXPECT_EQ((*sent)["title"], "兰维市民");
  // The form's type "image" is listed as "img".
  EXPECT_EQ((*sent)["type"], "img");
  auto other = firstOf("71");
  ASSERT_TRUE(other);
  // Category 71's first entry must not be the tip that was sent to 72.
  EXPECT_NE((*other)["description"], "桥下积水");
}

// A video tip sent to the demo portal is listed as a video post whose clip is
// the video sent, served as one (a post of a picture would not play).
TEST_F(VQBLViewControllerTest, TheDemoPortalPlaysASentVideoTipsOwnVideo) {
  DemoPortal demo;
  ASSERT_TRUE(demo.start());
  Settings::setServerRoot(demo.serverRoot());
  FCHTTPClient::resetSharedClientForTesting();
  attachVideo();
  typeTip("江边视频");
  tip->setBlLMID(std::string("72"));
  submit();
  ASSERT_TRUE(waitForToast("提交成功"));

  std::optional<nlohmann::json> sent;
  bool listed = false;
  FCHTTPClient::sharedClient()->getWithURL_postDic_completion(
      NSURL::URLWithString(Settings::apiBaseURL() + "/baoliao.php"), HTTPParameters{{"lmid", "72"}},
      [&](const nlohmann::json* reply, std::shared_ptr<NSError>) {
        if (reply && reply->contains("list") && !(*reply)["list"].empty()) sent = (*reply)["list"][0];
        listed = true;
      });
  ASSERT_TRUE(waitFor([&] { return listed; }));
  ASSERT_TRUE(sent);
  EXPECT_EQ((*sent)["description"], "江边视频");
  EXPECT_EQ((*sent)["type"], "vod");
  // A video post carries its clip as a one-element picurl array.
  ASSERT_TRUE((*sent)["picurl"].is_array() && (*sent)["picurl"].size() == 1u) << sent->dump();
  const std::string clip = (*sent)["picurl"][0].get<std::string>();

  HTTPRequest request;
  request.URLString = clip;
  std::optional<HTTPTransferResult> result;
  std::shared_ptr<NSError> error;
  HTTPEngine::shared().start(
      request, std::nullopt, nullptr,
      [&](HTTPTransferResult done) { RunLoop::main().post([&, done] { result = done; }); }, &error);
  ASSERT_TRUE(waitFor([&] { return result.has_value(); }));
  EXPECT_EQ(result->response.statusCode, 200) << clip;
  EXPECT_EQ(result->response.MIMEType, "video/mp4") << clip;
  // An MP4 file: its first box is "ftyp".
  ASSERT_GT(result->body.size(), 8u) << clip;
  EXPECT_EQ(result->body.substr(4, 4), "ftyp") << clip;
}

}  // namespace
