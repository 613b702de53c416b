/*
 * Holds the process-wide list of catalogs, a counter of registrations and the hook that names the
 * interface locale. Registration takes the lock exclusively, readers copy the list under a shared
 * lock, and the counter and hook are atomics outside it. Language lookup builds on such a copy, so
 * a catalog's languages are read without the registry's lock held.
 */
#include "platform/msgfmt/registry.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <shared_mutex>

#include "platform/msgfmt/tags.h"

namespace tolva::platform::msgfmt {
namespace {

struct Registry {
    std::shared_mutex mutex;
    std::vector<std::shared_ptr<const Catalog>> catalogs;
    std::atomic<std::uint64_t> generation{0};
    std::atomic<std::shared_ptr<const LocaleHook>> hook;
};

Registry& registry() {
    static Registry r;
    return r;
}

}  // namespace

void registerCatalog(std::shared_ptr<const Catalog> catalog) {
    auto& r = registry();
    {
        std::unique_lock lock(r.mutex);
        r.catalogs.push_back(std::move(catalog));
    }
    // Raised after the push, so a reader who sees the new number also finds the new catalog.
    r.generation.fetch_add(1);
}

std::vector<std::shared_ptr<const Catalog>> registeredCatalogs() {
    auto& r = registry();
    std::shared_lock lock(r.mutex);
    return r.catalogs;
}

std::uint64_t registrationGeneration() {
    return registry().generation.load();
}

std::vector<std::string> registeredLanguages() {
    std::vector<std::string> out;
    for (const auto& catalog : registeredCatalogs()) {
        for (auto& tag : catalog->languages()) {
            if (std::ranges::find(out, tag) == out.end()) out.push_back(std::move(tag));
        }
    }
    return out;
}

std::string resolveLocale(std::span<const std::string> preferred) {
    const auto languages = registeredLanguages();
    for (const auto& tag : preferred) {
        if (auto best = bestMatch(tag, languages)) return *best;
    }
    return languages.empty() ? std::string() : languages.front();
}

void setLocaleHook(LocaleHook hook) {
    registry().hook.store(hook ? std::make_shared<const LocaleHook>(std::move(hook)) : nullptr);
}

std::string currentLocale() {
    // This copy keeps the hook alive during the call even if setLocaleHook replaces it meanwhile.
    const auto hook = registry().hook.load();
    return hook ? (*hook)() : std::string();
}

}  // namespace tolva::platform::msgfmt
