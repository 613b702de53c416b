#include "platform/net/url.h"

#include <gtest/gtest.h>

#include <sstream>

#include "base/go_tables_testing.h"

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

// A bracketed host is an IPv6 literal closed by the first "]"; what follows is
// nothing or a port. Taking the last "]" once let "[::1]extra]" pass for the
// loopback address.
TEST(UrlTest, BracketedHostIsAnIpv6LiteralAndItsPort) {
    const char* rejected[] = {
        "http://[::1]extra]:80/", "http://[::1]]/", "http://[::1]:80]/", "http://[google.com]:80/",
        "http://[127.0.0.1]/",    "http://[]/",     "http://[::1%25]/",  "http://[::1]]:80/",
    };
    for (const char* raw : rejected)
        EXPECT_FALSE(parseUrl(raw)) << raw;
    auto u = parseUrl("http://[::1]extra]:80/");
    ASSERT_FALSE(u);
    EXPECT_EQ(u.error().message,
              "parse \"http://[::1]extra]:80/\": invalid port \"extra]:80\" after host");
    auto zoned = parseUrl("http://[fe80::1%25eth0]:8080/");
    ASSERT_TRUE(zoned) << zoned.error().message;
    EXPECT_EQ(hostnameOf(*zoned), "fe80::1%eth0");
    auto mapped = parseUrl("http://[::ffff:127.0.0.1]/");
    ASSERT_TRUE(mapped) << mapped.error().message;
}

// Go's own tables for net/url, read where Debian's golang source package puts
// them.
class GoUrlTables : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string path =
            std::string(tolva::testing::kGoSourceRoot) + "/net/url/url_test.go";
        auto text = tolva::testing::readGoSource(path);
        if (!text) GTEST_SKIP() << path << " is missing: install golang-1.19-src (scripts/deps)";
        source_ = std::move(*text);
    }
    std::vector<tolva::testing::GoValue> table(std::string_view anchor) const {
        return tolva::testing::goTable(source_, anchor);
    }
    std::string source_;
};

const std::string& stringField(const tolva::testing::GoValue& composite, std::string_view name) {
    static const std::string none;
    const auto* field = composite.field(name);
    return field ? field->text : none;
}

TEST_F(GoUrlTables, Parse) {
    const auto rows = table("var urltests = []URLTest{");
    ASSERT_GE(rows.size(), 50u);
    for (const auto& row : rows) {
        ASSERT_EQ(row.items.size(), 3u);
        const std::string& raw = row.items[0].text;
        const auto& want = row.items[1];
        Url expected{
            .scheme = stringField(want, "Scheme"),
            .opaque = stringField(want, "Opaque"),
            .host = stringField(want, "Host"),
            .path = stringField(want, "Path"),
            .rawPath = stringField(want, "RawPath"),
            .omitHost = stringField(want, "OmitHost") == "true",
            .forceQuery = stringField(want, "ForceQuery") == "true",
            .rawQuery = stringField(want, "RawQuery"),
            .fragment = stringField(want, "Fragment"),
            .rawFragment = stringField(want, "RawFragment"),
        };
        if (const auto* user = want.field("User")) {
            ASSERT_FALSE(user->items.empty()) << raw;
            expected.user = UserInfo{user->items[0].text, std::nullopt};
            if (user->text == "UserPassword") expected.user->password = user->items.at(1).text;
        }
        auto u = parseUrl(raw);
        ASSERT_TRUE(u) << raw << ": " << u.error().message;
        // Go of this release has no such field yet for "scheme:/path".
        if (!want.field("OmitHost")) expected.omitHost = u->omitHost;
        std::ostringstream got, wanted;
        PrintUrl(*u, &got);
        PrintUrl(expected, &wanted);
        EXPECT_TRUE(*u == expected) << raw << "\n got " << got.str() << "\nwant " << wanted.str();
    }
}

TEST_F(GoUrlTables, ParseErrors) {
    const auto rows = table("func TestParseErrors(");
    ASSERT_GE(rows.size(), 25u);
    for (const auto& row : rows) {
        ASSERT_EQ(row.items.size(), 2u);
        const bool wantError = row.items[1].text == "true";
        EXPECT_EQ(!parseUrl(row.items[0].text), wantError) << row.items[0].text;
    }
}

TEST_F(GoUrlTables, Hostname) {
    const auto rows = table("func TestURLHostnameAndPort(");
    ASSERT_GE(rows.size(), 20u);
    for (const auto& row : rows) {
        ASSERT_EQ(row.items.size(), 3u);
        Url u;
        u.host = row.items[0].text;
        EXPECT_EQ(hostnameOf(u), row.items[1].text) << u.host;
    }
}

TEST_F(GoUrlTables, Escapes) {
    const auto queries = table("var queryEscapeTests = []EscapeTest{");
    const auto paths = table("var pathEscapeTests = []EscapeTest{");
    ASSERT_GE(queries.size(), 4u);
    ASSERT_GE(paths.size(), 4u);
    for (const auto& row : queries)
        EXPECT_EQ(queryEscape(row.items.at(0).text), row.items.at(1).text) << row.items[0].text;
    for (const auto& row : paths) {
        EXPECT_EQ(pathEscape(row.items.at(0).text), row.items.at(1).text) << row.items[0].text;
        EXPECT_EQ(pathUnescape(row.items[1].text), row.items[0].text) << row.items[1].text;
    }
    // Unescaping: "+" stays in a path, so Go's rows read it as "%20".
    const auto unescapes = table("var unescapeTests = []EscapeTest{");
    ASSERT_GE(unescapes.size(), 10u);
    for (const auto& row : unescapes) {
        std::string in = row.items.at(0).text;
        for (size_t plus; (plus = in.find('+')) != std::string::npos;)
            in.replace(plus, 1, "%20");
        const bool wantError = row.items.at(2).text != "nil";
        auto out = pathUnescape(in);
        EXPECT_EQ(!out, wantError) << in;
        if (out && !wantError) {
            EXPECT_EQ(*out, row.items[1].text) << in;
        }
    }
}

}  // namespace
}  // namespace tolva::platform::net
