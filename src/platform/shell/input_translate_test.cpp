/*
 * Checks the key tables, the UTF-16 count and the translator by feeding it SDL events built by
 * hand, so no window or real input is needed. The events start zeroed and set just the fields a
 * test is about. Translated events collect in one vector, and the tests check both its size and
 * the type at each index, because an event too many or too few is as wrong as a bad field. A
 * ManualClock makes the time stamps known.
 */
#include "platform/shell/input_translate.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/shell/key_translate.h"

namespace tolva::platform::shell {
namespace {
namespace keys = ui::keys;

TEST(KeyTranslate, LogicalCodesFollowTheLayout) {
    // Return and keypad Enter share one code. The function keys are tried at both ends of the
    // range, F1 and F12, and F13 lies just past it. A shifted character such as the exclamation
    // mark has no code of its own, nor has a modifier key.
    const std::pair<SDL_Keycode, ui::KeyCode> cases[] = {
        {SDLK_RETURN, keys::Enter},
        {SDLK_KP_ENTER, keys::Enter},
        {SDLK_ESCAPE, keys::Escape},
        {SDLK_BACKSPACE, keys::Backspace},
        {SDLK_TAB, keys::Tab},
        {SDLK_SPACE, keys::Space},
        {SDLK_DELETE, keys::Delete},
        {SDLK_INSERT, keys::Insert},
        {SDLK_HOME, keys::Home},
        {SDLK_END, keys::End},
        {SDLK_PAGEUP, keys::PageUp},
        {SDLK_PAGEDOWN, keys::PageDown},
        {SDLK_LEFT, keys::Left},
        {SDLK_RIGHT, keys::Right},
        {SDLK_UP, keys::Up},
        {SDLK_DOWN, keys::Down},
        {SDLK_F1, keys::F1},
        {SDLK_F12, keys::F12},
        {SDLK_MINUS, keys::Minus},
        {SDLK_EQUALS, keys::Equals},
        {SDLK_COMMA, keys::Comma},
        {SDLK_PERIOD, keys::Period},
        {SDLK_SLASH, keys::Slash},
        {SDLK_SEMICOLON, keys::Semicolon},
        {SDLK_QUOTE, keys::Apostrophe},
        {SDLK_LEFTBRACKET, keys::LeftBracket},
        {SDLK_RIGHTBRACKET, keys::RightBracket},
        {SDLK_BACKSLASH, keys::Backslash},
        {SDLK_BACKQUOTE, keys::Grave},
        {SDLK_0, keys::Digit0},
        {SDLK_9, keys::Digit9},
        {SDLK_a, keys::A},
        {SDLK_z, keys::Z},
        {SDLK_AC_BACK, keys::Back},
        {SDLK_AC_FORWARD, keys::Forward},
        // Keys we have no code for, and characters of other layouts.
        {SDLK_LSHIFT, keys::None},
        {SDLK_F13, keys::None},
        {SDLK_CAPSLOCK, keys::None},
        {0x439, keys::None},  // Cyrillic й
        {0xdf, keys::None},   // German ß
        {SDLK_EXCLAIM, keys::None},
    };
    for (auto [sym, want] : cases)
        EXPECT_EQ(keyFromKeycode(sym), want) << sym;
}

TEST(KeyTranslate, PhysicalCodesFollowTheUsLayout) {
    // These are places on the keyboard, named after the US layout, so no letters of other layouts
    // appear. The extra key beside Enter on non-US keyboards, NONUSHASH, counts as Backslash.
    // Modifiers and the keypad 5 give None.
    const std::pair<SDL_Scancode, ui::KeyCode> cases[] = {
        {SDL_SCANCODE_A, keys::A},
        {SDL_SCANCODE_Q, keys::Q},
        {SDL_SCANCODE_Z, keys::Z},
        {SDL_SCANCODE_1, keys::Digit1},
        {SDL_SCANCODE_9, keys::Digit9},
        {SDL_SCANCODE_0, keys::Digit0},
        {SDL_SCANCODE_F1, keys::F1},
        {SDL_SCANCODE_F12, keys::F12},
        {SDL_SCANCODE_RETURN, keys::Enter},
        {SDL_SCANCODE_GRAVE, keys::Grave},
        {SDL_SCANCODE_APOSTROPHE, keys::Apostrophe},
        {SDL_SCANCODE_NONUSHASH, keys::Backslash},
        {SDL_SCANCODE_LEFT, keys::Left},
        {SDL_SCANCODE_PAGEDOWN, keys::PageDown},
        {SDL_SCANCODE_LCTRL, keys::None},
        {SDL_SCANCODE_KP_5, keys::None},
    };
    for (auto [scan, want] : cases)
        EXPECT_EQ(keyFromScancode(scan), want) << int(scan);
}

TEST(KeyTranslate, ModifierBits) {
    EXPECT_EQ(modsFromSdl(KMOD_NONE), ui::mods::None);
    EXPECT_EQ(modsFromSdl(KMOD_LSHIFT), ui::mods::Shift);
    // Left and right variants of a modifier merge into one bit.
    EXPECT_EQ(modsFromSdl(KMOD_RCTRL | KMOD_LALT), ui::mods::Ctrl | ui::mods::Alt);
    EXPECT_EQ(modsFromSdl(KMOD_RGUI | KMOD_RSHIFT), ui::mods::Super | ui::mods::Shift);
    // Num Lock and Caps Lock are left out, so a lock that happens to be on does not change which
    // modifiers a binding sees.
    EXPECT_EQ(modsFromSdl(KMOD_NUM | KMOD_CAPS), ui::mods::None);
}

// The event is zeroed first, so fields not set here, such as the window id, are 0.
SDL_Event keyEvent(Uint32 type, SDL_Keycode sym, SDL_Scancode scan, Uint16 mod, bool repeat) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    e.key.keysym.scancode = scan;
    e.key.keysym.mod = mod;
    e.key.repeat = repeat;
    return e;
}

TEST(InputTranslator, KeysCarryLogicalAndPhysicalCodes) {
    ManualClock clock;
    // A time other than zero shows that the stamp is taken from the injected clock.
    clock.set(std::chrono::milliseconds(42));
    InputTranslator tr(clock);
    std::vector<ui::Event> out;
    // AZERTY: the key in the US "Q" place types A.
    tr.translate(keyEvent(SDL_KEYDOWN, SDLK_a, SDL_SCANCODE_Q, KMOD_LCTRL, false), {}, out);
    // Russian: the same key gives a Cyrillic letter; bindings fall back to Q.
    tr.translate(keyEvent(SDL_KEYDOWN, 0x439, SDL_SCANCODE_Q, KMOD_LCTRL, true), {}, out);
    // The release has no logical code either, so its code() must fall back to the physical key in
    // the same way as the press.
    tr.translate(keyEvent(SDL_KEYUP, 0x439, SDL_SCANCODE_Q, KMOD_NONE, false), {}, out);
    ASSERT_EQ(out.size(), 3u);
    auto a = std::get<ui::KeyDown>(out[0]);
    EXPECT_EQ(a.key, keys::A);
    EXPECT_EQ(a.physical, keys::Q);
    EXPECT_EQ(a.mods, ui::mods::Ctrl);
    EXPECT_FALSE(a.repeat);
    EXPECT_EQ(a.time, std::chrono::milliseconds(42));
    auto cyr = std::get<ui::KeyDown>(out[1]);
    // The Cyrillic letter has no logical code, so `key` is None and code() gives the physical Q.
    // In the first event both exist, and they differ: A by layout, Q by place.
    EXPECT_EQ(cyr.key, keys::None);
    EXPECT_EQ(cyr.code(), keys::Q);
    EXPECT_TRUE(cyr.repeat);
    EXPECT_EQ(std::get<ui::KeyUp>(out[2]).code(), keys::Q);
}

SDL_Event textEvent(const char* text) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    // The event holds its text in a small fixed array, so `text` must fit in it together with the
    // closing zero.
    std::strcpy(e.text.text, text);
    return e;
}

TEST(InputTranslator, TextRightAfterAKeyPressIsThatKeysText) {
    ManualClock clock;
    InputTranslator tr(clock);
    std::vector<ui::Event> out;
    tr.translate(keyEvent(SDL_KEYDOWN, SDLK_v, SDL_SCANCODE_V, KMOD_NONE, false), {}, out);
    tr.translate(textEvent("v"), {}, out);
    // An input method's commit arrives on its own, after the release.
    tr.translate(keyEvent(SDL_KEYUP, SDLK_v, SDL_SCANCODE_V, KMOD_NONE, false), {}, out);
    tr.translate(textEvent("世"), {}, out);
    ASSERT_EQ(out.size(), 4u);
    // Index 0 is the press, 1 its text, 2 the release and 3 the commit. The release in between is
    // what separates the second text from the key.
    EXPECT_TRUE(std::get<ui::TextInput>(out[1]).ofKey);
    EXPECT_FALSE(std::get<ui::TextInput>(out[3]).ofKey);
}

TEST(InputTranslator, AKeyWithCtrlOrAltTypesNothing) {
    // `text` is what SDL would send after the press, and `types` whether it should come through as
    // typing.
    struct Case {
        const char* label;
        SDL_Keycode sym;
        SDL_Scancode scan;
        Uint16 mod;
        const char* text;
        bool types;
    };
    // Shift alone leaves typing on, and adding it to Ctrl does not bring typing back. The last two
    // rows are the two ways AltGr shows up: the mode key alone, and the mode key together with
    // right Alt, where the Alt bit must not block the text.
    const Case cases[] = {
        {"plain", SDLK_0, SDL_SCANCODE_0, KMOD_NONE, "0", true},
        {"shifted", SDLK_9, SDL_SCANCODE_9, KMOD_LSHIFT, "(", true},
        {"Ctrl+0", SDLK_0, SDL_SCANCODE_0, KMOD_LCTRL, "0", false},
        {"Ctrl+9", SDLK_9, SDL_SCANCODE_9, KMOD_RCTRL, "9", false},
        {"Ctrl+'", SDLK_QUOTE, SDL_SCANCODE_APOSTROPHE, KMOD_LCTRL, "'", false},
        {"Ctrl+.", SDLK_PERIOD, SDL_SCANCODE_PERIOD, KMOD_LCTRL, ".", false},
        {"Ctrl+Shift+.", SDLK_PERIOD, SDL_SCANCODE_PERIOD, KMOD_LCTRL | KMOD_LSHIFT, ">", false},
        {"Alt+.", SDLK_PERIOD, SDL_SCANCODE_PERIOD, KMOD_LALT, ".", false},
        {"AltGr+q", SDLK_q, SDL_SCANCODE_Q, KMOD_MODE, "@", true},
        {"AltGr with Alt held", SDLK_e, SDL_SCANCODE_E, KMOD_MODE | KMOD_RALT, "€", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ManualClock clock;
        // A new translator for each case, so the flags left by one key cannot affect the next.
        InputTranslator tr(clock);
        std::vector<ui::Event> out;
        tr.translate(keyEvent(SDL_KEYDOWN, c.sym, c.scan, c.mod, false), {}, out);
        tr.translate(textEvent(c.text), {}, out);
        // An input method's commit after the release is typing whatever came
        // before it.
        tr.translate(keyEvent(SDL_KEYUP, c.sym, c.scan, c.mod, false), {}, out);
        tr.translate(textEvent("世"), {}, out);
        // Press, text, release and commit make four events; without the key's own text there are
        // three.
        ASSERT_EQ(out.size(), c.types ? 4u : 3u);
        // The key press itself is reported in all cases, typing or not, so that bindings can act
        // on it.
        EXPECT_EQ(std::get<ui::KeyDown>(out[0]).code(), keyFromKeycode(c.sym));
        if (c.types) {
            EXPECT_EQ(std::get<ui::TextInput>(out[1]).text, c.text);
        }
        // The commit is read from the back because its index depends on whether the key typed.
        EXPECT_EQ(std::get<ui::TextInput>(out.back()).text, "世");
    }
}

TEST(InputTranslator, CompositionCursorBecomesUtf16Units) {
    EXPECT_EQ(detail::utf16UnitsOfCodePoints("abc", 2), 2);
    EXPECT_EQ(detail::utf16UnitsOfCodePoints("世界", 1), 1);
    // The emoji lies above U+FFFF and takes two UTF-16 units, so one character gives 2, and the x
    // after it makes 3.
    EXPECT_EQ(detail::utf16UnitsOfCodePoints("😀x", 1), 2);
    EXPECT_EQ(detail::utf16UnitsOfCodePoints("😀x", 2), 3);
    EXPECT_EQ(detail::utf16UnitsOfCodePoints("ab", 99), 2);  // clamped to the text
    // The literal is split because "\xffa" would be read as one longer hex escape. The invalid
    // byte counts as one character of one unit.
    EXPECT_EQ(detail::utf16UnitsOfCodePoints("\xff"
                                             "a",
                                             1),
              1);

    ManualClock clock;
    InputTranslator tr(clock);
    std::vector<ui::Event> out;
    SDL_Event e{};
    e.type = SDL_TEXTEDITING;
    std::strcpy(e.edit.text, "😀ni");
    // In characters the selection runs from 1 to 3. The emoji before it takes two units, so in
    // UTF-16 it runs from 2 to 4.
    e.edit.start = 1;
    e.edit.length = 2;
    tr.translate(e, {}, out);
    // A hundred bytes are more than the ordinary editing event's fixed array holds, which is why
    // the extended event points to its text instead. The string must therefore live until
    // translate() returns.
    std::string longText(100, 'x');
    SDL_Event ext{};
    ext.type = SDL_TEXTEDITING_EXT;
    ext.editExt.text = longText.data();
    // The length stays 0, so this is a cursor at the very end of the text and not a selection.
    ext.editExt.start = 100;
    tr.translate(ext, {}, out);
    ASSERT_EQ(out.size(), 2u);
    auto c = std::get<ui::Composition>(out[0]);
    EXPECT_EQ(c.text, "😀ni");
    EXPECT_EQ(c.selectionStart, 2);
    EXPECT_EQ(c.selectionEnd, 4);
    EXPECT_EQ(std::get<ui::Composition>(out[1]).text.size(), 100u);
    EXPECT_EQ(std::get<ui::Composition>(out[1]).selectionStart, 100);
}

TEST(InputTranslator, PointerButtonsWheelAndSideButtons) {
    ManualClock clock;
    InputTranslator tr(clock);
    std::vector<ui::Event> out;
    // Sends one button event at a fixed position, so the calls below differ only in type, button
    // and click count.
    auto button = [&](Uint32 type, Uint8 b, Uint8 clicks) {
        SDL_Event e{};
        e.type = type;
        e.button.button = b;
        e.button.clicks = clicks;
        e.button.x = 10;
        e.button.y = 20;
        tr.translate(e, {}, out);
    };
    button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 2);
    button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 1);
    button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 1);
    // The press of one side button and the release of the other show both kinds of key event
    // without any pointer event.
    button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_X1, 1);
    button(SDL_MOUSEBUTTONUP, SDL_BUTTON_X2, 1);
    SDL_Event w{};
    w.type = SDL_MOUSEWHEEL;
    w.wheel.preciseY = 1;  // one notch away from the user: scroll up
    w.wheel.preciseX = 0.5f;
    w.wheel.mouseX = 5;
    w.wheel.mouseY = 6;
    tr.translate(w, {}, out);
    // Only the direction changes; the amounts stay as set above, so both axes must come out with
    // the opposite sign.
    w.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    tr.translate(w, {}, out);

    // Five button events and two wheel events, one for each call.
    ASSERT_EQ(out.size(), 7u);
    auto down = std::get<ui::PointerDown>(out[0]);
    EXPECT_EQ(down.button, ui::buttons::Primary);
    EXPECT_EQ(down.clicks, 2);
    EXPECT_EQ(down.pos, (ui::Point{10, 20}));
    EXPECT_EQ(std::get<ui::PointerUp>(out[1]).button, ui::buttons::Secondary);
    EXPECT_EQ(std::get<ui::PointerDown>(out[2]).button, ui::buttons::Middle);
    EXPECT_EQ(std::get<ui::KeyDown>(out[3]).key, keys::Back);
    EXPECT_EQ(std::get<ui::KeyUp>(out[4]).key, keys::Forward);
    auto wheel = std::get<ui::Wheel>(out[5]);
    EXPECT_EQ(wheel.pos, (ui::Point{5, 6}));
    // The x axis keeps its sign and y turns round, as the toolkit's y grows towards the end of the
    // content.
    EXPECT_EQ(wheel.ticks, (ui::Point{0.5f, -1}));
    // The delta is the ticks times 40: 0.5 gives 20 and -1 gives -40.
    EXPECT_EQ(wheel.delta, (ui::Point{20, -40}));
    EXPECT_EQ(std::get<ui::Wheel>(out[6]).ticks, (ui::Point{-0.5f, 1}));
}

TEST(InputTranslator, MovesReportTheHeldButton) {
    ManualClock clock;
    InputTranslator tr(clock);
    std::vector<ui::Event> out;
    // With left and right held together the left one is reported. A side button held alone counts
    // as no button, so the last state gives -1 like the first.
    for (Uint32 state :
         {Uint32(0), Uint32(SDL_BUTTON_LMASK | SDL_BUTTON_RMASK), Uint32(SDL_BUTTON_RMASK),
          Uint32(SDL_BUTTON_MMASK), Uint32(SDL_BUTTON_X1MASK)}) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.state = state;
        e.motion.x = 3;
        e.motion.y = 4;
        tr.translate(e, {}, out);
    }
    ASSERT_EQ(out.size(), 5u);
    const int want[] = {-1, ui::buttons::Primary, ui::buttons::Secondary, ui::buttons::Middle, -1};
    for (size_t i = 0; i < out.size(); i++)
        EXPECT_EQ(std::get<ui::PointerMove>(out[i]).button, want[i]) << i;
    EXPECT_EQ(std::get<ui::PointerMove>(out[0]).pos, (ui::Point{3, 4}));
}

TEST(InputTranslator, ADropIsOneEventAtThePointer) {
    ManualClock clock;
    InputTranslator tr(clock);
    std::vector<ui::Event> out;
    SDL_Event e{};
    e.type = SDL_DROPBEGIN;
    tr.translate(e, {}, out);
    // SDL's file field is a pointer to writable characters, hence strings and data() rather than
    // literals. The space in the first path must survive.
    std::string a = "/tmp/a b.txt", b = "/tmp/c";
    e.type = SDL_DROPFILE;
    e.drop.file = a.data();
    tr.translate(e, {}, out);
    e.drop.file = b.data();
    tr.translate(e, {}, out);
    // The paths are held back until the drop completes, so a drop of several files arrives as one
    // event.
    EXPECT_TRUE(out.empty());
    e.type = SDL_DROPCOMPLETE;
    e.drop.file = nullptr;
    // Only this call passes a position other than zero, so {7, 8} in the result shows that the
    // pointer is taken at completion and not when the files came.
    tr.translate(e, {7, 8}, out);
    // The first completion emptied the list, so a second one must add no event and must not repeat
    // the old paths.
    tr.translate(e, {7, 8}, out);  // nothing more was dropped
    ASSERT_EQ(out.size(), 1u);
    auto drop = std::get<ui::FileDrop>(out[0]);
    EXPECT_EQ(drop.paths, (std::vector<std::string>{a, b}));
    EXPECT_EQ(drop.pos, (ui::Point{7, 8}));
}

}  // namespace
}  // namespace tolva::platform::shell
