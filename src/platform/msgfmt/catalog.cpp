/*
 * Looks up messages by locale and key and formats them, falling back from the requested locale to
 * the source language and at last to the key itself. load() and add() record each file unparsed
 * under its tag, and a language parses its bytes when a message is first sought in it. format()
 * turns the locale into an ordered list of candidate tags and tries each tag in the registered
 * catalogs, if there is a namespace, and then in its own. Candidate lists and texts formatted
 * without arguments are stored under one mutex and dropped when the registry's generation changes.
 * The languages themselves are not under that mutex, so adding must be over before other threads
 * format.
 */
#include "platform/msgfmt/catalog.h"

#include <fmt/format.h>
#include <unicode/plurrule.h>

#include <algorithm>
#include <mutex>
#include <nlohmann/json.hpp>
#include <shared_mutex>
#include <unordered_map>

#include "platform/msgfmt/compiled.h"
#include "platform/msgfmt/registry.h"
#include "platform/msgfmt/tags.h"

namespace tolva::platform::msgfmt {
namespace detail {

// Outside the anonymous namespace: the catalog's state, which the header
// names, holds these maps.
struct TextHash {
    using is_transparent = void;
    // With is_transparent and std::equal_to<> the maps can be searched by string_view without
    // building a string. This relies on a string and a view of the same characters having the same
    // hash, which the standard guarantees.
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

template <typename T>
using TextMap = std::unordered_map<std::string, T, TextHash, std::equal_to<>>;

namespace {

// Stores start afresh past this many entries.
constexpr std::size_t kMaxStored = 4095;

// Go's %q for the texts of tags.
std::string quoted(std::string_view s) {
    std::string out = "\"";
    // Unsigned, because where char is signed the bytes from 0x80 up would be negative and pass the
    // test for control characters. As it is, UTF-8 goes through unchanged and a newline becomes
    // \x0a.
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            (out += '\\') += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7f) {
            out += fmt::format("\\x{:02x}", c);
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

}  // namespace

// One language's file and, after the first find(), its compiled messages. The once_flag can be
// neither copied nor moved, which is why the catalog holds languages by pointer.
struct Language {
    std::string tag;
    std::string_view bytes;
    std::once_flag parsed;
    TextMap<Message> messages;
    std::unique_ptr<icu::PluralRules> plurals;

    const Message* find(std::string_view key) {
        // Threads that arrive during the parse wait for it. Afterwards the messages no longer
        // change, so they are read without a lock and the returned pointer lasts as long as the
        // language.
        std::call_once(parsed, [this] { parse(); });
        auto it = messages.find(key);
        return it == messages.end() ? nullptr : &it->second;
    }

    // A file that is not a JSON object holds no messages; a member that is not
    // a message text is left out. Neither is an error: lookups fall through.
    void parse() {
        // ICU calls do nothing when handed a failed status, so one check after both is enough. On
        // failure the rules stay null, and render() is passed that null.
        UErrorCode status = U_ZERO_ERROR;
        auto locale = icu::Locale::forLanguageTag(tag, status);
        plurals.reset(icu::PluralRules::forLocale(locale, status));
        if (U_FAILURE(status)) plurals.reset();

        // The last argument turns exceptions off: broken input gives a discarded value, which is
        // not an object.
        auto json = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
        if (!json.is_object()) return;
        for (const auto& [key, value] : json.items()) {
            if (key.starts_with('@') || !value.is_string()) continue;
            // A text that does not compile leaves its key absent, so format() goes on to the next
            // source or language instead of failing.
            if (auto m = compile(value.get_ref<const std::string&>())) {
                messages.emplace(key, std::move(*m));
            }
        }
    }
};

// What a locale resolves to: the tags to try, in order, and the number formats of the request.
struct Candidates {
    Candidates(std::vector<std::string> t, std::string_view numberLocale)
        : tags(std::move(t)), numbers(numberLocale) {}
    std::vector<std::string> tags;
    NumberFormats numbers;
};

struct CatalogState {
    std::string source;
    std::string ns;
    std::vector<std::unique_ptr<Language>> languages;  // source first, others sorted

    mutable std::shared_mutex mutex;  // guards what follows
    mutable std::uint64_t generation = 0;
    // Shared pointers, so that a thread still using a list keeps it when another thread clears the
    // map.
    mutable TextMap<std::shared_ptr<const Candidates>> candidates;
    mutable TextMap<TextMap<std::string>> results;  // locale → key → text
    // Counts the texts of all locales together, which the size of the outer map does not give.
    mutable std::size_t resultCount = 0;

    Language* language(std::string_view tag) const {
        for (const auto& l : languages) {
            if (l->tag == tag) return l.get();
        }
        return nullptr;
    }

    std::vector<std::string> tags() const {
        std::vector<std::string> out;
        for (const auto& l : languages)
            out.push_back(l->tag);
        return out;
    }

    // Drops the stores when the registered catalogs changed since they were filled.
    void catchUp(std::uint64_t now) const {
        {
            // The usual case, nothing changed, needs only the shared lock.
            std::shared_lock lock(mutex);
            if (generation == now) return;
        }
        std::unique_lock lock(mutex);
        // Another thread may have caught up between the two locks; without this second test its
        // fresh entries would be dropped again.
        if (generation == now) return;
        generation = now;
        candidates.clear();
        results.clear();
        resultCount = 0;
    }

    std::optional<std::string> storedResult(std::string_view locale, std::string_view key) const {
        std::shared_lock lock(mutex);
        auto byLocale = results.find(locale);
        if (byLocale == results.end()) return std::nullopt;
        auto it = byLocale->second.find(key);
        if (it == byLocale->second.end()) return std::nullopt;
        // Returns a copy made under the lock, since a later store() may clear the map.
        return it->second;
    }

    void store(std::string_view locale, std::string_view key, const std::string& text) const {
        std::unique_lock lock(mutex);
        if (resultCount >= kMaxStored) {
            results.clear();
            resultCount = 0;
        }
        // Looked up only after the possible clear above, which would invalidate the iterator.
        auto byLocale = results.find(locale);
        if (byLocale == results.end())
            byLocale = results.emplace(locale, TextMap<std::string>{}).first;
        // Two threads may format the same text at once; the second emplace inserts nothing and
        // must not be counted.
        if (byLocale->second.emplace(key, text).second) ++resultCount;
    }
};

namespace {

// One place a key is looked up: a catalog under a key.
struct Source {
    const CatalogState* catalog;
    std::string key;
};

// The request and its parents, then the best match among each source's
// languages with its parents, then the source language; each tag once.
std::shared_ptr<const Candidates> makeCandidates(std::string_view locale,
                                                 const std::vector<Source>& sources,
                                                 const std::string& sourceLanguage) {
    std::vector<std::string> tags;
    auto addAll = [&tags](const std::vector<std::string>& more) {
        for (const auto& t : more) {
            if (std::ranges::find(tags, t) == tags.end()) tags.push_back(t);
        }
    };
    auto request = tagAndParents(locale);
    addAll(request);
    // A locale that yields no tags has nothing to match, and only the source language remains.
    if (!request.empty()) {
        for (const auto& s : sources) {
            if (auto best = bestMatch(request.front(), s.catalog->tags())) {
                addAll(tagAndParents(*best));
            }
        }
    }
    addAll({sourceLanguage});
    // Numbers follow the request even when the text comes from another language; the empty locale
    // takes the source language's formats.
    return std::make_shared<const Candidates>(std::move(tags),
                                              locale.empty() ? sourceLanguage : locale);
}

}  // namespace
}  // namespace detail

using detail::CatalogState;

// These members are defined here because unique_ptr needs the complete CatalogState to destroy it,
// and the header only declares it.
Catalog::Catalog() : state_(std::make_unique<CatalogState>()) {}
Catalog::Catalog(Catalog&&) noexcept = default;
Catalog& Catalog::operator=(Catalog&&) noexcept = default;
Catalog::~Catalog() = default;

Result<Catalog> Catalog::load(std::span<const File> files, std::string_view source,
                              std::string_view ns) {
    auto canonical = canonicalTag(source);
    // The source must already be in canonical form, because it is compared with file tags
    // character by character.
    if (!canonical || *canonical != source) {
        return fail(
            fmt::format("i18n: the source language {} is not a language", detail::quoted(source)));
    }
    Catalog catalog;
    // Set before any add(), whose sorting puts this tag first.
    catalog.state_->source = std::string(source);
    catalog.state_->ns = std::string(ns);
    for (const auto& file : files) {
        if (!file.name.ends_with(".json")) continue;
        if (auto added = catalog.add(file); !added) return std::unexpected(added.error());
    }
    // Only the file's presence is checked. Its contents are not parsed yet, so broken JSON is no
    // load error.
    if (!catalog.state_->language(source)) {
        return fail(fmt::format(
            "i18n: the catalog has no {}.json, the messages of its source language", source));
    }
    return catalog;
}

Result<void> Catalog::add(const File& file) {
    auto& s = *state_;
    std::string_view tag = file.name;
    if (tag.ends_with(".json")) tag.remove_suffix(5);
    auto canonical = canonicalTag(tag);
    if (!canonical || *canonical != tag) {
        return fail(
            fmt::format("i18n: {} is not named after a BCP 47 tag, as en.json or "
                        "zh-Hant.json",
                        file.name));
    }
    if (detail::isPseudoLocale(tag)) {
        return fail(fmt::format(
            "i18n: {}: the pseudo locales come from the source language and have no files",
            file.name));
    }
    if (s.language(tag)) return fail(fmt::format("i18n: the catalog has {} already", tag));

    auto language = std::make_unique<detail::Language>();
    language->tag = std::string(tag);
    language->bytes = file.bytes;
    s.languages.push_back(std::move(language));
    // With source "en", the tags zh-Hans, de and en become en, de, zh-Hans.
    std::ranges::stable_sort(s.languages, [&s](const auto& a, const auto& b) {
        const bool aSource = a->tag == s.source, bSource = b->tag == s.source;
        if (aSource != bSource) return aSource;
        return a->tag < b->tag;
    });
    std::unique_lock lock(s.mutex);
    // Stored lists and texts were worked out without the new language and could hide it.
    s.candidates.clear();
    s.results.clear();
    s.resultCount = 0;
    return {};
}

std::vector<std::string> Catalog::languages() const {
    return state_->tags();
}

const std::string& Catalog::source() const {
    return state_->source;
}

std::string Catalog::format(std::string_view locale, std::string_view key, Args args) const {
    const auto& s = *state_;
    s.catchUp(registrationGeneration());
    // The store is keyed by locale and key alone, so only texts that depend on no arguments may go
    // in.
    if (args.empty()) {
        if (auto stored = s.storedResult(locale, key)) return std::move(*stored);
    }

    // Registered catalogs stay alive through `registered` while they are consulted.
    std::vector<std::shared_ptr<const Catalog>> registered;
    std::vector<detail::Source> sources;
    if (!s.ns.empty()) {
        registered = registeredCatalogs();
        const auto prefixed = fmt::format("{}.{}", s.ns, key);
        for (const auto& c : registered) {
            // A catalog that is itself registered is not consulted a second time under the
            // prefixed key.
            if (c.get() != this) sources.push_back({c->state_.get(), prefixed});
        }
    }
    sources.push_back({&s, std::string(key)});

    std::shared_ptr<const detail::Candidates> candidates;
    {
        std::shared_lock lock(s.mutex);
        if (auto it = s.candidates.find(locale); it != s.candidates.end()) candidates = it->second;
    }
    if (!candidates) {
        // Built without holding the lock, so two threads may both do it; the map keeps the first
        // and each uses its own. Keying by locale alone works because the same catalogs are
        // consulted for each key until the registry changes.
        candidates = detail::makeCandidates(locale, sources, s.source);
        std::unique_lock lock(s.mutex);
        if (s.candidates.size() >= detail::kMaxStored) s.candidates.clear();
        s.candidates.emplace(locale, candidates);
    }

    auto result = [&]() -> std::string {
        // Language comes before source: a catalog's own Chinese message beats a registered English
        // one when Chinese is the earlier candidate.
        for (const auto& tag : candidates->tags) {
            for (const auto& source : sources) {
                auto* language = source.catalog->language(tag);
                const auto* message = language ? language->find(source.key) : nullptr;
                if (message) {
                    // The plural rules belong to the language the message was found in, while the
                    // number formats are those of the request.
                    return detail::render(*message, args, language->plurals.get(),
                                          candidates->numbers);
                }
            }
        }
        return std::string(key);
    }();
    // The key returned for a missing message is stored as well, which spares the next request the
    // whole search.
    if (args.empty()) s.store(locale, key, result);
    return result;
}

}  // namespace tolva::platform::msgfmt
