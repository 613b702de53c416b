/*
 * Runs the completion menu for an editor: it asks the host, takes the answer, narrows the list
 * while the same word is typed and inserts the chosen item. The steps share `complete`.
 * `requestCompletions` notes the word and caret before asking, `showCompletions` fills the list
 * for the caret as it is by then, and `acceptCompletion` uses the noted word start to find what to
 * replace. The menu holds only while the primary caret stays where the list was last filtered.
 */
#include <algorithm>

#include "editor/editor.h"

namespace tolva::editor {

// Not a plain query: it closes the menu when the primary selection is a range or its caret has
// left the last filtered position.
bool Editor::completing() {
    if (complete.shown) {
        const Sel& p = primary();
        if (!p.empty() || p.head != complete.caret) complete.close();
    }
    return complete.shown && !complete.filtered.empty();
}

// True means the request was dealt with, not that the host was asked: refiltering the open list,
// or closing it when typing leaves no match, also answers true.
bool Editor::requestCompletions(bool explicitly) {
    if (!options.onCompletion || options.readOnly) return false;
    const Sel& p = primary();
    if (!p.empty()) return false;
    const int64_t caret = std::clamp<int64_t>(p.head, 0, view.text.Len());
    const int64_t at = wordStartBefore(caret);
    const std::string prefix = view.text.Slice(at, caret);
    // Closing also makes the test below fail, so an empty word goes to the host as a new request.
    if (!explicitly && prefix.empty()) complete.close();
    if (complete.shown && at == complete.at && !complete.items.empty()) {
        complete.caret = caret;
        complete.filter(prefix);
        if (!complete.filtered.empty()) return true;
        if (!explicitly) {
            complete.close();
            return true;
        }
    }
    // Set before the call, so that an answer given from inside it, which clears `request`, is not
    // overwritten afterwards.
    complete.at = at;
    complete.caret = caret;
    complete.request = true;
    complete.version = view.version;
    // A copy: the host may replace its callback while answering.
    const auto ask = options.onCompletion;
    ask(CompletionRequest{caret, prefix, view.version, explicitly});
    return true;
}

void Editor::showCompletions(int64_t start, std::vector<Completion> items) {
    const Sel& p = primary();
    if (items.empty() || !p.empty()) {
        complete.close();
        return;
    }
    const int64_t caret = std::clamp<int64_t>(p.head, 0, view.text.Len());
    // A start outside 0 to the caret, such as -1, falls back to the start of the word before the
    // caret.
    const int64_t at = start >= 0 && start <= caret ? start : wordStartBefore(caret);
    complete.shown = true;
    complete.at = at;
    complete.caret = caret;
    complete.items = std::move(items);
    complete.request = false;
    complete.filter(view.text.Slice(at, caret));
    if (complete.filtered.empty()) complete.shown = false;
    needsBuild = true;
}

bool Editor::acceptCompletion() {
    if (!complete.shown || complete.filtered.empty()) return false;
    const size_t row = std::min(complete.selected, complete.filtered.size() - 1);
    // A copy, so that the text and snippet used below do not depend on what the edit does to the
    // list.
    const Completion item = complete.items[complete.filtered[row]];
    const std::string& insertion = !item.Insert.empty() ? item.Insert : item.Label;

    const int64_t head = std::clamp<int64_t>(primary().head, 0, view.text.Len());
    const int64_t at = std::clamp<int64_t>(complete.at, 0, head);
    const std::string typed = view.text.Slice(at, head);
    const auto typedLen = static_cast<int64_t>(typed.size());
    std::vector<Edit> edits;
    edits.reserve(sels.size());
    for (const Sel& s : sels) {
        // Each caret replaces the primary's typed text only if the same bytes stand before it.
        // With "pr" typed in "pr pr xy", carets at 2 and 5 replace {0, 2} and {3, 5}, while the
        // one at 8 finds "xy" and just inserts.
        const int64_t from = s.head - typedLen;
        const bool prefixed = from >= 0 && view.text.Slice(from, s.head) == typed;
        // The snippet engine puts its own text into the ranges.
        edits.push_back({prefixed ? from : s.start(), s.end(), item.Snippet ? "" : insertion});
    }

    bool done = false;
    if (item.Snippet) {
        done = slots.insertSnippet && slots.insertSnippet(*this, *item.Snippet, std::move(edits));
    } else {
        const std::vector<Sel> before = sels;
        done = applyEnds(std::move(edits), EditKind::none, [&before](const OffsetMap& map) {
            std::vector<Sel> out;
            out.reserve(before.size());
            for (const Sel& s : before) {
                // The end maps to behind the inserted text, where an empty selection is left. It
                // keeps its id, so the primary one stays the same.
                const int64_t end = map(s.end(), true);
                out.push_back({end, end, -1, s.id});
            }
            return std::optional<std::vector<Sel>>(std::move(out));
        });
    }
    // A stale view keeps the menu, so that the retry accepts again.
    if (stale) return false;
    // Reached after a failed insertion too, for example when there is no snippet engine.
    complete.close();
    return done;
}

}  // namespace tolva::editor
