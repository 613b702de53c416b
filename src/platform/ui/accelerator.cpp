/*
 * Builds the key text of a menu entry, naming the key first because a key without a name makes the
 * whole result empty. Letters, digits and function keys are computed from their place in a range
 * of codes, the others looked up in a table.
 */
#include "platform/ui/accelerator.h"

#include <string_view>

namespace tolva::platform::ui {

namespace {

std::string_view namedKey(KeyCode k) {
    static constexpr std::pair<KeyCode, std::string_view> names[] = {
        {keys::Enter, "Enter"},
        {keys::Escape, "Esc"},
        {keys::Backspace, "Backspace"},
        {keys::Tab, "Tab"},
        {keys::Space, "Space"},
        {keys::Delete, "Delete"},
        {keys::Insert, "Insert"},
        {keys::Home, "Home"},
        {keys::End, "End"},
        {keys::PageUp, "PageUp"},
        {keys::PageDown, "PageDown"},
        {keys::Left, "Left"},
        {keys::Right, "Right"},
        {keys::Up, "Up"},
        {keys::Down, "Down"},
        {keys::Minus, "-"},
        {keys::Equals, "="},
        {keys::Comma, ","},
        {keys::Period, "."},
        {keys::Slash, "/"},
        {keys::Semicolon, ";"},
        {keys::Apostrophe, "'"},
        {keys::LeftBracket, "["},
        {keys::RightBracket, "]"},
        {keys::Backslash, "\\"},
        {keys::Grave, "`"},
        {keys::Back, "Back"},
        {keys::Forward, "Forward"},
    };
    for (const auto& [code, name] : names)
        if (code == k) return name;
    return {};
}

std::string keyText(KeyCode k) {
    // These ranges rely on consecutive codes: F1 + 11 gives 11 + 1, so "F12", and A + 2 gives "C".
    if (k >= keys::F1 && k <= keys::F12) return "F" + std::to_string(k - keys::F1 + 1);
    if (k >= keys::A && k <= keys::Z) return std::string(1, char('A' + (k - keys::A)));
    if (k >= keys::Digit0 && k <= keys::Digit9)
        return std::string(1, char('0' + (k - keys::Digit0)));
    // A key missing from the table gives an empty string, which the caller takes as having no
    // name.
    return std::string(namedKey(k));
}

}  // namespace

std::string acceleratorText(Mods m, KeyCode key) {
    std::string k = keyText(key);
    // Without this, Ctrl with an unnamed key would show as a bare "Ctrl+".
    if (k.empty()) return {};
    std::string out;
    if (m & mods::Ctrl) out += "Ctrl+";
    if (m & mods::Shift) out += "Shift+";
    if (m & mods::Alt) out += "Alt+";
    if (m & mods::Super) out += "Super+";
    return out + k;
}

}  // namespace tolva::platform::ui
