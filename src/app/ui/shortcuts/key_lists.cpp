/*
 * Reads a command's keys out of a keymap and filters one stroke from such a list into a new one.
 */
#include "app/ui/shortcuts/key_lists.h"

namespace tolva::app {

const std::vector<AppKey>& keysOf(const Keymap* km, std::string_view id) {
    // Static, so the reference handed back outlives the call.
    static const std::vector<AppKey> none;
    if (!km) return none;
    auto it = km->keys.find(id);
    return it != km->keys.end() && it->second ? *it->second : none;
}

std::vector<AppKey> withoutKey(const std::vector<AppKey>& keys, const AppKey& k) {
    std::vector<AppKey> rest;
    for (const AppKey& key : keys)
        if (key.keyId() != k.keyId()) rest.push_back(key);
    return rest;
}

}  // namespace tolva::app
