#pragma once

// The start-up decision between the first-run guide and the launch images.
class VQWelcomHelper {
 public:
  VQWelcomHelper() = delete;

  // When the installed version (a single-precision number) is greater than
  // the stored "lastversion": refreshes the launch images without showing
  // them, stores the version and shows the guide of the screen's level over
  // the key window. Otherwise shows the launch images.
  static void showWelcomeIfNeed();

  // Decisions made since the process started (or the last reset).
  static int showCount();
  static void resetForTesting();
};
