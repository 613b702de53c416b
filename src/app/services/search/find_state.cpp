/*
 * Keeps one find state per window in step with the finder that each editor holds. `targetOf` wraps
 * a tab's editor, or a comparison's side, in a short-lived adapter through which `showFind` and
 * `findStep` work. `showFind` settles the window's query and sets `pending`; the next `exchange`
 * then pushes the window's options into the bar, and later ones copy the bar's edits back.
 */
#include "app/services/commands/command.h"
#include "app/services/search/search.h"
#include "editor/editor.h"
#include "platform/ui/window.h"

namespace tolva::app::search {
namespace {

class TextTarget : public FindTarget {
public:
    explicit TextTarget(editor::State& st) : st_(st) {}
    editor::Finder& finder() override {
        st_.ensure();
        return st_.editor->find;
    }
    bool run(editor::Command c) override { return st_.Run(c); }
    void find(std::string_view query) override { st_.Find(query); }
    std::string selectionQuery() override { return app::selectionQuery(st_); }

private:
    editor::State& st_;
};

}  // namespace

std::unique_ptr<FindTarget> textTarget(editor::State& st) {
    return std::make_unique<TextTarget>(st);
}

std::unique_ptr<FindTarget> Search::targetOf(Doc& d) {
    if (d.kind == DocKind::comparison) return comparisonTarget ? comparisonTarget(d) : nullptr;
    if (d.kind == DocKind::text || d.kind == DocKind::results) return textTarget(d.state);
    return nullptr;
}

void Search::showFind(bool replacing) {
    const auto a = app();
    const auto d = a ? a->current() : nullptr;
    if (!d) return;
    const std::unique_ptr<FindTarget> t = targetOf(*d);
    if (!t) return;
    find.replacing = replacing;
    find.pending = true;
    if (t->comparison()) {
        // Emptied first so that a query left from an earlier search is not taken for selected
        // text. If the command fills in nothing, the query stays empty and the window's own is
        // used below.
        t->finder().query.clear();
        t->run(editor::Command::useSelectionForFind);
        const std::string q = t->finder().query;
        if (!q.empty() && q.find('\n') == std::string::npos) {
            find.query = q;
            t->run(editor::Command::find);
            return;
        }
        // Opened by the command, the bar's field takes the keyboard, as in a
        // text tab; the window's query then replaces the one it seeded.
        t->run(editor::Command::find);
    } else {
        t->run(editor::Command::find);
        // The query the editor took: the selection's text, or the query
        // that found the selection (a regular expression stays one).
        std::string q = t->selectionQuery().empty() ? std::string() : t->finder().query;
        if (!q.empty()) {
            find.query = std::move(q);
            return;
        }
    }
    t->find(find.query);
}

void Search::findStep(editor::Command c) {
    const auto a = app();
    const auto d = a ? a->current() : nullptr;
    if (!d) return;
    const std::unique_ptr<FindTarget> t = targetOf(*d);
    if (!t) return;
    syncFind(t->finder());
    t->run(c);
}

// Marks the finder stale only when one of the four values differs, so repeated steps with the same
// query keep its state. The replacement text is left alone.
void Search::syncFind(editor::Finder& f) const {
    if (f.query == find.query && f.caseSens == find.caseSens && f.wholeWord == find.wholeWord &&
        f.regex == find.regex)
        return;
    f.query = find.query;
    f.caseSens = find.caseSens;
    f.wholeWord = find.wholeWord;
    f.regex = find.regex;
    f.stale = true;
}

void Search::exchange(editor::Finder& f, bool readOnly, platform::ui::Context* c) {
    if (find.pending) {
        find.pending = false;
        find.seen = f.query;
        f.replace = find.replace;
        f.caseSens = find.caseSens;
        f.wholeWord = find.wholeWord;
        f.regex = find.regex;
        if ((f.replacing && !readOnly) != find.replacing)
            find.rowsAt = c ? c->now() : platform::ui::Time{};
        f.replacing = find.replacing;
        return;
    }
    // `seen` is the bar query last taken over. A bar that still shows it, such as another tab's,
    // does not overwrite a window query changed in the meantime.
    if (f.query != find.seen) {
        find.query = f.query;
        find.seen = f.query;
    }
    find.replace = f.replace;
    find.caseSens = f.caseSens;
    find.wholeWord = f.wholeWord;
    find.regex = f.regex;
}

}  // namespace tolva::app::search
