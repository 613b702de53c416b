/*
 * Provides an editor's change marks and hunk commands from a line diff. syncGitDiff creates,
 * refreshes or drops the GitDiff; marks and navigation then read the hunks of the model in force,
 * whose A lines are old and B lines new. Reverting edits the shown text, so it first refreshes the
 * model and checks that it describes that text.
 */
#include "editor/diffview/git_diff.h"

#include <algorithm>

#include "diff/hunk_edit.h"
#include "editor/edit/spans.h"

namespace tolva::editor {

void GitDiff::useComparison(std::shared_ptr<DiffModel> model, bool oldSide) {
    comparison_ = std::move(model);
    oldSide_ = oldSide;
}

LineChange GitDiff::status(int64_t line) const {
    const DiffModel& m = model();
    const int64_t at = m.hunkAtNew(line);
    if (at < 0) return LineChange::none;
    const diff::Hunk& h = m.hunks[size_t(at)];
    // An empty new range owns no line, so the mark sits on a neighbour: with b and c deleted from
    // a, b, c, d it is on d.
    if (h.B0 == h.B1) return LineChange::deletedBefore;
    return h.A0 == h.A1 ? LineChange::added : LineChange::modified;
}

bool GitDiff::gotoHunk(int direction) {
    const DiffModel& m = model();
    if (m.hunks.empty()) return false;
    const rope::Text& text = e_.view.text;
    const int64_t caretLine = text.LineOf(std::clamp<int64_t>(e_.primary().head, 0, text.Len()));
    // On the old side the caret moves in the old text, so only the A lines can be compared with
    // it.
    auto startOf = [&](const diff::Hunk& h) { return oldSide_ && comparison_ ? h.A0 : h.B0; };
    const diff::Hunk* to = nullptr;
    if (direction > 0) {
        auto it = std::find_if(m.hunks.begin(), m.hunks.end(),
                               [&](const diff::Hunk& h) { return startOf(h) > caretLine; });
        to = it != m.hunks.end() ? &*it : &m.hunks.front();
    } else {
        auto it = std::find_if(m.hunks.rbegin(), m.hunks.rend(),
                               [&](const diff::Hunk& h) { return startOf(h) < caretLine; });
        to = it != m.hunks.rend() ? &*it : &m.hunks.back();
    }
    const int64_t line = std::clamp<int64_t>(startOf(*to), 0, text.LineCount() - 1);
    const int64_t at = text.LineStart(line);
    e_.setSels({Sel{at, at, -1, e_.primary().id}}, Reveal::centre);
    return true;
}

bool GitDiff::revertHunks() {
    if (e_.options.readOnly || (comparison_ && oldSide_)) return false;
    return e_.retry([&] {
        DiffModel& m = active();
        m.update();
        // The edits are built on the compared text; one that is not the text
        // the editor shows would land in the wrong place.
        if (m.comparing() || !sameText(m.newText, e_.view.text)) return false;
        std::vector<int64_t> picked;
        for (const LineSpan& span : selLines(e_.view.text, e_.sels)) {
            for (int64_t i : m.hunksTouching(span.from, span.to)) {
                // Two selections can touch one hunk; a repeated index would put the same edit into
                // the batch twice.
                if (std::find(picked.begin(), picked.end(), i) == picked.end()) picked.push_back(i);
            }
        }
        if (picked.empty()) return false;
        std::sort(picked.begin(), picked.end());
        const std::string oldText = m.oldText.String(), newText = m.newText.String();
        std::vector<Edit> batch;
        for (int64_t i : picked) {
            const diff::Hunk& h = m.hunks[size_t(i)];
            diff::TextEdit t = diff::hunkEdit(h.A0, h.A1, h.B0, h.B1, oldText, newText,
                                              m.mode == LineMode::WithEnds);
            batch.push_back(Edit{t.start, t.end, std::move(t.text)});
        }
        return e_.applyEnds(std::move(batch), EditKind::none);
    });
}

void GitDiff::sync(const std::shared_ptr<Buffer>& buffer, const std::shared_ptr<Buffer>& base) {
    // Buffers are compared by pointer, so typing keeps the model and only updates it.
    if (own.oldBuffer != base || own.newBuffer != buffer || own.mode != LineMode::Plain) {
        own.reset(base, buffer, LineMode::Plain);
    }
    own.update();
}

void syncGitDiff(Editor& e) {
    // Tested before the base is read, because decor makes the base null and the branch below would
    // drop the GitDiff.
    if (e.options.decor && e.gitDiff && e.gitDiff->onComparison()) return;
    const std::shared_ptr<Buffer> base = e.options.decor ? nullptr : e.options.diffBase;
    if (!base) {
        if (e.gitDiff) {
            // Hooks from elsewhere stay; its own would keep the GitDiff alive and its marks
            // showing.
            if (e.hooks == e.gitDiff) e.hooks = std::make_shared<ViewHooks>();
            e.gitDiff.reset();
        }
        return;
    }
    if (!e.gitDiff) {
        e.gitDiff = std::make_shared<GitDiff>(e);
        e.hooks = e.gitDiff;
    }
    e.gitDiff->sync(e.view.buf, base);
}

}  // namespace tolva::editor
