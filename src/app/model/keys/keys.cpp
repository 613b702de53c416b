/*
 * Turns key strokes into text and settings text back into strokes. Writing rests on keyName, which
 * needs no preparation. Parsing looks names up in a map that initKeyNames fills from keyName, so
 * that has to run first.
 */
#include "app/model/keys/keys.h"

#include <array>
#include <cctype>
#include <unordered_map>
#include <vector>

#include "base/assert.h"

namespace tolva::app {
namespace {

namespace k = platform::ui::keys;
namespace m = platform::ui::mods;

// The names keyName cannot compute from a code. None contains a plus, which is what lets
// parseStroke split on it; the key is written "=" instead.
constexpr std::array<KeyNameRow, 26> kKeyNames{{
    {k::Left, "Left"},      {k::Right, "Right"},   {k::Up, "Up"},
    {k::Down, "Down"},      {k::PageUp, "PageUp"}, {k::PageDown, "PageDown"},
    {k::Home, "Home"},      {k::End, "End"},       {k::Backspace, "Backspace"},
    {k::Delete, "Delete"},  {k::Enter, "Enter"},   {k::Tab, "Tab"},
    {k::Escape, "Escape"},  {k::Space, "Space"},   {k::Insert, "Insert"},
    {k::Minus, "-"},        {k::Equals, "="},      {k::Comma, ","},
    {k::Period, "."},       {k::Slash, "/"},       {k::Semicolon, ";"},
    {k::Apostrophe, "'"},   {k::Grave, "`"},       {k::LeftBracket, "["},
    {k::RightBracket, "]"}, {k::Backslash, "\\"},
}};

// `order` keeps the sequence in which names were added, which the map does not. TextHash with
// equal_to<> lets `byName` be searched by string_view.
struct NameTables {
    std::vector<NamedKey> order;
    std::unordered_map<std::string, KeyCode, TextHash, std::equal_to<>> byName;
};

NameTables& nameTables() {
    static NameTables tables;
    return tables;
}

std::string lower(std::string s) {
    // std::tolower is undefined for negative values other than EOF, which a plain char may hold,
    // hence the cast.
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The modifier words in the order every text names them.
struct ModWord {
    Mods bit;
    std::string_view display;
    std::string_view settings;
};
// Super has to stay first, because shortcutText looks for it only at the start. Each settings word
// must be the display word in lower case without its plus, or parseKey could not read what
// settingsText writes.
constexpr std::array<ModWord, 4> kModWords{{
    {m::Super, "Super+", "super"},
    {m::Ctrl, "Ctrl+", "ctrl"},
    {m::Alt, "Alt+", "alt"},
    {m::Shift, "Shift+", "shift"},
}};

std::optional<Mods> modifierWord(std::string_view part) {
    for (const ModWord& w : kModWords)
        if (part == w.settings) return w.bit;
    return std::nullopt;
}

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// The white-space separated fields of `text`; stops counting past three.
std::vector<std::string_view> fields(std::string_view text) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < text.size() && out.size() < 3) {
        while (i < text.size() && isSpace(text[i]))
            ++i;
        size_t start = i;
        while (i < text.size() && !isSpace(text[i]))
            ++i;
        // Trailing white space leaves `start` equal to `i` and adds no field.
        if (i > start) out.push_back(text.substr(start, i - start));
    }
    return out;
}

// Takes the text function as an argument so that the prefix has the same form as the stroke after
// it.
std::string chordPrefix(std::string (*text)(Mods, KeyCode)) {
    return text(kChordMods, kChordKey) + " ";
}

}  // namespace

std::span<const KeyNameRow> keyNameTable() {
    return kKeyNames;
}

void initKeyNames() {
    NameTables& t = nameTables();
    if (!t.order.empty()) return;
    // The map copies the name before it is moved into `order`; in the other order the map would
    // get a moved-from string.
    auto add = [&t](KeyCode code) {
        std::string name = lower(keyName(code));
        t.byName.emplace(name, code);
        t.order.push_back({std::move(name), code});
    };
    for (KeyCode c = k::A; c <= k::Z; ++c)
        add(c);
    for (KeyCode c = k::Digit0; c <= k::Digit9; ++c)
        add(c);
    for (KeyCode c = k::F1; c <= k::F12; ++c)
        add(c);
    for (const KeyNameRow& row : kKeyNames)
        add(row.code);
    // 26 letters, 10 digits, 12 function keys and 26 table rows make 74. emplace keeps the first
    // of two equal names, so a duplicate leaves the map short and is caught here.
    TOLVA_ASSERT(t.order.size() == 74 && t.byName.size() == 74);
}

std::span<const NamedKey> keyNames() {
    return nameTables().order;
}

std::optional<KeyCode> keyByName(std::string_view name) {
    const auto& byName = nameTables().byName;
    TOLVA_ASSERT(!byName.empty());
    auto it = byName.find(name);
    if (it == byName.end()) return std::nullopt;
    return it->second;
}

std::string keyName(KeyCode key) {
    // The offsets hold only while k::A is 50, k::Digit0 is 40 and k::F1 is 16: 50 + 15 is 65, 'A';
    // 40 + 8 is 48, '0'; 16 - 15 is 1. Each run of codes must also be consecutive.
    if (key >= k::A && key <= k::Z) return std::string(1, char(key + 15));
    if (key >= k::Digit0 && key <= k::Digit9) return std::string(1, char(key + 8));
    if (key >= k::F1 && key <= k::F12) return "F" + std::to_string(key - 15);
    for (const KeyNameRow& row : kKeyNames)
        if (row.code == key) return std::string(row.name);
    return {};
}

std::string accelerator(Mods mods, KeyCode key) {
    std::string out;
    for (const ModWord& w : kModWords)
        if (mods & w.bit) out += w.display;
    return out + keyName(key);
}

std::string shortcutText(Mods mods, KeyCode key) {
    std::string text = accelerator(mods, key);
    // Only the leading word can be Super.
    if (text.starts_with("Super+")) text.replace(0, 6, "Win+");
    return text;
}

std::string String(const AppKey& k) {
    std::string stroke = shortcutText(k.mods, k.key);
    return k.chord ? chordPrefix(shortcutText) + stroke : stroke;
}

// Lowers the finished text, prefix included: "Ctrl+K Ctrl+B" becomes "ctrl+k ctrl+b".
std::string settingsText(const AppKey& k) {
    std::string stroke = accelerator(k.mods, k.key);
    return lower(k.chord ? chordPrefix(accelerator) + stroke : stroke);
}

std::optional<Stroke> parseStroke(std::string_view text) {
    Stroke s;
    // Each pass takes one modifier word, and what is left is the key's name. Modifier order does
    // not matter, so "shift+ctrl+p" equals "ctrl+shift+p". "ctrl+" fails on an empty key name and
    // "ctrl++" on an empty modifier word.
    for (size_t plus; (plus = text.find('+')) != std::string_view::npos;) {
        auto bit = modifierWord(text.substr(0, plus));
        if (!bit) return std::nullopt;
        s.mods |= *bit;
        text.remove_prefix(plus + 1);
    }
    auto key = keyByName(text);
    if (!key) return std::nullopt;
    s.key = *key;
    return s;
}

std::optional<AppKey> parseKey(std::string_view text) {
    auto parts = fields(text);
    // fields returns up to three parts, so a third one is enough to reject a longer text.
    if (parts.empty() || parts.size() > 2) return std::nullopt;
    auto last = parseStroke(parts.back());
    if (!last) return std::nullopt;
    if (parts.size() == 2) {
        // Just one first stroke is accepted: "ctrl+k ctrl+b" is read as a chord, while "ctrl+x
        // ctrl+b" is rejected although both strokes are valid.
        auto prefix = parseStroke(parts.front());
        if (!prefix || prefix->mods != kChordMods || prefix->key != kChordKey) return std::nullopt;
    }
    // The text names no command, so the id is left empty.
    return AppKey{last->mods, last->key, parts.size() == 2, {}};
}

}  // namespace tolva::app
