/*
 * Builds the results tab's editor anew for each frame from the state kept in the document.
 * Highlights are brought up to date first, then an input hook is set that sees events before the
 * editor and opens the hit at the caret's line. The hook holds weak pointers, so it keeps neither
 * the search nor the document alive.
 */
#include "app/ui/search/results_view.h"

#include <variant>

#include "app/model/settings/settings.h"
#include "app/ui/window/element_keys.h"
#include "editor/editor.h"
#include "editor/view/widget.h"

namespace tolva::app::search {
namespace {

namespace ui = platform::ui;

// Sees every input event of the results editor first.
struct ResultsInput {
    std::weak_ptr<Search> search;
    std::weak_ptr<Doc> doc;

    bool operator()(const ui::Event& e) const {
        const auto s = search.lock();
        const auto d = doc.lock();
        auto* res = d ? dynamic_cast<Results*>(d->results.get()) : nullptr;
        if (!s || !res) return false;
        if (const auto* k = std::get_if<ui::KeyDown>(&e)) {
            // Enter with a modifier goes on to the editor; plain Enter is consumed, so it never
            // reaches the text.
            if (k->key != ui::keys::Enter || k->mods != ui::mods::None) return false;
            s->openResult(*d, d->state.CursorPos().Line);
            return true;
        }
        // The press is only remembered and passed on, so the editor can place the caret before the
        // release reads its line. A first press with clicks 1 leaves the flag false; the second,
        // with clicks 2, sets it.
        if (const auto* p = std::get_if<ui::PointerDown>(&e)) {
            res->clicked = p->button == ui::buttons::Primary && p->clicks == 2;
        } else if (std::holds_alternative<ui::PointerUp>(e) && res->clicked) {
            res->clicked = false;
            s->openResult(*d, d->state.CursorPos().Line);
        }
        return false;
    }
};

void syncMarks(Results& res, ui::Color color, editor::State& st) {
    // With 3 marks and 5 spans, all 5 are made again in the current colour.
    if (res.color != color || res.marks.size() != res.spans.size()) {
        res.marks.clear();
        for (const auto& [start, end] : res.spans)
            res.marks.push_back({start, end, color});
        res.color = color;
    }
    if (st.TextBackgrounds != res.marks) st.TextBackgrounds = res.marks;
}

}  // namespace

ui::El resultsView(ui::Context& c, Group& g, const std::shared_ptr<Doc>& d, Search& s,
                   window::WindowView& view, window::FocusTarget& focus) {
    App& a = view.app();
    auto* res = dynamic_cast<Results*>(d->results.get());
    if (!res || !view.scheme) return {};
    editor::State& st = d->state;
    syncMarks(*res, ui::withAlpha(view.scheme->find, 0.3f), st);
    st.OnInput = ResultsInput{s.weak_from_this(), d};
    st.NoScrollbars = !(a.set && a.set->ShowScrollBars);
    st.ensure();
    st.editor->keyNumber = static_cast<std::uint64_t>(window::key(*d));
    const int gi = a.groupIndex(&g);
    const std::shared_ptr<Group> group = gi >= 0 ? a.groups[size_t(gi)] : nullptr;
    return editor::View(c, st)
        .handle(view.editorHandle(*d))
        .grow()
        .fillWidth()
        .minHeight(0)
        .bindFocus(focus, window::PlaceRef{group, d})
        .autoFocus(a.focused.group == group && a.focused.doc == d);
}

}  // namespace tolva::app::search
