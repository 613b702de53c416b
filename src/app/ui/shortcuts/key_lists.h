#pragma once

#include <string_view>
#include <vector>

#include "app/services/keys/keymap.h"

// A command's key list as the page edits it. UI thread.
namespace tolva::app {

// The keys of `id` in `km`; none without a keymap or an entry.
const std::vector<AppKey>& keysOf(const Keymap* km, std::string_view id);
// `keys` without every key of `k`'s stroke and chord.
std::vector<AppKey> withoutKey(const std::vector<AppKey>& keys, const AppKey& k);

}  // namespace tolva::app
