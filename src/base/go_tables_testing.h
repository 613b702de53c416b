#pragma once

#include <cstdint>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

// Reads the case tables of Go's own tests as data: Debian's golang source
// package installs them, and tests of the URL parser and the path cleaners
// are held to their rows. Only the literals such tables use are read:
// strings (interpreted and raw, joined with "+"), words (numbers, true,
// false, nil, names), calls such as User("x"), and composites with or without
// a type, whose elements may be keyed.
namespace tolva::testing {

// Where Debian's golang-1.19-src puts the standard library's sources.
inline constexpr const char* kGoSourceRoot = "/usr/share/go-1.19/src";

struct GoValue {
    enum class Kind { string, word, call, composite };
    Kind kind = Kind::word;
    // The string's value, the word, the called name or the composite's type.
    std::string text = {};
    // A call's arguments or a composite's elements.
    std::vector<GoValue> items = {};
    // An element's key ("Scheme" of Scheme: "http"); empty when unkeyed.
    std::string key = {};

    // The keyed element `name`, if any.
    const GoValue* field(std::string_view name) const {
        for (const auto& item : items)
            if (item.key == name) return &item;
        return nullptr;
    }
};

namespace detail {

class GoReader {
public:
    explicit GoReader(std::string_view source) : s_(source) {}

    size_t at() const { return at_; }
    void seek(size_t at) { at_ = at; }

    // Skips blanks and comments.
    void skip() {
        for (;;) {
            while (at_ < s_.size() && (s_[at_] == ' ' || s_[at_] == '\t' || s_[at_] == '\n' ||
                                       s_[at_] == '\r' || s_[at_] == ';'))
                at_++;
            if (s_.substr(at_, 2) == "//") {
                at_ = std::min(s_.find('\n', at_), s_.size());
            } else if (s_.substr(at_, 2) == "/*") {
                const size_t end = s_.find("*/", at_ + 2);
                at_ = end == std::string_view::npos ? s_.size() : end + 2;
            } else {
                return;
            }
        }
    }

    bool eat(char c) {
        skip();
        if (at_ < s_.size() && s_[at_] == c) {
            at_++;
            return true;
        }
        return false;
    }

    char peek() {
        skip();
        return at_ < s_.size() ? s_[at_] : '\0';
    }

    // A name, number or dotted name ("filepath.Separator", "0x1f").
    std::string word() {
        skip();
        const size_t start = at_;
        while (at_ < s_.size() && (isWordByte(s_[at_]) || s_[at_] == '.'))
            at_++;
        return std::string(s_.substr(start, at_ - start));
    }

    // Skips one balanced (), [] or {} group starting here.
    void skipGroup() {
        int depth = 0;
        do {
            skip();
            if (at_ >= s_.size()) return;
            const char c = s_[at_];
            if (c == '"' || c == '`' || c == '\'') {
                stringLiteral();
                continue;
            }
            if (c == '(' || c == '[' || c == '{') depth++;
            if (c == ')' || c == ']' || c == '}') depth--;
            at_++;
        } while (depth > 0);
    }

    // One value: a string, a word or call, or a composite.
    std::optional<GoValue> value() {
        const char c = peek();
        if (c == '"' || c == '`' || c == '\'') {
            GoValue v{GoValue::Kind::string};
            v.text = stringLiteral();
            while (peek() == '+') {
                at_++;
                if (peek() != '"' && peek() != '`') return std::nullopt;
                v.text += stringLiteral();
            }
            return v;
        }
        if (c == '{') return composite("");
        eat('&');
        if (peek() == '[') {
            // A slice type: "[]string{...}".
            skipGroup();
        }
        std::string name = word();
        if (name.empty()) return std::nullopt;
        if (name == "struct") {
            skipGroup();
            return composite(name);
        }
        if (peek() == '{') return composite(name);
        if (peek() == '(') {
            at_++;
            GoValue call{GoValue::Kind::call, name};
            while (!eat(')')) {
                auto arg = value();
                if (!arg) return std::nullopt;
                call.items.push_back(std::move(*arg));
                eat(',');
            }
            return call;
        }
        return GoValue{GoValue::Kind::word, name};
    }

    // A composite's elements, from its "{".
    std::optional<GoValue> composite(std::string type) {
        if (!eat('{')) return std::nullopt;
        GoValue v{GoValue::Kind::composite, std::move(type)};
        while (!eat('}')) {
            const size_t before = at_;
            std::string key;
            if (isWordByte(peek())) {
                key = word();
                if (!eat(':')) {
                    key.clear();
                    at_ = before;
                }
            }
            auto item = value();
            if (!item) return std::nullopt;
            item->key = std::move(key);
            v.items.push_back(std::move(*item));
            eat(',');
        }
        return v;
    }

private:
    static bool isWordByte(char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_' || c == '-';
    }

    static int hexValue(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    static void appendUtf8(std::string& out, uint32_t cp) {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | cp >> 6);
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | cp >> 12);
            out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | cp >> 18);
            out += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
            out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }

    // An interpreted "...", a rune '...' or a raw `...` literal, its value.
    std::string stringLiteral() {
        skip();
        const char quote = s_[at_++];
        std::string out;
        if (quote == '`') {
            const size_t end = std::min(s_.find('`', at_), s_.size());
            for (char c : s_.substr(at_, end - at_))
                if (c != '\r') out += c;
            at_ = end + 1;
            return out;
        }
        while (at_ < s_.size() && s_[at_] != quote) {
            char c = s_[at_++];
            if (c != '\\' || at_ >= s_.size()) {
                out += c;
                continue;
            }
            c = s_[at_++];
            auto hexDigits = [&](int n) {
                uint32_t v = 0;
                for (int i = 0; i < n && at_ < s_.size(); i++)
                    v = v * 16 + static_cast<uint32_t>(std::max(0, hexValue(s_[at_++])));
                return v;
            };
            switch (c) {
                case 'a':
                    out += '\a';
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'n':
                    out += '\n';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'v':
                    out += '\v';
                    break;
                case 'x':
                    out += static_cast<char>(hexDigits(2));
                    break;
                case 'u':
                    appendUtf8(out, hexDigits(4));
                    break;
                case 'U':
                    appendUtf8(out, hexDigits(8));
                    break;
                default:
                    if (c >= '0' && c <= '7') {
                        uint32_t v = static_cast<uint32_t>(c - '0');
                        for (int i = 0; i < 2 && at_ < s_.size(); i++)
                            v = v * 8 + static_cast<uint32_t>(s_[at_++] - '0');
                        out += static_cast<char>(v);
                    } else {
                        out += c;  // \\ \" \'
                    }
            }
        }
        at_++;
        return out;
    }

    std::string_view s_;
    size_t at_ = 0;
};

}  // namespace detail

// The text of the file at `path`; none when it cannot be read.
inline std::optional<std::string> readGoSource(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The rows of the slice literal that follows the first `anchor` in `source`
// ("var wincleantests = []PathTest{", or "func TestParseErrors(" for a
// table declared inside a test): each row's elements. Empty when the anchor
// or a readable literal is missing.
inline std::vector<GoValue> goTable(std::string_view source, std::string_view anchor) {
    const size_t found = source.find(anchor);
    if (found == std::string_view::npos) return {};
    detail::GoReader reader(source);
    // To the "[]" of the slice type, then past its element type.
    size_t at = source.find("[]", found);
    if (at == std::string_view::npos) return {};
    reader.seek(at + 2);
    if (reader.word() == "struct") reader.skipGroup();
    auto table = reader.composite("");
    if (!table) return {};
    return std::move(table->items);
}

}  // namespace tolva::testing
