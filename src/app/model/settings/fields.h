#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/model/settings/settings.h"

// What the reader and the writer share: one row per key in file order, each
// with its decoding and its writing, over a small value tree of one member.
namespace tolva::app::detail {

// One member's value as read. Containers nested deeper than the reader keeps
// are `deep`: no key takes them, so their contents do not matter.
struct JsonValue {
    enum class Kind : uint8_t { null, boolean, integer, natural, real, string, list, object, deep };
    Kind kind = Kind::null;
    bool boolean = false;
    int64_t integer = 0;
    uint64_t natural = 0;
    double real = 0;
    // A string's bytes, or a real number's text as written.
    std::string text;
    // List elements, or object member values beside their `keys`.
    std::vector<JsonValue> items;
    std::vector<std::string> keys;

    bool number() const {
        return kind == Kind::integer || kind == Kind::natural || kind == Kind::real;
    }
};

// Builds the text of a file: one tab per level, ": " after a key, "," and a
// newline between entries, "[]" and "{}" when empty. A float that is not
// finite or a string that is not UTF-8 spoils the result (`ok` false).
class JsonWriter {
public:
    void key(std::string_view name);
    void string(std::string_view text);
    void boolean(bool b);
    void integer(int64_t n);
    void real(float f);
    void beginList();
    void endList() { end(']'); }
    void beginObject();
    void endObject() { end('}'); }

    bool ok() const { return ok_; }
    std::string& text() { return out_; }

private:
    // Starts an entry of the open container (not after a key).
    void entry();
    // Writes `text` quoted and escaped.
    void quoted(std::string_view text);
    // Closes the innermost container with `bracket`.
    void end(char bracket);

    std::string out_;
    // Entries written so far in each open container.
    std::vector<int> counts_;
    bool afterKey_ = false;
    bool ok_ = true;
};

// One key of the file.
struct SettingsField {
    std::string_view key;
    // Stores a member's value in its field; an error text when the value has
    // the wrong type. Null leaves the field as it is.
    std::optional<std::string> (*read)(Settings& s, const JsonValue& v);
    // Writes the field's value.
    void (*write)(const Settings& s, JsonWriter& w);
    // Whether the key is written; none: always.
    bool (*written)(const Settings& s) = nullptr;
};

// Every key, in the order the file lists them.
std::span<const SettingsField> settingsFields();

// The field a key names: the one spelled exactly so, else the first equal to
// it under simple case folding; none for an unknown key. `fields` is a table
// of such rows (a member object's keys use their own).
template <typename Row>
const Row* fieldNamed(std::span<const Row> fields, std::string_view key);

// Whether `key` equals the ASCII `name` under simple case folding.
bool foldEqual(std::string_view key, std::string_view name);

template <typename Row>
const Row* fieldNamed(std::span<const Row> fields, std::string_view key) {
    for (const auto& f : fields) {
        if (f.key == key) return &f;
    }
    for (const auto& f : fields) {
        if (foldEqual(key, f.key)) return &f;
    }
    return nullptr;
}

}  // namespace tolva::app::detail
