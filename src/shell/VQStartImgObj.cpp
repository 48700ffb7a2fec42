/*
 * Maps a launch-image record between the portal reply's keys, the archive's keys and the model's
 * fields.
 */
#include "shell/VQStartImgObj.h"

#include <nlohmann/json.hpp>

void VQStartImgObj::initWithDictionary(const nlohmann::json& dic) {
  mid = textForKey(dic, "id");
  imgurl = urlTextForKey(dic, "picurl");
}

void VQStartImgObj::encodeWithCoder(nlohmann::json& coder) const {
  if (mid) coder["mid"] = *mid;
  if (imgurl) coder["picurl"] = *imgurl;
}

void VQStartImgObj::initWithCoder(const nlohmann::json& coder) {
  // A non-object entry leaves both fields as they were.
  if (!coder.is_object()) return;
  mid = textForKey(coder, "mid");
  imgurl = urlTextForKey(coder, "picurl");
}
