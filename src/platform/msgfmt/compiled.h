#pragma once

#include <unicode/numberformatter.h>
#include <unicode/plurrule.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "platform/msgfmt/message.h"

// A message parsed once by ICU's MessagePattern and kept as a small tree that
// formats without touching the pattern again.
namespace tolva::platform::msgfmt::detail {

struct Case;

struct Segment {
    enum class Kind { Text, Simple, Number, Plural, Pound };
    Kind kind = Kind::Text;
    std::string text;         // Text: the literal; Simple, Number, Plural: the argument name
    std::string skeleton;     // Number: the number skeleton, "" for the default format
    std::vector<Case> cases;  // Plural
};

using Message = std::vector<Segment>;

struct Case {
    std::optional<double> exact;  // "=N"
    std::string keyword;          // "one", "other", … when not exact
    Message body;
};

Result<Message> compile(std::string_view pattern);

// Integer formatters of one locale, made on first use per skeleton and shared by threads.
class NumberFormats {
public:
    explicit NumberFormats(std::string_view locale);
    std::string format(std::int64_t value, std::string_view skeleton) const;

private:
    icu::Locale locale_;
    mutable std::mutex mutex_;
    mutable std::map<std::string, icu::number::LocalizedNumberFormatter, std::less<>> formats_;
};

// Formats `message`; plural cases follow `plurals` (none: always "other").
std::string render(const Message& message, Args args, const icu::PluralRules* plurals,
                   const NumberFormats& numbers);

}  // namespace tolva::platform::msgfmt::detail
