#pragma once

// Shows the first-run guide or the launch images over the window at start-up.
// The guide and the launch images come with their own work; until then
// nothing is shown and the calls are only counted.
class VQWelcomHelper {
 public:
  static void showWelcomeIfNeed();

  static int showCount();
  static void resetForTesting();
};
