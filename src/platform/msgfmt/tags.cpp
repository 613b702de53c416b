/*
 * Canonicalises language tags, matches a reader's tag against supported ones, and lists a tag's
 * parents. canonicalTag and bestMatch go through parse, so both refuse a tag with no language;
 * tagAndParents and isPseudoLocale work on the text alone. Failures come back as an empty optional
 * or list.
 */
#include "platform/msgfmt/tags.h"

#include <unicode/localematcher.h>
#include <unicode/locid.h>

#include <array>

namespace tolva::platform::msgfmt {
namespace {

std::optional<icu::Locale> parse(std::string_view tag) {
    if (tag.empty()) return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    auto locale = icu::Locale::forLanguageTag(tag, status);
    // A private-use tag such as "x-private" parses but has no language, so the last check is what
    // refuses it.
    if (U_FAILURE(status) || locale.isBogus() || *locale.getLanguage() == '\0') {
        return std::nullopt;
    }
    return locale;
}

}  // namespace

std::optional<std::string> canonicalTag(std::string_view tag) {
    auto locale = parse(tag);
    if (!locale) return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    auto out = locale->toLanguageTag<std::string>(status);
    if (U_FAILURE(status)) return std::nullopt;
    return out;
}

std::optional<std::string> bestMatch(std::string_view desired,
                                     const std::vector<std::string>& supported) {
    auto want = parse(desired);
    if (!want) return std::nullopt;
    std::vector<icu::Locale> locales;
    std::vector<const std::string*> names;
    // locales and names grow together, so the matcher's index leads back to the caller's spelling
    // even when tags were skipped: with {"not a tag", "en"}, index 0 is "en".
    for (const auto& tag : supported) {
        if (auto l = parse(tag)) {
            locales.push_back(*l);
            names.push_back(&tag);
        }
    }
    if (locales.empty()) return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    // Without a default locale a distant reader gets a negative index, not the first supported
    // tag.
    auto matcher = icu::LocaleMatcher::Builder()
                       .setSupportedLocales(locales.begin(), locales.end())
                       .setNoDefaultLocale()
                       .build(status);
    if (U_FAILURE(status)) return std::nullopt;
    auto result = matcher.getBestMatchResult(*want, status);
    const int index = result.getSupportedIndex();
    if (U_FAILURE(status) || index < 0 || index >= static_cast<int>(names.size())) {
        return std::nullopt;
    }
    return *names[static_cast<std::size_t>(index)];
}

namespace detail {

std::vector<std::string> tagAndParents(std::string_view tag) {
    std::vector<std::string_view> subtags;
    while (!tag.empty()) {
        const auto dash = tag.find('-');
        auto subtag = tag.substr(0, dash);
        // Stops at a one-letter subtag, and also at an empty one, as in "en--US", which gives just
        // "en".
        if (subtag.size() <= 1) break;
        subtags.push_back(subtag);
        tag = dash == std::string_view::npos ? std::string_view{} : tag.substr(dash + 1);
    }
    std::vector<std::string> out;
    for (auto n = subtags.size(); n > 0; --n) {
        std::string t(subtags[0]);
        for (std::size_t i = 1; i < n; ++i)
            (t += '-') += subtags[i];
        out.push_back(std::move(t));
    }
    return out;
}

bool isPseudoLocale(std::string_view tag) {
    constexpr std::array<std::string_view, 2> kPseudo = {"en-XA", "ar-XB"};
    for (auto p : kPseudo) {
        if (p == tag) return true;
    }
    return false;
}

}  // namespace detail
}  // namespace tolva::platform::msgfmt
