#pragma once

#include <cstdint>
#include <string>

#include "portal/RUVKModel.h"

// A favourite read back from the local favourites table (never from JSON).
class VQCollectObj : public RUVKModel {
 public:
  std::optional<std::string> collecttime;
  std::int32_t type = 0;
  // A vote topic: it reopens on its vote page, not on the article page.
  bool voteTopic = false;

  static std::optional<RUVKModelList<VQCollectObj>> modelsWithDics(const nlohmann::json* value) {
    return modelsOfClass<VQCollectObj>(value);
  }

  // Vote topics share the favourites table with articles: their ids are
  // stored behind this mark, so that a topic and an article of the same
  // number are two favourites and each reopens on its own page.
  static constexpr const char* kVoteTopicMark = "vote:";

  // The favourites-table id of a shown record: a vote topic, a vote banner
  // or a favourite read back as one is marked; nothing without an id.
  static std::optional<std::string> itemIdOf(const RUVKModel* record);
  // Fills mid and voteTopic from a stored id.
  void setItemId(const std::string& itemId);
};
