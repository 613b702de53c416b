#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/clock.h"
#include "platform/ui/geometry.h"

namespace tolva::platform::ui {

// Key codes in the numbering the editor's and the window's key tables use.
// 0 is "no key" (a key with no code of ours, or a modifier alone).
using KeyCode = std::uint16_t;

namespace keys {
inline constexpr KeyCode None = 0;
inline constexpr KeyCode Enter = 1;
inline constexpr KeyCode Escape = 2;
inline constexpr KeyCode Backspace = 3;
inline constexpr KeyCode Tab = 4;
inline constexpr KeyCode Space = 5;
inline constexpr KeyCode Delete = 6;
inline constexpr KeyCode Insert = 7;
inline constexpr KeyCode Home = 8;
inline constexpr KeyCode End = 9;
inline constexpr KeyCode PageUp = 10;
inline constexpr KeyCode PageDown = 11;
inline constexpr KeyCode Left = 12;
inline constexpr KeyCode Right = 13;
inline constexpr KeyCode Up = 14;
inline constexpr KeyCode Down = 15;
inline constexpr KeyCode F1 = 16;
inline constexpr KeyCode F2 = 17;
inline constexpr KeyCode F3 = 18;
inline constexpr KeyCode F4 = 19;
inline constexpr KeyCode F5 = 20;
inline constexpr KeyCode F6 = 21;
inline constexpr KeyCode F7 = 22;
inline constexpr KeyCode F8 = 23;
inline constexpr KeyCode F9 = 24;
inline constexpr KeyCode F10 = 25;
inline constexpr KeyCode F11 = 26;
inline constexpr KeyCode F12 = 27;
inline constexpr KeyCode Minus = 28;
inline constexpr KeyCode Equals = 29;
inline constexpr KeyCode Comma = 30;
inline constexpr KeyCode Period = 31;
inline constexpr KeyCode Slash = 32;
inline constexpr KeyCode Semicolon = 33;
inline constexpr KeyCode Apostrophe = 34;
inline constexpr KeyCode LeftBracket = 35;
inline constexpr KeyCode RightBracket = 36;
inline constexpr KeyCode Backslash = 37;
inline constexpr KeyCode Grave = 38;
inline constexpr KeyCode Digit0 = 40;
inline constexpr KeyCode Digit1 = 41;
inline constexpr KeyCode Digit2 = 42;
inline constexpr KeyCode Digit3 = 43;
inline constexpr KeyCode Digit4 = 44;
inline constexpr KeyCode Digit5 = 45;
inline constexpr KeyCode Digit6 = 46;
inline constexpr KeyCode Digit7 = 47;
inline constexpr KeyCode Digit8 = 48;
inline constexpr KeyCode Digit9 = 49;
inline constexpr KeyCode A = 50;
inline constexpr KeyCode B = 51;
inline constexpr KeyCode C = 52;
inline constexpr KeyCode D = 53;
inline constexpr KeyCode E = 54;
inline constexpr KeyCode F = 55;
inline constexpr KeyCode G = 56;
inline constexpr KeyCode H = 57;
inline constexpr KeyCode I = 58;
inline constexpr KeyCode J = 59;
inline constexpr KeyCode K = 60;
inline constexpr KeyCode L = 61;
inline constexpr KeyCode M = 62;
inline constexpr KeyCode N = 63;
inline constexpr KeyCode O = 64;
inline constexpr KeyCode P = 65;
inline constexpr KeyCode Q = 66;
inline constexpr KeyCode R = 67;
inline constexpr KeyCode S = 68;
inline constexpr KeyCode T = 69;
inline constexpr KeyCode U = 70;
inline constexpr KeyCode V = 71;
inline constexpr KeyCode W = 72;
inline constexpr KeyCode X = 73;
inline constexpr KeyCode Y = 74;
inline constexpr KeyCode Z = 75;
// The browser Back and Forward keys; the mouse's side buttons arrive as these.
inline constexpr KeyCode Back = 76;
inline constexpr KeyCode Forward = 77;
inline constexpr KeyCode Last = Forward;

// function(1) … function(12) are F1 … F12; None outside that range.
constexpr KeyCode function(int n) {
    return n >= 1 && n <= 12 ? KeyCode(F1 + n - 1) : None;
}
// digit(0) … digit(9); None outside that range.
constexpr KeyCode digit(int n) {
    return n >= 0 && n <= 9 ? KeyCode(Digit0 + n) : None;
}
// letter('a') or letter('A') … 'z'/'Z'; None for anything else.
constexpr KeyCode letter(char c) {
    if (c >= 'a' && c <= 'z') return KeyCode(A + (c - 'a'));
    if (c >= 'A' && c <= 'Z') return KeyCode(A + (c - 'A'));
    return None;
}
}  // namespace keys

// Modifier bits of input events and key bindings.
using Mods = std::uint8_t;

namespace mods {
inline constexpr Mods None = 0;
inline constexpr Mods Shift = 1;
inline constexpr Mods Ctrl = 2;
inline constexpr Mods Alt = 4;
inline constexpr Mods Super = 8;
// The platform's primary shortcut modifier (Ctrl here).
inline constexpr Mods Primary = Ctrl;
}  // namespace mods

// Pointer buttons.
using Button = std::uint8_t;

namespace buttons {
inline constexpr Button Primary = 0;
inline constexpr Button Secondary = 1;
inline constexpr Button Middle = 2;
}  // namespace buttons

// Event times are on the window's clock (the runtime's steady clock, a fake
// one in tests).
using Time = Clock::Duration;

// A key press. `key` is the logical code (from the layout), `physical` the
// code of the key's position on a US layout; matching falls back to the
// physical code when the logical one is 0.
struct KeyDown {
    KeyCode key = keys::None;
    KeyCode physical = keys::None;
    Mods mods = mods::None;
    bool repeat = false;
    Time time{};

    // The code bindings match against.
    KeyCode code() const { return key != keys::None ? key : physical; }
};

struct KeyUp {
    KeyCode key = keys::None;
    KeyCode physical = keys::None;
    Mods mods = mods::None;
    Time time{};

    KeyCode code() const { return key != keys::None ? key : physical; }
};

// Committed text (typing, an input method's commit), UTF-8. `ofKey`: the
// platform sent it right after a key press, as that key's text; when the
// press was taken (a shortcut, a chord), its text is dropped with it.
struct TextInput {
    std::string text;
    Time time{};
    bool ofKey = false;
};

// The input method's uncommitted ("marked") text. The selection inside it is
// in UTF-16 units from the start of `text`; an empty text ends the
// composition without committing.
struct Composition {
    std::string text;
    std::int64_t selectionStart = 0;
    std::int64_t selectionEnd = 0;
    Time time{};
};

// The byte offset in UTF-8 `s` of a UTF-16 unit offset (as compositions give
// them), clamped to `s`; an offset inside a surrogate pair maps to the start of
// its character.
std::int64_t utf16ByteOffset(std::string_view s, std::int64_t units);

// A named edit action from a menu role: "copy", "cut", "paste",
// "pasteAndMatchStyle", "selectAll", "undo", "redo", "delete".
struct EditAction {
    std::string name;
    Time time{};
};

// Pointer positions are in window coordinates.
struct PointerDown {
    Point pos;
    Button button = buttons::Primary;
    int clicks = 1;  // counted by the platform: 2 double, 3 triple click
    Mods mods = mods::None;
    Time time{};
};

struct PointerUp {
    Point pos;
    Button button = buttons::Primary;
    int clicks = 1;
    Mods mods = mods::None;
    Time time{};
};

struct PointerMove {
    Point pos;
    Mods mods = mods::None;
    Time time{};
    // The lowest-numbered button held during the move; -1 none.
    int button = -1;
};

// The pointer left the window.
struct PointerLeave {
    Time time{};
};

// Scroll deltas in pixels, as amounts to add to a scroll offset: positive y
// moves towards the end of the content, positive x towards its right. `ticks`
// keeps the device's own units (notches, fractional for precise
// devices) for receivers that scale them differently, such as the editor.
struct Wheel {
    Point pos;
    Point delta;
    Point ticks;
    Mods mods = mods::None;
    Time time{};
};

// One wheel notch outside the editor.
inline constexpr float kWheelPixelsPerTick = 40;

// A wheel event from device ticks, with pixel deltas at the usual scale.
inline Wheel wheelFromTicks(Point pos, Point ticks, Mods m, Time t) {
    return Wheel{pos, {ticks.x * kWheelPixelsPerTick, ticks.y * kWheelPixelsPerTick}, ticks, m, t};
}

// Files dropped on the window, as absolute paths.
struct FileDrop {
    Point pos;
    std::vector<std::string> paths;
    Time time{};
};

// The window gained or lost keyboard focus.
struct WindowFocus {
    bool focused = false;
    Time time{};
};

using Event = std::variant<KeyDown, KeyUp, TextInput, Composition, EditAction, PointerDown,
                           PointerUp, PointerMove, PointerLeave, Wheel, FileDrop, WindowFocus>;

// The time stamp of any event.
inline Time timeOf(const Event& e) {
    return std::visit([](const auto& v) { return v.time; }, e);
}

}  // namespace tolva::platform::ui
