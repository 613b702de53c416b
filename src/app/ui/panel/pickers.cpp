/*
 * Builds the rows of the palette, scheme and syntax pickers once, at opening, and gives the quick
 * panel a list function that only ranks them against the query. Row actions hold their window or
 * document weakly and do nothing after it has gone. Scheme previews write the live settings in
 * memory and redraw; a pick goes through changeSettings, and cancelling puts the three scheme keys
 * back.
 */
#include "app/ui/panel/pickers.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>

#include "app/model/theme/choice.h"
#include "app/services/commands/command.h"
#include "app/services/commands/terminal_ops.h"
#include "app/services/fuzzy/item_scorers.h"
#include "app/services/fuzzy/rank.h"
#include "app/services/keys/keymap.h"
#include "app/services/settings/lifecycle.h"
#include "app/ui/menu/menu.h"
#include "app/ui/panel/panel.h"
#include "platform/msgfmt/registry.h"

namespace tolva::app::panel {
namespace {

// A list function over rows fixed at opening.
std::function<Rows(std::string_view)> ranking(std::vector<Item> rows) {
    // std::function copies its target, so the rows sit behind a shared pointer: copies of the list
    // function share one vector.
    return [rows = std::make_shared<const std::vector<Item>>(std::move(rows))](
               std::string_view query) -> Rows {
        // No value from the ranking becomes an empty list, because in Rows no value means "cannot
        // list", not "nothing matches".
        return fuzzy::rankTop(*rows, kListed, fuzzy::byLabel(query)).value_or(std::vector<Item>{});
    };
}

template <class F>
std::function<void()> onWindow(App& a, F f) {
    // Weak, because the window's own panel keeps these rows: a strong reference could keep the
    // window alive through itself.
    return [weak = a.weak_from_this(), f = std::move(f)] {
        if (const auto w = weak.lock()) f(*w);
    };
}

bool fontSizeCommand(std::string_view id) {
    return id == "reset_font_size" || id == "decrease_font_size" || id == "increase_font_size";
}

// The command, run with the terminal focus flag as it was when the palette
// opened: the font-size commands act on the terminal when it had the focus.
std::function<void()> runCommand(App& a, const Command& cmd, bool termFocusAtOpening) {
    // The command is captured by reference, so entries of the command table must stay in place
    // while a palette is open.
    if (!fontSizeCommand(cmd.id)) return onWindow(a, [&cmd](App& w) { cmd.run(w); });
    return onWindow(a, [&cmd, termFocusAtOpening](App& w) {
        const auto& set = windowPanel(w).setTermPanelFocused;
        // The flag is swapped only around the run. With the terminal focused at opening and the
        // palette's input focused now, it goes false, true, run, false.
        const bool before = opsOf(w).terminal->termPanelFocused();
        if (set) set(termFocusAtOpening);
        cmd.run(w);
        if (set) set(before);
    });
}

// A null language is plain text and takes its name from the messages; other languages show their
// own name, untranslated.
std::string syntaxName(const editor::Language* l, const Messages& m) {
    return l != nullptr ? l->Name : m.PlainText();
}

void previewScheme(App& a, const theme::Scheme& s) {
    const auto t = a.tolva.lock();
    if (!t) return;
    Settings& set = *t->set;
    theme::chooseScheme({set.Appearance, set.LightTheme, set.DarkTheme}, s, currentScheme(a));
    redraw(*t);
}

}  // namespace

const theme::Scheme& currentScheme(const App& a) {
    const theme::Scheme* s = windowPanel(a).scheme;
    return s != nullptr ? *s : menuScheme(a);
}

std::vector<const editor::Language*> syntaxes() {
    const auto& all = editor::Languages();
    // The palette and the syntax picker build their rows in this order, and the picker's start
    // index counts in it.
    std::vector<const editor::Language*> out{nullptr};
    out.insert(out.end(), all.begin(), all.end());
    return out;
}

void setSyntax(App& a, const editor::Language* language) {
    // Looked up at the time of the call, so a palette row acts on the document current when it is
    // picked.
    const auto d = a.current();
    if (d && d->state.Document) d->state.Document->SetLanguage(language);
}

void setScheme(App& a, const theme::Scheme& s) {
    const auto t = a.tolva.lock();
    if (!t) return;
    // The edit arrives as a callback and runs inside changeSettings, so the three keys change
    // together under one save.
    theme::setScheme(s, currentScheme(a), [&](FunctionRef<void(theme::SchemeKeys)> change) {
        changeSettings(*t, [&](Settings& set) {
            change(theme::SchemeKeys{set.Appearance, set.LightTheme, set.DarkTheme});
        });
    });
}

void showCommandPalette(App& a) {
    const Messages m(platform::msgfmt::currentLocale());
    const Messages en("en");
    // Read before openPanel, whose input takes the focus; afterwards the flag would no longer tell
    // whether the terminal had it.
    const bool termFocus = opsOf(a).terminal->termPanelFocused();
    const auto t = a.tolva.lock();
    const std::shared_ptr<const Keymap> keys = t ? t->keys : nullptr;
    std::vector<Item> rows;
    for (const Command& cmd : commandTable()) {
        // A command without an `enabled` test counts as enabled. The test runs once, here, so a
        // row does not come or go while the palette is open.
        if (!cmd.caption || (cmd.enabled && !cmd.enabled(a))) continue;
        Item row;
        row.label = cmd.caption(m);
        row.alias = cmd.caption(en);
        if (keys) row.hint = text(*keys, cmd.id);
        row.pick = runCommand(a, cmd, termFocus);
        rows.push_back(std::move(row));
    }
    for (const editor::Language* l : syntaxes()) {
        Item row;
        row.label = m.CmdSetSyntaxTo(syntaxName(l, m));
        row.alias = en.CmdSetSyntaxTo(syntaxName(l, en));
        row.pick = onWindow(a, [l](App& w) { setSyntax(w, l); });
        rows.push_back(std::move(row));
    }
    Panel p;
    p.placeholder = m.PanelCommandPalette();
    p.list = ranking(std::move(rows));
    // No rows are ranked yet; stale asks for the list function to be run.
    p.stale = true;
    openPanel(a, std::move(p));
}

void showSchemes(App& a) {
    const auto t = a.tolva.lock();
    if (!t) return;
    const Messages m(platform::msgfmt::currentLocale());
    // Only the keys the previews write go back: a font size or key changed
    // meanwhile (by a shortcut, in another window) stays. When the file was
    // written meanwhile it holds a preview, so it is written again to match.
    const Settings& now = *t->set;
    // Copies taken before the first preview overwrites the keys. `written` is the file content
    // known at opening: if it is unchanged on cancel, nothing was saved meanwhile and a redraw is
    // enough.
    auto put = [appearance = now.Appearance, light = now.LightTheme, dark = now.DarkTheme,
                written = t->setDisk.bytes](Tolva& to) {
        to.set->Appearance = appearance;
        to.set->LightTheme = light;
        to.set->DarkTheme = dark;
        if (to.setDisk.bytes != written)
            saveSettings(to);
        else
            redraw(to);
    };
    const theme::Scheme& current = currentScheme(a);
    std::vector<Item> rows;
    Panel p;
    const auto all = theme::schemes();
    for (std::size_t i = 0; i < all.size(); ++i) {
        const theme::Scheme& s = all[i];
        // An index in push order, right as long as an empty query leaves that order alone.
        if (s.name == current.name) p.start = int(i);
        Item row;
        row.label = s.name;
        row.detail = s.dark ? m.Dark() : m.Light();
        // The row refers to the scheme rather than copying it, so the scheme's storage must
        // outlive this function and the panel.
        row.pick = onWindow(a, [&s](App& w) { setScheme(w, s); });
        row.preview = onWindow(a, [&s](App& w) { previewScheme(w, s); });
        rows.push_back(std::move(row));
    }
    p.placeholder = m.PanelSelectColorScheme();
    p.list = ranking(std::move(rows));
    // Bound to the application, not the window, since the settings to restore belong to it.
    p.cancel = [weak = std::weak_ptr(t), put] {
        if (const auto to = weak.lock()) put(*to);
    };
    p.stale = true;
    openPanel(a, std::move(p));
}

void showSyntaxes(App& a) {
    const auto d = a.current();
    if (!d || !d->state.Document) return;
    const Messages m(platform::msgfmt::currentLocale());
    const auto list = syntaxes();
    const editor::Language* present = d->state.Document->Language();
    Panel p;
    std::vector<Item> rows;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const editor::Language* l = list[i];
        // A plain-text document has a null language, which matches entry 0.
        if (l == present) p.start = int(i);
        Item row;
        row.label = syntaxName(l, m);
        // Bound to the document the picker opened for, unlike setSyntax: if another tab becomes
        // current meanwhile, the choice still lands here.
        row.pick = [weak = std::weak_ptr(d), l] {
            if (const auto doc = weak.lock(); doc && doc->state.Document)
                doc->state.Document->SetLanguage(l);
        };
        rows.push_back(std::move(row));
    }
    p.placeholder = m.PanelSetSyntax();
    p.list = ranking(std::move(rows));
    p.stale = true;
    openPanel(a, std::move(p));
}

}  // namespace tolva::app::panel
