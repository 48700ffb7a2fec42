#include "broadcast/VQVideoListViewController.h"

#include "foundation/NSURL.h"
#include "framework/XBListFetcher.h"
#include "portal/FCHTTPClient+News.h"
#include "portal/FCHTTPClient.h"
#include "portal/RUVKModel.h"
#include "portal/Settings.h"
#include "portal/VQImageObj.h"

std::shared_ptr<XBListFetcher> VQVideoListViewController::listFetcher() {
  if (!videoListFetcher_) {
    videoListFetcher_ = std::make_shared<XBListFetcher>();
    videoListFetcher_->setRequestURL(NSURL::URLWithString(Settings::apiBaseURL() + "/vodlist.php"));
    videoListFetcher_->setPageSize(10);
  }
  return videoListFetcher_;
}

void VQVideoListViewController::requestWeb() {
  if (!model() || !model()->mid) return;
  FCHTTPClient_News::videoBannderWithFid_completion(*FCHTTPClient::sharedClient(), model()->mid,
                                                    bannersCompletion());
}
