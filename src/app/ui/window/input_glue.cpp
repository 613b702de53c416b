/*
 * Sits between a window's events and a code editor's own input handler, turning mouse presses into
 * gestures the editor knows. An event is routed first: a waiting chord may take a key, a press is
 * classified and perhaps rewritten, and moves and releases are adjusted while a column drag runs.
 * What is left goes to the editor through a callback, and afterwards the clipboard record is
 * checked for size. The column flag lives in the document, so it lasts from the press to the
 * release.
 */
#include "app/ui/window/input_glue.h"

#include <algorithm>
#include <vector>

#include "app/model/workspace/document.h"
#include "app/ui/window/shortcuts.h"
#include "editor/edit/clipboard.h"

namespace tolva::app::window {
namespace {

namespace ui = platform::ui;
namespace mods = ui::mods;
namespace buttons = ui::buttons;

// Modifiers are replaced, not added to, so a Ctrl held for the gesture does not reach the editor.
void toColumns(ui::PointerDown& d) {
    d.button = buttons::Primary;
    d.mods = mods::Alt | mods::Shift;
    d.clicks = 1;
}

// A press, rewritten, delivered; the column flag follows the gesture.
bool press(ui::PointerDown d, Doc& doc, editor::State& st, Deliver deliver) {
    switch (rewriteGesture(d)) {
        case Gesture::subtract:
            subtract(st, d, deliver);
            return true;
        case Gesture::columns:
            doc.columns = true;
            break;
        case Gesture::altClick:
        case Gesture::unchanged:
            break;
    }
    return deliver(ui::Event(d));
}

bool route(const ui::Event& e, Doc& doc, Chords& chords, Deliver deliver) {
    if (const auto* k = std::get_if<ui::KeyDown>(&e)) {
        // The key that ends a chord is used up here; one without a code passes on and leaves the
        // chord waiting.
        if (chords.chord && k->code() != ui::keys::None) {
            chords.chord = false;
            return true;
        }
        return deliver(e);
    }
    if (const auto* d = std::get_if<ui::PointerDown>(&e)) {
        chords.chord = false;
        return press(*d, doc, doc.state, deliver);
    }
    if (doc.columns &&
        (std::holds_alternative<ui::PointerMove>(e) || std::holds_alternative<ui::PointerUp>(e))) {
        ui::Event moved = std::holds_alternative<ui::PointerUp>(e)
                              ? ui::Event(std::get<ui::PointerUp>(e))
                              : ui::Event(std::get<ui::PointerMove>(e));
        followColumns(moved, doc.columns);
        return deliver(moved);
    }
    return deliver(e);
}

}  // namespace

Gesture rewriteGesture(ui::PointerDown& d) {
    const bool columns =
        d.button == buttons::Middle ||
        (d.button == buttons::Secondary && (d.mods & mods::Shift) != 0) ||
        (d.button == buttons::Primary && d.mods == (mods::Ctrl | mods::Alt | mods::Shift));
    if (columns) {
        toColumns(d);
        return Gesture::columns;
    }
    if (d.button != buttons::Primary) return Gesture::unchanged;
    // An exact match: Ctrl with Shift, for one, is handed on unchanged.
    if (d.mods == mods::Ctrl) {
        d.mods = mods::Alt;
        return Gesture::altClick;
    }
    if (d.mods == mods::Alt) return Gesture::subtract;
    return Gesture::unchanged;
}

void followColumns(ui::Event& e, bool& columns) {
    if (auto* m = std::get_if<ui::PointerMove>(&e)) {
        m->button = buttons::Primary;
    } else if (auto* u = std::get_if<ui::PointerUp>(&e)) {
        u->button = buttons::Primary;
        columns = false;
    }
}

void subtract(editor::State& st, const ui::PointerDown& d, Deliver deliver) {
    // Copied before the click below, which moves the caret and so changes the editor's selections.
    const std::vector<editor::Selection> before = st.Selections();
    ui::PointerDown plain = d;
    plain.mods = mods::None;
    plain.clicks = 1;
    deliver(ui::Event(plain));
    deliver(ui::Event(ui::PointerUp{plain.pos, plain.button, 1, mods::None, plain.time}));
    const int64_t at = st.Selection().Head;
    std::vector<editor::Selection> kept;
    // With selections 2 to 5 and 8 to 12, a click at 5 drops the first, since 5 is not beyond its
    // end, and keeps the second.
    for (const editor::Selection& s : before)
        if (at < s.Start() || at > s.End()) kept.push_back(s);
    if (!kept.empty()) st.SetSelections(kept);
}

bool guardClipboard() {
    if (editor::clipboard().text.size() <= kClipboardLimit) return false;
    editor::resetClipboard();
    return true;
}

bool chordSwallows(const Chords& chords, const ui::Event& e) {
    return chords.chord &&
           (std::holds_alternative<ui::TextInput>(e) || std::holds_alternative<ui::Composition>(e));
}

ui::El input(ui::El editor, const std::shared_ptr<Doc>& doc, Chords& chords,
             const GlueSlots& slots) {
    ui::Node* n = editor.node();
    // Taken before onInput installs the new handler, which has to call the editor's own.
    ui::InputFn inner = n->behavior ? n->behavior->input : ui::InputFn();
    std::weak_ptr<Doc> weak = doc;
    Chords* ch = &chords;
    const GlueSlots* h = &slots;
    return editor.onInput([inner, weak, ch, h](const ui::Event& e, const ui::Rect& box) {
        const std::shared_ptr<Doc> d = weak.lock();
        if (!d) return false;
        auto deliver = [&](const ui::Event& ev) { return inner ? inner(ev, box) : false; };
        const bool taken = route(e, *d, *ch, deliver);
        // Checked after routing, since the event just handled may be the copy that filled the
        // record.
        if (guardClipboard() && h->scheduleRelease) h->scheduleRelease();
        return taken;
    });
}

}  // namespace tolva::app::window
