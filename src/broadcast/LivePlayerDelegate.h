#pragma once

#include <memory>
#include <optional>
#include <string>

#include "foundation/NSObject.h"

class NSURL;

// Hears the stream chosen in the channel grid.
class LivePlayerDelegate {
 public:
  virtual ~LivePlayerDelegate() = default;
  // The stream URL text to play (none for a channel without one).
  virtual void play(const std::optional<std::string>& url) = 0;
};

// The player's URL for a channel's stream text: only an http or https
// address plays; anything else counts as no stream.
std::shared_ptr<NSURL> LivePlayerStreamURL(const std::optional<std::string>& text);
