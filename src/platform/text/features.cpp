/*
 * Splits the list at commas, trims the spaces around an item and lets HarfBuzz read it, keeping
 * the order of the list; empty items add nothing.
 */
#include "platform/text/features.h"

namespace tolva::platform::text::detail {

std::vector<hb_feature_t> parseFeatures(std::string_view list) {
    std::vector<hb_feature_t> out;
    while (!list.empty()) {
        size_t comma = list.find(',');
        std::string_view item = list.substr(0, comma);
        list = comma == std::string_view::npos ? std::string_view{} : list.substr(comma + 1);
        while (!item.empty() && item.front() == ' ')
            item.remove_prefix(1);
        while (!item.empty() && item.back() == ' ')
            item.remove_suffix(1);
        hb_feature_t f{};
        // The length is passed along because a string_view piece has no terminating null.
        if (!item.empty() &&
            hb_feature_from_string(item.data(), static_cast<int>(item.size()), &f)) {
            out.push_back(f);
        }
    }
    return out;
}

}  // namespace tolva::platform::text::detail
