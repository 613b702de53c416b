/*
 * Offers completions from the words of a document and of the other open text documents. `complete`
 * stores the request, gets a cached list per document from `wordList`, filters by prefix and
 * passes the items to `show`. Long documents are scanned in the background; `scanned` then stores
 * the list and repeats the request if the document and caret have not moved on. `typing` only
 * consults lists that already exist.
 */
#include "app/services/completion/completer.h"

#include "app/model/settings/settings.h"
#include "app/model/workspace/group.h"
#include "app/services/commands/shell_ops.h"
#include "app/services/commands/window_ops.h"
#include "app/services/symbols/words.h"
#include "base/utf8.h"
#include "editor/edit/words.h"
#include "platform/shell/background.h"

namespace tolva::app::completion {
namespace {

// The view points into the language's own string, so it must be copied before it goes to another
// thread, as `wordList` does.
std::string_view extraOf(const editor::Language* lang) {
    return lang ? std::string_view(lang->WordChars) : std::string_view();
}

// One shared empty list, so callers get a non-null pointer even while the first scan is running.
const std::shared_ptr<const WordList>& emptyWordList() {
    static const auto empty = std::make_shared<const WordList>();
    return empty;
}

// The line's text from wordStart to wordEnd around `col`.
std::string wordAround(std::string_view line, int64_t col, std::string_view extra) {
    const int64_t from = editor::wordStart(line, col, extra);
    const int64_t to = editor::wordEnd(line, col, extra);
    return std::string(line.substr(std::size_t(from), std::size_t(to - from)));
}

// The caret word when `list` is of the buffer's current text, else empty.
std::string caretWord(editor::Buffer& b, const WordList& list, editor::Pos p) {
    // Counts from an older text say nothing about the word now at the caret, so none is singled
    // out.
    if (b.Version() != list.version) return {};
    return wordAround(b.Line(p.Line), p.Col, list.chars);
}

// Empty text counts as no word, so an empty input event does nothing in `typing`.
bool allWordRunes(std::string_view s, std::string_view extra) {
    if (s.empty()) return false;
    while (!s.empty()) {
        const utf8::Decoded d = utf8::decode(s);
        if (!symbols::isWordRune(d.rune, extra)) return false;
        s.remove_prefix(std::size_t(d.size));
    }
    return true;
}

std::shared_ptr<const TabWords> tabWords(std::vector<std::shared_ptr<const WordList>> lists) {
    auto t = std::make_shared<TabWords>();
    // Keeps the first occurrence: lists "foo bar" and "bar baz" give foo, bar, baz.
    for (const auto& l : lists)
        for (const std::string& w : l->words())
            if (t->has.insert(w).second) t->words.push_back(w);
    t->lists = std::move(lists);
    return t;
}

editor::Completion labelled(const std::string& word) {
    editor::Completion c;
    c.Label = word;
    return c;
}

}  // namespace

// Text without a language, Markdown and very long documents get completions only on an explicit
// request.
bool completesTyping(editor::Buffer& b) {
    const editor::Language* lang = b.Language();
    return lang && lang->Name != "Markdown" && b.Len() <= kMaxWordText;
}

// With several carets, each must have the same word start before it: carets after "fo" and "ba"
// fail for the prefix "fo".
bool sameWords(editor::State& st, std::string_view prefix) {
    editor::Buffer& b = *st.Document;
    const std::string_view extra = extraOf(b.Language());
    for (const editor::Selection& s : st.Selections()) {
        const editor::Pos p = b.Pos(s.Head);
        const std::string line = b.Line(p.Line);
        const int64_t from = editor::wordStart(line, p.Col, extra);
        if (std::string_view(line).substr(std::size_t(from), std::size_t(p.Col - from)) != prefix)
            return false;
    }
    return true;
}

// Returns the list at hand, which may be outdated or empty while a scan runs. The `scanning` flag
// keeps it to one scan per document at a time.
std::shared_ptr<const WordList> Completer::wordList(Doc& d) {
    DocWords& dw = docs_.of(d);
    editor::Buffer& b = *d.state.Document;
    // The snapshot holds its text still, so the background scan can read it while the user goes on
    // editing.
    const editor::Snapshot snap = b.Snapshot();
    const std::string extra(extraOf(b.Language()));
    if (dw.words && dw.words->version == snap.Version() && dw.words->chars == extra)
        return dw.words;
    const auto a = app_.lock();
    const platform::shell::Poster poster =
        a ? opsOf(*a).shell->poster() : platform::shell::Poster();
    if (!dw.scanning) {
        if (snap.Len() > kForegroundWordText && poster.hasWindow()) {
            dw.scanning = true;
            // The worker uses only the snapshot and the copied characters. Completer and document
            // are held weakly and locked in the continuation, so the result is dropped if either
            // has gone.
            platform::shell::background(
                poster,
                [snap, extra, self = weak_from_this(),
                 doc = d.weak_from_this()]() -> platform::shell::Continuation {
                    auto list = std::make_shared<const WordList>(scanWords(snap, extra));
                    return [self, doc, list = std::move(list)]() mutable {
                        const auto c = self.lock();
                        const auto d = doc.lock();
                        if (c && d) c->scanned(*d, std::move(list));
                    };
                });
        } else {
            dw.words = std::make_shared<const WordList>(scanWords(snap, extra));
        }
    }
    return dw.words ? dw.words : emptyWordList();
}

void Completer::scanned(Doc& d, std::shared_ptr<const WordList> list) {
    DocWords& dw = docs_.of(d);
    dw.words = std::move(list);
    // Cleared before `complete` runs, which calls `wordList` again and must be able to start a new
    // scan if the text has changed since.
    dw.scanning = false;
    const auto a = app_.lock();
    if (!a || !dw.asked || !d.state.Document) return;
    // A copy, because `complete` overwrites and may reset `dw.asked`.
    const editor::CompletionRequest r = *dw.asked;
    if ((r.Explicit || !r.Prefix.empty()) && a->current().get() == &d &&
        d.state.Document->Version() == r.Version && d.state.Selection().Head == r.Offset)
        complete(d, r);
}

const TabWords& Completer::otherWords(Doc& d) {
    std::vector<std::shared_ptr<const WordList>> lists;
    if (const auto a = app_.lock())
        for (const auto& g : a->groups)
            for (const auto& other : g->docs)
                if (other.get() != &d && other->kind == DocKind::text && other->state.Document)
                    lists.push_back(wordList(*other));
    // Merges again only if some list was replaced. `others_` keeps the old lists alive, so an
    // equal pointer does mean the same list.
    if (!others_ || others_->lists != lists) others_ = tabWords(std::move(lists));
    return *others_;
}

void Completer::complete(Doc& d, const editor::CompletionRequest& r) {
    if (!d.state.Document) return;
    editor::Buffer& b = *d.state.Document;
    const editor::Pos p = b.Pos(r.Offset);
    DocWords& dw = docs_.of(d);
    if (!r.Explicit) {
        const auto a = app_.lock();
        if (a && a->set && !a->set->AutoComplete) return;
        if (r.Prefix.empty() || !completesTyping(b) || inCommentAt(b, p, dw.lex) ||
            !sameWords(d.state, r.Prefix))
            return;
    }
    dw.asked = r;
    const std::shared_ptr<const WordList> list = wordList(d);
    const TabWords& others = otherWords(d);
    // Only a running scan of this document needs the stored request; scans of other documents do
    // not repeat it.
    if (!dw.scanning) dw.asked.reset();
    const std::string caret = caretWord(b, *list, p);
    // The prefix is already a whole known word, so an empty list is shown.
    if (!r.Explicit && (list->has(r.Prefix, caret) || others.has.contains(r.Prefix)))
        return show(d, -1, {});
    std::vector<editor::Completion> items;
    const auto& words = list->words();
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& w = words[i];
        // A word found once, at the caret, is just what is being typed; with a count of 2 it also
        // stands elsewhere and is offered.
        if (w == caret && list->counts()[i] == 1) continue;
        if (!r.Prefix.empty() && !matchesPrefix(r.Prefix, w)) continue;
        items.push_back(labelled(w));
    }
    for (const std::string& w : others.words) {
        if (!r.Prefix.empty() && !matchesPrefix(r.Prefix, w)) continue;
        if (list->has(w, caret)) continue;
        items.push_back(labelled(w));
    }
    // The start is where the prefix begins: offset 10 with prefix "foo" gives 7.
    show(d, r.Offset - int64_t(r.Prefix.size()), std::move(items));
}

void Completer::show(Doc& d, int64_t start, std::vector<editor::Completion> items) {
    if (show_)
        show_(d, start, std::move(items));
    else
        d.state.ShowCompletions(start, std::move(items));
}

void Completer::typing(Doc& d, const platform::ui::Event& e) {
    const auto* input = std::get_if<platform::ui::TextInput>(&e);
    DocWords* dw = docs_.find(d);
    if (!input || !dw || !dw->words || !others_ || !d.state.Document) return;
    editor::Buffer& b = *d.state.Document;
    const std::string_view extra = extraOf(b.Language());
    if (!allWordRunes(input->text, extra)) return;
    const editor::Pos p = b.Pos(d.state.Selection().Head);
    const std::string line = b.Line(p.Line);
    const int64_t from = editor::wordStart(line, p.Col, extra);
    // The input is not in the buffer yet, so it is joined on here: "fo" before the caret and a
    // typed "o" give "foo".
    const std::string candidate =
        line.substr(std::size_t(from), std::size_t(p.Col - from)) + input->text;
    const std::string caret = caretWord(b, *dw->words, p);
    if (dw->words->has(candidate, caret) || others_->has.contains(candidate)) show(d, -1, {});
}

}  // namespace tolva::app::completion
