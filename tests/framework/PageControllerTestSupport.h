#pragma once

// Child screens that record their appearance and containment calls, for the
// paging container tests.

#include <memory>
#include <string>
#include <vector>

#include "uikit/UIViewController.h"

class RecordingChild : public UIViewController {
 public:
  RecordingChild(std::string name, std::shared_ptr<std::vector<std::string>> log)
      : name_(std::move(name)), log_(std::move(log)) {}

  const std::string& name() const { return name_; }
  // Some state of the child's own, to see whether a child survives a reload.
  int state = 0;

  void viewWillAppear(bool) override { log_->push_back(name_ + " willAppear"); }
  void viewDidAppear(bool) override { log_->push_back(name_ + " didAppear"); }
  void viewWillDisappear(bool) override { log_->push_back(name_ + " willDisappear"); }
  void viewDidDisappear(bool) override { log_->push_back(name_ + " didDisappear"); }
  void willMoveToParentViewController(const std::shared_ptr<UIViewController>& parent) override {
    log_->push_back(name_ + (parent ? " willMove" : " willMove nil"));
  }
  void didMoveToParentViewController(const std::shared_ptr<UIViewController>& parent) override {
    log_->push_back(name_ + (parent ? " didMove" : " didMove nil"));
  }

 private:
  std::string name_;
  std::shared_ptr<std::vector<std::string>> log_;
};

// The log entries of one child, in order.
inline std::vector<std::string> entriesOf(const std::vector<std::string>& log, const std::string& name) {
  std::vector<std::string> list;
  for (const auto& entry : log) {
    if (entry.rfind(name + " ", 0) == 0) list.push_back(entry);
  }
  return list;
}

// Log entries that are appearance calls (no containment calls).
inline std::vector<std::string> appearanceCalls(const std::vector<std::string>& log) {
  std::vector<std::string> list;
  for (const auto& entry : log) {
    if (entry.find("ppear") != std::string::npos) list.push_back(entry);
  }
  return list;
}
