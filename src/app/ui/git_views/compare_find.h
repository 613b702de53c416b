#pragma once

#include <memory>

#include "app/model/workspace/document.h"
#include "app/services/search/find_target.h"

// The window find in a comparison tab: it searches the comparison's active
// side. UI thread.
namespace tolva::app::git {

// The find target of comparison tab `d`'s active side; none for a tab
// without a comparison.
std::unique_ptr<search::FindTarget> comparisonFindTarget(Doc& d);

}  // namespace tolva::app::git
