/*
 * Turns an ICU-syntax message into a tree of segments and prints that tree for a set of arguments.
 * compile counts brace depth, lets MessagePattern split the pattern into parts, and has Compiler
 * walk those parts by index, recursing into plural cases. The tree owns its strings, so the
 * pattern can go once compile returns. render walks the tree through Renderer and takes integer
 * text from NumberFormats, which keeps one formatter per skeleton behind a mutex. placeholders
 * compiles too, but only gathers argument names and their uses.
 */
#include "platform/msgfmt/compiled.h"

#include <unicode/messagepattern.h>
#include <unicode/unistr.h>

#include <algorithm>

namespace tolva::platform::msgfmt::detail {
namespace {

using icu::MessagePattern;

// ICU's parser recurses once per nested argument; patterns nested deeper than
// any message needs are refused before it sees them.
constexpr int kMaxBraceDepth = 16;

// Counts brace characters: sixteen open at once pass, the seventeenth returns true. A '}' at depth
// 0 is skipped so that the count does not go negative.
bool nestedTooDeep(std::string_view pattern) {
    int depth = 0;
    for (char c : pattern) {
        if (c == '{' && ++depth > kMaxBraceDepth) return true;
        if (c == '}' && depth > 0) --depth;
    }
    return false;
}

std::string utf8(const icu::UnicodeString& s) {
    std::string out;
    s.toUTF8String(out);
    return out;
}

// Joins text to a preceding Text segment, so a literal that ICU splits around a dropped apostrophe
// still becomes one segment. Empty pieces are skipped, which lets message call this at each part
// without checking.
void appendText(Message& out, std::string text) {
    if (text.empty()) return;
    if (!out.empty() && out.back().kind == Segment::Kind::Text) {
        out.back().text += text;
        return;
    }
    out.push_back(
        Segment{.kind = Segment::Kind::Text, .text = std::move(text), .skeleton = {}, .cases = {}});
}

class Compiler {
public:
    explicit Compiler(const MessagePattern& pattern)
        : mp_(pattern), text_(pattern.getPatternString()) {}

    // Compiles the message whose MSG_START part is at `start`.
    Result<Message> message(int start) {
        Message out;
        // prev is where uncopied text begins. In "a{x}b" it starts at 0, "a" is copied when the
        // part for "{" is met, and after the argument prev moves past "}", so "b" is copied at
        // MSG_LIMIT.
        int prev = mp_.getPart(start).getLimit();
        for (int i = start + 1;; ++i) {
            const auto& part = mp_.getPart(i);
            appendText(out, utf8(text_.tempSubStringBetween(prev, part.getIndex())));
            const auto type = part.getType();
            if (type == UMSGPAT_PART_TYPE_MSG_LIMIT) return out;
            prev = part.getLimit();
            // SKIP_SYNTAX drops quoting apostrophes; INSERT_CHAR only serves to
            // rewrite a pattern, so formatting ignores both, as ICU does.
            if (type == UMSGPAT_PART_TYPE_REPLACE_NUMBER) {
                out.push_back(
                    Segment{.kind = Segment::Kind::Pound, .text = {}, .skeleton = {}, .cases = {}});
            } else if (type == UMSGPAT_PART_TYPE_ARG_START) {
                const int limit = mp_.getLimitPartIndex(i);
                auto segment = argument(i, limit);
                if (!segment) return std::unexpected(segment.error());
                out.push_back(std::move(*segment));
                prev = mp_.getPart(limit).getLimit();
                // The loop's ++i then steps to the part after ARG_LIMIT; argument has already
                // dealt with the parts between, nested messages included.
                i = limit;
            }
        }
    }

private:
    Result<Segment> argument(int start, int limit) {
        Segment seg;
        seg.text = utf8(mp_.getSubstring(mp_.getPart(start + 1)));
        switch (mp_.getPart(start).getArgType()) {
            case UMSGPAT_ARG_TYPE_NONE:
                seg.kind = Segment::Kind::Simple;
                return seg;
            case UMSGPAT_ARG_TYPE_SIMPLE:
                // A simple argument has its type part at start + 2. A plural has no such part, so
                // there the same index is already its first selector or an offset.
                return number(std::move(seg), start + 2, limit);
            case UMSGPAT_ARG_TYPE_PLURAL:
                return plural(std::move(seg), start + 2, limit);
            default:
                return fail("only plain, number and plural arguments are supported");
        }
    }

    Result<Segment> number(Segment seg, int typePart, int limit) {
        if (utf8(mp_.getSubstring(mp_.getPart(typePart))) != "number") {
            return fail("only the number type is supported");
        }
        seg.kind = Segment::Kind::Number;
        // No style part before ARG_LIMIT means plain "{n, number}", and the skeleton stays empty.
        if (typePart + 1 >= limit) return seg;
        auto style = mp_.getSubstring(mp_.getPart(typePart + 1)).trim();
        if (!style.startsWith(u"::")) return fail("a number style must be a skeleton");
        auto skeleton = style.tempSubString(2).trim();
        UErrorCode status = U_ZERO_ERROR;
        // Built only to check the skeleton, so a bad one is refused at compile time. For
        // "::group-off" the stored skeleton is "group-off".
        icu::number::NumberFormatter::forSkeleton(skeleton, status);
        if (U_FAILURE(status)) return fail("the number skeleton does not parse");
        seg.skeleton = utf8(skeleton);
        return seg;
    }

    Result<Segment> plural(Segment seg, int first, int limit) {
        seg.kind = Segment::Kind::Plural;
        int i = first;
        if (i < limit && mp_.getPart(i).getType() != UMSGPAT_PART_TYPE_ARG_SELECTOR) {
            return fail("plural offsets are not supported");
        }
        // Each round reads a selector, the number of an "=N" case if there is one, and a nested
        // message. With "one {#} other {#}" starting at part 3, the first body spans parts 4 to 6,
        // so i becomes 7, the "other" selector.
        while (i < limit) {
            Case c;
            const auto& selector = mp_.getPart(i++);
            if (icu::MessagePattern::Part::hasNumericValue(mp_.getPart(i).getType())) {
                c.exact = mp_.getNumericValue(mp_.getPart(i++));
            } else {
                c.keyword = utf8(mp_.getSubstring(selector));
            }
            auto body = message(i);
            if (!body) return std::unexpected(body.error());
            c.body = std::move(*body);
            seg.cases.push_back(std::move(c));
            i = mp_.getLimitPartIndex(i) + 1;
        }
        return seg;
    }

    // Both are references, and text_ refers to the string inside the pattern, so the
    // MessagePattern has to outlive the Compiler.
    const MessagePattern& mp_;
    const icu::UnicodeString& text_;
};

// An exact case beats a keyword case wherever it stands: for 1 with "one {a} =1 {b} other {c}" the
// first loop returns "=1". Failing that, the keyword from the plural rules is tried, and "other"
// serves when that keyword has no case. A missing or text argument goes straight to "other".
const Case* choose(const Segment& plural, const Value* value, const icu::PluralRules* plurals) {
    const auto* n = value ? std::get_if<std::int64_t>(value) : nullptr;
    const Case* other = nullptr;
    if (n) {
        for (const auto& c : plural.cases) {
            if (c.exact && *c.exact == static_cast<double>(*n)) return &c;
        }
    }
    std::string keyword = "other";
    if (n && plurals) keyword = utf8(plurals->select(static_cast<double>(*n)));
    for (const auto& c : plural.cases) {
        if (c.exact) continue;
        if (c.keyword == keyword) return &c;
        if (c.keyword == "other") other = &c;
    }
    return other;
}

const Value* find(Args args, std::string_view name) {
    for (const auto& a : args) {
        if (a.name == name) return &a.value;
    }
    return nullptr;
}

struct Renderer {
    Args args;
    const icu::PluralRules* plurals;
    const NumberFormats& numbers;

    // `pound` is the value "#" prints: the innermost plural's argument.
    void run(const Message& message, const Value* pound, std::string& out) const {
        for (const auto& seg : message) {
            switch (seg.kind) {
                case Segment::Kind::Text:
                    out += seg.text;
                    break;
                case Segment::Kind::Pound:
                    value(pound, "", out);
                    break;
                case Segment::Kind::Simple:
                case Segment::Kind::Number:
                    value(find(args, seg.text), seg.skeleton, out);
                    break;
                case Segment::Kind::Plural: {
                    const auto* v = find(args, seg.text);
                    // The body gets this plural's own value for "#" in place of the outer one. A
                    // missing argument still renders its "other" case, with "#" printing nothing.
                    if (const auto* c = choose(seg, v, plurals)) run(c->body, v, out);
                    break;
                }
            }
        }
    }

    // A missing argument prints nothing; text prints as itself.
    void value(const Value* v, std::string_view skeleton, std::string& out) const {
        if (!v) return;
        if (const auto* text = std::get_if<std::string_view>(v)) {
            out += *text;
        } else {
            out += numbers.format(std::get<std::int64_t>(*v), skeleton);
        }
    }
};

// Adds a name before descending into its cases, so a plural's argument precedes those inside it. A
// repeated name only gains a bit: one used as plural and as plain ends with 4 | 1 = 5.
void collect(const Message& message, std::vector<Placeholder>& out) {
    for (const auto& seg : message) {
        unsigned use = 0;
        if (seg.kind == Segment::Kind::Simple) use = kSimple;
        if (seg.kind == Segment::Kind::Number) use = kNumber;
        if (seg.kind == Segment::Kind::Plural) use = kPlural;
        if (use == 0) continue;
        auto it = std::ranges::find(out, seg.text, &Placeholder::name);
        if (it == out.end()) {
            out.push_back(Placeholder{seg.text, use});
        } else {
            it->uses |= use;
        }
        // The recursion may grow out and invalidate the iterator, so it must not be used after
        // this point.
        for (const auto& c : seg.cases)
            collect(c.body, out);
    }
}

}  // namespace

Result<Message> compile(std::string_view pattern) {
    if (nestedTooDeep(pattern)) return fail("the message nests too deep");
    UErrorCode status = U_ZERO_ERROR;
    UParseError where;
    MessagePattern mp(icu::UnicodeString::fromUTF8(pattern), &where, status);
    if (U_FAILURE(status))
        return fail(std::string("the message does not parse: ") + u_errorName(status));
    return Compiler(mp).message(0);
}

NumberFormats::NumberFormats(std::string_view locale) {
    UErrorCode status = U_ZERO_ERROR;
    locale_ = icu::Locale::forLanguageTag(locale, status);
    if (U_FAILURE(status)) locale_ = icu::Locale::getRoot();
}

std::string NumberFormats::format(std::int64_t value, std::string_view skeleton) const {
    const icu::number::LocalizedNumberFormatter* formatter = nullptr;
    {
        // The lock covers only lookup and insertion. Map nodes do not move and nothing here erases
        // them, so the pointer stays good after the unlock and formatting does not hold up other
        // threads.
        std::lock_guard lock(mutex_);
        auto it = formats_.find(skeleton);
        if (it == formats_.end()) {
            UErrorCode status = U_ZERO_ERROR;
            auto unlocalized = skeleton.empty()
                                   ? icu::number::NumberFormatter::with()
                                   : icu::number::NumberFormatter::forSkeleton(
                                         icu::UnicodeString::fromUTF8(skeleton), status);
            // The default formatter is then stored under the failed skeleton's key, so the parse
            // is not repeated.
            if (U_FAILURE(status)) unlocalized = icu::number::NumberFormatter::with();
            it = formats_.emplace(std::string(skeleton), unlocalized.locale(locale_)).first;
        }
        formatter = &it->second;
    }
    UErrorCode status = U_ZERO_ERROR;
    auto text = formatter->formatInt(value, status).toString(status);
    if (U_FAILURE(status)) return std::to_string(value);
    return utf8(text);
}

std::string render(const Message& message, Args args, const icu::PluralRules* plurals,
                   const NumberFormats& numbers) {
    std::string out;
    Renderer{args, plurals, numbers}.run(message, nullptr, out);
    return out;
}

}  // namespace tolva::platform::msgfmt::detail

namespace tolva::platform::msgfmt {

Result<std::vector<Placeholder>> placeholders(std::string_view pattern) {
    auto message = detail::compile(pattern);
    if (!message) return std::unexpected(message.error());
    std::vector<Placeholder> out;
    detail::collect(*message, out);
    return out;
}

}  // namespace tolva::platform::msgfmt
