/*
 * Decides where a preview's link or image target leads. Fragments and web links are recognised
 * first; what is left becomes a local path, joined to the source's folder when relative, and
 * counts just when it names a regular file. Actions left empty are skipped.
 */
#include "app/ui/markdown/links.h"

#include "platform/net/url.h"
#include "platform/sys/files.h"

namespace tolva::app::markdown {
namespace {

namespace net = platform::net;

// A malformed escape leaves the whole text as it was written.
std::string unescaped(std::string_view s) {
    auto u = net::pathUnescape(s);
    return u ? std::move(*u) : std::string(s);
}

}  // namespace

std::pair<std::string, bool> localFile(std::string_view folder, std::string_view target) {
    std::string path;
    if (target.starts_with('/')) {
        path.assign(target);
    } else {
        if (folder.empty() || target.empty()) return {std::string(target), false};
        path.assign(folder);
        if (!path.ends_with('/')) path += '/';
        path.append(target);
    }
    return {path, platform::sys::examine(path).regular};
}

void followLink(std::string_view folder, std::string_view target, const LinkActions& act) {
    if (target.starts_with('#')) {
        if (act.anchor) act.anchor(unescaped(target.substr(1)));
        return;
    }
    auto url = net::parseUrl(target);
    std::string scheme = url ? url->scheme : std::string();
    if (scheme == "http" || scheme == "https") {
        if (act.browse) act.browse(target);
        return;
    }
    // The fragment is cut off before unescaping, so an escaped "#" stays in the name:
    // "a%23b.md#top" gives "a#b.md".
    std::string path = unescaped(target.substr(0, target.find('#')));
    if (!scheme.empty() && !path.starts_with('/')) return;
    auto [file, ok] = localFile(folder, path);
    if (ok && act.open) act.open(file);
}

std::optional<std::string> imageFile(std::string_view folder, std::string_view src) {
    std::string s = unescaped(src);
    // What follows the prefix may still be relative to the folder.
    if (s.size() > 4 && s.starts_with("file:")) s.erase(0, 5);
    auto [file, ok] = localFile(folder, s);
    if (!ok) return std::nullopt;
    return file;
}

}  // namespace tolva::app::markdown
