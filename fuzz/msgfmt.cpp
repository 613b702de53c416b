// The message-format parser: any pattern is parsed or refused with a reason,
// and one that compiles formats with arguments of every kind it names.

#include <unicode/plurrule.h>

#include <memory>
#include <string>
#include <vector>

#include "fuzz/harness.h"
#include "fuzz/input.h"
#include "platform/msgfmt/compiled.h"
#include "platform/msgfmt/message.h"

using namespace tolva::platform::msgfmt;

void fuzzOne(std::span<const uint8_t> data) {
    static const detail::NumberFormats numbers("en");
    static const std::unique_ptr<icu::PluralRules> plurals = [] {
        UErrorCode status = U_ZERO_ERROR;
        return std::unique_ptr<icu::PluralRules>(
            icu::PluralRules::forLocale(icu::Locale("en"), status));
    }();
    tolva::fuzz::Input in(data);
    const int64_t number = static_cast<int64_t>(in.u64());
    const std::string_view pattern = in.rest();

    auto names = placeholders(pattern);
    if (!names) TOLVA_FUZZ_CHECK(!names.error().message.empty());
    auto message = detail::compile(pattern);
    if (!message) {
        TOLVA_FUZZ_CHECK(!message.error().message.empty());
        return;
    }
    if (!names) return;
    std::vector<Arg> args;
    for (const Placeholder& p : *names) {
        // Numbers where a placeholder counts, text where it is only shown.
        if (p.uses & (kNumber | kPlural)) {
            args.push_back({p.name, number});
        } else {
            args.push_back({p.name, std::string_view("text")});
        }
    }
    (void)detail::render(*message, args, plurals.get(), numbers);
    (void)detail::render(*message, {}, nullptr, numbers);
}
