/*
 * Converts between shown records and favourites-table ids, adding the vote mark for vote records
 * and stripping it when a stored id is read back.
 */
#include "portal/VQCollectObj.h"

#include "portal/VQActiveVoeteObj.h"
#include "portal/VQActiveVoteImgObj.h"

std::optional<std::string> VQCollectObj::itemIdOf(const RUVKModel* record) {
  if (!record || !record->mid) return std::nullopt;
  const auto* favourite = dynamic_cast<const VQCollectObj*>(record);
  const bool vote = dynamic_cast<const VQActiveVoeteObj*>(record) || dynamic_cast<const VQActiveVoteImgObj*>(record) ||
                    (favourite && favourite->voteTopic);
  // For example, a vote topic with mid "12" gives "vote:12", while an article with mid "12" gives
  // "12".
  return vote ? kVoteTopicMark + *record->mid : *record->mid;
}

void VQCollectObj::setItemId(const std::string& itemId) {
  const std::string mark = kVoteTopicMark;
  voteTopic = itemId.starts_with(mark);
  mid = voteTopic ? itemId.substr(mark.size()) : itemId;
}
