/*
 * Translates SDL keyboard input into the toolkit's key codes and modifier bits. Two independent
 * paths lead to the same codes: one from the key code, which follows the active layout, the other
 * from the scancode, which follows the physical position. Both settle the contiguous runs of
 * letters, digits and function keys by arithmetic first and leave the rest to a switch that falls
 * back to None. No state is kept between calls.
 */
#include "platform/shell/key_translate.h"

namespace tolva::platform::shell {
namespace keys = ui::keys;

ui::KeyCode keyFromKeycode(SDL_Keycode key) {
    // SDL uses the unshifted character as the key code of a printable key, so SDLK_a to SDLK_z are
    // 'a' to 'z' and the cast to char loses nothing.
    if (key >= SDLK_a && key <= SDLK_z) return keys::letter(static_cast<char>(key));
    // The ten codes are consecutive ASCII digits: SDLK_7 - SDLK_0 is 7. Keypad digits have codes
    // outside this range and end as None.
    if (key >= SDLK_0 && key <= SDLK_9) return keys::digit(key - SDLK_0);
    // F1 is at offset 0, hence the + 1: SDLK_F5 gives 4 + 1 = 5. F13 and above reach the default.
    if (key >= SDLK_F1 && key <= SDLK_F12) return keys::function(key - SDLK_F1 + 1);
    switch (key) {
        case SDLK_RETURN:
        // Keypad Enter is folded into the main one here and in the scancode lookup, so callers
        // cannot tell them apart.
        case SDLK_KP_ENTER:
            return keys::Enter;
        case SDLK_ESCAPE:
            return keys::Escape;
        case SDLK_BACKSPACE:
            return keys::Backspace;
        case SDLK_TAB:
            return keys::Tab;
        case SDLK_SPACE:
            return keys::Space;
        case SDLK_DELETE:
            return keys::Delete;
        case SDLK_INSERT:
            return keys::Insert;
        case SDLK_HOME:
            return keys::Home;
        case SDLK_END:
            return keys::End;
        case SDLK_PAGEUP:
            return keys::PageUp;
        case SDLK_PAGEDOWN:
            return keys::PageDown;
        case SDLK_LEFT:
            return keys::Left;
        case SDLK_RIGHT:
            return keys::Right;
        case SDLK_UP:
            return keys::Up;
        case SDLK_DOWN:
            return keys::Down;
        case SDLK_MINUS:
            return keys::Minus;
        case SDLK_EQUALS:
            return keys::Equals;
        case SDLK_COMMA:
            return keys::Comma;
        case SDLK_PERIOD:
            return keys::Period;
        case SDLK_SLASH:
            return keys::Slash;
        case SDLK_SEMICOLON:
            return keys::Semicolon;
        case SDLK_QUOTE:
            return keys::Apostrophe;
        case SDLK_LEFTBRACKET:
            return keys::LeftBracket;
        case SDLK_RIGHTBRACKET:
            return keys::RightBracket;
        case SDLK_BACKSLASH:
            return keys::Backslash;
        case SDLK_BACKQUOTE:
            return keys::Grave;
        case SDLK_AC_BACK:
            return keys::Back;
        case SDLK_AC_FORWARD:
            return keys::Forward;
        // A character such as é lands here, though the lookup by position may still find a code
        // for its key.
        default:
            return keys::None;
    }
}

ui::KeyCode keyFromScancode(SDL_Scancode scan) {
    if (scan >= SDL_SCANCODE_A && scan <= SDL_SCANCODE_Z) {
        // Scancodes are not characters, so the offset is added to 'a': SDL_SCANCODE_C lies 2 past
        // A and gives 'c'.
        return keys::letter(static_cast<char>('a' + (scan - SDL_SCANCODE_A)));
    }
    // The digit row runs 1 … 9, 0.
    if (scan >= SDL_SCANCODE_1 && scan <= SDL_SCANCODE_9)
        return keys::digit(scan - SDL_SCANCODE_1 + 1);
    if (scan >= SDL_SCANCODE_F1 && scan <= SDL_SCANCODE_F12) {
        return keys::function(scan - SDL_SCANCODE_F1 + 1);
    }
    switch (scan) {
        // Zero comes after 9 in scancode order, so the digit formula would turn it into 10; it
        // needs its own case.
        case SDL_SCANCODE_0:
            return keys::Digit0;
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_KP_ENTER:
            return keys::Enter;
        case SDL_SCANCODE_ESCAPE:
            return keys::Escape;
        case SDL_SCANCODE_BACKSPACE:
            return keys::Backspace;
        case SDL_SCANCODE_TAB:
            return keys::Tab;
        case SDL_SCANCODE_SPACE:
            return keys::Space;
        case SDL_SCANCODE_DELETE:
            return keys::Delete;
        case SDL_SCANCODE_INSERT:
            return keys::Insert;
        case SDL_SCANCODE_HOME:
            return keys::Home;
        case SDL_SCANCODE_END:
            return keys::End;
        case SDL_SCANCODE_PAGEUP:
            return keys::PageUp;
        case SDL_SCANCODE_PAGEDOWN:
            return keys::PageDown;
        case SDL_SCANCODE_LEFT:
            return keys::Left;
        case SDL_SCANCODE_RIGHT:
            return keys::Right;
        case SDL_SCANCODE_UP:
            return keys::Up;
        case SDL_SCANCODE_DOWN:
            return keys::Down;
        case SDL_SCANCODE_MINUS:
            return keys::Minus;
        case SDL_SCANCODE_EQUALS:
            return keys::Equals;
        case SDL_SCANCODE_COMMA:
            return keys::Comma;
        case SDL_SCANCODE_PERIOD:
            return keys::Period;
        case SDL_SCANCODE_SLASH:
            return keys::Slash;
        case SDL_SCANCODE_SEMICOLON:
            return keys::Semicolon;
        case SDL_SCANCODE_APOSTROPHE:
            return keys::Apostrophe;
        case SDL_SCANCODE_LEFTBRACKET:
            return keys::LeftBracket;
        case SDL_SCANCODE_RIGHTBRACKET:
            return keys::RightBracket;
        case SDL_SCANCODE_BACKSLASH:
        // ISO keyboards send this scancode where a US board has its backslash, so both give one
        // code.
        case SDL_SCANCODE_NONUSHASH:
            return keys::Backslash;
        case SDL_SCANCODE_GRAVE:
            return keys::Grave;
        case SDL_SCANCODE_AC_BACK:
            return keys::Back;
        case SDL_SCANCODE_AC_FORWARD:
            return keys::Forward;
        default:
            return keys::None;
    }
}

// Each KMOD mask used here joins the left and right key, so holding either or both sets the same
// bit. Lock states are not tested and drop out: left Ctrl and right Shift with Num Lock on give
// Shift | Ctrl.
ui::Mods modsFromSdl(Uint16 mod) {
    ui::Mods m = ui::mods::None;
    if (mod & KMOD_SHIFT) m |= ui::mods::Shift;
    if (mod & KMOD_CTRL) m |= ui::mods::Ctrl;
    if (mod & KMOD_ALT) m |= ui::mods::Alt;
    if (mod & KMOD_GUI) m |= ui::mods::Super;
    return m;
}

}  // namespace tolva::platform::shell
