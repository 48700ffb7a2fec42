/*
 * Builds next-page parameters by copying the caller's set and adding the last held record's mid as
 * "id", so that paging continues after that record.
 */
#include "framework/XBListFetcher+Records.h"

#include "portal/RUVKModel.h"

namespace XBListFetcher_Records {

HTTPParameters parametersAfterLastRecord(const XBListFetcher& fetcher, HTTPParameters parameters) {
  if (!fetcher.list().empty()) {
    if (auto last = std::dynamic_pointer_cast<RUVKModel>(fetcher.list().back()); last && last->mid)
      parameters["id"] = *last->mid;
  }
  return parameters;
}

}  // namespace XBListFetcher_Records
