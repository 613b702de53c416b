/*
 * Turns a repository's remote URLs into its web address on the hosting service. A URL is first
 * split into host and path; the host must match the configured one, and the path must come down to
 * an owner and a name. githubRepo puts the lines of `git remote -v` through this and picks one
 * remote. The scheme and host of the result come from the settings, not from the remote.
 */
#include "app/services/git/github.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "app/services/git/git.h"
#include "app/services/git/hosting.h"
#include "platform/net/url.h"

namespace tolva::app::git {

namespace net = platform::net;

namespace {

bool sameHost(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) {
        // std::tolower is undefined for a negative value, which a byte above 0x7f becomes where
        // char is signed.
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

struct HostPath {
    std::string host, path;
};

std::optional<HostPath> hostAndPath(std::string_view remoteUrl) {
    if (auto url = net::parseUrl(remoteUrl); url && !url->scheme.empty() && !url->host.empty())
        return HostPath{std::string(net::hostnameOf(*url)), url->path};
    // The scp-like form: [user@]host:path, with no "/" before the ":".
    const size_t colon = remoteUrl.find(':');
    if (colon == remoteUrl.npos) return std::nullopt;
    std::string_view before = remoteUrl.substr(0, colon);
    // A slash before the colon makes it a path, as in "dir/a:b".
    if (before.find('/') != before.npos) return std::nullopt;
    if (const size_t at = before.rfind('@'); at != before.npos) before.remove_prefix(at + 1);
    return HostPath{std::string(before), std::string(remoteUrl.substr(colon + 1))};
}

std::vector<std::string_view> fields(std::string_view line) {
    std::vector<std::string_view> out;
    size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && std::isspace(static_cast<unsigned char>(line[at])))
            ++at;
        size_t end = at;
        while (end < line.size() && !std::isspace(static_cast<unsigned char>(line[end])))
            ++end;
        if (end > at) out.push_back(line.substr(at, end - at));
        at = end;
    }
    return out;
}

}  // namespace

std::optional<std::string> githubWeb(std::string_view remoteUrl) {
    const auto hp = hostAndPath(remoteUrl);
    const Hosting& h = hosting();
    if (!hp || !sameHost(hp->host, h.webHost)) return std::nullopt;
    std::string_view path = hp->path;
    while (path.starts_with('/'))
        path.remove_prefix(1);
    while (path.ends_with('/'))
        path.remove_suffix(1);
    // Comes after the slashes are trimmed: "/o/n.git/" is "o/n.git" here and leaves "o/n", while
    // "o/.git" leaves an empty name and is refused below.
    if (path.size() > 3 && path.ends_with(".git")) path.remove_suffix(4);
    const size_t slash = path.find('/');
    if (slash == path.npos) return std::nullopt;
    const std::string_view owner = path.substr(0, slash), name = path.substr(slash + 1);
    if (owner.empty() || name.empty() || name.find('/') != name.npos) return std::nullopt;
    return h.scheme + "://" + h.webHost + "/" + net::pathEscape(owner) + "/" +
           net::pathEscape(name);
}

GithubRemote githubRepo(std::string_view folder) {
    const auto out = runGit(folder, {"remote", "-v"});
    if (!out) return {};
    GithubRemote first;
    std::string_view text = *out;
    while (!text.empty()) {
        const size_t end = std::min(text.find('\n'), text.size());
        const auto f = fields(text.substr(0, end));
        // The last line may lack a line break: `end` is then the size, and end + 1 would go past
        // the text.
        text.remove_prefix(std::min(end + 1, text.size()));
        if (f.size() < 2) continue;
        auto web = githubWeb(f[1]);
        // A remote elsewhere is passed over before its name is looked at, so an "origin" on
        // another host does not hide a later match.
        if (!web) continue;
        if (f[0] == "origin") return {std::move(*web), "origin"};
        if (first.web.empty()) first = {std::move(*web), std::string(f[0])};
    }
    return first;
}

}  // namespace tolva::app::git
