#pragma once

#include "foundation/NSObject.h"

// The host of a movie player.
class DRQMoviePlayerDelegate {
 public:
  virtual ~DRQMoviePlayerDelegate() = default;
  // The player leaves its full screen: put the movie view back into the
  // host's views and give the player its embedded frame.
  virtual void moviePlayerWillMoveFromWindow() = 0;
  // Playing finished (sent by the controls).
  virtual void movieTimedOut() {}
};
