#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

// What a stand-in for an outside service was asked, in order. Entries name
// the call and its harmless arguments; keys and secrets are never written
// here (read them from the stand-in's getters). An observer, when set, sees
// each entry as it is added, so a test can merge several stand-ins into one
// journal. Main thread only.
class CallRecord {
 public:
  using Observer = std::function<void(const std::string& call)>;

  void add(std::string call) {
    calls_.push_back(std::move(call));
    if (observer_) observer_(calls_.back());
  }
  const std::vector<std::string>& calls() const { return calls_; }
  void setObserver(Observer observer) { observer_ = std::move(observer); }
  // Forgets the entries and the observer.
  void clear() {
    calls_.clear();
    observer_ = nullptr;
  }

 private:
  std::vector<std::string> calls_;
  Observer observer_;
};
