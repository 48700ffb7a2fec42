#include "shell/YYChcker.h"

std::shared_ptr<YYChcker> YYChcker::sharedChecker() {
  static auto* checker = new std::shared_ptr<YYChcker>(std::make_shared<YYChcker>());
  return *checker;
}

void YYChcker::updatecheck(long) { ++checkCount_; }
