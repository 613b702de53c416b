#pragma once

#include <hb.h>

#include <string_view>
#include <vector>

namespace tolva::platform::text::detail {

// OpenType feature switches from a comma-separated list ("calt=0,liga=0", "tnum",
// "-liga", "+kern"); items HarfBuzz cannot read are skipped.
std::vector<hb_feature_t> parseFeatures(std::string_view list);

}  // namespace tolva::platform::text::detail
