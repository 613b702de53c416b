#include "platform/net/url.h"

#include <arpa/inet.h>
#include <fmt/format.h>
#include <netinet/in.h>

#include <algorithm>
#include <cctype>
#include <string>

namespace tolva::platform::net {
namespace {

enum class Mode { path, pathSegment, host, zone, userPassword, queryComponent, fragment };

bool isAlnum(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool isHex(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

int unhex(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return c - 'A' + 10;
}

bool contains(std::string_view set, unsigned char c) {
    return set.find(static_cast<char>(c)) != set.npos;
}

// Go's shouldEscape: whether byte `c` must be %-escaped in this part.
bool shouldEscape(unsigned char c, Mode mode) {
    if (isAlnum(c)) return false;
    if ((mode == Mode::host || mode == Mode::zone) && contains("!$&'()*+,;=:[]<>\"", c))
        return false;
    if (contains("-_.~", c)) return false;
    if (contains("$&+,/:;=?@", c)) {
        switch (mode) {
            case Mode::path:
                return c == '?';
            case Mode::pathSegment:
                return c == '/' || c == ';' || c == ',' || c == '?';
            case Mode::userPassword:
                return c == '@' || c == '/' || c == '?' || c == ':';
            case Mode::queryComponent:
                return true;
            case Mode::fragment:
                return false;
            case Mode::host:
            case Mode::zone:
                break;
        }
    }
    if (mode == Mode::fragment && contains("!()*", c)) return false;
    return true;
}

std::string escape(std::string_view s, Mode mode) {
    constexpr std::string_view kHex = "0123456789ABCDEF";
    std::string out;
    out.reserve(s.size());
    for (unsigned char c : s) {
        if (!shouldEscape(c, mode)) {
            out += static_cast<char>(c);
        } else if (c == ' ' && mode == Mode::queryComponent) {
            out += '+';
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

Result<std::string> unescape(std::string_view s, Mode mode) {
    for (size_t i = 0; i < s.size();) {
        auto c = static_cast<unsigned char>(s[i]);
        if (c == '%') {
            if (i + 2 >= s.size() || !isHex(s[i + 1]) || !isHex(s[i + 2]))
                return fail(fmt::format("invalid URL escape \"{}\"", s.substr(i, 3)));
            // A host may hold %-escapes of non-ASCII bytes only (and "%25",
            // which starts a zone).
            if (mode == Mode::host && unhex(s[i + 1]) < 8 && s.substr(i, 3) != "%25")
                return fail(fmt::format("invalid URL escape \"{}\"", s.substr(i, 3)));
            if (mode == Mode::zone) {
                auto v = static_cast<unsigned char>(unhex(s[i + 1]) << 4 | unhex(s[i + 2]));
                if (s.substr(i, 3) != "%25" && v != ' ' && shouldEscape(v, Mode::host))
                    return fail(fmt::format("invalid URL escape \"{}\"", s.substr(i, 3)));
            }
            i += 3;
            continue;
        }
        if ((mode == Mode::host || mode == Mode::zone) && c < 0x80 && shouldEscape(c, mode))
            return fail(fmt::format("invalid character \"{}\" in host name", s.substr(i, 1)));
        ++i;
    }
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%') {
            out += static_cast<char>(unhex(s[i + 1]) << 4 | unhex(s[i + 2]));
            i += 2;
        } else if (s[i] == '+' && mode == Mode::queryComponent) {
            out += ' ';
        } else {
            out += s[i];
        }
    }
    return out;
}

// The scheme before the first ":", when the text starts with one.
Result<std::pair<std::string_view, std::string_view>> splitScheme(std::string_view raw) {
    for (size_t i = 0; i < raw.size(); ++i) {
        auto c = static_cast<unsigned char>(raw[i]);
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) continue;
        if ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.') {
            if (i == 0) return std::pair{std::string_view(), raw};
            continue;
        }
        if (c == ':') {
            if (i == 0) return fail("missing protocol scheme");
            return std::pair{raw.substr(0, i), raw.substr(i + 1)};
        }
        break;
    }
    return std::pair{std::string_view(), raw};
}

bool validOptionalPort(std::string_view port) {
    if (port.empty()) return true;
    if (port[0] != ':') return false;
    for (char c : port.substr(1))
        if (c < '0' || c > '9') return false;
    return true;
}

// Whether `address` is an IPv6 address in text form (RFC 4291), the only
// thing a bracketed host may hold besides its zone.
bool isIpv6Address(const std::string& address) {
    in6_addr parsed;
    return inet_pton(AF_INET6, address.c_str(), &parsed) == 1;
}

Result<std::string> parseHost(std::string_view host) {
    if (host.starts_with('[')) {
        // The literal ends at the first "]"; only a port may follow it.
        auto close = host.find(']');
        if (close == std::string_view::npos) return fail("missing ']' in host");
        std::string_view colonPort = host.substr(close + 1);
        if (!validOptionalPort(colonPort))
            return fail(fmt::format("invalid port \"{}\" after host", colonPort));
        // An IPv6 zone (RFC 6874) is escaped by its own rules.
        std::string_view literal = host.substr(1, close - 1);
        auto zoneAt = literal.find("%25");
        auto address = unescape(literal.substr(0, zoneAt), Mode::host);
        if (!address) return address;
        std::string zone;
        if (zoneAt != std::string_view::npos) {
            auto escaped = unescape(literal.substr(zoneAt), Mode::zone);
            if (!escaped) return escaped;
            if (escaped->size() == 1) return fail("empty IPv6 zone in host");
            zone = std::move(*escaped);
        }
        if (!isIpv6Address(*address))
            return fail(fmt::format("invalid IPv6 address \"{}\" in host", *address));
        return "[" + *address + zone + "]" + std::string(colonPort);
    }
    if (auto colon = host.rfind(':'); colon != std::string_view::npos) {
        std::string_view colonPort = host.substr(colon);
        if (!validOptionalPort(colonPort))
            return fail(fmt::format("invalid port \"{}\" after host", colonPort));
    }
    return unescape(host, Mode::host);
}

bool validUserInfo(std::string_view s) {
    for (unsigned char c : s)
        if (!isAlnum(c) && !contains("-._:~!$&'()*+,;=%@", c)) return false;
    return true;
}

Result<void> parseAuthority(std::string_view authority, Url& url) {
    auto at = authority.rfind('@');
    auto host = parseHost(at == std::string_view::npos ? authority : authority.substr(at + 1));
    if (!host) return std::unexpected(host.error());
    url.host = std::move(*host);
    if (at == std::string_view::npos) return {};
    std::string_view info = authority.substr(0, at);
    if (!validUserInfo(info)) return fail("invalid userinfo");
    auto colon = info.find(':');
    auto name = unescape(info.substr(0, colon), Mode::userPassword);
    if (!name) return std::unexpected(name.error());
    url.user = UserInfo{std::move(*name), std::nullopt};
    if (colon != std::string_view::npos) {
        auto password = unescape(info.substr(colon + 1), Mode::userPassword);
        if (!password) return std::unexpected(password.error());
        url.user->password = std::move(*password);
    }
    return {};
}

Result<Url> parseWithoutFragment(std::string_view raw) {
    for (unsigned char c : raw)
        if (c < 0x20 || c == 0x7f) return fail("invalid control character in URL");
    Url url;
    if (raw == "*") {
        url.path = "*";
        return url;
    }
    auto split = splitScheme(raw);
    if (!split) return std::unexpected(split.error());
    auto [scheme, rest] = *split;
    for (char c : scheme)
        url.scheme += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (rest.ends_with('?') && rest.find('?') == rest.size() - 1) {
        url.forceQuery = true;
        rest.remove_suffix(1);
    } else if (auto q = rest.find('?'); q != std::string_view::npos) {
        url.rawQuery = std::string(rest.substr(q + 1));
        rest = rest.substr(0, q);
    }
    if (!rest.starts_with('/')) {
        if (!url.scheme.empty()) {
            // A rootless path after a scheme ("mailto:x@y") is opaque.
            url.opaque = std::string(rest);
            return url;
        }
        // "cache_object:foo/bar" is a bad scheme, not a relative path.
        if (rest.substr(0, rest.find('/')).find(':') != std::string_view::npos)
            return fail("first path segment in URL cannot contain colon");
    }
    if ((!url.scheme.empty() || !rest.starts_with("///")) && rest.starts_with("//")) {
        std::string_view authority = rest.substr(2);
        rest = {};
        if (auto slash = authority.find('/'); slash != std::string_view::npos) {
            rest = authority.substr(slash);
            authority = authority.substr(0, slash);
        }
        if (auto r = parseAuthority(authority, url); !r) return std::unexpected(r.error());
    } else if (!url.scheme.empty() && rest.starts_with('/')) {
        url.omitHost = true;
    }
    auto path = unescape(rest, Mode::path);
    if (!path) return std::unexpected(path.error());
    url.path = std::move(*path);
    if (escape(url.path, Mode::path) != rest) url.rawPath = std::string(rest);
    return url;
}

// Go's %q for the text of an error: quotes and control bytes escaped.
std::string quoted(std::string_view s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c < 0x20 || c == 0x7f) {
            out += fmt::format("\\x{:02x}", c);
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

}  // namespace

Result<Url> parseUrl(std::string_view raw) {
    auto hash = raw.find('#');
    std::string_view before = raw.substr(0, hash);
    auto url = parseWithoutFragment(before);
    if (!url) return fail(fmt::format("parse {}: {}", quoted(before), url.error().message));
    if (hash == std::string_view::npos) return url;
    std::string_view fragment = raw.substr(hash + 1);
    auto text = unescape(fragment, Mode::fragment);
    if (!text) return fail(fmt::format("parse {}: {}", quoted(raw), text.error().message));
    url->fragment = std::move(*text);
    if (escape(url->fragment, Mode::fragment) != fragment) url->rawFragment = std::string(fragment);
    return url;
}

Result<std::string> pathUnescape(std::string_view s) {
    return unescape(s, Mode::pathSegment);
}

std::string pathEscape(std::string_view s) {
    return escape(s, Mode::pathSegment);
}

std::string queryEscape(std::string_view s) {
    return escape(s, Mode::queryComponent);
}

std::string_view hostnameOf(const Url& url) {
    std::string_view host = url.host;
    // As Go's Hostname: a valid port after the last ":" goes, then the
    // brackets of a literal when they enclose the rest.
    if (auto colon = host.rfind(':'); colon != host.npos && validOptionalPort(host.substr(colon)))
        host = host.substr(0, colon);
    if (host.size() >= 2 && host.starts_with('[') && host.ends_with(']'))
        host = host.substr(1, host.size() - 2);
    return host;
}

bool isLoopbackHost(std::string_view hostname) {
    if (hostname == "::1") return true;
    if (hostname.size() == 9 &&
        std::ranges::equal(hostname, std::string_view("localhost"), [](char a, char b) {
            return std::tolower(static_cast<unsigned char>(a)) == b;
        }))
        return true;
    // Four decimal parts of 0 to 255, the first 127.
    int parts = 0;
    size_t at = 0;
    while (at <= hostname.size() && parts < 4) {
        size_t end = hostname.find('.', at);
        if (end == hostname.npos) end = hostname.size();
        std::string_view part = hostname.substr(at, end - at);
        if (part.empty() || part.size() > 3 ||
            !std::ranges::all_of(part, [](char c) { return c >= '0' && c <= '9'; }))
            return false;
        const int value = std::stoi(std::string(part));
        if (value > 255 || (parts == 0 && value != 127)) return false;
        ++parts;
        at = end + 1;
        if (end == hostname.size()) break;
    }
    return parts == 4 && at == hostname.size() + 1;
}

}  // namespace tolva::platform::net
