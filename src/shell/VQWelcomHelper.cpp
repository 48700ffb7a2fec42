#include "shell/VQWelcomHelper.h"

namespace {
int gShowCount = 0;
}

void VQWelcomHelper::showWelcomeIfNeed() { ++gShowCount; }
int VQWelcomHelper::showCount() { return gShowCount; }
void VQWelcomHelper::resetForTesting() { gShowCount = 0; }
