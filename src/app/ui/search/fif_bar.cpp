/*
 * Lays out the find-in-files bar from the state in `Search` and passes the user's actions back to
 * it. Toggles and fields edit that state in place, while Enter, Escape and the buttons call
 * methods of `Search`. Fields report Enter and Escape during the build itself, so they act at once
 * and ask for another build; buttons and the bar's shortcuts act later through handlers that hold
 * a pointer to `Search`, which must still exist then.
 */
#include "app/ui/search/fif_bar.h"

#include "app/messages.h"
#include "app/model/settings/settings.h"
#include "app/ui/search/bar_controls.h"

namespace tolva::app::search {
namespace {

namespace keys = ui::keys;
namespace mods = ui::mods;

template <class F>
ui::ActionFn act(ui::Context& c, F f) {
    return ui::ActionFn::make(c.arena(), f);
}

ui::El barRow() {
    return ui::row().fillWidth().gap(6).align(ui::Align::Center);
}

// As wide as the toggles, three of 28 and two gaps of 2, so 84 + 4 = 88. This lines the Where and
// Replace fields up under the query; another toggle would need a wider spacer.
ui::El spacer() {
    return ui::box().width(88).shrink(0);
}

ui::El toggles(ui::Context& c, const BarLook& l, ui::Key key, FindInFiles& f) {
    return ui::row()
        .gap(2)
        .shrink(0)
        .child(barToggle(c, l, key / "regex", ".*", frameText(c, FindRegex()), f.regex))
        .child(barToggle(c, l, key / "case", "Aa", frameText(c, FindCaseSensitive()), f.caseSens))
        .child(barToggle(c, l, key / "word", "ab", frameText(c, FindWholeWord()), f.wholeWord));
}

// A bar field whose Enter runs `enter`, and whose Escape closes the bar.
ui::El field(ui::Context& c, const BarLook& l, ui::Key key, std::string& value,
             const std::string& placeholder, Search& s, void (Search::*enter)()) {
    // The placeholder may be a temporary string, so the field gets a copy that lasts for the
    // frame.
    ui::widgets::TextInputResult in = barInput(c, l, key, value, frameText(c, placeholder));
    // Acting changes the window (a results tab, the focus): the frame is
    // built again before it is shown.
    if (in.submitted && in.submitMods == mods::None) {
        (s.*enter)();
        c.rebuild();
    }
    if (in.escaped) {
        s.closeFindInFiles();
        c.rebuild();
    }
    return in.el;
}

}  // namespace

ui::El findInFilesBar(ui::Context& c, Search& s, const theme::Scheme& scheme) {
    FindInFiles& f = s.fif;
    // An empty element stands for the closed bar, and no field is built that could take keys.
    if (!f.open) return {};
    const BarLook l = barLook(c, scheme);
    const ui::Key key = "find in files";
    Search* sp = &s;
    const bool replacing = f.replacing.running();

    ui::El query = field(c, l, key / "query", f.query, Find(), s, &Search::searchInFiles);
    // A one-time request: it is cleared as it is served, so later builds leave the focus where the
    // user has put it.
    if (f.focus) {
        f.focus = false;
        query.takeFocus();
    }
    // The text is empty when no replace runs, but the element keeps its 84 width, so the Where
    // field does not change size when a replace starts or ends.
    ui::El status = ui::text(frameText(c, replacing ? FindSearching() : std::string()))
                        .fontSize(l.size.s)
                        .color(l.ch.muted)
                        .maxLines(1)
                        .width(84)
                        .shrink(0)
                        .role(ui::Role::Status);
    // Both forms share one key, so the button keeps its identity and its place in the Tab order
    // when Replace turns into Cancel.
    ui::El replaceButton =
        replacing ? barButton(c, l, key / "replace button", frameText(c, ButtonCancel()),
                              act(c, [sp] { sp->fif.replacing.stop(); }))
                  : barButton(c, l, key / "replace button", frameText(c, Replace()),
                              act(c, [sp] { sp->replaceInFiles(); }));
    ui::El bar = ui::column();
    // Tab moves through the toggles, fields and buttons in the order they
    // stand.
    const std::array<ui::Key, 8> controls = {key / "regex",   key / "case",          key / "word",
                                             key / "query",   key / "find button",   key / "where",
                                             key / "replace", key / "replace button"};
    tabBetween(c, bar, controls);
    // Escape is bound on the bar as well, which covers the focus being on a toggle or button,
    // where no field reports it.
    return bar.key(key)
        .fillWidth()
        .shrink(0)
        .gap(6)
        .padding(6, 8)
        .background(l.ch.bg)
        .borderTop(1, l.ch.line)
        .shortcut(mods::None, keys::Escape, [sp] { sp->closeFindInFiles(); })
        .child(barRow()
                   .child(toggles(c, l, key, f))
                   .child(query)
                   .child(barButton(c, l, key / "find button", frameText(c, Find()),
                                    act(c, [sp] { sp->searchInFiles(); }))))
        .child(
            barRow()
                .child(spacer())
                .child(field(c, l, key / "where", f.where, FindWhere(), s, &Search::searchInFiles))
                .child(status))
        .child(barRow()
                   .child(spacer())
                   .child(field(c, l, key / "replace", f.replace, Replace(), s,
                                &Search::replaceInFiles))
                   .child(replaceButton));
}

}  // namespace tolva::app::search
