/*
 * Exercises catalogs built from small in-memory JSON files, mostly through format(), from locale
 * matching and plurals to load errors, registered overrides and concurrent use. twoLanguages()
 * supplies the usual English and Chinese pair, with English as the source, and the case tables
 * name locale, key and expected text. The namespace and hook tests also touch state outside the
 * catalog: the registry and the locale hook. The sizes used in the storing test depend on the
 * store limit in the implementation.
 */
#include "platform/msgfmt/catalog.h"

#include <gtest/gtest.h>

#include <array>
#include <thread>

#include "platform/msgfmt/registry.h"

namespace tolva::platform::msgfmt {
namespace {

// The "@" members are there to be skipped. In "quoted" the apostrophes make {b} literal and ''
// stands for one apostrophe, while the single ones in "apostrophes" stay as they are. In "pound"
// the first # lies outside the plural and is plain text.
constexpr std::string_view kEnglish = R"({
  "@@locale": "en",
  "hello": "Hello",
  "@hello": {"description": "a greeting"},
  "onlyEnglish": "English only",
  "files": "{count, plural, one {# file} other {# files}}",
  "selected": "{lines, plural, one {# line} other {# lines}}, {chars, plural, one {# character} other {# characters}} selected",
  "exact": "{n, plural, =0 {none} one {# item} other {# items}}",
  "position": "Line {line, number, ::group-off}, Column {column, number, ::group-off}",
  "limit": "Stopped at {count} matches",
  "plainNumber": "{n, number}",
  "named": "Close {name}",
  "two": "{name} in {folder}",
  "apostrophes": "Don't Save, can't, HEAD's, chord's",
  "quoted": "a '{b}' c '' d",
  "pound": "# {n, plural, other {#}}",
  "numbered": "{count, plural, one {one} other {many}}"
})";

// Lacks "onlyEnglish" so that a Chinese request for it must fall through, and gives "numbered" a
// "one" form that Chinese rules do not select.
constexpr std::string_view kChinese = R"({
  "@@locale": "zh-Hans",
  "hello": "你好",
  "files": "{count, plural, other {# 个文件}}",
  "numbered": "{count, plural, one {一} other {多}}",
  "position": "第 {line, number, ::group-off} 行，第 {column, number, ::group-off} 列"
})";

Catalog twoLanguages(std::string_view chinese = kChinese) {
    // The array dies with this function, but the catalog keeps only views of the bytes. Those are
    // the constants above or the caller's text, which must outlive the catalog.
    const std::array files = {File{"en.json", kEnglish}, File{"zh-Hans.json", chinese}};
    auto catalog = Catalog::load(files, "en");
    // The streamed part is evaluated only when the check fails, so error() is not called on a
    // loaded catalog.
    EXPECT_TRUE(catalog.has_value()) << catalog.error().message;
    return std::move(*catalog);
}

TEST(CatalogTest, MatchesTheRequestedLocale) {
    const auto catalog = twoLanguages();
    struct Case {
        std::string_view locale, key, want;
    };
    // Regions, a number extension and a private part all still lead to zh-Hans. French and an
    // invalid tag get the source language, and a metadata key counts as missing and comes back as
    // itself.
    const Case cases[] = {
        {"", "hello", "Hello"},
        {"en", "hello", "Hello"},
        {"en-GB", "hello", "Hello"},
        {"fr", "hello", "Hello"},
        {"xx-invalid-tag!", "hello", "Hello"},
        {"zh", "hello", "你好"},
        {"zh-Hans", "hello", "你好"},
        {"zh-CN", "hello", "你好"},
        {"zh-Hans-CN", "hello", "你好"},
        {"zh-SG", "hello", "你好"},
        {"zh-CN-u-nu-latn", "hello", "你好"},
        {"zh-Hans-x-private", "hello", "你好"},
        {"zh", "onlyEnglish", "English only"},
        {"zh-CN", "missing", "missing"},
        {"", "missing", "missing"},
        {"", "@hello", "@hello"},
        {"", "@@locale", "@@locale"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(catalog.format(c.locale, c.key), c.want) << c.locale << " " << c.key;
    }
}

TEST(CatalogTest, FormatsPluralsAndNumbers) {
    const auto catalog = twoLanguages();
    struct Case {
        std::string_view locale, key;
        std::vector<Arg> args;
        std::string_view want;
    };
    // In "exact" the =0 form wins over the plural category, which for 0 in English would be
    // "other" and give "0 items". With "count" missing from "files", the # prints nothing and the
    // other form leaves " files".
    const Case cases[] = {
        {"en", "files", {{"count", 0}}, "0 files"},
        {"en", "files", {{"count", 1}}, "1 file"},
        {"en", "files", {{"count", 2}}, "2 files"},
        {"en", "files", {{"count", 1234}}, "1,234 files"},
        {"zh", "files", {{"count", 1}}, "1 个文件"},
        {"zh", "files", {{"count", 2}}, "2 个文件"},
        // Chinese has no "one" category, even where a message offers it.
        {"zh", "numbered", {{"count", 1}}, "多"},
        {"en", "selected", {{"lines", 1}, {"chars", 25}}, "1 line, 25 characters selected"},
        {"en", "selected", {{"lines", 3}, {"chars", 1}}, "3 lines, 1 character selected"},
        {"en", "exact", {{"n", 0}}, "none"},
        {"en", "exact", {{"n", 1}}, "1 item"},
        {"en", "position", {{"line", 12345}, {"column", 1000}}, "Line 12345, Column 1000"},
        {"zh", "position", {{"line", 12345}, {"column", 7}}, "第 12345 行，第 7 列"},
        {"en", "limit", {{"count", 10000}}, "Stopped at 10,000 matches"},
        {"en", "plainNumber", {{"n", -1234567}}, "-1,234,567"},
        {"en", "named", {{"name", "main.go"}}, "Close main.go"},
        // A missing simple argument prints nothing; a text where a number is
        // expected prints as itself and takes the other case.
        {"en", "named", {}, "Close "},
        {"en", "two", {{"folder", "src"}}, " in src"},
        {"en", "files", {{"count", "many"}}, "many files"},
        {"en", "files", {{"other", 1}}, " files"},
        {"en", "apostrophes", {}, "Don't Save, can't, HEAD's, chord's"},
        {"en", "quoted", {{"b", "x"}}, "a {b} c ' d"},
        {"en", "pound", {{"n", 5}}, "# 5"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(catalog.format(c.locale, c.key, c.args), c.want) << c.locale << " " << c.key;
    }
}

TEST(CatalogTest, PluralRulesFollowTheFoundLanguageAndNumbersTheRequest) {
    const auto catalog = twoLanguages();
    // French counts 0 as "one"; the English message keeps English rules.
    const std::array zero = {Arg{"count", 0}};
    // Under French rules this would be "0 file".
    EXPECT_EQ(catalog.format("fr", "files", zero), "0 files");
    const std::array many = {Arg{"count", 10000}};
    // The text is English but the grouping is French, a narrow no-break space; the empty locale
    // below groups with a comma as English does.
    EXPECT_EQ(catalog.format("fr", "files", many), "10\u202f000 files");
    EXPECT_EQ(catalog.format("", "files", many), "10,000 files");
}

TEST(CatalogTest, ArgumentlessResultsFollowEachLocale) {
    const auto catalog = twoLanguages();
    // The first round fills the store and the second reads from it. A store that ignored the
    // locale would answer the Chinese request with "Hello".
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(catalog.format("en", "hello"), "Hello");
        EXPECT_EQ(catalog.format("zh", "hello"), "你好");
        EXPECT_EQ(catalog.format("", "hello"), "Hello");
    }
    // Well past the store's size, answers stay right.
    for (int i = 0; i < 5000; ++i) {
        const auto key = "k" + std::to_string(i);
        ASSERT_EQ(catalog.format("zh", key), key);
    }
    EXPECT_EQ(catalog.format("zh", "hello"), "你好");
}

TEST(CatalogTest, BrokenChineseFallsThroughToEnglish) {
    struct Case {
        std::string_view file, key, want;
    };
    // The rows fail at different depths: the whole file, as with the stray \xff byte, one member
    // of the wrong type, or one message with syntax that is refused. The last row shows that a bad
    // member leaves its neighbours usable.
    const Case cases[] = {
        {"not json", "hello", "Hello"},
        {"[\"hello\"]", "hello", "Hello"},
        {R"({"hello": 5})", "hello", "Hello"},
        {R"({"hello": "{broken"})", "hello", "Hello"},
        {R"({"hello": "{n, select, a {x} other {y}}"})", "hello", "Hello"},
        {R"({"hello": "{n, date}"})", "hello", "Hello"},
        {R"({"hello": "{n, number, percent}"})", "hello", "Hello"},
        {R"({"hello": "{n, number, ::no-such-stem}"})", "hello", "Hello"},
        {R"({"hello": "{n, plural, offset:1 other {#}}"})", "hello", "Hello"},
        {"{\"hello\": \"\xff\"}", "hello", "Hello"},
        {R"({"hello": "好", "files": 1})", "hello", "好"},
    };
    for (const auto& c : cases) {
        const auto catalog = twoLanguages(c.file);
        EXPECT_EQ(catalog.format("zh", c.key), c.want) << c.file;
    }
}

TEST(CatalogTest, RefusesMessagesNestedTooDeep) {
    // Each level opens two braces and closes two, so the text is balanced and its depth alone is
    // the reason to refuse it. The two-level text below shows that nesting as such is accepted.
    std::string deep;
    for (int i = 0; i < 5000; ++i)
        deep += "{n, plural, other {";
    for (int i = 0; i < 5000; ++i)
        deep += "}}";
    EXPECT_FALSE(placeholders(deep).has_value());
    EXPECT_TRUE(placeholders("{a, plural, other {{b, plural, other {#}}}}").has_value());
}

TEST(CatalogTest, LoaderErrors) {
    struct Case {
        std::vector<File> files;
        std::string_view source, want;
    };
    // Where en.json comes first it is added without trouble, and the file after it gives the
    // error. The bad source languages are refused before any file is looked at, and a missing
    // source file is noticed only after all have been added.
    const Case cases[] = {
        {{{"zh-Hans.json", "{}"}},
         "en",
         "i18n: the catalog has no en.json, the messages of its source language"},
        {{{"en.json", "{}"}, {"EN-us.json", "{}"}},
         "en",
         "i18n: EN-us.json is not named after a BCP 47 tag, as en.json or zh-Hant.json"},
        {{{"en.json", "{}"}, {"en_US.json", "{}"}},
         "en",
         "i18n: en_US.json is not named after a BCP 47 tag, as en.json or zh-Hant.json"},
        {{{"en.json", "{}"}, {"en-XA.json", "{}"}},
         "en",
         "i18n: en-XA.json: the pseudo locales come from the source language and have no files"},
        {{{"en.json", "{}"}},
         "not a tag",
         "i18n: the source language \"not a tag\" is not a language"},
        {{{"en.json", "{}"}}, "", "i18n: the source language \"\" is not a language"},
    };
    for (const auto& c : cases) {
        auto catalog = Catalog::load(c.files, c.source);
        // Stops the test on an unexpected success, as error() may only be read from a failed
        // result.
        ASSERT_FALSE(catalog.has_value()) << c.want;
        EXPECT_EQ(catalog.error().message, c.want);
    }
}

TEST(CatalogTest, ListsLanguagesSourceFirstAndRefusesOneAddedTwice) {
    // The files are out of order, and README.md must be passed over rather than refused for its
    // name.
    const std::array files = {File{"zh-Hans.json", "{}"}, File{"README.md", "not a catalog"},
                              File{"de.json", "{}"}, File{"en.json", R"({"a": "A"})"}};
    auto catalog = Catalog::load(files, "en");
    ASSERT_TRUE(catalog.has_value());
    EXPECT_EQ(catalog->languages(), (std::vector<std::string>{"en", "de", "zh-Hans"}));
    auto again = catalog->add(File{"de.json", "{}"});
    ASSERT_FALSE(again.has_value());
    EXPECT_EQ(again.error().message, "i18n: the catalog has de already");
    // Adding after load() is fine here because no other thread uses the catalog. The request for
    // fr-CA then reaches fr as its parent.
    ASSERT_TRUE(catalog->add(File{"fr.json", R"({"a": "À"})"}).has_value());
    EXPECT_EQ(catalog->format("fr-CA", "a"), "À");
}

TEST(CatalogTest, NamespacedCatalogAsksRegisteredCatalogsFirst) {
    const std::array own = {File{"en.json", R"({"probeFind": "Find", "probeClose": "Close"})"},
                            File{"zh-Hans.json", R"({"probeFind": "查找"})"}};
    auto editor = Catalog::load(own, "en", "zepho");
    ASSERT_TRUE(editor.has_value());
    // These two requests put the catalog's own texts in its store, so the "Search" expected below
    // also proves that registering drops them.
    EXPECT_EQ(editor->format("", "probeFind"), "Find");
    EXPECT_EQ(editor->format("zh", "probeFind"), "查找");

    const std::array app = {
        File{"en.json", R"({"zepho.probeFind": "Search", "probeClose": "Shut"})"},
        File{"zh-Hans.json", R"({"other": "其他"})"}};
    auto appCatalog = Catalog::load(app, "en");
    ASSERT_TRUE(appCatalog.has_value());
    // The test leaves this catalog registered. Catalogs loaded without a namespace, such as those
    // of twoLanguages(), do not consult the registry when formatting.
    registerCatalog(std::make_shared<const Catalog>(std::move(*appCatalog)));

    // Registration starts the stores afresh. For each candidate language the
    // registered catalogs come first: English has the override, Chinese does not.
    EXPECT_EQ(editor->format("", "probeFind"), "Search");
    // The Chinese candidate is tried in both catalogs before English, and the catalog's own text
    // is found there before the English override comes up.
    EXPECT_EQ(editor->format("zh", "probeFind"), "查找");
    // Only the prefixed key overrides.
    EXPECT_EQ(editor->format("", "probeClose"), "Close");
    // Neither the prefixed key nor the plain one exists, and the answer is the plain key without
    // the namespace.
    EXPECT_EQ(editor->format("", "probeMissing"), "probeMissing");

    // The registered catalog has English and Simplified Chinese. Preferences it cannot serve, or
    // none at all, resolve to its source language.
    const std::vector<std::string> chinese = {"zh-CN"}, french = {"fr", "de"}, none;
    EXPECT_EQ(resolveLocale(chinese), "zh-Hans");
    EXPECT_EQ(resolveLocale(french), "en");
    EXPECT_EQ(resolveLocale(none), "en");
    const auto languages = registeredLanguages();
    EXPECT_EQ(languages.front(), "en");
}

TEST(CatalogTest, LocaleHook) {
    EXPECT_EQ(currentLocale(), "");
    setLocaleHook([] { return std::string("zh-Hans"); });
    EXPECT_EQ(currentLocale(), "zh-Hans");
    // The hook outlives the catalog objects of a test, so it is taken away again for the tests
    // that follow.
    setLocaleHook(nullptr);
    EXPECT_EQ(currentLocale(), "");
}

TEST(CatalogTest, FormatsFromManyThreads) {
    // Nothing has been parsed or stored yet, so the threads also meet in the first parse of each
    // language and the filling of the stores.
    const auto catalog = twoLanguages();
    constexpr int kThreads = 8;
    std::vector<std::thread> threads;
    std::atomic<int> wrong{0};
    for (int t = 0; t < kThreads; ++t) {
        // The thread's number is captured by value because the loop goes on changing it. The
        // catalog and the counter are captured by reference and outlive the threads, which are
        // joined below.
        threads.emplace_back([&catalog, &wrong, t] {
            const std::string_view locales[] = {"", "en", "zh", "zh-CN", "fr"};
            for (int i = 0; i < 500; ++i) {
                // The offset starts neighbouring threads on different locales, so that reads and
                // writes for several locales mix.
                const auto locale = locales[(i + t) % 5];
                const bool chinese = locale.starts_with("zh");
                const std::array args = {Arg{"count", std::int64_t{i}}};
                // The counts stay below 500, so no grouping separator appears and to_string()
                // matches in each locale. French gets the English text, with "1 file" only for 1.
                const auto want = chinese ? std::to_string(i) + " 个文件"
                                          : std::to_string(i) + (i == 1 ? " file" : " files");
                if (catalog.format(locale, "files", args) != want) ++wrong;
                if (catalog.format(locale, "hello") != (chinese ? "你好" : "Hello")) ++wrong;
                // Fifty missing keys come round again and again, so both the search that finds
                // nothing and the stored answer are used.
                if (catalog.format(locale, "k" + std::to_string(i % 50)) !=
                    "k" + std::to_string(i % 50)) {
                    ++wrong;
                }
            }
        });
    }
    // Joining first makes the count final and keeps the catalog alive until the last thread is
    // done with it.
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
}  // namespace tolva::platform::msgfmt
