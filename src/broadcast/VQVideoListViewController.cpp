/*
 * Points the column news list at on-demand data: rows come from a fetcher on "/vodlist.php" kept
 * in videoListFetcher_, and banners are fetched by the category's id.
 */
#include "broadcast/VQVideoListViewController.h"

#include "framework/ListScreen.h"
#include "framework/XBListFetcher.h"
#include "portal/FCHTTPClient+News.h"
#include "portal/FCHTTPClient.h"
#include "portal/RUVKModel.h"
#include "portal/VQImageObj.h"

std::shared_ptr<XBListFetcher> VQVideoListViewController::listFetcher() {
  return ListScreen::listFetcher(videoListFetcher_, "/vodlist.php", 10);
}

void VQVideoListViewController::requestWeb() {
  // With no model or id, no banner request is sent.
  if (!model() || !model()->mid) return;
  FCHTTPClient_News::videoBannderWithFid_completion(*FCHTTPClient::sharedClient(), model()->mid, bannersCompletion());
}
