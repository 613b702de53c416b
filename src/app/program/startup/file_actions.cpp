/*
 * Carries out one file command on an open text document: reopening or saving it in an encoding, or
 * changing its line ending or indentation. The action is a variant, and visiting it picks the
 * handler. Line-ending and indentation changes are made at once, while reopening reads in a
 * background task and comes back later to replace the text. Because the document can change or
 * close in between, that last step checks it again first. Indentation handlers work from the
 * document's own choice combined with the window's settings.
 */
#include "app/program/startup/file_actions.h"

#include "app/messages.h"
#include "app/model/files/indentation.h"
#include "app/model/workspace/group.h"
#include "app/model/workspace/notices.h"
#include "app/program/startup/program_window.h"
#include "app/services/commands/shell_ops.h"
#include "app/services/commands/window_ops.h"
#include "app/services/files/reopen.h"
#include "app/services/saving/save.h"
#include "app/services/slots/services.h"
#include "platform/msgfmt/registry.h"
#include "platform/shell/background.h"

namespace tolva::app {

namespace {

IndentChoice choiceOf(const Doc& d) {
    return {d.tabSize, d.indent};
}

// Without window settings the default ones stand. A document whose tabSize is 0 in a window with
// TabSize 4 gets a width of 4.
IndentUse indentUse(App& a, Doc& d) {
    IndentSettings settings;
    if (a.set) settings = {a.set->TabSize, a.set->TranslateTabsToSpaces};
    return indentOf(d.state, choiceOf(d), settings);
}

void setChoice(Doc& d, const IndentChoice& choice) {
    d.tabSize = static_cast<int>(choice.tabSize);
    d.indent = choice.style;
}

// The file read again: new text, one caret at the start, its ending, a new
// saved state, and the change gutter's base.
void applyReopened(App& a, const std::shared_ptr<Doc>& d, Reopened r) {
    editor::Buffer& buffer = *d->state.Document;
    buffer.Reset(std::move(r.text.text));
    d->state.Select(0, 0);
    d->enc = r.encoding;
    d->crEnding = r.text.ending == "\r";
    buffer.SetLineEnding(r.text.ending);
    d->savedEnding = std::string(r.text.ending);
    // The snapshot is taken after the text and ending are in place, so the document counts as
    // clean afterwards.
    d->saved = buffer.Snapshot();
    diffDisk(*d);
    const SaveSlots& slots = a.services().save;
    if (slots.diskChanged) slots.diskChanged(a, d);
    d->disk = r.stamp;
    if (slots.readBases) slots.readBases(a, d);
}

void reopen(App& a, Doc& d, const FileEncoding& row) {
    // The task works on this copy, so it does not touch the document off the UI thread.
    const ReopenSubject subject{d.kind == DocKind::text, d.path, d.dirty()};
    if (subject.path.empty() || !subject.textDocument) return;
    const Messages m(platform::msgfmt::currentLocale());
    if (subject.dirty) return window::notifyError(a, m.StatusReopenUnsaved());
    // An edit made during the read changes the version, and the result is then dropped rather than
    // written over the edit.
    const uint64_t version = d.state.Document->Version();
    std::weak_ptr<App> window = a.weak_from_this();
    std::weak_ptr<Doc> doc = d.shared_from_this();
    // Only the row's address reaches the task, so the row must outlive it.
    const FileEncoding* rowp = &row;
    platform::shell::background(opsOf(a).shell->poster(), [=]() -> platform::shell::Continuation {
        // Behind a shared pointer the outcome can still be moved from in the continuation, whose
        // own captures are const.
        auto outcome = std::make_shared<ReopenOutcome>(reopenWith(subject, *rowp, m));
        return [window, doc, subject, version, outcome] {
            auto a = window.lock();
            auto d = doc.lock();
            // Weak pointers cover a closed window or a destroyed document; groupOf covers a
            // document that something still holds but the window no longer shows.
            if (!a || !d || !a->groupOf(d.get()) || d->path != subject.path) return;
            if (d->state.Document->Version() != version) return;
            if (auto* r = std::get_if<Reopened>(outcome.get()))
                applyReopened(*a, d, std::move(*r));
            else if (auto* n = std::get_if<ReopenNotice>(outcome.get()))
                window::notifyError(*a, n->text);
            else if (auto* box = std::get_if<ReopenDialog>(outcome.get()))
                showErrorIn(*a, box->title, box->detail);
        };
    });
}

// The guess reads the first lines only, as opening does.
IndentChoice guessOf(editor::Buffer& b) {
    const rope::Text text = b.textAndVersion().first;
    return guessIndent(text.Slice(0, text.LineStart(kIndentGuessLines)));
}

}  // namespace

void runFileAction(App& a, Doc& d, const FileAction& action) {
    if (d.kind != DocKind::text || !d.state.Document) return;
    struct Run {
        App& a;
        Doc& d;
        void operator()(const ReopenWithEncoding& x) const { reopen(a, d, *x.encoding); }
        void operator()(const SaveWithEncoding& x) const {
            saveThen(a, d.shared_from_this(), *x.encoding);
        }
        void operator()(const SetLineEnding& x) const {
            d.crEnding = x.ending->text == "\r";
            d.state.Document->SetLineEnding(x.ending->text);
        }
        void operator()(const ToggleIndentSpaces&) const {
            // The toggle starts from the style in effect, not the stored one: a document with no
            // choice of its own that uses spaces goes to tabs on the first toggle.
            d.indent = indentUse(a, d).spaces ? IndentStyle::tabs : IndentStyle::spaces;
        }
        void operator()(const GuessIndentation&) const {
            setChoice(d, adoptGuess(choiceOf(d), guessOf(*d.state.Document)));
        }
        void operator()(const ConvertIndentation& x) const {
            const int64_t width = indentUse(a, d).tabSize;
            const std::vector<editor::Edit> edits =
                convertIndent(d.state.Document->String(), width, x.direction);
            // With nothing to convert the buffer is left alone, yet the style below is still
            // recorded.
            if (!edits.empty()) d.state.Document->Edit(edits);
            d.indent = styleOf(x.direction);
        }
        void operator()(const SetTabSize& x) const { d.tabSize = static_cast<int>(x.size); }
    };
    std::visit(Run{a, d}, action);
}

}  // namespace tolva::app
