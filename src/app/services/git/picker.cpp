/*
 * Ranks picker rows against a query by label with the fuzzy scorer and turns an absent ranking
 * into an empty list.
 */
#include "app/services/git/picker.h"

#include "app/services/fuzzy/item_scorers.h"
#include "app/services/fuzzy/rank.h"

namespace tolva::app::git {
namespace {

constexpr int kShown = 100;

}  // namespace

std::vector<Item> rankItems(const std::vector<Item>& items, std::string_view query) {
    return fuzzy::rankTop(items, kShown, fuzzy::byLabel(query)).value_or(std::vector<Item>{});
}

}  // namespace tolva::app::git
