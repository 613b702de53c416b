/*
 * Turns each SDL event into at most one toolkit event, appended to `out`. Two things last from one
 * call to the next: whether the previous event was a key press whose text may be typed, and the
 * paths of a drop still under way. Events must therefore be translated in the order SDL queued
 * them. Deciding which pointer moves can be skipped needs no state and looks only at two
 * neighbouring events.
 */
#include "platform/shell/input_translate.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "base/utf8.h"
#include "platform/shell/key_translate.h"

namespace tolva::platform::shell {
namespace {

// SDL reports side buttons 4 and 5 as X1 and X2: the browser Back and Forward.
ui::KeyCode sideButtonKey(Uint8 button) {
    if (button == SDL_BUTTON_X1) return ui::keys::Back;
    if (button == SDL_BUTTON_X2) return ui::keys::Forward;
    return ui::keys::None;
}

std::optional<ui::Button> pointerButton(Uint8 button) {
    switch (button) {
        case SDL_BUTTON_LEFT:
            return ui::buttons::Primary;
        case SDL_BUTTON_RIGHT:
            return ui::buttons::Secondary;
        case SDL_BUTTON_MIDDLE:
            return ui::buttons::Middle;
        default:
            return std::nullopt;
    }
}

// The lowest-numbered of our buttons held during a move; -1 none.
int heldButton(Uint32 state) {
    // The order of the tests is the priority: with left and right both held the answer is Primary.
    // Side buttons do not count, since they are handled as keys.
    if ((state & SDL_BUTTON_LMASK) != 0) return ui::buttons::Primary;
    if ((state & SDL_BUTTON_RMASK) != 0) return ui::buttons::Secondary;
    if ((state & SDL_BUTTON_MMASK) != 0) return ui::buttons::Middle;
    return -1;
}

// A key held with Ctrl, or with Alt but not AltGr (SDL's mode key), is a
// command: the character the system makes of it is no typing.
bool typingMods(Uint16 mod) {
    // Right Alt reported together with the mode key still types, while Ctrl blocks typing even
    // when AltGr is held.
    return (mod & KMOD_CTRL) == 0 && ((mod & KMOD_ALT) == 0 || (mod & KMOD_MODE) != 0);
}

// For mouse events, which carry no modifiers in SDL. This is the keyboard state at the time of
// translation.
ui::Mods currentMods() {
    return modsFromSdl(static_cast<Uint16>(SDL_GetModState()));
}

ui::Composition composition(std::string_view text, Sint32 start, Sint32 length, ui::Time t) {
    // Both ends are counted from the start of the text, because characters differ in width: "😀ni"
    // with start 1 and length 2 gives units 2 to 4. Negative values count as 0, and the sum is
    // made in 64 bits so that it cannot overflow.
    const auto from = detail::utf16UnitsOfCodePoints(text, std::max<Sint32>(start, 0));
    const auto to = detail::utf16UnitsOfCodePoints(
        text, std::int64_t(std::max<Sint32>(start, 0)) + std::max<Sint32>(length, 0));
    return ui::Composition{std::string(text), from, to, t};
}

}  // namespace

bool supersededMove(const SDL_Event& e, const SDL_Event& next) {
    // The button state must match, or dropping the move would hide where a press or release
    // changed what is held.
    return e.type == SDL_MOUSEMOTION && next.type == SDL_MOUSEMOTION &&
           e.motion.windowID == next.motion.windowID && e.motion.which == next.motion.which &&
           e.motion.state == next.motion.state;
}

namespace detail {

std::int64_t utf16UnitsOfCodePoints(std::string_view text, std::int64_t codePoints) {
    std::int64_t units = 0;
    size_t pos = 0;
    // Stops at the count or at the end of the text, whichever comes first; a count of zero or less
    // gives 0. A character above U+FFFF adds two units.
    for (std::int64_t i = 0; i < codePoints && pos < text.size(); i++) {
        auto d = utf8::decode(text.substr(pos));
        pos += static_cast<size_t>(d.size);
        units += utf8::utf16Length(d.rune);
    }
    return units;
}

}  // namespace detail

void InputTranslator::translate(const SDL_Event& e, ui::Point pointer,
                                std::vector<ui::Event>& out) {
    const ui::Time t = clock_.now();
    // SDL sends a key's text right after its press.
    const bool afterKeyDown = std::exchange(afterKeyDown_, e.type == SDL_KEYDOWN);
    switch (e.type) {
        case SDL_KEYDOWN:
            // Kept for the next event, because SDL's text event does not say which modifiers were
            // held.
            keyTypes_ = typingMods(e.key.keysym.mod);
            out.push_back(ui::KeyDown{keyFromKeycode(e.key.keysym.sym),
                                      keyFromScancode(e.key.keysym.scancode),
                                      modsFromSdl(e.key.keysym.mod), e.key.repeat != 0, t});
            break;
        case SDL_KEYUP:
            out.push_back(ui::KeyUp{keyFromKeycode(e.key.keysym.sym),
                                    keyFromScancode(e.key.keysym.scancode),
                                    modsFromSdl(e.key.keysym.mod), t});
            break;
        case SDL_TEXTINPUT:
            // Only text directly after a press can be dropped. An input method's commit that comes
            // on its own passes even if the last key was held with Ctrl.
            if (afterKeyDown && !keyTypes_) break;
            out.push_back(ui::TextInput{e.text.text, t, afterKeyDown});
            break;
        case SDL_TEXTEDITING:
            out.push_back(composition(e.edit.text, e.edit.start, e.edit.length, t));
            break;
        case SDL_TEXTEDITING_EXT:
            // A null text is read as an empty composition.
            out.push_back(composition(e.editExt.text != nullptr ? e.editExt.text : "",
                                      e.editExt.start, e.editExt.length, t));
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            const bool down = e.type == SDL_MOUSEBUTTONDOWN;
            const ui::Point pos{float(e.button.x), float(e.button.y)};
            // A side button gives key events and no pointer events, with the same code as logical
            // and physical key and never marked as a repeat.
            if (auto key = sideButtonKey(e.button.button); key != ui::keys::None) {
                if (down) {
                    out.push_back(ui::KeyDown{key, key, currentMods(), false, t});
                } else {
                    out.push_back(ui::KeyUp{key, key, currentMods(), t});
                }
                break;
            }
            auto button = pointerButton(e.button.button);
            if (!button) break;
            if (down) {
                out.push_back(ui::PointerDown{pos, *button, e.button.clicks, currentMods(), t});
            } else {
                out.push_back(ui::PointerUp{pos, *button, e.button.clicks, currentMods(), t});
            }
            break;
        }
        case SDL_MOUSEMOTION:
            out.push_back(ui::PointerMove{{float(e.motion.x), float(e.motion.y)},
                                          currentMods(),
                                          t,
                                          heldButton(e.motion.state)});
            break;
        case SDL_MOUSEWHEEL: {
            // SDL's y grows away from the user (scroll up); ours grows towards
            // the end of the content.
            const float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.f : 1.f;
            // One notch up, y of 1, becomes -1, and 1 when the direction is flipped. The x axis
            // keeps its sign unless flipped.
            const ui::Point ticks{flip * e.wheel.preciseX, -flip * e.wheel.preciseY};
            out.push_back(ui::wheelFromTicks({float(e.wheel.mouseX), float(e.wheel.mouseY)}, ticks,
                                             currentMods(), t));
            break;
        }
        case SDL_DROPBEGIN:
            // Forgets paths left from a drop that never completed.
            dropped_.clear();
            break;
        case SDL_DROPFILE:
            if (e.drop.file != nullptr) dropped_.emplace_back(e.drop.file);
            break;
        case SDL_DROPCOMPLETE:
            if (!dropped_.empty()) {
                // The position is the one the caller passes with the completing event. A drop that
                // brought no files gives no event.
                out.push_back(ui::FileDrop{pointer, std::move(dropped_), t});
                // A moved-from vector may hold anything, so it is emptied explicitly before the
                // next drop.
                dropped_.clear();
            }
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                out.push_back(ui::WindowFocus{true, t});
            } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                out.push_back(ui::WindowFocus{false, t});
            } else if (e.window.event == SDL_WINDOWEVENT_LEAVE) {
                out.push_back(ui::PointerLeave{t});
            }
            break;
        default:
            break;
    }
}

}  // namespace tolva::platform::shell
