/*
 * Writes text as a double-quoted literal and reads such literals back. Reading takes one character
 * or escape at a time from the front of a view that shrinks as it goes, so what remains afterwards
 * tells the callers where the literal ended. One caller demands that nothing remains, the other
 * measures what was consumed. The escapes the writer produces are among those the reader accepts.
 */
#include "diff/quote.h"

#include <fmt/format.h>

#include "base/utf8.h"

namespace tolva::diff::detail {
namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads one character or escape of a literal closed by `quote` from the
// front of `s` into `out`; false on a malformed escape or a raw line break.
bool readChar(std::string_view& s, char quote, std::string& out) {
    // The caller must pass a non-empty view.
    const char c = s.front();
    if (c == '\n' || c == quote) return false;
    if (c != '\\') {
        // Raw text is copied by its decoded size, which keeps the bytes as they were.
        const utf8::Decoded d = utf8::decode(s);
        out.append(s.substr(0, static_cast<size_t>(d.size)));
        s.remove_prefix(static_cast<size_t>(d.size));
        return true;
    }
    if (s.size() < 2) return false;
    const char e = s[1];
    s.remove_prefix(2);
    switch (e) {
        case 'a':
            out += '\a';
            return true;
        case 'b':
            out += '\b';
            return true;
        case 'f':
            out += '\f';
            return true;
        case 'n':
            out += '\n';
            return true;
        case 'r':
            out += '\r';
            return true;
        case 't':
            out += '\t';
            return true;
        case 'v':
            out += '\v';
            return true;
        case '\\':
            out += '\\';
            return true;
        // Only the quote that closes the literal may be escaped: \' fails inside double quotes,
        // and \" inside single quotes.
        case '\'':
        case '"':
            if (e != quote) return false;
            out += e;
            return true;
        case 'x':
        case 'u':
        case 'U': {
            // Eight hexadecimal digits fill 32 bits exactly, so the value below cannot overflow.
            const size_t digits = e == 'x' ? 2 : e == 'u' ? 4 : 8;
            if (s.size() < digits) return false;
            uint32_t value = 0;
            for (size_t i = 0; i < digits; ++i) {
                const int h = hexValue(s[i]);
                if (h < 0) return false;
                value = value * 16 + static_cast<uint32_t>(h);
            }
            s.remove_prefix(digits);
            if (e == 'x') {
                out += static_cast<char>(value);
                return true;
            }
            // Surrogates are halves of UTF-16 pairs and not characters by themselves.
            if (value > utf8::kMaxRune || (value >= 0xD800 && value <= 0xDFFF)) return false;
            utf8::append(out, static_cast<char32_t>(value));
            return true;
        }
        default: {
            // An octal escape needs exactly three digits; the first is already in `e`, so two more
            // must follow.
            if (e < '0' || e > '7' || s.size() < 2) return false;
            uint32_t value = static_cast<uint32_t>(e - '0');
            for (size_t i = 0; i < 2; ++i) {
                if (s[i] < '0' || s[i] > '7') return false;
                value = value * 8 + static_cast<uint32_t>(s[i] - '0');
            }
            // Three octal digits reach 511, but a byte ends at 255: \377 passes and \400 fails.
            if (value > 255) return false;
            s.remove_prefix(2);
            out += static_cast<char>(value);
            return true;
        }
    }
}

// The value of the double- or single-quoted literal at the front of `s`, and
// what follows it.
std::optional<std::string> readQuoted(std::string_view& s, char quote) {
    // On failure `s` may already be partly consumed, so callers must not use what is left of it.
    if (s.empty() || s.front() != quote) return std::nullopt;
    s.remove_prefix(1);
    std::string out;
    while (!s.empty() && s.front() != quote) {
        if (!readChar(s, quote, out)) return std::nullopt;
    }
    // The text ran out before a closing quote.
    if (s.empty()) return std::nullopt;
    s.remove_prefix(1);
    return out;
}

}  // namespace

std::string quoted(std::string_view s) {
    std::string out = "\"";
    while (!s.empty()) {
        const utf8::Decoded d = utf8::decode(s);
        const auto byte = static_cast<unsigned char>(s.front());
        // The size tells an invalid byte from a real U+FFFD, which takes three bytes and is copied
        // as it is.
        if (d.rune == utf8::kRuneError && d.size == 1) {
            out += fmt::format("\\x{:02x}", byte);
        } else if (d.rune == '"' || d.rune == '\\') {
            out += '\\';
            out += static_cast<char>(d.rune);
        } else if (d.rune == '\n') {
            out += "\\n";
        } else if (d.rune == '\r') {
            out += "\\r";
        } else if (d.rune == '\t') {
            out += "\\t";
        } else if (d.rune < 0x20 || d.rune == 0x7F) {
            out += fmt::format("\\x{:02x}", byte);
        } else if (d.rune >= 0x80 && d.rune < 0xA0) {
            out += fmt::format("\\u{:04x}", static_cast<uint32_t>(d.rune));
        } else {
            out.append(s.substr(0, static_cast<size_t>(d.size)));
        }
        s.remove_prefix(static_cast<size_t>(d.size));
    }
    return out + "\"";
}

std::optional<std::string> unquoteLiteral(std::string_view s) {
    if (s.size() < 2) return std::nullopt;
    if (s.front() == '`') {
        if (s.back() != '`') return std::nullopt;
        const std::string_view body = s.substr(1, s.size() - 2);
        if (body.find('`') != std::string_view::npos) return std::nullopt;
        std::string out;
        for (char c : body) {
            // Carriage returns are dropped from a raw string; backslashes stay as they are.
            if (c != '\r') out += c;
        }
        return out;
    }
    if (s.front() != '"' && s.front() != '\'') return std::nullopt;
    const char quote = s.front();
    std::string_view rest = s;
    std::optional<std::string> value = readQuoted(rest, quote);
    // Text after the closing quote makes the whole input fail, as in "a"b.
    if (!value || !rest.empty()) return std::nullopt;
    // The first decoded character must span the whole value: 'ab' decodes to size 1 of 2 and
    // fails. The empty test comes first so that decoding has something to read.
    if (quote == '\'' &&
        (value->empty() || utf8::decode(*value).size != static_cast<int>(value->size()))) {
        return std::nullopt;
    }
    return value;
}

std::optional<size_t> quotedLength(std::string_view s) {
    std::string_view rest = s;
    if (!readQuoted(rest, '"')) return std::nullopt;
    // This counts the literal as written, escapes included: for "a\tb" followed by two more bytes
    // it is 8 - 2 = 6, though the value has three bytes.
    return s.size() - rest.size();
}

}  // namespace tolva::diff::detail
