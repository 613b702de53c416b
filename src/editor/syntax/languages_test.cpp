/*
 * Pins down the built-in language table and the lookups over it. The first tests read the rows
 * directly: their order, field values, patterns and shared tokenizers. The later ones go through
 * path, name and alias lookup, including combined template records and a race to create one. Many
 * checks compare pointers, because callers identify a language by its address. The registry is
 * shared by the whole process, so combinations made in one test are still there in the next.
 */
#include "editor/syntax/languages.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "editor/syntax/css_lexer.h"
#include "editor/syntax/markup_lexer.h"
#include "editor/syntax/template_lexer.h"

namespace tolva::editor {
namespace {

using K = TokenKind;

// Searches the list by exact name, so expectations do not rest on LanguageNamed, which is tested
// here itself. An unknown name gives null, and most callers use the result unchecked, so the names
// passed must exist.
const Language* named(std::string_view name) {
    for (const Language* l : Languages()) {
        if (l->Name == name) return l;
    }
    return nullptr;
}

// Gives null a printable form, so the case tables can compare strings and a failure shows both
// names.
std::string nameOf(const Language* l) {
    return l == nullptr ? "<none>" : l->Name;
}

// Positions are stored in line states: the order must not change.
TEST(Languages, OrderIsFrozen) {
    // A new language goes at the end of this list and of the table, where it shifts no stored
    // position.
    const std::vector<std::string> want = {
        "Go",    "JavaScript", "TypeScript", "JSON",     "Python",  "Rust", "C",
        "C++",   "Java",       "Kotlin",     "Scala",    "Swift",   "Dart", "C#",
        "Shell", "YAML",       "TOML",       "SQL",      "R",       "Ruby", "Lua",
        "PHP",   "CSS",        "HTML",       "ERB",      "Svelte",  "XML",  "Markdown",
        "Diff",  "Dockerfile", "Makefile",   "Protobuf", "GraphQL", "Zig",  "Nix",
        "Jinja", "HCL"};
    const auto& list = Languages();
    // Stops the test on a size mismatch, since the loop below indexes `want` by positions in
    // `list`.
    ASSERT_EQ(list.size(), want.size());
    for (size_t i = 0; i < list.size(); ++i)
        EXPECT_EQ(list[i]->Name, want[i]) << i;
    EXPECT_EQ(&Languages(), &Languages());  // the registry's own list
}

TEST(Languages, Fields) {
    size_t extensions = 0, filenames = 0;
    // Shared by extensions and file names, so a clash between the two kinds fails as well. Lookup
    // takes the first match, so a repeated entry in a later row would never be reached.
    std::set<std::string> seen;
    for (const Language* l : Languages()) {
        SCOPED_TRACE(l->Name);
        EXPECT_NE(l->Tokenizer, nullptr);
        // No built-in row sets a factory, so they all get the default highlighter.
        EXPECT_FALSE(l->Highlighter);
        EXPECT_GT(l->TabSize, 0);
        extensions += l->Extensions.size();
        filenames += l->Filenames.size();
        for (const auto& e : l->Extensions) {
            EXPECT_TRUE(e.size() > 1 && e[0] == '.') << e;
            EXPECT_TRUE(seen.insert(e).second) << e;  // no extension in two rows
        }
        for (const auto& f : l->Filenames)
            EXPECT_TRUE(seen.insert(f).second) << f;
        for (const auto& pair : l->AutoClose) {
            bool quote = pair.Open.size() == 1 &&
                         std::string_view("\"'`").find(pair.Open) != std::string_view::npos;
            // A quote must be blocked inside strings and comments, and a bracket must have no such
            // limit.
            const std::vector<K> none, quoted{K::String, K::Comment};
            EXPECT_EQ(pair.NotIn, quote ? quoted : none);
        }
    }
    // The totals reveal an entry added or dropped by accident, so they change together with the
    // table.
    EXPECT_EQ(extensions, 106u);
    EXPECT_EQ(filenames, 27u);

    // Collects names into sets, which makes the comparison independent of table order. Widths
    // other than 4 are not pinned here; they only have to be positive.
    std::set<std::string> tabs4, hardTabs;
    for (const Language* l : Languages()) {
        if (l->TabSize == 4) tabs4.insert(l->Name);
        if (l->HardTabs) hardTabs.insert(l->Name);
    }
    EXPECT_EQ(tabs4,
              (std::set<std::string>{"Go", "Python", "Rust", "C", "C++", "Java", "Kotlin", "Swift",
                                     "C#", "PHP", "Diff", "Dockerfile", "Makefile", "Zig"}));
    EXPECT_EQ(hardTabs, (std::set<std::string>{"Go", "Makefile"}));

    // Picks out the pairs that have a NotIn list, which are the quotes, and so recovers the string
    // given to row() in its order.
    auto quotes = [](const Language* l) {
        std::string out;
        for (const auto& p : l->AutoClose) {
            if (!p.NotIn.empty()) out += p.Open;
        }
        return out;
    };
    EXPECT_EQ(quotes(named("JSON")), "\"");
    EXPECT_EQ(quotes(named("Markdown")), "`");
    EXPECT_EQ(quotes(named("Go")), "\"'`");
    EXPECT_TRUE(named("Diff")->AutoClose.empty());
    EXPECT_TRUE(named("Diff")->Brackets.empty());
    EXPECT_EQ(named("HTML")->Brackets.front().Open, "<");
    // Four are "<" and the three standard pairs. The five on the next line are the standard pairs
    // and two quotes.
    EXPECT_EQ(named("HTML")->Brackets.size(), 4u);
    EXPECT_EQ(named("HTML")->AutoClose.size(), 5u);  // "<" does not auto-close
    EXPECT_EQ(named("XML")->Brackets.size(), 1u);
    EXPECT_EQ(named("XML")->WordChars, "-:");
    EXPECT_EQ(named("Lua")->BlockComment, (std::array<std::string, 2>{"--[[", "]]"}));
    EXPECT_EQ(named("SQL")->LineComment, "--");
    EXPECT_EQ(named("Jinja")->BlockComment, (std::array<std::string, 2>{"{#", "#}"}));
    EXPECT_EQ(named("Zig")->BlockComment, (std::array<std::string, 2>{"", ""}));
    EXPECT_EQ(named("CSS")->LineComment, "");
    EXPECT_EQ(named("Shell")->Interpreters.size(), 7u);
}

TEST(Languages, Patterns) {
    // Which rows carry which patterns.
    std::string shape;
    // Adds four characters per row: a letter or a dash for each of the three patterns, then a
    // space. Python's "I-M " means that it has increase and import patterns but no decrease
    // pattern.
    for (const Language* l : Languages()) {
        shape += l->IncreaseIndent ? 'I' : '-';
        shape += l->DecreaseIndent ? 'D' : '-';
        shape += l->Imports ? 'M' : '-';
        shape += ' ';
    }
    EXPECT_EQ(shape,
              "--M --M --M --- I-M --M --M --M --M --M --M --M --M --M ID- I-- --- --- --M IDM "
              "IDM --M --M ID- ID- ID- ID- --- --- --- --- --M --- --M --- --- I-- ");
    // Equal pointers show that the rows share one compiled pattern and not two copies of the same
    // text.
    EXPECT_EQ(named("ERB")->IncreaseIndent, named("HTML")->IncreaseIndent);
    EXPECT_EQ(named("JavaScript")->Imports, named("TypeScript")->Imports);

    struct Case {
        const char* lang;
        // A pointer to member selects the field, so a single loop covers all three kinds of
        // pattern.
        Pattern Language::*field;
        const char* line;
        bool want;
    };
    // The negative lines are near misses: "important" begins with "import", "done" begins with
    // "do", and "using (" opens a statement and not a directive.
    const Case cases[] = {
        {"Python", &Language::IncreaseIndent, "    def f(x):  # note", true},
        {"Python", &Language::IncreaseIndent, "x = [", true},
        {"Python", &Language::IncreaseIndent, "x = 1", false},
        {"Shell", &Language::DecreaseIndent, "fi", true},
        {"Shell", &Language::DecreaseIndent, "  done", true},
        {"Shell", &Language::DecreaseIndent, "}", false},
        {"Shell", &Language::IncreaseIndent, "if x; then", true},
        {"Shell", &Language::IncreaseIndent, "done", false},
        {"C#", &Language::Imports, "using static System.Math;", true},
        {"C#", &Language::Imports, "global using Foo = Bar.Baz;", true},
        {"C#", &Language::Imports, "using (var x = y)", false},
        {"JavaScript", &Language::Imports, "import x from 'y'", true},
        {"JavaScript", &Language::Imports, "import{a}from'b'", true},
        {"JavaScript", &Language::Imports, "important = 1", false},
        {"Rust", &Language::Imports, "pub(crate) use a::b;", true},
        {"Swift", &Language::Imports, "@testable import Foo", true},
        {"Lua", &Language::Imports, "local x = require 'y'", true},
        {"Zig", &Language::Imports, "const std = @import(\"std\");", true},
        {"Ruby", &Language::IncreaseIndent, "foo.each do |x|", true},
        {"Svelte", &Language::DecreaseIndent, "{/if}", true},
        {"XML", &Language::IncreaseIndent, "<a:b x=\"1\">", true},
        {"YAML", &Language::IncreaseIndent, "key:  # c", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.lang) + ": " + c.line);
        Pattern p = named(c.lang)->*c.field;
        // Guards the call through `p` below, as a row without the pattern holds null.
        ASSERT_NE(p, nullptr);
        // The match may lie anywhere in the line, so a pattern that cares about position carries
        // its own "^" or "$".
        EXPECT_EQ(p->search(c.line), c.want);
    }
}

// Compares addresses: an embedded tokenizer must be the very object its language's row uses, not a
// second one with the same settings.
TEST(Languages, EmbeddedTokenizersAreTheRows) {
    auto* html = dynamic_cast<const MarkupLexer*>(named("HTML")->Tokenizer);
    ASSERT_NE(html, nullptr);
    EXPECT_EQ(html->script, named("JavaScript")->Tokenizer);
    EXPECT_EQ(html->style, named("CSS")->Tokenizer);
    EXPECT_TRUE(html->html);
    // `braces` and `ts` are what set the Svelte lexer apart, so they must stay unset here.
    EXPECT_FALSE(html->braces);
    EXPECT_EQ(html->ts, nullptr);
    auto* svelte = dynamic_cast<const MarkupLexer*>(named("Svelte")->Tokenizer);
    ASSERT_NE(svelte, nullptr);
    EXPECT_EQ(svelte->script, named("JavaScript")->Tokenizer);
    EXPECT_EQ(svelte->ts, named("TypeScript")->Tokenizer);
    EXPECT_TRUE(svelte->braces);
    auto* erb = dynamic_cast<const TemplateLexer*>(named("ERB")->Tokenizer);
    ASSERT_NE(erb, nullptr);
    EXPECT_EQ(erb->host, named("HTML")->Tokenizer);
    EXPECT_EQ(erb->code, named("Ruby")->Tokenizer);
    auto* jinja = dynamic_cast<const TemplateLexer*>(named("Jinja")->Tokenizer);
    ASSERT_NE(jinja, nullptr);
    // Without a default host, a path such as "x.txt.j2" needs no combination and resolves to this
    // row.
    EXPECT_EQ(jinja->host, nullptr);
    EXPECT_NE(jinja->code, nullptr);
    auto* xml = dynamic_cast<const MarkupLexer*>(named("XML")->Tokenizer);
    ASSERT_NE(xml, nullptr);
    // XML has the same lexer class as HTML, so the flags are what tell the two apart.
    EXPECT_FALSE(xml->html);
    EXPECT_EQ(xml->script, nullptr);
    EXPECT_NE(dynamic_cast<const CssLexer*>(named("CSS")->Tokenizer), nullptr);
}

TEST(LanguageFor, Paths) {
    struct Case {
        const char* path;
        const char* want;
    };
    // File names are compared exactly, so "MAKEFILE" and "readme" find nothing, while extensions
    // ignore case. "x/tsconfig.JSON" misses the file name but is still found through ".json".
    // ".hidden" is all extension and no row lists it, and "x." has the extension "." alone.
    // Trailing separators are removed first, so "src/main.rs/" is Rust, but "dir/" leaves a name
    // without a dot. In "x.ÉRB" the accented letter does not lower to a plain "e".
    const Case cases[] = {
        {"hello.go", "Go"},
        {"a/b/c.GO", "Go"},
        {"C:\\x\\y\\z.Tsx", "TypeScript"},
        {"C:\\src\\App.TSX", "TypeScript"},
        {"Makefile", "Makefile"},
        {"makefile", "Makefile"},
        {"GNUmakefile", "Makefile"},
        {"MAKEFILE", "<none>"},
        {"makefile.txt", "<none>"},
        {"Dockerfile", "Dockerfile"},
        {"dockerfile", "<none>"},
        {"foo.dockerfile", "Dockerfile"},
        {"README", "Markdown"},
        {"CHANGELOG", "Markdown"},
        {"readme", "<none>"},
        {"README.md", "Markdown"},
        {".bashrc", "Shell"},
        {".editorconfig", "TOML"},
        {".hidden", "<none>"},
        {"x/tsconfig.json", "JSON"},
        {"x/tsconfig.JSON", "JSON"},
        {"Cargo.lock", "TOML"},
        {"noext", "<none>"},
        {"", "<none>"},
        {"/", "<none>"},
        {".", "<none>"},
        {"..", "<none>"},
        {"x.", "<none>"},
        {"dir/", "<none>"},
        {"src/main.rs/", "Rust"},
        {"a//b.py//", "Python"},
        {"\\\\", "<none>"},
        {"x.vue", "HTML"},
        {"x.m", "C++"},
        {"x.tf", "HCL"},
        {"x.h", "C"},
        {"x.R", "R"},
        {".Rprofile", "R"},
        {"x.txt", "<none>"},
        {"x.ÉRB", "<none>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(nameOf(LanguageFor(c.path)), c.want);
    }
}

TEST(LanguageFor, TemplateCombinations) {
    const Language* erb = named("ERB");
    const Language* jinja = named("Jinja");
    // A tokenizer that is not a template yields address 1, which is neither null nor a real
    // object, so it cannot pass for a template without a host. The value is compared and never
    // dereferenced.
    auto hostOf = [](const Language* l) -> const Tokenizer* {
        auto* t = dynamic_cast<const TemplateLexer*>(l->Tokenizer);
        return t == nullptr ? reinterpret_cast<const Tokenizer*>(1) : t->host;
    };
    struct Case {
        const char* path;
        const Language* row;  // the result is the row itself
        const char* host;     // otherwise a combination with this host ("" for none)
    };
    // "page.html.erb" already has the default host, and "page.erb.erb" and "x.j2.erb" would nest
    // templates, so they give the row. An unknown inner extension differs by template: "x.txt.j2"
    // stays the Jinja row, which has no host, while "page.txt.erb" needs a copy because ERB's own
    // host is HTML. "Makefile.erb" and "README.erb" find their inner language by file name.
    const Case cases[] = {
        {"page.erb", erb, nullptr},
        {"page.html.erb", erb, nullptr},
        {"page.HTML.erb", erb, nullptr},
        {"page.erb.erb", erb, nullptr},
        {"x.j2.erb", erb, nullptr},
        {"x.j2", jinja, nullptr},
        {"x.txt.j2", jinja, nullptr},
        {"x.erb.j2", jinja, nullptr},
        {"page.rb.erb", nullptr, "Ruby"},
        {"page.txt.erb", nullptr, ""},
        {"Makefile.erb", nullptr, "Makefile"},
        {"README.erb", nullptr, "Markdown"},
        {"a.js.erb", nullptr, "JavaScript"},
        {"x.html.j2", nullptr, "HTML"},
        {"Dockerfile.j2", nullptr, "Dockerfile"},
        {"config.yml.j2", nullptr, "YAML"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const Language* got = LanguageFor(c.path);
        ASSERT_NE(got, nullptr);
        if (c.row != nullptr) {
            EXPECT_EQ(got, c.row);
            continue;
        }
        EXPECT_NE(got, erb);
        EXPECT_NE(got, jinja);
        // The remaining cases end in ".erb" or ".j2", so the ending tells which row was copied.
        const Language* tmpl = std::string_view(c.path).ends_with(".erb") ? erb : jinja;
        EXPECT_EQ(got->Name, tmpl->Name);
        EXPECT_EQ(got->Extensions, tmpl->Extensions);
        // The same pointer, since copying a row copies its pattern pointers and compiles nothing.
        EXPECT_EQ(got->IncreaseIndent, tmpl->IncreaseIndent);
        // An empty string expects a null host, which means plain text around the tags.
        const Tokenizer* want = *c.host == 0 ? nullptr : named(c.host)->Tokenizer;
        EXPECT_EQ(hostOf(got), want);
        auto* inner = dynamic_cast<const TemplateLexer*>(got->Tokenizer);
        auto* outer = dynamic_cast<const TemplateLexer*>(tmpl->Tokenizer);
        // Only the host may change; the language inside the tags stays the template's own.
        EXPECT_EQ(inner->code, outer->code);
        EXPECT_EQ(LanguageFor(c.path), got);  // the same record every time
        // Combined records stay out of the list, whose size and positions are fixed.
        EXPECT_EQ(std::find(Languages().begin(), Languages().end(), got), Languages().end());
    }
    // "a.js" and "b.mjs" both resolve to JavaScript, so the two paths share a cache key.
    EXPECT_EQ(LanguageFor("a.js.erb"), LanguageFor("other/b.mjs.erb"));  // one entry per pair
    EXPECT_NE(LanguageFor("a.js.erb"), LanguageFor("a.rb.erb"));
}

TEST(LanguageFor, ConcurrentCombinationsAgree) {
    // Sized before the threads start, so each writes its own element and needs no lock. The joins
    // come before the vector is read.
    std::vector<const Language*> seen(8);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i) {
        threads.emplace_back([&, i] {
            // No other test here combines Jinja with Python, so the first calls can race to create
            // the entry. The repeats then mix lookups with a possible insertion by another thread.
            for (int k = 0; k < 50; ++k)
                seen[i] = LanguageFor("concurrent.py.j2");
        });
    }
    for (auto& t : threads)
        t.join();
    // A thread that built its own copy and lost the race must still return the stored one.
    for (const Language* l : seen)
        EXPECT_EQ(l, seen[0]);
    EXPECT_EQ(seen[0]->Name, "Jinja");
}

TEST(LanguageNamed, NamesAliasesExtensions) {
    struct Case {
        const char* name;
        const char* want;
    };
    // "h", "m", "vue", "htm", "tf" and "j2" are not aliases; they match an extension without its
    // dot. "c#" and "R" match a row's name once both are lowered. Blank names are empty after
    // trimming and give null, and "\tbash\n" shows that tabs and line breaks are trimmed too.
    const Case cases[] = {
        {"  Python  ", "Python"},
        {"py", "Python"},
        {"h", "C"},
        {"m", "C++"},
        {"objc", "C++"},
        {"objective-c", "C++"},
        {"vue", "HTML"},
        {"htm", "HTML"},
        {"tf", "HCL"},
        {"j2", "Jinja"},
        {"text", "<none>"},
        {"", "<none>"},
        {"   ", "<none>"},
        {"GO", "Go"},
        {"golang", "Go"},
        {"c#", "C#"},
        {"CSharp", "C#"},
        {"terraform", "HCL"},
        {"ini", "TOML"},
        {"\tbash\n", "Shell"},
        {"patch", "Diff"},
        {"R", "R"},
        {"r", "R"},
        {"svg", "XML"},
        {"eruby", "ERB"},
        {"jsonc", "JSON"},
        {"docker", "Dockerfile"},
        {"make", "Makefile"},
        {"proto", "Protobuf"},
        {"scss", "CSS"},
        {"cpp", "C++"},
        {"c++", "C++"},
        {"md", "Markdown"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(nameOf(LanguageNamed(c.name)), c.want);
    }
}

TEST(LanguageNamed, EveryAliasNamesARow) {
    // Repeats the alias keys by hand, as the map is local to languageAlias. The count below checks
    // this list alone, so a new alias has to be added here as well to be tested.
    const char* aliases[] = {
        "golang", "js",         "mjs",         "cjs",      "node",        "ts",     "json5",
        "jsonc",  "py",         "python3",     "rs",       "cc",          "cpp",    "cxx",
        "objc",   "objectivec", "objective-c", "kt",       "cs",          "csharp", "sh",
        "bash",   "zsh",        "fish",        "console",  "shellscript", "yml",    "ini",
        "cfg",    "conf",       "mysql",       "postgres", "postgresql",  "plsql",  "sqlite",
        "rb",     "eruby",      "scss",        "less",     "svg",         "plist",  "md",
        "patch",  "udiff",      "docker",      "mk",       "make",        "proto",  "terraform"};
    EXPECT_EQ(std::size(aliases), 49u);
    for (const char* a : aliases) {
        SCOPED_TRACE(a);
        std::string_view to = languageAlias(a);
        // Unknown text comes back unchanged, so a result equal to the input means the alias is
        // gone.
        EXPECT_NE(to, a);
        const Language* l = LanguageNamed(a);
        ASSERT_NE(l, nullptr);
        std::string lower = l->Name;
        // The cast is needed because tolower is undefined for negative values other than EOF, and
        // plain char may be signed.
        for (char& ch : lower)
            ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        // LanguageNamed also accepts extensions, so a target such as "htm" would still find a row.
        // Comparing with the row's name makes sure that the target is a name.
        EXPECT_EQ(lower, to);
    }
    // A full name and an unknown word both pass through as they are.
    EXPECT_EQ(languageAlias("go"), "go");
    EXPECT_EQ(languageAlias("anything"), "anything");
}

}  // namespace
}  // namespace tolva::editor
