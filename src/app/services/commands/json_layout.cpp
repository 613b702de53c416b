/*
 * Checks JSON and rewrites it in a single pass, by a state machine whose state says what may come
 * next. Each turn of the loop in Walker::run skips white space, handles one token and appends it
 * to the output; the token helpers leave a flag that tells whether a container was opened or a
 * value finished, and the next state follows from that flag and the stack of open containers. The
 * first fault ends the pass and drops the output. quotedCharAt stands apart and spells the
 * offending character for a message.
 */
#include "app/services/commands/json_layout.h"

#include <fmt/format.h>

#include <vector>

#include "base/utf8.h"

namespace tolva::app {
namespace {

// What may come next. The states just after an opening bracket differ from those after a comma,
// because only the former admit a close: "[]" passes while "[1,]" fails at 3.
enum class Expect : uint8_t {
    value,
    firstValueOrClose,  // just after "["
    firstKeyOrClose,    // just after "{"
    key,
    colon,
    commaOrClose,
    end,
};

// Just the four white-space bytes of JSON; a no-break space, for one, counts as an invalid
// character.
bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isHex(char c) {
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// One walk over the text; `i` is the next byte to read.
class Walker {
public:
    // indent_ carries its own line break, so starting a line is one append. When minifying it
    // stays empty and unused.
    Walker(std::string_view text, const JsonLayout& how) : s_(text), how_(how) {
        if (!how.minify) {
            indent_ = "\n";
            indent_ += how.prefix;
        }
    }

    std::expected<std::string, JsonFault> run() {
        out_.reserve(s_.size() + s_.size() / 4);
        Expect expect = Expect::value;
        for (;;) {
            while (i_ < s_.size() && isSpace(s_[i_]))
                ++i_;
            if (i_ == s_.size()) {
                // Running out of text is fine only after a complete value; blank text therefore
                // counts as incomplete.
                if (expect == Expect::end) return std::move(out_);
                return fault(JsonFaultKind::incomplete, s_.size());
            }
            const char c = s_[i_];
            bool ok = true;
            switch (expect) {
                case Expect::end:
                    // Only white space may follow the value: "[1] x" fails at 4.
                    return fault(JsonFaultKind::invalid, i_);
                case Expect::firstValueOrClose:
                case Expect::firstKeyOrClose:
                    if (c == (expect == Expect::firstKeyOrClose ? '}' : ']')) {
                        // Closed before any line break is written, which keeps "{}" and "[]" on
                        // one line even with white space inside.
                        close(c, false);
                        break;
                    }
                    newline();
                    if (expect == Expect::firstKeyOrClose) {
                        if (c != '"') return fault(JsonFaultKind::invalid, i_);
                        // A key sets neither flag, so the colon state chosen here survives the end
                        // of the turn.
                        ok = string();
                        expect = Expect::colon;
                        break;
                    }
                    ok = value();
                    break;
                case Expect::value:
                    ok = value();
                    break;
                case Expect::key:
                    if (c != '"') return fault(JsonFaultKind::invalid, i_);
                    ok = string();
                    expect = Expect::colon;
                    break;
                case Expect::colon:
                    if (c != ':') return fault(JsonFaultKind::invalid, i_);
                    ++i_;
                    out_ += how_.minify ? ":" : ": ";
                    expect = Expect::value;
                    break;
                case Expect::commaOrClose:
                    if (c == ',') {
                        ++i_;
                        out_ += ',';
                        newline();
                        // The stack can't be empty here, since commaOrClose is entered only with a
                        // container open.
                        expect = stack_.back() == '{' ? Expect::key : Expect::value;
                    } else if (c == (stack_.back() == '{' ? '}' : ']')) {
                        close(c, true);
                    } else {
                        return fault(JsonFaultKind::invalid, i_);
                    }
                    break;
            }
            if (!ok) return std::unexpected(fault_);
            // Checked after each token, so the output may pass the limit by one token and its
            // indentation before the walk stops; exactly maxBytes is allowed.
            if (out_.size() > how_.maxBytes) return fault(JsonFaultKind::tooLarge, s_.size());
            // A successful value() or close() sets one of the two flags. A closed container counts
            // as a finished value of its parent, which is by now on top of the stack; an empty
            // stack means the outermost value is done.
            if (opened_) {
                expect = stack_.back() == '{' ? Expect::firstKeyOrClose : Expect::firstValueOrClose;
                opened_ = false;
            } else if (valueDone_) {
                expect = stack_.empty() ? Expect::end : Expect::commaOrClose;
                valueDone_ = false;
            }
        }
    }

private:
    // For run itself, which returns the result directly. The helpers use failed instead: it
    // records the fault and returns false, and run passes fault_ on.
    std::unexpected<JsonFault> fault(JsonFaultKind kind, size_t at) {
        fault_ = {kind, static_cast<int64_t>(at)};
        return std::unexpected(fault_);
    }
    bool failed(JsonFaultKind kind, size_t at) {
        fault_ = {kind, static_cast<int64_t>(at)};
        return false;
    }

    void newline() {
        if (!how_.minify) out_ += indent_;
    }

    // Closes the innermost container with `c` at i_; `filled` when it holds
    // an element (the close goes on a line of its own).
    void close(char c, bool filled) {
        ++i_;
        stack_.pop_back();
        // Takes off the unit added at the opening, before the line break, so that the bracket
        // lines up with the line that opened the container.
        if (!how_.minify) indent_.resize(indent_.size() - how_.unit.size());
        if (filled) newline();
        out_ += c;
        valueDone_ = true;
    }

    // Needs a byte at i_, which run has made sure of. A container is only opened here and its
    // elements are left to the loop, so depth costs stack_ entries, not calls.
    bool value() {
        const char c = s_[i_];
        switch (c) {
            case '{':
            case '[':
                ++i_;
                stack_.push_back(c);
                if (!how_.minify) indent_ += how_.unit;
                out_ += c;
                opened_ = true;
                return true;
            case '"':
                // For strings, literals and numbers the flag doubles as the result: false means
                // that fault_ has been set.
                valueDone_ = string();
                break;
            case 't':
                valueDone_ = literal("true");
                break;
            case 'f':
                valueDone_ = literal("false");
                break;
            case 'n':
                valueDone_ = literal("null");
                break;
            default:
                if (c != '-' && !isDigit(c)) return failed(JsonFaultKind::invalid, i_);
                valueDone_ = number();
                break;
        }
        return valueDone_;
    }

    // Compares byte by byte to place the fault: "tru" is incomplete at 3, "trux" invalid at 3.
    // What follows the word is left to the next state.
    bool literal(std::string_view word) {
        for (size_t k = 0; k < word.size(); ++k) {
            if (i_ + k == s_.size()) return failed(JsonFaultKind::incomplete, s_.size());
            if (s_[i_ + k] != word[k]) return failed(JsonFaultKind::invalid, i_ + k);
        }
        out_ += word;
        i_ += word.size();
        return true;
    }

    // Digits from j on; the offset after them.
    size_t digits(size_t j) const {
        while (j < s_.size() && isDigit(s_[j]))
            ++j;
        return j;
    }

    // At least one digit must come at j.
    bool someDigits(size_t& j) {
        if (j == s_.size()) return failed(JsonFaultKind::incomplete, s_.size());
        if (!isDigit(s_[j])) return failed(JsonFaultKind::invalid, j);
        j = digits(j);
        return true;
    }

    // Moves a local offset and advances i_ only once the whole number has passed.
    bool number() {
        size_t j = i_;
        if (s_[j] == '-') ++j;
        if (j < s_.size() && s_[j] == '0') {
            // A leading zero ends the integer part. In "01" the number is just "0", and the 1 is
            // then rejected at offset 1 as something after the value.
            ++j;
        } else if (!someDigits(j)) {
            return false;
        }
        if (j < s_.size() && s_[j] == '.') {
            ++j;
            // A point needs a digit after it, as does an exponent: "1.e5" fails at 2, on the e.
            if (!someDigits(j)) return false;
        }
        if (j < s_.size() && (s_[j] == 'e' || s_[j] == 'E')) {
            ++j;
            if (j < s_.size() && (s_[j] == '+' || s_[j] == '-')) ++j;
            if (!someDigits(j)) return false;
        }
        out_.append(s_.substr(i_, j - i_));
        i_ = j;
        return true;
    }

    // A string at i_ (its opening quote), copied whole.
    bool string() {
        const size_t n = s_.size();
        size_t j = i_ + 1;
        for (;;) {
            while (j < n) {
                const auto b = static_cast<unsigned char>(s_[j]);
                // Plain ASCII is skipped quickly; the loop stops at bytes that end the string,
                // start an escape, need decoding or are forbidden.
                if (b < 0x20 || b == '"' || b == '\\' || b >= 0x80) break;
                ++j;
            }
            if (j == n) return failed(JsonFaultKind::incomplete, n);
            const auto b = static_cast<unsigned char>(s_[j]);
            if (b == '"') break;
            if (b < 0x20) return failed(JsonFaultKind::invalid, j);
            if (b >= 0x80) {
                const utf8::Decoded d = utf8::decode(s_.substr(j));
                // The size tells a broken byte from a genuine U+FFFD in the text, which takes
                // three bytes and is accepted.
                if (d.rune == utf8::kRuneError && d.size == 1)
                    return failed(JsonFaultKind::invalid, j);
                j += static_cast<size_t>(d.size);
                continue;
            }
            // A backslash.
            if (++j == n) return failed(JsonFaultKind::incomplete, n);
            const char e = s_[j];
            if (e == 'u') {
                // Ends on the fourth hex digit, and the increment below steps past it. Surrogates
                // aren't paired up, so a lone one passes and is copied as written.
                for (int k = 0; k < 4; ++k) {
                    if (++j == n) return failed(JsonFaultKind::incomplete, n);
                    if (!isHex(s_[j])) return failed(JsonFaultKind::invalid, j);
                }
            } else if (std::string_view("\"\\/bfnrt").find(e) == std::string_view::npos) {
                return failed(JsonFaultKind::invalid, j);
            }
            ++j;
        }
        // Both quotes are included: j stands on the closing one.
        out_.append(s_.substr(i_, j + 1 - i_));
        i_ = j + 1;
        return true;
    }

    std::string_view s_;
    // Borrowed, like the text: a Walker must not outlive the layout it was given.
    const JsonLayout& how_;
    size_t i_ = 0;
    std::string out_;
    // "\n", the prefix and one unit per open container (indented only).
    std::string indent_;
    // The open containers, innermost last: '{' or '['.
    std::vector<char> stack_;
    // What the last step did: opened a container, or finished a value.
    bool opened_ = false;
    bool valueDone_ = false;
    JsonFault fault_;
};

}  // namespace

std::expected<std::string, JsonFault> layoutJson(std::string_view text, const JsonLayout& how) {
    // The Walker lives only for this expression, and the result owns its bytes, so the caller may
    // drop text and layout afterwards.
    return Walker(text, how).run();
}

std::string quotedCharAt(std::string_view text, int64_t at) {
    // An offset outside the text, such as its length, gives an empty string.
    if (at < 0 || at >= static_cast<int64_t>(text.size())) return {};
    const utf8::Decoded d = utf8::decode(text.substr(static_cast<size_t>(at)));
    const char32_t r = d.rune;
    // Here too a size of 1 marks a byte that can't be decoded; it is shown by its value, 0xff as
    // \xff.
    if (r == utf8::kRuneError && d.size == 1)
        return fmt::format("\\x{:02x}", static_cast<unsigned char>(text[static_cast<size_t>(at)]));
    switch (r) {
        case '"':
            return "\\\"";
        case '\\':
            return "\\\\";
        case '\n':
            return "\\n";
        case '\r':
            return "\\r";
        case '\t':
            return "\\t";
        case '\b':
            return "\\b";
        case '\f':
            return "\\f";
        default:
            break;
    }
    // Covers the remaining control characters, including DEL and the range 0x80 to 0x9f, so that
    // the message holds nothing invisible of that kind.
    if (r < 0x20 || (r >= 0x7f && r < 0xa0)) return fmt::format("\\u{:04x}", uint32_t(r));
    return utf8::encode(r);
}

}  // namespace tolva::app
