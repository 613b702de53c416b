#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"

// URLs as Go's net/url reads and escapes them, so links and addresses behave
// the same whichever side wrote them.
namespace tolva::platform::net {

struct UserInfo {
    std::string username = {};
    std::optional<std::string> password = {};

    friend bool operator==(const UserInfo&, const UserInfo&) = default;
};

// A parsed URL: scheme:[//[user@]host]path[?query][#fragment], or
// scheme:opaque[?query][#fragment].
struct Url {
    std::string scheme = {};            // lower case
    std::string opaque = {};            // a rootless path after the scheme, as written
    std::optional<UserInfo> user = {};  // unescaped
    std::string host = {};              // host or host:port, unescaped
    std::string path = {};              // unescaped
    std::string rawPath = {};           // the path as written, when escaping it back differs
    bool omitHost = false;              // "scheme:/path": a path but no authority
    bool forceQuery = false;            // a "?" with nothing after it
    std::string rawQuery = {};          // as written, without "?"
    std::string fragment = {};          // unescaped, without "#"
    std::string rawFragment = {};       // as written, when escaping it back differs

    friend bool operator==(const Url&, const Url&) = default;
};

// Parses an absolute or relative URL by Go's `url.Parse` rules. Fails on
// control bytes, a missing scheme before ":", a colon in a first relative
// segment, a bad escape, bad user info, host or port; the error reads
// `parse "<url>": <reason>`. A host in brackets must be an IPv6 address (with
// an optional "%25" zone) closed by the first "]", then nothing or ":port".
Result<Url> parseUrl(std::string_view raw);

// Undoes the escapes of a path (%XX; "+" stays); fails on a bad escape.
Result<std::string> pathUnescape(std::string_view s);

// Escapes `s` for one path segment: keeps letters, digits, "-._~" and
// "$&+:=@"; everything else, "/", ";", ",", "?", space, "#", "%" and
// non-ASCII bytes included, becomes %XX (upper-case hex).
std::string pathEscape(std::string_view s);

// Escapes `s` for a query component: space becomes "+"; keeps letters,
// digits and "-._~"; everything else becomes %XX.
std::string queryEscape(std::string_view s);

// The host of `url` without its port or the brackets of an IPv6 literal, as
// Go's `Hostname`: "127.0.0.1" of "127.0.0.1:8080", "::1" of "[::1]:80".
std::string_view hostnameOf(const Url& url);

// Whether `hostname` (as `hostnameOf` gives it) names this machine:
// "localhost" (any case), a dotted IPv4 address in 127.0.0.0/8, or "::1".
bool isLoopbackHost(std::string_view hostname);

}  // namespace tolva::platform::net
