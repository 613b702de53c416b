/*
 * Turns paths into keys that tell whether two names mean one open file. openedPathKey resolves
 * links as far as the file system allows, foldBucketKey gives a coarser key that brings possible
 * matches together, and sameOpenedKeys settles a pair, examining the files only when the texts
 * differ but fold to the same letters.
 */
#include "app/model/workspace/path_keys.h"

#include <algorithm>

#include "app/model/workspace/model_slots.h"
#include "base/utf8.h"
#include "platform/sys/files.h"
#include "platform/unicode/casing.h"

namespace tolva::app {
namespace sys = platform::sys;

std::string openedPathKey(std::string_view path) {
    std::string clean = sys::cleanPath(path);
    if (auto resolved = sys::resolveLinks(clean)) return *resolved;
    if (auto folder = sys::resolveLinks(std::string(sys::folderOf(clean)))) {
        std::string_view name = sys::baseName(clean);
        // The root folder already ends in a slash: "/" and "new" give "/new", not "//new".
        if (folder->ends_with('/')) return *folder + std::string(name);
        return *folder + "/" + std::string(name);
    }
    return clean;
}

std::string foldBucketKey(std::string_view key) {
    bool wide =
        std::any_of(key.begin(), key.end(), [](char c) { return (unsigned char)c >= 0x80; });
    std::string out;
    out.reserve(key.size());
    if (!wide) {
        for (char c : key)
            out.push_back(c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c);
        return out;
    }
    while (!key.empty()) {
        auto d = utf8::decode(key);
        utf8::append(out, platform::unicode::orbitMin(d.rune));
        // At least one byte goes each time, so the loop ends whatever size the decoder reports.
        key.remove_prefix(size_t(std::max<int64_t>(d.size, 1)));
    }
    return out;
}

namespace {

bool equalFold(std::string_view a, std::string_view b) {
    while (!a.empty() && !b.empty()) {
        auto x = utf8::decode(a);
        auto y = utf8::decode(b);
        bool invalid = x.size == 1 && x.rune == utf8::kRuneError;
        // Different invalid bytes decode to the same replacement character, so the raw bytes are
        // compared: 0xFF matches 0xFF but not 0xFE.
        if (invalid && (y.size != 1 || a[0] != b[0])) return false;
        if (x.rune != y.rune &&
            platform::unicode::fold(x.rune) != platform::unicode::fold(y.rune)) {
            return false;
        }
        a.remove_prefix(size_t(std::max<int64_t>(x.size, 1)));
        b.remove_prefix(size_t(std::max<int64_t>(y.size, 1)));
    }
    return a.empty() && b.empty();
}

}  // namespace

bool sameOpenedKeys(const std::string& a, const std::string& b,
                    const std::function<bool(std::string_view folder)>& folderIgnoresCase) {
    if (a == b) return true;
    if (!equalFold(a, b)) return false;
    auto x = sys::examine(a);
    auto y = sys::examine(b);
    using sys::Presence;
    if (x.presence == Presence::present && y.presence == Presence::present) {
        // Identity decides, so two files whose names differ only in case stay apart, while two
        // spellings of one file match.
        return x.identity == y.identity;
    }
    if (x.presence == Presence::missing && y.presence == Presence::missing) {
        return folderIgnoresCase && folderIgnoresCase(sys::folderOf(a));
    }
    // Any other pairing, such as one present and one missing, counts as two files.
    return false;
}

}  // namespace tolva::app
