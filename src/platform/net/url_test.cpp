#include "platform/net/url.h"

#include <gtest/gtest.h>

#include <sstream>

namespace tolva::platform::net {
namespace {

void PrintUrl(const Url& u, std::ostream* os) {
    *os << "{scheme=" << u.scheme << " opaque=" << u.opaque << " host=" << u.host
        << " path=" << u.path << " rawPath=" << u.rawPath << " query=" << u.rawQuery
        << " fragment=" << u.fragment << " rawFragment=" << u.rawFragment << "}";
}

// Go's url.Parse on the same texts gives these fields.
TEST(UrlTest, ParsesLikeGo) {
    struct Case {
        const char* raw;
        Url url;
    };
    const Case cases[] = {
        {"http://bing.com/search?q=dotnet",
         {.scheme = "http", .host = "bing.com", .path = "/search", .rawQuery = "q=dotnet"}},
        {"HTTPS://Example.org:8000/path#Top",
         {.scheme = "https", .host = "Example.org:8000", .path = "/path", .fragment = "Top"}},
        {"http://example.com/foo%2fbar",
         {.scheme = "http", .host = "example.com", .path = "/foo/bar", .rawPath = "/foo%2fbar"}},
        {"http://x/a b", {.scheme = "http", .host = "x", .path = "/a b", .rawPath = "/a b"}},
        {"mailto:user@example.com", {.scheme = "mailto", .opaque = "user@example.com"}},
        {"http://user:p%40ss@host:8080/p",
         {.scheme = "http", .user = UserInfo{"user", "p@ss"}, .host = "host:8080", .path = "/p"}},
        {"ftp://anon@host/",
         {.scheme = "ftp", .user = UserInfo{"anon", {}}, .host = "host", .path = "/"}},
        {"http://[fe80::1%25en0]:8080/",
         {.scheme = "http", .host = "[fe80::1%en0]:8080", .path = "/"}},
        {"file:///etc/passwd", {.scheme = "file", .path = "/etc/passwd"}},
        {"http:/p", {.scheme = "http", .path = "/p", .omitHost = true}},
        {"//host/p", {.host = "host", .path = "/p"}},
        {"///p", {.path = "///p"}},
        {"a/b?", {.path = "a/b", .forceQuery = true}},
        {"?a=1&b=&=3", {.rawQuery = "a=1&b=&=3"}},
        {"#frag%20x", {.fragment = "frag x"}},
        {"#a/b?c", {.fragment = "a/b?c"}},
        {"#%41", {.fragment = "A", .rawFragment = "%41"}},
        {"http://x/%E4%B8%AD?%E4",
         {.scheme = "http", .host = "x", .path = "/中", .rawQuery = "%E4"}},
        {"*", {.path = "*"}},
        {"", {}},
        {"a:b/c", {.scheme = "a", .opaque = "b/c"}},
        {"/a/./b/../c", {.path = "/a/./b/../c"}},
    };
    for (const auto& c : cases) {
        auto u = parseUrl(c.raw);
        ASSERT_TRUE(u) << c.raw << ": " << u.error().message;
        if (!(*u == c.url)) {
            std::ostringstream got, want;
            PrintUrl(*u, &got);
            PrintUrl(c.url, &want);
            ADD_FAILURE() << c.raw << "\n got " << got.str() << "\nwant " << want.str();
        }
    }
}

TEST(UrlTest, RejectsLikeGo) {
    struct Case {
        std::string raw;
        const char* error;
    };
    const Case cases[] = {
        {":foo", "parse \":foo\": missing protocol scheme"},
        {"1http://x", "parse \"1http://x\": first path segment in URL cannot contain colon"},
        {"http://[::1/", "parse \"http://[::1/\": missing ']' in host"},
        {"http://a b.com/", "parse \"http://a b.com/\": invalid character \" \" in host name"},
        {"http://foo:bar/", "parse \"http://foo:bar/\": invalid port \":bar\" after host"},
        {"http://[::1]x/", "parse \"http://[::1]x/\": invalid port \"x\" after host"},
        {"/a%zz", "parse \"/a%zz\": invalid URL escape \"%zz\""},
        {"/a%4", "parse \"/a%4\": invalid URL escape \"%4\""},
        {"http://%41:8080/", "parse \"http://%41:8080/\": invalid URL escape \"%41\""},
        {"http://us er@x/", "parse \"http://us er@x/\": invalid userinfo"},
        {"http://x/\x7f", "parse \"http://x/\\x7f\": invalid control character in URL"},
        {"http://x/\n", "parse \"http://x/\\n\": invalid control character in URL"},
        {std::string("a\0b", 3), "parse \"a\\x00b\": invalid control character in URL"},
        {"#%zz", "parse \"#%zz\": invalid URL escape \"%zz\""},
    };
    for (const auto& c : cases) {
        auto u = parseUrl(c.raw);
        ASSERT_FALSE(u) << c.raw;
        EXPECT_EQ(u.error().message, c.error);
    }
}

TEST(UrlTest, Escapes) {
    struct Case {
        const char* text;
        const char* path;
        const char* query;
    };
    const Case cases[] = {
        // The examples of Go's PathEscape and QueryEscape.
        {"my/cool+blog&about,stuff", "my%2Fcool+blog&about%2Cstuff",
         "my%2Fcool%2Bblog%26about%2Cstuff"},
        {"a b#c%d?e;f", "a%20b%23c%25d%3Fe%3Bf", "a+b%23c%25d%3Fe%3Bf"},
        {"$&+:=@", "$&+:=@", "%24%26%2B%3A%3D%40"},
        {"-._~AZaz09", "-._~AZaz09", "-._~AZaz09"},
        {"中", "%E4%B8%AD", "%E4%B8%AD"},
        {"!*'()", "%21%2A%27%28%29", "%21%2A%27%28%29"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pathEscape(c.text), c.path) << c.text;
        EXPECT_EQ(queryEscape(c.text), c.query) << c.text;
        // A path escape undoes itself.
        EXPECT_EQ(pathUnescape(c.path), c.text) << c.path;
    }
    // "+" stays; a bad escape fails.
    EXPECT_EQ(pathUnescape("a+b%20c"), "a+b c");
    EXPECT_FALSE(pathUnescape("a%2"));
    EXPECT_FALSE(pathUnescape("%zz"));
}

}  // namespace
}  // namespace tolva::platform::net
