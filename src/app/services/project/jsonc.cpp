/*
 * Turns JSON with comments into strict JSON text and works on that text without building a
 * document tree. Stripping comes first, then the check; the span functions rely on text that
 * passed it and return offsets into the very text they were given. The writers at the end produce
 * a quoted string or a re-indented value. Strings are skipped or copied as a unit through one
 * shared scan, which keeps brackets, commas and slashes inside them from being read as syntax.
 */
#include "app/services/project/jsonc.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "base/nul_byte.h"
#include "base/utf8.h"

namespace tolva::app::project {

namespace {

using nlohmann::json;

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

size_t skipSpace(std::string_view s, size_t i) {
    while (i < s.size() && isSpace(s[i]))
        i++;
    return i;
}

// The index after the string whose opening quote is at `i`.
size_t stringEnd(std::string_view s, size_t i) {
    for (i++; i < s.size(); i++) {
        // Skips the escaped byte, so the quote in \" does not end the string, while in \\" the
        // second backslash is used up and the quote does.
        if (s[i] == '\\') {
            i++;
        } else if (s[i] == '"') {
            return i + 1;
        }
    }
    // An unclosed string ends at the text's end, even when a final backslash has pushed `i` past
    // it.
    return s.size();
}

// Copies the string starting at `i` to `out`; returns the index after it.
size_t copyString(std::string_view s, size_t i, std::string& out) {
    const size_t end = stringEnd(s, i);
    out.append(s.substr(i, end - i));
    return end;
}

std::string dropComments(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        if (s[i] == '"') {
            i = copyString(s, i, out);
        } else if (s.substr(i, 2) == "//") {
            const size_t nl = s.find('\n', i);
            // Stops at the newline and leaves it in the output, so later lines keep their line
            // numbers.
            i = nl == std::string_view::npos ? s.size() : nl;
        } else if (s.substr(i, 2) == "/*") {
            const size_t close = s.find("*/", i + 2);
            i = close == std::string_view::npos ? s.size() : close + 2;
            out += ' ';
        } else {
            out += s[i++];
        }
    }
    return out;
}

std::string dropTrailingCommas(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        if (s[i] == '"') {
            i = copyString(s, i, out);
            continue;
        }
        if (s[i] == ',') {
            const size_t next = skipSpace(s, i + 1);
            // Drops one comma directly before a closing bracket. "[1,,]" becomes "[1,]", which the
            // strict parser still refuses.
            if (next < s.size() && (s[next] == '}' || s[next] == ']')) {
                i++;
                continue;
            }
        }
        out += s[i++];
    }
    return out;
}

// Accepts every value; keeps the parser's text of the first error.
struct Checker {
    std::string error;
    bool null() { return true; }
    bool boolean(bool) { return true; }
    bool number_integer(json::number_integer_t) { return true; }
    bool number_unsigned(json::number_unsigned_t) { return true; }
    bool number_float(json::number_float_t, const json::string_t&) { return true; }
    bool string(json::string_t&) { return true; }
    bool binary(json::binary_t&) { return true; }
    bool start_object(std::size_t) { return true; }
    bool key(json::string_t&) { return true; }
    bool end_object() { return true; }
    bool start_array(std::size_t) { return true; }
    bool end_array() { return true; }
    // Returning false stops the parse; the text is saved because sax_parse itself reports just a
    // bool.
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) {
        error = ex.what();
        return false;
    }
};

// Appends a newline and `depth` tabs.
void newline(std::string& out, int depth) {
    out += '\n';
    // Unbalanced closing brackets can drive the depth below zero, which would turn into a huge
    // size_t without the clamp.
    out.append(size_t(std::max(depth, 0)), '\t');
}

// Copies the string at `i` escaping what the writer always escapes; returns
// the index after it.
size_t relayString(std::string_view s, size_t i, std::string& out) {
    const size_t end = stringEnd(s, i);
    for (size_t k = i; k < end; k++) {
        const char c = s[k];
        if (c == '\\' && k + 1 < end) {
            out += s.substr(k, 2);
            k++;
        } else if (c == '<') {
            out += "\\u003c";
        } else if (c == '>') {
            out += "\\u003e";
        } else if (c == '&') {
            out += "\\u0026";
        } else if (s.substr(k, 3) == "\xE2\x80\xA8" || s.substr(k, 3) == "\xE2\x80\xA9") {
            out += s[k + 2] == '\xA8' ? "\\u2028" : "\\u2029";
            k += 2;
        } else {
            out += c;
        }
    }
    return end;
}

}  // namespace

std::string projStripJSONC(std::string_view bytes) {
    if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
    return dropTrailingCommas(dropComments(bytes));
}

Result<void> checkJSON(std::string_view text) {
    // Tested first because nlohmann's lexer takes a NUL byte between tokens as the end of input
    // and would not read what follows.
    if (auto nul = nulByteError(text)) return fail(*nul);
    Checker checker;
    bool ok = false;
    // Syntax errors arrive through Checker::parse_error; the catch turns anything thrown into an
    // ordinary failure as well.
    try {
        ok = json::sax_parse(text, &checker);
    } catch (const std::exception& e) {
        return fail(e.what());
    }
    if (!ok) return fail(checker.error.empty() ? "invalid JSON" : checker.error);
    return {};
}

Span valueAt(std::string_view text, size_t at) {
    size_t i = skipSpace(text, at);
    const size_t begin = i;
    // At the end of the text the result is an empty span, not an error.
    if (i >= text.size()) return {begin, begin};
    if (text[i] == '"') return {begin, stringEnd(text, i)};
    if (text[i] == '{' || text[i] == '[') {
        size_t depth = 0;
        while (i < text.size()) {
            const char c = text[i];
            if (c == '"') {
                i = stringEnd(text, i);
                continue;
            }
            if (c == '{' || c == '[') depth++;
            // Kinds of bracket are not compared, which is why the text must be valid. In
            // [1,{"a":"]"}],2 the depth goes 1, 2, 1, 0 and the span is {0, 13}; the quoted
            // bracket is skipped with its string. The first character is an opener, so `depth` is
            // at least 1 before each decrement.
            if ((c == '}' || c == ']') && --depth == 0) return {begin, i + 1};
            i++;
        }
        return {begin, text.size()};
    }
    // Numbers and literals have no closing mark, so they run up to white space, a comma or a
    // closing bracket. Starting on one of the latter gives an empty span.
    while (i < text.size() && !isSpace(text[i]) && text[i] != ',' && text[i] != '}' &&
           text[i] != ']')
        i++;
    return {begin, i};
}

std::vector<RawMember> objectMembers(std::string_view text, Span object) {
    std::vector<RawMember> out;
    if (object.end <= object.begin || text[object.begin] != '{') return out;
    size_t i = skipSpace(text, object.begin + 1);
    while (i < object.end && text[i] == '"') {
        // For {"a": 1} the key span is {1, 4}, quotes included, and the value span is {6, 7}.
        const Span key = valueAt(text, i);
        i = skipSpace(text, key.end);
        if (i >= object.end || text[i] != ':') break;
        const Span value = valueAt(text, i + 1);
        auto name = decodeString(text.substr(key.begin, key.end - key.begin));
        // A key that does not decode is kept with an empty name, so its value span still appears
        // in the result.
        out.push_back({name ? std::move(*name) : std::string(), value});
        i = skipSpace(text, value.end);
        if (i < object.end && text[i] == ',') i = skipSpace(text, i + 1);
    }
    return out;
}

std::vector<Span> arrayElements(std::string_view text, Span array) {
    std::vector<Span> out;
    if (array.end <= array.begin || text[array.begin] != '[') return out;
    size_t i = skipSpace(text, array.begin + 1);
    while (i + 1 < array.end && text[i] != ']') {
        const Span value = valueAt(text, i);
        // An empty span makes no progress: at a stray "}" the loop would otherwise append forever.
        if (value.end == value.begin) break;
        out.push_back(value);
        i = skipSpace(text, value.end);
        if (i < array.end && text[i] == ',') i = skipSpace(text, i + 1);
    }
    return out;
}

Result<std::string> decodeString(std::string_view raw) {
    if (!raw.starts_with('"')) return fail("not a JSON string");
    // With exceptions off, bad input yields a discarded value, which is not a string either, so
    // the single test below covers both cases.
    auto value = json::parse(raw, nullptr, /*allow_exceptions=*/false);
    if (!value.is_string()) return fail("not a JSON string");
    return value.get<std::string>();
}

std::string quoteJSON(std::string_view s) {
    std::string out = "\"";
    size_t i = 0;
    while (i < s.size()) {
        const auto [rune, size] = utf8::decode(s.substr(i));
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // The size separates a bad byte from a genuine U+FFFD in the input, which takes three
        // bytes and is copied as it stands.
        if (rune == utf8::kRuneError && size == 1) {
            out += "\\ufffd";
        } else if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c == '<' || c == '>' || c == '&' || rune == 0x2028 ||
                   rune == 0x2029) {
            out += fmt::format("\\u{:04x}", unsigned(rune));
        } else {
            out.append(s.substr(i, size_t(size)));
        }
        i += size_t(size);
    }
    return out + "\"";
}

// The opening bracket is written without indentation, at whatever column the caller has reached.
// With depth 0, {"a":[1]} puts "a" after one tab, 1 after two, "]" after one and "}" at the
// margin.
std::string relayJSON(std::string_view raw, int depth) {
    std::string out;
    out.reserve(raw.size());
    size_t i = 0;
    while (i < raw.size()) {
        const char c = raw[i];
        if (isSpace(c)) {
            i++;
        } else if (c == '"') {
            i = relayString(raw, i, out);
        } else if (c == '{' || c == '[') {
            out += c;
            const size_t next = skipSpace(raw, i + 1);
            // Looks ahead so that an empty container is finished here and `depth` stays unchanged.
            if (next < raw.size() && (raw[next] == '}' || raw[next] == ']')) {
                out += raw[next];
                i = next + 1;
            } else {
                newline(out, ++depth);
                i++;
            }
        } else if (c == '}' || c == ']') {
            // Lowered before the line break, so the bracket lines up with the line that opened it.
            newline(out, --depth);
            out += c;
            i++;
        } else if (c == ',') {
            out += ',';
            newline(out, depth);
            i++;
        } else if (c == ':') {
            out += ": ";
            i++;
        } else {
            // Numbers and literals pass byte by byte, so 1.0 or 1e5 keeps its spelling.
            out += c;
            i++;
        }
    }
    return out;
}

}  // namespace tolva::app::project
