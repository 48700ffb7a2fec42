#pragma once
// The one section of station rows of the radio lists and the channel list.
#include <memory>
#include <optional>
#include <vector>

#include "portal/RUVKModel.h"

class KDTableBaseViewController;
class VQLiveObj;
class XBTableSection;

namespace StationRows {

// Makes the stations the list's one section and reloads its table; answers
// them in order.
std::vector<std::shared_ptr<VQLiveObj>> fill(KDTableBaseViewController& list,
                                             const std::optional<RUVKModelList<VQLiveObj>>& stations);
// The station at a row of the section, or nullptr.
std::shared_ptr<VQLiveObj> atRow(const std::shared_ptr<XBTableSection>& section, long row);

}  // namespace StationRows
