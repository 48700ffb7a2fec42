#pragma once

#include <memory>
#include <optional>

#include <nlohmann/json.hpp>

#include "framework/XBListFetcher.h"

class NSError;

// Callbacks of a list screen's loader that every list screen sets alike.
namespace XBListFetcher_Records {

// The list callback reading the reply's "list" as records of the class
// (Record::modelsWithDics); nothing when "list" is missing or not an array.
template <class Record>
XBListFetcher::GenerateListBlock generateListOfRecords() {
  return [](const std::shared_ptr<XBListFetcher>&, const nlohmann::json& reply) -> std::optional<XBListItems> {
    const nlohmann::json* list = nullptr;
    if (reply.is_object()) {
      auto it = reply.find("list");
      if (it != reply.end()) list = &*it;
    }
    auto records = Record::modelsWithDics(list);
    if (!records) return std::nullopt;
    return XBListItems(records->begin(), records->end());
  };
}

// The item at an index of the loader's current list as a Record; nullptr
// past either end or for an item of another kind.
template <class Record>
std::shared_ptr<Record> recordAtIndex(const XBListFetcher& fetcher, long index) {
  const auto& list = fetcher.list();
  if (index < 0 || index >= static_cast<long>(list.size())) return nullptr;
  return std::dynamic_pointer_cast<Record>(list[static_cast<std::size_t>(index)]);
}

// The parameters of a next page: `parameters` with "id" = the mid of the
// last record held (no "id" while the list is empty or that record has none).
HTTPParameters parametersAfterLastRecord(const XBListFetcher& fetcher, HTTPParameters parameters);

// The data-changed callback handing (loader, load-more flag, error) to a
// method of a screen held weakly: a screen gone hears nothing.
template <class Screen>
XBListFetcher::DataChangedBlock dataChangedCalling(std::weak_ptr<Screen> screen,
                                                   void (Screen::*method)(const std::shared_ptr<XBListFetcher>&, bool,
                                                                          const std::shared_ptr<NSError>&)) {
  return
      [screen = std::move(screen), method](const std::shared_ptr<XBListFetcher>& loader, bool loadMore,
                                           const std::optional<XBListItems>&, const std::shared_ptr<NSError>& error) {
        if (auto strong = screen.lock()) ((*strong).*method)(loader, loadMore, error);
      };
}

}  // namespace XBListFetcher_Records
