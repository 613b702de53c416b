/*
 * Builds the table of built-in languages in one pass. Tokenizers and patterns used in more than
 * one place are made first, because rows and the embedding lexers keep plain pointers to them. A
 * row starts from common defaults, is changed where the language differs, and is stored in the
 * order in which it is added. The finished table owns all of these objects, so it must outlive
 * every pointer taken from it.
 */
#include "editor/syntax/language_table.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "editor/syntax/css_lexer.h"
#include "editor/syntax/data_lexers.h"
#include "editor/syntax/diff_lexer.h"
#include "editor/syntax/lexer_settings.h"
#include "editor/syntax/markdown_lexer.h"
#include "editor/syntax/markup_lexer.h"
#include "editor/syntax/template_lexer.h"

namespace tolva::editor::detail {

namespace {

using Strings = std::vector<std::string>;

const std::vector<BracketPair>& standardBrackets() {
    static const std::vector<BracketPair> pairs = {{"(", ")", {}}, {"[", "]", {}}, {"{", "}", {}}};
    return pairs;
}

// Puts the angle pair before the three standard ones. It is meant for Brackets alone: AutoClose
// still comes from the standard set, so typing "<" adds no ">".
const std::vector<BracketPair>& markupBrackets() {
    static const std::vector<BracketPair> pairs = [] {
        std::vector<BracketPair> out = {{"<", ">", {}}};
        out.insert(out.end(), standardBrackets().begin(), standardBrackets().end());
        return out;
    }();
    return pairs;
}

// The standard brackets, then one pair per quote character, which does not
// close inside strings and comments.
std::vector<BracketPair> autoClose(std::string_view quotes) {
    std::vector<BracketPair> out = standardBrackets();
    for (char q : quotes) {
        // A quote is its own closer. Two quote characters give five pairs in all, three brackets
        // and two quotes; an empty string leaves just the brackets.
        out.push_back(
            {std::string(1, q), std::string(1, q), {TokenKind::String, TokenKind::Comment}});
    }
    return out;
}

// Holds the table under construction. Its helpers store an object and hand back a plain pointer or
// reference, which stays good while the vectors grow because the objects are on the heap and only
// the unique_ptrs move.
class Builder {
public:
    LanguageTable table;

    Pattern pattern(const char* text) {
        // The patterns are literals in this file, so a failure to compile prints the message and
        // aborts. Callers never get a null pointer and need no check.
        auto re = platform::regex::Regex::compile(text);
        if (!re) {
            std::fprintf(stderr, "built-in pattern %s: %s\n", text, re.error().message.c_str());
            std::abort();
        }
        table.patterns.push_back(std::make_unique<platform::regex::Regex>(std::move(*re)));
        return table.patterns.back().get();
    }

    template <typename T>
    T* own(std::unique_ptr<T> t) {
        // Taken before the move, which leaves `t` null.
        T* raw = t.get();
        table.tokenizers.push_back(std::move(t));
        return raw;
    }

    // Makes the Lexer for a name on the first request and returns the same pointer on later ones,
    // so a name never gets two tokenizers.
    const Tokenizer* generic(std::string_view name) {
        auto it = generic_.find(name);
        if (it != generic_.end()) return it->second;
        const Tokenizer* t = own(std::make_unique<Lexer>(builtinLexerSettings(name)));
        generic_.emplace(std::string(name), t);
        return t;
    }

    // The list receives the address of the stored row, so changes made through the returned
    // reference show in both vectors. That is why rows can be completed after they are added.
    Language& add(Language lang) {
        table.rows.push_back(std::make_unique<Language>(std::move(lang)));
        table.list.push_back(table.rows.back().get());
        return *table.rows.back();
    }

private:
    // std::less<> allows a lookup by string_view without building a string. The pointers are not
    // owned here but by table.tokenizers.
    std::map<std::string, const Tokenizer*, std::less<>> generic_;
};

// The fields most rows share: C-style comments, standard brackets.
Language row(std::string name, Strings extensions, std::string_view quotes, int64_t tabSize,
             const Tokenizer* tokenizer) {
    // Fields not set below keep their defaults: no patterns, file names, interpreters or word
    // characters, and no hard tabs.
    Language l;
    l.Name = std::move(name);
    l.Extensions = std::move(extensions);
    l.LineComment = "//";
    l.BlockComment = {"/*", "*/"};
    l.Brackets = standardBrackets();
    l.AutoClose = autoClose(quotes);
    l.TabSize = tabSize;
    l.Tokenizer = tokenizer;
    return l;
}

// Has to wrap a finished row(), which would otherwise put the C-style markers back. Two empty
// strings stand for no block comment.
Language hashComments(Language l) {
    l.LineComment = "#";
    l.BlockComment = {"", ""};
    return l;
}

}  // namespace

// Makes a new table on each call. The order of the add() calls matters beyond this function:
// positions in the list are stored in line states, so moving or inserting a row would change what
// a stored position refers to.
LanguageTable makeLanguages() {
    Builder b;

    // These four serve their own rows and are also embedded in the HTML, Svelte or ERB lexers, so
    // they must exist before either.
    const Tokenizer* javaScript = b.generic("JavaScript");
    const Tokenizer* typeScript = b.generic("TypeScript");
    const Tokenizer* ruby = b.generic("Ruby");
    const Tokenizer* css = b.own(std::make_unique<CssLexer>());

    // The lexer is configured before own() takes it, because the local pointer is empty after the
    // move.
    auto htmlLexer = std::make_unique<MarkupLexer>();
    htmlLexer->html = true;
    htmlLexer->script = javaScript;
    htmlLexer->style = css;
    const Tokenizer* html = b.own(std::move(htmlLexer));

    auto erbLexer = std::make_unique<TemplateLexer>();
    // The host covers the text outside the tags and `code` the text inside them. LanguageFor
    // compares this host with the inner file's tokenizer, which is how "page.html.erb" comes back
    // as the plain ERB row.
    erbLexer->host = html;
    erbLexer->code = ruby;
    // "<%#" also starts with "<%", so the longer opener is listed first.
    erbLexer->tags = {{"<%#", "%>", true}, {"<%", "%>", false}};
    erbLexer->marks = "=-";
    erbLexer->trims = "-";
    erbLexer->escape = "<%%";
    const Tokenizer* erb = b.own(std::move(erbLexer));

    auto svelteLexer = std::make_unique<MarkupLexer>();
    svelteLexer->html = true;
    svelteLexer->script = javaScript;
    svelteLexer->style = css;
    svelteLexer->braces = true;
    svelteLexer->ts = typeScript;
    const Tokenizer* svelte = b.own(std::move(svelteLexer));

    // XML uses the same class with its defaults: `html` stays false and no script or style
    // tokenizer is set.
    const Tokenizer* xml = b.own(std::make_unique<MarkupLexer>());
    const Tokenizer* markdown = b.own(std::make_unique<MarkdownLexer>());
    const Tokenizer* diff = b.own(std::make_unique<TokenizerFunc>(tokenizeDiff));

    // No host is set, so "x.j2" has no surrounding language. LanguageFor supplies one for names
    // such as "x.html.j2".
    auto jinjaLexer = std::make_unique<TemplateLexer>();
    jinjaLexer->code = b.generic("Jinja");
    jinjaLexer->tags = {{"{#", "#}", true}, {"{{", "}}", false}, {"{%", "%}", false}};
    jinjaLexer->marks = "-+";
    jinjaLexer->trims = "-+";
    const Tokenizer* jinja = b.own(std::move(jinjaLexer));

    // JSON, TOML and HCL have lexer classes of their own, so they bypass generic(), which makes
    // plain Lexer objects.
    const Tokenizer* json = b.own(std::make_unique<JsonLexer>(builtinLexerSettings("JSON")));
    const Tokenizer* toml = b.own(std::make_unique<TomlLexer>(builtinLexerSettings("TOML")));
    const Tokenizer* hcl = b.own(std::make_unique<HclLexer>(builtinLexerSettings("HCL")));

    // White space, a brace, a star or a quote must follow, so "import{a}from'b'" matches while
    // "important = 1" and the call "import(x)" do not.
    Pattern importJs = b.pattern(R"(^import[\s{*'"])");
    // Spaces may follow the hash, as in "#  include". The "import" form is there for the
    // Objective-C extensions in the C++ row.
    Pattern importC = b.pattern(R"(^#\s*(include|import)\b)");
    Pattern importJava = b.pattern(R"(^import\s)");
    // "<ul>" and "<p>text" match. "<li>a</li>" does not: a "<" follows the first tag, and the
    // slash in "</li>" is not a name character. The second branch takes lines that end in an open
    // bracket.
    Pattern htmlIncrease = b.pattern(R"(<(\w[\w-]*)(\s[^>]*)?>[^<]*$|[\[({]\s*$)");
    Pattern htmlDecrease = b.pattern(R"(^\s*</)");

    {
        Language& l = b.add(row("Go", {".go"}, "\"'`", 4, b.generic("Go")));
        l.HardTabs = true;
        l.Imports = b.pattern(R"(^import\b)");
    }
    {
        Language& l =
            b.add(row("JavaScript", {".js", ".mjs", ".cjs", ".jsx"}, "\"'`", 2, javaScript));
        l.Interpreters = {"node", "nodejs"};
        l.WordChars = "$";
        l.Imports = importJs;
    }
    {
        Language& l =
            b.add(row("TypeScript", {".ts", ".mts", ".cts", ".tsx"}, "\"'`", 2, typeScript));
        l.Interpreters = {"deno", "ts-node", "tsx"};
        l.WordChars = "$";
        l.Imports = importJs;
    }
    {
        Language& l =
            b.add(row("JSON", {".json", ".jsonc", ".json5", ".webmanifest"}, "\"", 2, json));
        l.Filenames = {".babelrc", ".eslintrc", "tsconfig.json"};
    }
    {
        Language& l = b.add(
            hashComments(row("Python", {".py", ".pyi", ".pyw"}, "\"'", 4, b.generic("Python"))));
        l.Filenames = {"SConstruct", "SConscript"};
        l.Interpreters = {"python", "pypy"};
        // A block keyword must start the line and a colon must end it, apart from a comment: "def
        // f(x):  # note" matches, "if x: return" does not. The last branch takes lines such as "x
        // = [".
        l.IncreaseIndent = b.pattern(
            R"(^\s*(class|def|elif|else|except|finally|for|if|try|while|with|async|match|case)\b.*:\s*(#.*)?$|[\[({]\s*$)");
        l.Imports = b.pattern(R"(^(import|from)\s)");
    }
    {
        Language& l = b.add(row("Rust", {".rs"}, "\"", 4, b.generic("Rust")));
        // Visibility is optional and may have a scope, so "use a;", "pub(crate) use a::b;" and
        // "extern crate x;" all match.
        l.Imports = b.pattern(R"(^(pub(\([^)]*\))?\s+)?(use|extern\s+crate)\s)");
    }
    // add() returns the stored row, so a single override can be chained to the call.
    b.add(row("C", {".c", ".h"}, "\"'", 4, b.generic("C"))).Imports = importC;
    b.add(row("C++", {".cpp", ".cc", ".cxx", ".hpp", ".hh", ".hxx", ".ino", ".mm", ".m"}, "\"'", 4,
              b.generic("C++")))
        .Imports = importC;
    b.add(row("Java", {".java"}, "\"'", 4, b.generic("Java"))).Imports = importJava;
    {
        Language& l = b.add(row("Kotlin", {".kt", ".kts"}, "\"'", 4, b.generic("Kotlin")));
        l.Interpreters = {"kotlin"};
        l.Imports = importJava;
    }
    {
        Language& l = b.add(row("Scala", {".scala", ".sc", ".sbt"}, "\"'", 2, b.generic("Scala")));
        l.Interpreters = {"scala"};
        l.Imports = importJava;
    }
    {
        Language& l = b.add(row("Swift", {".swift"}, "\"", 4, b.generic("Swift")));
        l.Interpreters = {"swift"};
        // One attribute, with or without arguments, may come first, as in "@testable import Foo".
        l.Imports = b.pattern(R"(^(@\w+(\([^)]*\))?\s+)?import\s)");
    }
    {
        Language& l = b.add(row("Dart", {".dart"}, "\"'", 2, b.generic("Dart")));
        l.Interpreters = {"dart"};
        l.WordChars = "$";
        l.Imports = b.pattern(R"(^(import|export|part)\s)");
    }
    // Tells a using directive from a using statement. "using (var x = y)" fails at the
    // parenthesis, while "global using Foo = Bar.Baz;" matches through the alias part.
    b.add(row("C#", {".cs", ".csx"}, "\"'", 4, b.generic("C#"))).Imports =
        b.pattern(R"(^(global\s+)?using\s+(static\s+)?[\w.]+(\s*=\s*[^;]+)?;)");
    {
        Language& l =
            b.add(hashComments(row("Shell", {".sh", ".bash", ".zsh", ".fish", ".ksh", ".command"},
                                   "\"'`", 2, b.generic("Shell"))));
        l.Filenames = {".bashrc", ".zshrc", ".profile", ".bash_profile", "PKGBUILD", ".envrc"};
        l.Interpreters = {"sh", "bash", "zsh", "ksh", "dash", "ash", "fish"};
        // The keyword must end the line and start at a word boundary: "if x; then" matches, "done"
        // and "undo" do not.
        l.IncreaseIndent = b.pattern(R"((\bthen|\bdo|\{|\(|\belse)\s*$)");
        l.DecreaseIndent = b.pattern(R"(^\s*(fi|done|esac|else|elif|\}|\))\b)");
    }
    {
        Language& l =
            b.add(hashComments(row("YAML", {".yaml", ".yml"}, "\"'", 2, b.generic("YAML"))));
        l.Filenames = {".clang-format"};
        // A key with nothing but a comment after its colon matches, as does a lone "-"; "key:
        // value" does not.
        l.IncreaseIndent = b.pattern(R"(:\s*(#.*)?$|^\s*-\s*$)");
    }
    // The INI-like formats share the TOML lexer. The file names are needed because ".lock",
    // ".gitconfig" and ".npmrc" are not among the extensions.
    b.add(hashComments(row("TOML",
                           {".toml", ".ini", ".cfg", ".conf", ".properties", ".editorconfig"},
                           "\"'", 2, toml)))
        .Filenames = {"Cargo.lock", ".gitconfig", ".npmrc"};
    b.add(row("SQL", {".sql"}, "\"'", 2, b.generic("SQL"))).LineComment = "--";
    {
        // The extension is in lower case because lookup lowers the one in the path, so "x.R" is
        // found too.
        Language& l = b.add(hashComments(row("R", {".r"}, "\"'`", 2, b.generic("R"))));
        l.Filenames = {".Rprofile"};
        l.Interpreters = {"Rscript"};
        l.WordChars = ".";
        l.Imports = b.pattern(R"(^(library|require)\()");
    }
    {
        Language& l =
            b.add(hashComments(row("Ruby", {".rb", ".rake", ".gemspec", ".rbs"}, "\"'", 2, ruby)));
        l.Filenames = {"Gemfile", "Rakefile", "Podfile", "Fastfile"};
        l.Interpreters = {"ruby", "jruby", "truffleruby"};
        // The first branch is anchored to the start of the line, so a trailing modifier as in
        // "return if x" does not match. "foo.each do |x|" matches through the second branch, which
        // allows block parameters after "do".
        l.IncreaseIndent = b.pattern(
            R"(^\s*(class|module|def|if|unless|else|elsif|while|until|for|begin|rescue|ensure|case|when)\b|\bdo(\s*\|.*\|)?\s*$|[\[({]\s*$)");
        // All of these except "end" are in the increase pattern too: such a line closes one block
        // and opens the next.
        l.DecreaseIndent = b.pattern(R"(^\s*(end|else|elsif|rescue|ensure|when)\b)");
        l.Imports = b.pattern(R"(^require(_relative)?\b)");
    }
    {
        Language& l = b.add(row("Lua", {".lua"}, "\"'", 2, b.generic("Lua")));
        l.Interpreters = {"lua", "luajit"};
        l.LineComment = "--";
        l.BlockComment = {"--[[", "]]"};
        // The first branch also takes an inline function that ends the line, as in
        // "f(function(x)"; the second takes lines that begin with a function definition.
        l.IncreaseIndent = b.pattern(
            R"(\b(then|do|else|function\b.*\))\s*$|^\s*(local\s+)?function\b|[\[({]\s*$)");
        l.DecreaseIndent = b.pattern(R"(^\s*(end|else|elseif|until|\}|\)))");
        l.Imports = b.pattern(R"(^local\s+\w+\s*=\s*require\b)");
    }
    {
        Language& l = b.add(row("PHP", {".php"}, "\"'", 4, b.generic("PHP")));
        l.Interpreters = {"php"};
        l.Imports = b.pattern(R"(^(use|require|require_once|include|include_once)\s)");
    }
    {
        Language& l =
            b.add(row("CSS", {".css", ".scss", ".less", ".sass", ".pcss"}, "\"'", 2, css));
        l.LineComment = "";
        l.WordChars = "-";
        l.Imports = b.pattern(R"(^@(import|use|forward)\s)");
    }
    // Common start for HTML, ERB, Svelte and XML. It returns a value, so nothing enters the table
    // until add() takes it.
    auto markupRow = [&](std::string name, Strings extensions, const Tokenizer* tokenizer) {
        Language l = row(std::move(name), std::move(extensions), "\"'", 2, tokenizer);
        l.LineComment = "";
        l.BlockComment = {"<!--", "-->"};
        l.Brackets = markupBrackets();
        l.WordChars = "-";
        return l;
    };
    {
        Language& l = b.add(markupRow("HTML", {".html", ".htm", ".xhtml", ".vue"}, html));
        l.IncreaseIndent = htmlIncrease;
        l.DecreaseIndent = htmlDecrease;
    }
    {
        Language& l = b.add(markupRow("ERB", {".erb", ".rhtml", ".tt"}, erb));
        // The same compiled patterns as in the HTML row, so an edit to either one changes both
        // languages.
        l.IncreaseIndent = htmlIncrease;
        l.DecreaseIndent = htmlDecrease;
    }
    {
        Language& l = b.add(markupRow("Svelte", {".svelte"}, svelte));
        // Extends the HTML rule with block tags such as "{#if x}" and "{:else}". The decrease
        // pattern matches "{:else}" as well, since it ends one branch and starts another.
        l.IncreaseIndent =
            b.pattern(R"(<(\w[\w-]*)(\s[^>]*)?>[^<]*$|\{[#:][^}]*\}\s*$|[\[({]\s*$)");
        l.DecreaseIndent = b.pattern(R"(^\s*(</|\{[/:]))");
    }
    {
        Language& l = b.add(markupRow("XML",
                                      {".xml", ".svg", ".plist", ".xsd", ".xsl", ".rss", ".atom",
                                       ".csproj", ".storyboard", ".xib"},
                                      xml));
        // Replaces the four markup pairs: round, square and curly brackets are plain text in XML.
        l.Brackets = {{"<", ">", {}}};
        l.WordChars = "-:";
        // The name may contain a colon, so prefixed tags such as "<a:b x="1">" match.
        l.IncreaseIndent = b.pattern(R"(<(\w[\w:-]*)(\s[^>]*)?>[^<]*$)");
        l.DecreaseIndent = htmlDecrease;
    }
    {
        Language& l =
            b.add(row("Markdown", {".md", ".markdown", ".mdx", ".mkd"}, "`", 2, markdown));
        // For the bare names; "README.md" is found by its extension.
        l.Filenames = {"README", "CHANGELOG"};
        l.LineComment = "";
        l.BlockComment = {"<!--", "-->"};
    }
    {
        // Undoes the shared defaults. The empty quote string is not enough, because autoClose("")
        // still returns the three bracket pairs, so AutoClose is cleared as well.
        Language& l = b.add(row("Diff", {".diff", ".patch", ".rej"}, "", 4, diff));
        l.LineComment = "";
        l.BlockComment = {"", ""};
        l.Brackets = {};
        l.AutoClose = {};
    }
    b.add(hashComments(row("Dockerfile", {".dockerfile"}, "\"'", 4, b.generic("Dockerfile"))))
        .Filenames = {"Dockerfile", "Containerfile"};
    {
        Language& l =
            b.add(hashComments(row("Makefile", {".mk", ".mak"}, "\"'", 4, b.generic("Makefile"))));
        l.Filenames = {"Makefile", "makefile", "GNUmakefile"};
        l.Interpreters = {"make"};
        // By default make requires a tab before recipe lines, so indenting with spaces would break
        // them.
        l.HardTabs = true;
    }
    b.add(row("Protobuf", {".proto"}, "\"", 2, b.generic("Protobuf"))).Imports = importJava;
    b.add(hashComments(
        row("GraphQL", {".graphql", ".gql", ".graphqls"}, "\"", 2, b.generic("GraphQL"))));
    {
        Language& l = b.add(row("Zig", {".zig", ".zon"}, "\"'", 4, b.generic("Zig")));
        // Zig has no block comments.
        l.BlockComment = {"", ""};
        l.Imports = b.pattern(R"(^(pub\s+)?const\s+\w+\s*=\s*@import\()");
    }
    {
        Language& l = b.add(row("Nix", {".nix"}, "\"", 2, b.generic("Nix")));
        l.LineComment = "#";
        l.WordChars = "-";
    }
    {
        Language& l = b.add(row("Jinja", {".j2", ".jinja", ".jinja2"}, "\"'", 2, jinja));
        l.LineComment = "";
        l.BlockComment = {"{#", "#}"};
    }
    {
        Language& l = b.add(row("HCL", {".hcl", ".tf", ".tfvars"}, "\"", 2, hcl));
        l.LineComment = "#";
        l.WordChars = "-";
        l.IncreaseIndent = b.pattern(R"([\[({]\s*$)");
    }
    // A member is not moved implicitly on return, and the unique_ptrs make the table impossible to
    // copy.
    return std::move(b.table);
}

}  // namespace tolva::editor::detail
