/*
 * Builds a one-line text field and handles its events between builds. Each call of textInput()
 * fetches the state kept under the key, takes over a value the caller changed, reports and clears
 * what happened since the last build, and then shapes, scrolls and describes the field. Events
 * arrive later through handle(), which changes the TextEdit in that state. commit() then copies
 * the text to the bound value and raises the flag that the next build reports. The handler works
 * with the layout of the build that made it.
 */
#include "platform/ui/widgets/text_input.h"

#include <algorithm>

#include "base/utf8.h"

namespace tolva::platform::ui::widgets {
namespace {

using detail::TextInputState;

// Everything an input's handler needs between two builds.
struct Editing {
    TextInputState* st;
    // The caller's own string, written when events arrive, so it must outlive the build that bound
    // it.
    std::string* value;
    Clipboard* clipboard;
    KeyHook hook;
    bool escape;
    text::LayoutRef layout;  // of the text as shown
    bool showsText;          // false while the placeholder shows
    // Goes negative once the text is scrolled by more than the border and padding.
    float textLeft;          // the text's left edge from the box's, scroll included
};

// Turns a byte offset into a count of characters, which is what accessibility is given: for
// "h\xC3\xA9llo", byte 3 is character 2.
std::int64_t utf8Chars(std::string_view s, std::size_t bytes) {
    return utf8::count(s.substr(0, bytes)).runes;
}

// Writes an edit through to the bound value.
bool commit(Editing& e) {
    TextEdit& ed = e.st->edit;
    // An edit that leaves the text as it was, such as Backspace in an empty field, raises no
    // change.
    if (ed.text() != *e.value) {
        *e.value = ed.text();
        // Keeps the next build from taking this edit for one by the caller, which would call
        // setText and lose the undo history and the caret.
        e.st->synced = *e.value;
        e.st->changed = true;
    }
    // True even without a change: the event was the input's and goes no further.
    return true;
}

bool copySelection(Editing& e) {
    // With nothing selected the clipboard keeps what it holds, and the false result also stops a
    // cut.
    if (!e.st->edit.hasSelection()) return false;
    e.clipboard->setText(e.st->edit.selectedText());
    return true;
}

// Serves both the menu's edit actions and the key shortcuts. False means not handled: an unknown
// name, or a copy or cut without a selection. An undo with nothing to undo still counts as
// handled.
bool editAction(Editing& e, std::string_view name) {
    TextEdit& ed = e.st->edit;
    if (name == "copy") return copySelection(e);
    if (name == "cut") {
        if (!copySelection(e)) return false;
        // A selection is certain here, so this deletes the selection and not the character before
        // it.
        ed.deleteBackward(false);
        return commit(e);
    }
    if (name == "paste" || name == "pasteAndMatchStyle") {
        ed.insert(e.clipboard->text());
        return commit(e);
    }
    if (name == "selectAll") {
        ed.selectAll();
        return true;
    }
    if (name == "undo") {
        ed.undo();
        return commit(e);
    }
    if (name == "redo") {
        ed.redo();
        return commit(e);
    }
    if (name == "delete") {
        ed.deleteForward(false);
        return commit(e);
    }
    return false;
}

bool keyDown(Editing& e, const KeyDown& k) {
    TextEdit& ed = e.st->edit;
    if (ed.composing()) return false;  // the input method has the keys
    // The hook may have edited the text, so a key it took is committed like the input's own edits.
    // When it returns false, the key goes on to the handling below.
    if (e.hook && e.hook(k, ed)) return commit(e);
    bool shift = k.mods & mods::Shift;
    // Shift is taken out because it only extends a selection for most keys here. The comparisons
    // are exact, so any further modifier makes both `ctrl` and `plain` false.
    Mods rest = Mods(k.mods & ~mods::Shift);
    bool ctrl = rest == mods::Primary;
    bool plain = rest == mods::None;
    switch (k.code()) {
        case keys::Left:
        case keys::Right: {
            int dir = k.code() == keys::Left ? -1 : 1;
            if (ctrl)
                ed.moveWord(dir, shift);
            else if (plain)
                ed.moveChar(dir, shift);
            else
                return false;
            return true;
        }
        case keys::Home:
        case keys::End:
            if (!plain) return false;
            k.code() == keys::Home ? ed.moveHome(shift) : ed.moveEnd(shift);
            return true;
        case keys::Backspace:
            if (!plain && !ctrl) return false;
            ed.deleteBackward(ctrl);
            return commit(e);
        case keys::Delete:
            if (!plain && !ctrl) return false;
            // Without a selection the cut returns false, and so Shift+Delete deletes nothing. With
            // Ctrl and Shift together a word is deleted below.
            if (shift && plain) return editAction(e, "cut");
            ed.deleteForward(ctrl);
            return commit(e);
        case keys::Enter:
            // Enter is taken with any modifiers, which are passed on so that the caller can tell
            // Ctrl+Enter from Enter. The flag waits for the next build.
            e.st->submitted = true;
            e.st->submitMods = k.mods;
            return true;
        case keys::Escape:
            // Tests all modifiers and not `rest`, so that Shift+Escape is refused too.
            if (!e.escape || k.mods != mods::None) return false;
            e.st->escaped = true;
            return true;
        default:
            break;
    }
    // Plain letters are left alone here, since typed text comes as a TextInput event.
    if (!ctrl) return false;
    switch (k.code()) {
        case keys::A:
            return shift ? false : editAction(e, "selectAll");
        case keys::C:
            // Ctrl+C is taken even when there is nothing to copy, unlike the "copy" action, which
            // then returns false. Ctrl+X does the same.
            return !shift && (copySelection(e) || true);
        case keys::X:
            return !shift && (editAction(e, "cut") || true);
        case keys::V:
            return editAction(e, "paste");
        case keys::Z:
            return editAction(e, shift ? "redo" : "undo");
        case keys::Y:
            return !shift && editAction(e, "redo");
        default:
            return false;
    }
}

std::size_t byteAtPointer(const Editing& e, Point pos, const Rect& box) {
    // While the placeholder shows, the layout is that of the placeholder, and its offsets mean
    // nothing in the empty text.
    if (!e.showsText || !e.layout) return 0;
    // From window to text coordinates. With an inset of 9 and a scroll of 20, textLeft is -11, so
    // a pointer 30 px into the box is 41 px into the text.
    float x = pos.x - box.x - e.textLeft;
    // A negative offset would turn into a huge one in the unsigned type.
    return std::size_t(std::max(0, e.layout->byteAt(x)));
}

bool handle(Editing& e, const Event& ev, const Rect& box) {
    TextEdit& ed = e.st->edit;
    if (auto* k = std::get_if<KeyDown>(&ev)) return keyDown(e, *k);
    if (auto* t = std::get_if<TextInput>(&ev)) {
        // The final text takes the place of the marked text, so the composition has to end before
        // the insertion.
        ed.setComposition({}, 0);
        ed.insert(t->text);
        return commit(e);
    }
    if (auto* comp = std::get_if<Composition>(&ev)) {
        ed.setComposition(comp->text, comp->selectionStart);
        // Marked text is not part of the value, but starting a composition deletes the selection,
        // and that has to be written through.
        return commit(e);
    }
    if (auto* a = std::get_if<EditAction>(&ev)) return editAction(e, a->name);
    if (auto* d = std::get_if<PointerDown>(&ev)) {
        // Other buttons go on to the context menu.
        if (d->button != buttons::Primary) return false;
        // A click is swallowed while composing, so the caret can't move away from the marked text.
        if (ed.composing()) return true;
        std::size_t at = byteAtPointer(e, d->pos, box);
        if (d->clicks >= 3) {
            ed.selectAll();
        } else if (d->clicks == 2) {
            ed.selectWordAt(at);
        } else {
            // With Shift the anchor stays and the selection reaches to the click; otherwise both
            // ends go there. Only this case starts a drag, so a small move after a double click
            // doesn't undo the word selection.
            ed.select((d->mods & mods::Shift) ? ed.anchor() : at, at);
            e.st->dragging = true;
        }
        return true;
    }
    if (auto* m = std::get_if<PointerMove>(&ev)) {
        if (!e.st->dragging) return false;
        ed.select(ed.anchor(), byteAtPointer(e, m->pos, box));
        return true;
    }
    if (std::holds_alternative<PointerUp>(ev)) {
        e.st->dragging = false;
        return true;
    }
    return false;
}

}  // namespace

void selectTextRange(Context& c, Key key, std::int64_t from, std::int64_t to) {
    // Only stored here. The next build applies it once and clears it, and a second request before
    // then replaces the first.
    c.state<TextInputState>(key).selectRange = std::pair{from, to};
}

TextInputResult textInput(Context& c, Key key, std::string& value,
                          const TextInputOptions& options) {
    const Theme& t = c.theme();
    TextInputState& st = c.state<TextInputState>(key);
    TextEdit& ed = st.edit;
    // True on the first build or when the caller changed the value. The input's own edits keep
    // `synced` equal to the value, so they don't come here.
    if (!st.seen || value != st.synced) {
        ed.setText(value);
        st.synced = value;
        st.seen = true;
    }
    // Selections are applied after the text is taken over, since setText moves the caret. A
    // requested range comes last and so wins over select all.
    if (c.takeSelectAll(key)) ed.selectAll();
    if (st.selectRange) {
        ed.selectChars(st.selectRange->first, st.selectRange->second);
        st.selectRange.reset();
    }
    TextInputResult result;
    // Taking and clearing in one step reports each event in one build only.
    result.changed = std::exchange(st.changed, false);
    result.submitted = std::exchange(st.submitted, false);
    result.submitMods = std::exchange(st.submitMods, 0);
    result.escaped = std::exchange(st.escaped, false);

    text::TextStyle style;
    style.family = t.fontFamily;
    style.size = t.fontSize;
    float lineH = c.textSystem().metrics(style).lineHeight;
    // A composition in an empty field shows its marked text, not the placeholder.
    bool showsText = !ed.text().empty() || ed.composing();
    std::string shown = showsText ? ed.shown() : std::string(options.placeholder);
    text::LayoutRef layout = c.textSystem().shape(shown, style);

    const float border = 1;
    const float padX = t.spacing * 2, padY = t.spacing * 1.5f;
    bool focused = c.hasFocus(key);
    // A byte offset in the shown text, where the marked text sits at the caret: with "a" before it
    // and the cursor behind a four-byte emoji, 1 + 4 = 5.
    std::size_t caretShown = ed.caret() + (ed.composing() ? ed.markedCaret() : 0);
    float caretX = showsText ? layout->caretAtByte(int(caretShown)).x : 0;

    // Keep the caret in view.
    float innerW = c.boundsOf(key).w - 2 * (padX + border);
    // The bounds come from an earlier layout, as this build's field doesn't exist yet. Without a
    // usable width there is nothing to scroll in.
    if (innerW > 1) {
        // With 82 px inside and the caret at 390, the scroll becomes 309, and the caret fills the
        // last pixel, 81.
        if (caretX - st.scrollX > innerW - 1) st.scrollX = caretX - innerW + 1;
        if (caretX < st.scrollX) st.scrollX = caretX;
        // Pulls the text back when it got shorter, so that no gap stays at its right. The extra
        // pixel leaves room for a caret at the end.
        st.scrollX = std::clamp(st.scrollX, 0.f, std::max(0.f, layout->width() + 1 - innerW));
    } else {
        st.scrollX = 0;
    }
    float scrollX = st.scrollX;

    int selFrom = layout->charOfByte(int(ed.selectionStart()));
    int selTo = layout->charOfByte(int(ed.selectionEnd()));
    // The marked text starts at the caret and runs for its size in bytes; the layout wants both
    // ends as characters.
    int markFrom = layout->charOfByte(int(ed.caret()));
    int markTo = layout->charOfByte(int(ed.caret() + ed.marked().size()));
    bool composing = ed.composing();
    Font font{t.fontFamily, t.fontSize};
    Color textColor = showsText ? t.text : t.mutedText;
    Color selection = focused ? t.selection : t.inactiveSelection, caretColor = t.text;
    if (focused && (!st.blinkFocused || st.blinkCaret != caretShown || st.blinkText != ed.text())) {
        st.blinkFrom = c.now();
        st.blinkCaret = caretShown;
        st.blinkText = ed.text();
    }
    // Recorded on losing the focus as well, so that its return restarts the blinking.
    st.blinkFocused = focused;
    Time blinkFrom = st.blinkFrom;
    auto blink = std::chrono::milliseconds(std::max(0, t.caretBlinkMs));

    // Captures by value, because the painter runs after this function has returned, and again for
    // blink frames with a later `a.now`.
    El content = painter([=](Painter& p, const PaintArgs& a) {
        if (showsText && selFrom != selTo && !composing) {
            for (const text::Rect& r : layout->selectionRects(selFrom, selTo))
                p.fill({a.box.x + r.x - scrollX, a.box.y + r.y, r.width, r.height}, selection);
        }
        if (!layout->lines().empty())
            p.text({a.box.x - scrollX, a.box.y + layout->lines()[0].baseline()}, layout, font,
                   textColor);
        if (composing) {
            float x0 = layout->caretX(markFrom), x1 = layout->caretX(markTo);
            p.fill({a.box.x + x0 - scrollX, a.box.y + lineH - 1, x1 - x0, 1}, textColor);
        }
        if (!focused) return;
        bool shown = true;
        // A blink time of 0 gives a steady caret, asks for no frames and keeps the division below
        // from dividing by zero.
        if (blink.count() > 0) {
            // The next frame comes when the caret turns, and only then.
            auto phase = (a.now - blinkFrom) / blink;
            // Even phases show the caret. With 500 ms, 1200 ms after the start is phase 2: shown,
            // with the next frame due at 1500.
            shown = phase % 2 == 0;
            a.requestFrameAt(blinkFrom + (phase + 1) * blink);
        }
        if (shown) p.fill({a.box.x + caretX - scrollX, a.box.y, 1, lineH}, caretColor);
    });
    content.height(lineH).grow().passThrough();

    // Lives in the context's arena, so the input handler below needs to hold only a pointer.
    auto* editing = c.arena().create<Editing>(Editing{&st, &value, &c.clipboard(), options.onKey,
                                                      options.escape, layout, showsText,
                                                      border + padX - scrollX});
    // Relative to the field's box and with the scroll taken off, so the input method's window
    // follows the visible caret.
    Rect caretRect{border + padX + caretX - scrollX, border + padY, 1, lineH};
    AccessStates s = options.invalid ? states::Invalid : states::None;
    // The accessibility callback runs later, when the caller's characters may be gone.
    std::string_view placeholder = c.arena().copy(options.placeholder);
    std::int64_t accFrom = utf8Chars(ed.text(), ed.selectionStart());
    std::int64_t accTo = utf8Chars(ed.text(), ed.selectionEnd());
    std::int64_t accCaret = utf8Chars(ed.text(), ed.caret());

    Color borderColor = options.invalid ? t.danger : (focused ? t.accent : t.border);
    El field = row()
                   .key(key)
                   .focusable()
                   .textInput(true, caretRect)
                   .cursor(Cursor::Text)
                   .align(Align::Center)
                   .padding(padY, padX, padY, padX)
                   .border(border, borderColor)
                   .radius(t.radius)
                   .background(t.background)
                   .clip()
                   .role(Role::TextInput)
                   .label(options.label)
                   .value(value)
                   .states(s)
                   .onInput([editing](const Event& e, const Rect& box) {
                       return handle(*editing, e, box);
                   })
                   .accessibility([placeholder, accFrom, accTo, accCaret, inset = border + padX,
                                   top = border + padY, lineH](AccessNode& a) {
                       a.placeholder.assign(placeholder);
                       a.lineBoxes = {{a.bounds.x + inset, a.bounds.y + top,
                                       std::max(0.f, a.bounds.w - 2 * inset), lineH}};
                       a.selectionStart = accFrom;
                       a.selectionEnd = accTo;
                       a.caret = accCaret;
                   })
                   .child(content);
    if (options.noFocusRing) field.noFocusRing();
    if (options.grow)
        field.grow().minWidth(0);
    else
        field.width(options.width);
    result.el = field;
    return result;
}

}  // namespace tolva::platform::ui::widgets
