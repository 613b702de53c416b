/*
 * Resolves paths, names and aliases to language records. Lookups scan the built-in table, which is
 * made on first use, and take the first match. A path whose language is a template is looked up
 * again without its last extension, and may get a combined record from a cache guarded by a mutex.
 * Records handed out are never freed, so their pointers can be kept and compared.
 */
#include "editor/syntax/languages.h"

#include <map>
#include <mutex>
#include <utility>

#include "editor/syntax/language_table.h"
#include "editor/syntax/template_lexer.h"
#include "platform/unicode/casing.h"
#include "platform/unicode/trim.h"

namespace tolva::editor {

namespace {

const detail::LanguageTable& table() {
    static std::once_flag once;
    // Never destroyed: other threads may still be tokenizing at exit.
    static detail::LanguageTable* built = nullptr;
    // Threads that arrive during the first call wait here, so `built` is set by the time any of
    // them reads it.
    std::call_once(once, [] { built = new detail::LanguageTable(detail::makeLanguages()); });
    return *built;
}

// The result may point into `scratch`, which must outlive it. Backslashes count as separators on
// all platforms and trailing ones are dropped, so "src\main.rs/" gives "main.rs".
std::string_view baseName(std::string_view path, std::string& scratch) {
    if (path.empty()) return ".";
    scratch.assign(path);
    for (char& c : scratch) {
        if (c == '\\') c = '/';
    }
    std::string_view p = scratch;
    while (!p.empty() && p.back() == '/')
        p.remove_suffix(1);
    if (p.empty()) return "/";
    size_t slash = p.rfind('/');
    return slash == std::string_view::npos ? p : p.substr(slash + 1);
}

// Template languages combined with an inner language, built once per pair.
class Combinations {
public:
    // Looks up and inserts under the lock but builds outside it. Two threads may therefore build
    // the same pair; emplace keeps the first entry and both get that pointer.
    const Language* loadOrStore(const Language* tmpl, const TemplateLexer* lexer,
                                const Language* inner) {
        Key key{tmpl, inner};
        {
            std::lock_guard lock(mu_);
            if (auto it = entries_.find(key); it != entries_.end())
                return it->second.language.get();
        }
        Entry made;
        // The copy keeps the tags and the code tokenizer; only the host changes. A null `inner`
        // gives a null host.
        auto combined = std::make_unique<TemplateLexer>(*lexer);
        combined->host = inner != nullptr ? inner->Tokenizer : nullptr;
        made.language = std::make_unique<Language>(*tmpl);
        made.language->Tokenizer = combined.get();
        made.tokenizer = std::move(combined);
        std::lock_guard lock(mu_);
        auto [it, inserted] = entries_.emplace(key, std::move(made));
        return it->second.language.get();
    }

private:
    using Key = std::pair<const Language*, const Language*>;
    // The language points to the tokenizer, so one entry owns both.
    struct Entry {
        std::unique_ptr<TemplateLexer> tokenizer;
        std::unique_ptr<Language> language;
    };
    std::mutex mu_;
    std::map<Key, Entry> entries_;
};

Combinations& combinations() {
    static auto* c = new Combinations;
    return *c;
}

const Language* templateIn(const Language* tmpl, const TemplateLexer* lexer,
                           const Language* inner) {
    return combinations().loadOrStore(tmpl, lexer, inner);
}

}  // namespace

const std::vector<const Language*>& Languages() {
    return table().list;
}

// File names are compared exactly and win over extensions. The extension starts at the last dot
// and ignores case, so ".editorconfig" is all extension.
const Language* languageForBase(std::string_view base) {
    const auto& list = Languages();
    for (const Language* l : list) {
        for (const auto& f : l->Filenames) {
            if (f == base) return l;
        }
    }
    size_t dot = base.rfind('.');
    if (dot == std::string_view::npos) return nullptr;
    std::string ext = platform::unicode::toLower(base.substr(dot));
    for (const Language* l : list) {
        for (const auto& e : l->Extensions) {
            if (e == ext) return l;
        }
    }
    return nullptr;
}

const Language* LanguageFor(std::string_view path) {
    std::string scratch;
    std::string_view base = baseName(path, scratch);
    const Language* lang = languageForBase(base);
    if (lang == nullptr) return nullptr;
    const auto* tmpl = dynamic_cast<const TemplateLexer*>(lang->Tokenizer);
    if (tmpl == nullptr) return lang;

    std::string_view innerName = base.substr(0, base.rfind('.'));
    const Language* inner = languageForBase(innerName);
    // "page.erb" says nothing about its host, so the row's default stands. "page.txt.erb" names an
    // unknown one and goes on with a null host.
    if (inner == nullptr && innerName.find('.') == std::string_view::npos) return lang;
    if (inner != nullptr && dynamic_cast<const TemplateLexer*>(inner->Tokenizer) != nullptr) {
        return lang;  // templates do not nest
    }
    const Tokenizer* host = inner != nullptr ? inner->Tokenizer : nullptr;
    // The row already has this host, as for "page.html.erb" or "x.txt.j2", so no copy is needed.
    if (host == tmpl->host) return lang;
    return templateIn(lang, tmpl, inner);
}

std::string_view languageAlias(std::string_view lowered) {
    static const std::map<std::string_view, std::string_view> aliases = {
        {"golang", "go"},      {"js", "javascript"},     {"mjs", "javascript"},
        {"cjs", "javascript"}, {"node", "javascript"},   {"ts", "typescript"},
        {"json5", "json"},     {"jsonc", "json"},        {"py", "python"},
        {"python3", "python"}, {"rs", "rust"},           {"cc", "c++"},
        {"cpp", "c++"},        {"cxx", "c++"},           {"objc", "c++"},
        {"objectivec", "c++"}, {"objective-c", "c++"},   {"kt", "kotlin"},
        {"cs", "c#"},          {"csharp", "c#"},         {"sh", "shell"},
        {"bash", "shell"},     {"zsh", "shell"},         {"fish", "shell"},
        {"console", "shell"},  {"shellscript", "shell"}, {"yml", "yaml"},
        {"ini", "toml"},       {"cfg", "toml"},          {"conf", "toml"},
        {"mysql", "sql"},      {"postgres", "sql"},      {"postgresql", "sql"},
        {"plsql", "sql"},      {"sqlite", "sql"},        {"rb", "ruby"},
        {"eruby", "erb"},      {"scss", "css"},          {"less", "css"},
        {"svg", "xml"},        {"plist", "xml"},         {"md", "markdown"},
        {"patch", "diff"},     {"udiff", "diff"},        {"docker", "dockerfile"},
        {"mk", "makefile"},    {"make", "makefile"},     {"proto", "protobuf"},
        {"terraform", "hcl"},
    };
    // Unknown text comes back as a view of the argument and is valid only as long as that is.
    auto it = aliases.find(lowered);
    return it == aliases.end() ? lowered : it->second;
}

const Language* LanguageNamed(std::string_view name) {
    std::string lowered = platform::unicode::toLower(platform::unicode::trimSpace(name));
    if (lowered.empty()) return nullptr;
    // May point into `lowered`, which has to live through the loop.
    std::string_view wanted = languageAlias(lowered);
    for (const Language* l : Languages()) {
        if (platform::unicode::toLower(l->Name) == wanted) return l;
        for (const auto& e : l->Extensions) {
            // Drops the dot, so "h" finds C through ".h".
            if (std::string_view(e).substr(1) == wanted) return l;
        }
    }
    return nullptr;
}

}  // namespace tolva::editor
