/*
 * Builds what a group shows: its active document, or an empty placeholder when it has none. Each
 * frame copies settings and colours into the document's editor state, makes sure the state's
 * callbacks belong to this window, and then picks a view by what the document holds. Text
 * documents go on to the editor element, which gets input handling, focus tracking and, where set,
 * the effect painters. The callbacks hold the window core and the document weakly, so they do
 * nothing once either is gone.
 */
#include "app/messages.h"
#include "app/model/files/indentation.h"
#include "app/model/settings/settings.h"
#include "app/model/theme/derive.h"
#include "app/model/workspace/application.h"
#include "app/model/workspace/document.h"
#include "app/model/workspace/group.h"
#include "app/model/workspace/window.h"
#include "app/services/keys/keymap.h"
#include "app/ui/window/element_keys.h"
#include "app/ui/window/window_view.h"
#include "editor/editor.h"
#include "editor/view/widget.h"

namespace tolva::app::window {
namespace {

// The host callbacks of a state, made once per state and window. Named
// types, so a frame can tell whether the state's hooks are this window's
// without comparing closures.
struct InputHook {
    std::weak_ptr<WindowCore> core;
    std::weak_ptr<Doc> doc;

    // True swallows the event, false lets the editor have it. The chord check comes before the
    // loading check, so a key that belongs to a chord is not also held back as typing for the
    // file.
    bool operator()(const ui::Event& e) const {
        const auto c = core.lock();
        if (!c) return false;
        if (chordSwallows(c->chords, e)) return true;
        const auto d = doc.lock();
        if (d && d->loading) {
            // Nothing lands in the empty text: what is typed waits for the
            // file, and the pointer has nothing to act on yet.
            if (std::holds_alternative<ui::KeyDown>(e) || std::holds_alternative<ui::TextInput>(e))
                c->held.push_back({d, e});
            return true;
        }
        // The slot only watches: its result is not used and the event still reaches the editor.
        if (d && c->slots.typing) c->slots.typing(*d, e);
        return false;
    }
};

// Wraps `f` so that it runs only while both the window core and the document exist. The two locked
// pointers keep them alive until `f` returns, so it may take plain references.
template <class F>
auto withDoc(const std::weak_ptr<WindowCore>& core, const std::weak_ptr<Doc>& doc, F f) {
    return [core, doc, f](auto&&... args) {
        const auto c = core.lock();
        const auto d = doc.lock();
        if (c && d) f(*c, *d, std::forward<decltype(args)>(args)...);
    };
}

// Compared by address: an ordinary document that happens to be empty is not the placeholder.
bool isPlaceholder(const Group& g, const Doc& d) {
    return g.blank.get() == &d;
}

// Over the editor of a document whose file is still being read.
ui::El loadingNote(ui::Context& c, const Doc& d, theme::Color color) {
    const Messages m(c.locale());
    return ui::column()
        .absolute()
        .inset(0)
        .passThrough()
        .align(ui::Align::Center)
        .justify(ui::Justify::Center)
        .child(ui::text(c.arena().copy(m.PreviewLoading(d.name(m)))).color(color));
}

}  // namespace

// Assigning a place moves the window's focus there. A place whose group or document is gone, or
// whose group is no longer in this window, leaves the focus as it was.
FocusTarget& FocusTarget::operator=(const PlaceRef& p) {
    const auto a = app.lock();
    auto g = p.g.lock();
    auto d = p.d.lock();
    if (a && g && d && a->groupIndex(g.get()) >= 0) a->focused = {std::move(g), std::move(d)};
    return *this;
}

// Besides finding the handle, or making it on first use, each call records the document's number
// in `shownDocs_`.
ui::Handle& WindowView::editorHandle(Doc& d) {
    const auto k = static_cast<std::uint64_t>(key(d));
    shownDocs_.push_back(k);
    return handles_[k];
}

// The result is a multiple of the font size. With size 16 and paddings of 4 and 4 it is 8 / 16 +
// 1.5 = 2; a size of 0 or less counts as 13.
float lineHeightOf(float fontSize, float paddingTop, float paddingBottom) {
    const float size = fontSize > 0 ? fontSize : 13;
    return (paddingTop + paddingBottom) / size + 1.5f;
}

// The font is rebuilt only when one of the compared settings changes. A further setting that
// `s.font()` comes to depend on must join the comparison, or the old font stays in use.
const platform::text::TextStyle& WindowView::editorFont() {
    const Settings& s = *app_->set;
    FontCache& f = fontCache_;
    if (!f.made || f.family != s.ContentFont || f.size != s.FontSize ||
        f.options != s.FontOptions) {
        f.family = s.ContentFont;
        f.size = s.FontSize;
        f.options = s.FontOptions;
        f.font = s.font();
        f.made = true;
    }
    return f.font;
}

// Installs all the callbacks together and takes `OnInput` as the sign that they are in place. A
// document that moved to another window finds a different core there and gets the whole set anew,
// so a new callback belongs below this check with the others.
void WindowView::hookState(Doc& d) {
    editor::State& st = d.state;
    if (const auto* h = st.OnInput.target<InputHook>(); h && h->core.lock() == core_) return;
    const std::weak_ptr<WindowCore> core = core_;
    // Needs a document owned by a shared_ptr; otherwise this is empty and the callbacks do
    // nothing.
    const std::weak_ptr<Doc> doc = d.weak_from_this();
    st.OnInput = InputHook{core, doc};
    st.OnDefinition = withDoc(core, doc, [](WindowCore& c, Doc& d, int64_t offset) {
        if (c.slots.gotoDefinition) c.slots.gotoDefinition(d, offset);
    });
    st.OnCompletion =
        withDoc(core, doc, [](WindowCore& c, Doc& d, const editor::CompletionRequest& r) {
            if (c.slots.complete) c.slots.complete(d, r);
        });
    // The permalink entries need a path and a git base, read when the menu
    // opens rather than each frame.
    st.ContextMenu = withDoc(core, doc, [](WindowCore& c, Doc& d, ui::widgets::Menu& m) {
        if (!d.path.empty() && !d.base.empty() && c.slots.permalinkMenu)
            c.slots.permalinkMenu(m, d);
    });
    st.RenderFindBar = withDoc(
        core, doc, [](WindowCore& c, Doc& d, ui::Context& ctx, ui::El at, editor::FindBar& bar) {
            if (c.slots.findBar) c.slots.findBar(ctx, at, bar, d);
        });
}

ui::El WindowView::groupContent(ui::Context& c, Group& g, int index) {
    App& a = *app_;
    WindowSlots& slots = core_->slots;
    std::shared_ptr<Doc> d = g.activeDoc();
    if (!d) {
        // The placeholder is made once and kept by the group, so its editor state and element
        // number last across frames.
        if (!g.blank) {
            g.blank = newDoc("", "");
            g.blank->state.NoFolding = true;
        }
        d = g.blank;
    }
    const Settings& s = *a.set;
    editor::State& st = d->state;
    st.Colors = theme::editorTheme(*scheme);
    if (const auto t = a.tolva.lock(); t && t->keys) st.Bindings = t->keys->editor;
    st.SoftWrap = s.WordWrap;
    applyIndent(st, IndentChoice{d->tabSize, d->indent},
                IndentSettings{s.TabSize, s.TranslateTabsToSpaces});
    if (!(st.Font == editorFont())) st.Font = editorFont();
    st.LineHeight = lineHeightOf(s.FontSize, s.LinePaddingTop, s.LinePaddingBottom);
    hookState(*d);
    // An unset slot, or one that builds nothing, becomes a growing box, so the group's area stays
    // filled.
    auto slot = [](ui::El built) { return built ? built : ui::box().grow(); };
    // The first match wins, and each of these returns early: the display settings, blame and
    // editor below are for text documents only.
    if (d->comparison) return slot(slots.diffView ? slots.diffView(c, index, d) : ui::El());
    if (d->commit) return slot(slots.commitTab ? slots.commitTab(c, index, d) : ui::El());
    if (d->results) return slot(slots.resultsView ? slots.resultsView(c, g, d) : ui::El());
    if (d->preview) return slot(slots.previewTab ? slots.previewTab(c, d) : ui::El());
    if (d->kind != DocKind::text)
        return slot(slots.preview ? slots.preview(c, index, d) : ui::El());
    s.display(st);
    // Follows `s.display`, so the settings cannot override the placeholder's lack of line numbers.
    if (isPlaceholder(g, *d)) st.LineNumbers = editor::LineNumbers::none;
    st.NoInputMethod = core_->chords.chord;
    if (slots.syncBlame) slots.syncBlame(c, *d);
    // The editor's focus binding needs shared ownership, which the reference `g` cannot give;
    // `index` must therefore be this group's position in the window.
    const std::shared_ptr<Group> group = a.groups[static_cast<std::size_t>(index)];
    ui::El built = editorOf(c, group, d);
    // The editor is built even while the file loads, so it can take the focus and its input hook
    // can hold the keys typed meanwhile.
    if (d->loading) {
        built = ui::box().grow().fillWidth().minHeight(0).child(built).child(
            loadingNote(c, *d, theme::shell(*this).muted));
    }
    return slots.withBlame ? slots.withBlame(c, *d, built) : built;
}

ui::El WindowView::editorOf(ui::Context& c, const std::shared_ptr<Group>& g,
                            const std::shared_ptr<Doc>& d) {
    App& a = *app_;
    WindowSlots& slots = core_->slots;
    d->state.NoScrollbars = !a.set->ShowScrollBars;
    // The editor's element takes the document's number as its key, so its
    // fixed keys are scoped under the document wherever it is shown.
    d->state.ensure();
    // `ensure()` has to come first, since the number is written through the state's editor
    // pointer.
    d->state.editor->keyNumber = static_cast<std::uint64_t>(key(*d));
    ui::El ed = (slots.editor ? slots.editor(c, d) : editor::View(c, d->state))
                    .handle(editorHandle(*d))
                    .grow()
                    .fillWidth()
                    .minHeight(0)
                    .bindFocus(focusTarget_, PlaceRef{g, d})
                    .autoFocus(a.focused.group == g && a.focused.doc == d);
    ed = input(ed, d, core_->chords, core_->glue);
    // Without effects the editor is returned bare, with no box around it.
    if (!slots.drawRampage && !slots.drawCarets) return ed;
    const std::weak_ptr<WindowCore> core = core_;
    const std::weak_ptr<Doc> doc = d;
    // This runs at paint time, later than the build, so it locks its references and tests the
    // slots again. `passThrough` leaves the pointer to the editor beneath.
    ui::El effects = ui::painter([core, doc](ui::Painter& p, const ui::PaintArgs& args) {
                         const auto c = core.lock();
                         const auto d = doc.lock();
                         if (!c || !d) return;
                         if (c->slots.drawRampage) c->slots.drawRampage(p, args, *d);
                         if (c->slots.drawCarets) c->slots.drawCarets(p, args, *d);
                     })
                         .absolute()
                         .inset(0)
                         .passThrough();
    return ui::box().grow().fillWidth().minHeight(0).child(ed).child(effects);
}

}  // namespace tolva::app::window
