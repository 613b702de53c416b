/*
 * Maps each settings key to the functions that decode and write it. A reader looks a key up in the
 * table and calls the row's read function, which checks the value's kind and stores it in the
 * record; an empty result means success, a filled one carries the error text. The writer walks the
 * same table in order, asking a row's optional predicate first. Most read functions treat null as
 * "leave the field alone", and the list readers fill a local list first, so a failing element
 * leaves the field as it was.
 */
#include "app/model/settings/fields.h"

#include <fmt/format.h>

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <type_traits>
#include <utility>

#include "base/utf8.h"
#include "platform/unicode/casing.h"

namespace tolva::app::detail {

namespace {

using Kind = JsonValue::Kind;
using Failure = std::optional<std::string>;

// The words fit the front of the sentence built by `wrongType`: a number given to a boolean key
// reads "a number where true or false belongs". The kind `deep` does not say whether it was a list
// or an object, so its name covers both.
const char* kindName(const JsonValue& v) {
    switch (v.kind) {
        case Kind::null:
            return "null";
        case Kind::boolean:
            return "a boolean";
        case Kind::integer:
        case Kind::natural:
        case Kind::real:
            return "a number";
        case Kind::string:
            return "a string";
        case Kind::list:
        case Kind::deep:
            return "a list or object";
        case Kind::object:
            return "an object";
    }
    return "a value";
}

Failure wrongType(const JsonValue& v, std::string_view wanted) {
    return fmt::format("{} where {} belongs", kindName(v), wanted);
}

// --- reading values ---

Failure readText(const JsonValue& v, std::string& out) {
    // Null counts as a wrong type here, so callers that accept null test for it before calling.
    if (v.kind != Kind::string) return wrongType(v, "a string");
    out = v.text;
    return {};
}

Failure readTexts(const JsonValue& v, std::vector<std::string>& out) {
    if (v.kind != Kind::list) return wrongType(v, "a list of strings");
    std::vector<std::string> texts;
    texts.reserve(v.items.size());
    for (const auto& item : v.items) {
        // A null element is an error, unlike null for the whole key: ["a", null] fails with "null
        // where a string belongs".
        if (item.kind != Kind::string) return wrongType(item, "a string");
        texts.push_back(item.text);
    }
    // Reached only when all elements passed, so `out` holds either its old list or the complete
    // new one.
    out = std::move(texts);
    return {};
}

// A number as a 32-bit float, rounded once from its text; too large for a
// float fails.
Failure readFloat(const JsonValue& v, float& out) {
    switch (v.kind) {
        case Kind::integer:
            // Integers past 2^24 may not fit a float exactly: 16777217 becomes 16777216 under the
            // usual rounding. That is accepted, not reported.
            out = static_cast<float>(v.integer);
            return {};
        case Kind::natural:
            out = static_cast<float>(v.natural);
            return {};
        case Kind::real: {
            // The library puts the C locale's decimal point into the text it
            // hands over; JSON's is always ".".
            std::string text = v.text;
            // Whatever is not a digit, an exponent letter or a sign must be the decimal point, so
            // "13,5" becomes "13.5". `std::from_chars` ignores the locale and would otherwise stop
            // at the comma.
            for (char& c : text) {
                if ((c < '0' || c > '9') && c != 'e' && c != 'E' && c != '+' && c != '-') c = '.';
            }
            float f = 0;
            const char* end = text.data() + text.size();
            const auto [at, ec] = std::from_chars(text.data(), end, f);
            // Both tests are needed: a parse that stops early still reports success, but its value
            // would lack the rest of the text.
            if (ec == std::errc() && at == end) {
                out = f;
                return {};
            }
            // The same error code covers overflow and underflow, and the double tells them apart.
            // 1e39 is at least 1 and fails; 1e-50 is below 1 and goes on to be stored as 0.
            if (ec == std::errc::result_out_of_range && std::fabs(v.real) >= 1)
                return fmt::format("the number {} is too large", text);
            // Underflow rounds to zero or a subnormal.
            out = static_cast<float>(v.real);
            return {};
        }
        default:
            return wrongType(v, "a number");
    }
}

// An integer literal within 64 bits.
Failure readInteger(const JsonValue& v, int64_t& out) {
    if (v.kind == Kind::integer) {
        out = v.integer;
        return {};
    }
    // The bound is compared as unsigned, before the cast, so 2^63 is turned away instead of
    // wrapping to a negative number.
    if (v.kind == Kind::natural && v.natural <= uint64_t(std::numeric_limits<int64_t>::max())) {
        out = int64_t(v.natural);
        return {};
    }
    // A value of kind `real` ends here even when its fraction is zero, as does a natural above
    // 2^63 - 1. Nothing is rounded or clamped, unlike in `columnOf`.
    if (v.number()) return "a number where an integer belongs";
    return wrongType(v, "an integer");
}

// A number as a column, the fraction dropped, held within `int64_t`.
int64_t columnOf(const JsonValue& v) {
    constexpr auto lo = std::numeric_limits<int64_t>::min();
    constexpr auto hi = std::numeric_limits<int64_t>::max();
    // Integers are returned without passing through a double, which could not hold those past 2^53
    // exactly.
    if (v.kind == Kind::integer) return v.integer;
    if (v.kind == Kind::natural) return v.natural > uint64_t(hi) ? hi : int64_t(v.natural);
    // Truncation goes toward zero: 80.9 gives 80 and -3.7 gives -3. A value that is not a number
    // would give 0, but `readRulers` tests for that before calling.
    const double d = v.kind == Kind::real ? std::trunc(v.real) : 0;
    // NaN fails both range comparisons below and would reach the integer cast, where its result is
    // undefined.
    if (std::isnan(d)) return 0;
    // 2^63 is exact as a double; anything at or past it is out of range.
    return d <= -0x1p63 ? lo : d >= 0x1p63 ? hi : static_cast<int64_t>(d);
}

// The member pointer is a template argument, so each field gets a function of its own whose
// address fits the plain function pointer of a table row. The same holds for the other field
// templates.
template <auto Member>
Failure readStringField(Settings& s, const JsonValue& v) {
    if (v.kind == Kind::null) return {};
    return readText(v, s.*Member);
}

template <auto Member>
Failure readBoolField(Settings& s, const JsonValue& v) {
    if (v.kind == Kind::null) return {};
    // There is no conversion to a boolean here: 0, 1 and "true" are all refused.
    if (v.kind != Kind::boolean) return wrongType(v, "true or false");
    s.*Member = v.boolean;
    return {};
}

// Serves the float fields without a range check; sizes of 0 or below are stored as they come and
// left to `migrate`.
template <auto Member>
Failure readFloatField(Settings& s, const JsonValue& v) {
    if (v.kind == Kind::null) return {};
    return readFloat(v, s.*Member);
}

template <auto Member>
Failure readIntField(Settings& s, const JsonValue& v) {
    if (v.kind == Kind::null) return {};
    return readInteger(v, s.*Member);
}

// A list of strings, or one present (an empty list included).
template <auto Member>
Failure readTextsField(Settings& s, const JsonValue& v) {
    if (v.kind == Kind::null) return {};
    // The member may be an optional, so the list is read into a plain vector and then assigned.
    // That makes an optional present even for [], while null returns earlier and leaves it as it
    // was.
    std::vector<std::string> texts;
    if (auto bad = readTexts(v, texts)) return bad;
    s.*Member = std::move(texts);
    return {};
}

// A list; numbers are columns, a non-empty list gives its first element
// when that is a number, anything else is skipped.
Failure readRulers(Settings& s, const JsonValue& v) {
    if (v.kind == Kind::null) return {};
    if (v.kind != Kind::list) return wrongType(v, "a list of columns");
    std::vector<int64_t> columns;
    for (const auto& item : v.items) {
        // For example, [80, [100, "x"], "a", []] yields the columns 80 and 100. The kind must be
        // tested before the first element is looked at, and emptiness before `front`.
        if (item.number())
            columns.push_back(columnOf(item));
        else if (item.kind == Kind::list && !item.items.empty() && item.items.front().number())
            columns.push_back(columnOf(item.items.front()));
    }
    // The new columns replace the old ones even when all elements were skipped, so ["a"] leaves no
    // rulers.
    s.Rulers = std::move(columns);
    return {};
}

// A single name stands for a list of one.
Failure readWhiteSpace(Settings& s, const JsonValue& v) {
    if (v.kind == Kind::null) return {};
    if (v.kind == Kind::string) {
        s.DrawWhiteSpace = {v.text};
        return {};
    }
    // Reading straight into the field is fine, as `readTexts` assigns only after the whole list
    // has passed.
    return readTexts(v, s.DrawWhiteSpace);
}

// true and false as they are, a number is true above 0, anything else
// leaves the field alone.
Failure readPastEnd(Settings& s, const JsonValue& v) {
    // At most one of these tests matches, and there is no error path: a string, list or null
    // changes nothing and still counts as success. Thus 0 turns scrolling past the end off and 0.5
    // turns it on.
    if (v.kind == Kind::boolean) s.ScrollPastEnd = v.boolean;
    if (v.kind == Kind::integer) s.ScrollPastEnd = v.integer > 0;
    if (v.kind == Kind::natural) s.ScrollPastEnd = v.natural > 0;
    if (v.kind == Kind::real) s.ScrollPastEnd = v.real > 0;
    return {};
}

// A row for a member of one key change object. It needs a member called `key`, because
// `fieldNamed` compares on that name and so serves this table and the settings table alike.
struct KeyChangeField {
    std::string_view key;
    Failure (*read)(KeyChange& k, const JsonValue& v);
};

// The names here must match those that `writeKeys` writes out by hand, or saved changes would not
// read back.
constexpr std::array kKeyChangeFields{
    KeyChangeField{"command",
                   [](KeyChange& k, const JsonValue& v) -> Failure {
                       return v.kind == Kind::null ? Failure() : readText(v, k.command);
                   }},
    KeyChangeField{"keys",
                   [](KeyChange& k, const JsonValue& v) -> Failure {
                       return v.kind == Kind::null ? Failure() : readTexts(v, k.keys);
                   }},
};

Failure readKeys(Settings& s, const JsonValue& v) {
    if (v.kind == Kind::null) return {};
    if (v.kind != Kind::list) return wrongType(v, "a list of key changes");
    std::vector<KeyChange> changes;
    changes.reserve(v.items.size());
    for (const auto& item : v.items) {
        if (item.kind != Kind::object) return wrongType(item, "a key change object");
        // Made anew for each element, so a member that is missing or null keeps its initial value
        // and nothing carries over from the element before.
        KeyChange change;
        // `keys` and `items` run in parallel, and the loop stops at the shorter one so that
        // neither index can run past its end. If a member occurs twice, the later non-null value
        // wins.
        for (size_t i = 0; i < item.keys.size() && i < item.items.size(); ++i) {
            const auto* f =
                fieldNamed(std::span<const KeyChangeField>(kKeyChangeFields), item.keys[i]);
            // Unknown members are passed over without an error, so they are also gone after the
            // next write.
            if (f == nullptr) continue;
            // The member's name goes in front of the message, as in "keys: a number where a list
            // of strings belongs". One bad member rejects the whole list.
            if (auto bad = f->read(change, item.items[i]))
                return fmt::format("{}: {}", item.keys[i], *bad);
        }
        changes.push_back(std::move(change));
    }
    s.Keys = std::move(changes);
    return {};
}

// --- writing values ---

void writeTexts(JsonWriter& w, const std::vector<std::string>& texts) {
    // An empty list still opens and closes, which gives "[]" and keeps the key in the file.
    w.beginList();
    for (const auto& t : texts)
        w.string(t);
    w.endList();
}

template <auto Member>
void writeStringField(const Settings& s, JsonWriter& w) {
    w.string(s.*Member);
}

template <auto Member>
void writeBoolField(const Settings& s, JsonWriter& w) {
    w.boolean(s.*Member);
}

template <auto Member>
void writeFloatField(const Settings& s, JsonWriter& w) {
    w.real(s.*Member);
}

template <auto Member>
void writeTextsField(const Settings& s, JsonWriter& w) {
    writeTexts(w, s.*Member);
}

void writeRulers(const Settings& s, JsonWriter& w) {
    w.beginList();
    for (int64_t column : s.Rulers)
        w.integer(column);
    w.endList();
}

void writeKeys(const Settings& s, JsonWriter& w) {
    w.beginList();
    for (const auto& change : s.Keys) {
        w.beginObject();
        // Each `key` call must be followed by exactly one value, since it sets the flag that keeps
        // the next entry on its line. Both members are written even when empty.
        w.key("command");
        w.string(change.command);
        w.key("keys");
        writeTexts(w, change.keys);
        w.endObject();
    }
    w.endList();
}

template <auto Member>
void writeIntField(const Settings& s, JsonWriter& w) {
    w.integer(s.*Member);
}

// Dereferences without a check, so a row that uses it must also carry `present` for the same
// member; the encoder then skips the row while the optional is empty. `writeOptionalTextsField`
// relies on the same pairing.
template <auto Member>
void writeOptionalBoolField(const Settings& s, JsonWriter& w) {
    w.boolean(*(s.*Member));
}

template <auto Member>
void writeOptionalTextsField(const Settings& s, JsonWriter& w) {
    writeTexts(w, *(s.*Member));
}

// Separates an absent optional from a present but empty one: an empty pattern list is still
// written, as "[]".
template <auto Member>
bool present(const Settings& s) {
    return (s.*Member).has_value();
}

// For fields whose empty value means there is nothing to say. After `migrate` has cleared
// `ColorScheme`, the old key therefore drops out of the file.
template <auto Member>
bool notEmpty(const Settings& s) {
    return !(s.*Member).empty();
}

// Only an exact 0 leaves the key out, and reading the file then leaves `TerminalSplit` as it was.
bool splitSet(const Settings& s) {
    return s.TerminalSplit != 0;
}

// A string, bool, float or list-of-strings key, always written.
template <auto Member>
constexpr SettingsField plain(std::string_view key) {
    using T = std::remove_cvref_t<decltype(std::declval<Settings&>().*Member)>;
    // The member's type picks the pair of functions at compile time. The last branch takes for
    // granted a vector of strings, so integer and optional members, and those with looser reading
    // rules, have their rows spelled out in the table.
    if constexpr (std::is_same_v<T, std::string>)
        return {key, readStringField<Member>, writeStringField<Member>};
    else if constexpr (std::is_same_v<T, bool>)
        return {key, readBoolField<Member>, writeBoolField<Member>};
    else if constexpr (std::is_same_v<T, float>)
        return {key, readFloatField<Member>, writeFloatField<Member>};
    else
        return {key, readTextsField<Member>, writeTextsField<Member>};
}

using S = Settings;

// Row order is the order of keys in the written file, and also decides which row wins when a key
// matches only by case folding. A row with no fourth entry is always written. A new setting needs
// a row here to be read or written.
constexpr std::array kFields{
    plain<&S::Language>("language"),
    plain<&S::Appearance>("appearance"),
    plain<&S::LightTheme>("light_theme"),
    plain<&S::DarkTheme>("dark_theme"),
    plain<&S::UIFont>("ui_font"),
    plain<&S::UIFontSize>("ui_font_size"),
    plain<&S::ContentFont>("content_font"),
    plain<&S::FontSize>("font_size"),
    plain<&S::TerminalFont>("terminal_font"),
    plain<&S::TerminalFontSize>("terminal_font_size"),
    plain<&S::WordWrap>("word_wrap"),
    plain<&S::SideBar>("side_bar"),
    plain<&S::SideBarWidth>("side_bar_width"),
    SettingsField{"terminal_split", readFloatField<&S::TerminalSplit>,
                  writeFloatField<&S::TerminalSplit>, splitSet},
    SettingsField{"tab_size", readIntField<&S::TabSize>, writeIntField<&S::TabSize>},
    SettingsField{"rulers", readRulers, writeRulers},
    SettingsField{"draw_white_space", readWhiteSpace, writeTextsField<&S::DrawWhiteSpace>},
    plain<&S::LineNumbers>("line_numbers"),
    plain<&S::HighlightLine>("highlight_line"),
    plain<&S::DrawIndentGuides>("draw_indent_guides"),
    SettingsField{"scroll_past_end", readPastEnd, writeBoolField<&S::ScrollPastEnd>},
    plain<&S::LayoutStyle>("layout_style"),
    plain<&S::FileIcons>("file_icons"),
    plain<&S::ShowScrollBars>("show_scroll_bars"),
    plain<&S::CursorStyle>("cursor_style"),
    plain<&S::TypingMode>("typing_mode"),
    plain<&S::LinePaddingTop>("line_padding_top"),
    plain<&S::LinePaddingBottom>("line_padding_bottom"),
    plain<&S::FontOptions>("font_options"),
    SettingsField{"translate_tabs_to_spaces", readBoolField<&S::TranslateTabsToSpaces>,
                  writeOptionalBoolField<&S::TranslateTabsToSpaces>,
                  present<&S::TranslateTabsToSpaces>},
    plain<&S::TrimTrailingWhiteSpaceOnSave>("trim_trailing_white_space_on_save"),
    plain<&S::EnsureNewlineAtEOFOnSave>("ensure_newline_at_eof_on_save"),
    plain<&S::AutoComplete>("auto_complete"),
    plain<&S::DetectIndentation>("detect_indentation"),
    plain<&S::FallbackEncoding>("fallback_encoding"),
    plain<&S::DiffUnified>("diff_unified"),
    plain<&S::GitTreeView>("git_tree_view"),
    plain<&S::GitDiffTarget>("git_diff_target"),
    plain<&S::InlineBlame>("inline_blame"),
    SettingsField{"folder_exclude_patterns", readTextsField<&S::FolderExcludePatterns>,
                  writeOptionalTextsField<&S::FolderExcludePatterns>,
                  present<&S::FolderExcludePatterns>},
    SettingsField{"file_exclude_patterns", readTextsField<&S::FileExcludePatterns>,
                  writeOptionalTextsField<&S::FileExcludePatterns>,
                  present<&S::FileExcludePatterns>},
    SettingsField{"keys", readKeys, writeKeys, notEmpty<&S::Keys>},
    SettingsField{"color_scheme", readStringField<&S::ColorScheme>,
                  writeStringField<&S::ColorScheme>, notEmpty<&S::ColorScheme>},
};

}  // namespace

// The span points into a constant table with static storage, so it stays valid for the whole run
// and needs no owner.
std::span<const SettingsField> settingsFields() {
    return kFields;
}

// Walks the bytes of `name` and the code points of `key` side by side, with `at` counting bytes of
// `key`. A key character of several bytes thus pairs with one letter of `name`. `name` must be
// ASCII, as each of its bytes is taken as a whole character.
bool foldEqual(std::string_view key, std::string_view name) {
    size_t at = 0;
    for (char c : name) {
        // The key ran out first: "key" does not equal "keys".
        if (at >= key.size()) return false;
        const auto rune = utf8::decode(key.substr(at));
        at += size_t(rune.size);
        if (platform::unicode::fold(rune.rune) != platform::unicode::fold(char32_t(c)))
            return false;
    }
    // Leftover bytes mean the key is longer: "keys2" matches all of "keys" and is still refused
    // here.
    return at == key.size();
}

}  // namespace tolva::app::detail
