/*
 * Applies edit batches to a shared buffer and carries this editor's selections through the change.
 * Typing runs from insert through replaceEach, which builds one edit per selection, to applyEnds,
 * which edits under the buffer lock, syncs the view and then places the selections. The view must
 * be at the buffer's current version when a batch is applied; otherwise stale is set and the
 * caller has to sync and try again. Undo takes a step from the buffer, syncs, and brings back
 * recorded selections when the step belongs to this editor.
 */
#include <algorithm>

#include "base/utf8.h"
#include "editor/document/changelog.h"
#include "editor/document/line_ends.h"
#include "editor/document/sel_map.h"
#include "editor/edit/typing.h"
#include "editor/edit/words.h"
#include "editor/editor.h"

namespace tolva::editor {

// Moves selections that are right for `text` at `version` so that they fit `targetText` at
// `target`. The logged changes are replayed one entry at a time, because each entry's offsets
// refer to the text left by the one before.
void followSels(Buffer& buf, std::vector<Sel>& list, uint64_t version, const rope::Text& text,
                uint64_t target, const rope::Text& targetText) {
    if (version == target) return;
    EntriesSince since = buf.entriesSince(version);
    // With no usable log entries for this range, the changes are worked out by comparing the two
    // texts instead.
    if (!since.ok) {
        const std::vector<AppliedChange> between = changesBetween(text, targetText);
        for (Sel& s : list)
            s = mapSel(s, between);
        return;
    }
    for (const LogEntry& e : since.entries) {
        // Later entries describe text beyond the target, and mapping through them would push the
        // selections too far.
        if (e.version > target) break;
        if (!e.changes) continue;
        for (Sel& s : list)
            s = mapSel(s, *e.changes);
    }
}

bool Editor::applyEnds(std::vector<Edit> batch, const EndsFor& ends, EditKind kind,
                       const SelPlacer& place) {
    if (!view.buf || options.readOnly || batch.empty()) return false;
    Buffer& buf = *view.buf;
    const std::vector<Sel> before = sels;
    std::vector<AppliedChange> changes;
    LogEntry applied;
    {
        // The version check and the edit share one lock, so no other change can land between them
        // and shift the batch's offsets.
        Buffer::Locked l(buf);
        // Nothing is logged past the synced version while the view is current.
        EntriesSince since = buf.entriesSinceLocked(l, view.version);
        // The batch was computed against older text, so it is dropped whole with nothing edited.
        if (!since.ok || since.version != view.version) {
            stale = true;
            return false;
        }
        if (snippet && !snippet->accepts(batch)) snippet.reset();
        const std::vector<std::string> codes =
            ends ? ends(buf.endsLocked(l)) : std::vector<std::string>{};
        changes = buf.editEnds(l, batch, codes, kind, this, before);
        if (!changes.empty()) {
            // The view still holds the version from before the edit and the lock is still held, so
            // the first entry after that version is this edit.
            EntriesSince after = buf.entriesSinceLocked(l, view.version);
            if (after.ok && !after.entries.empty()) applied = after.entries.front();
        }
    }
    if (changes.empty()) {
        if (!place) return false;
        // The text did not change, so old offsets are also the new ones and the placer gets an
        // identity map.
        std::optional<std::vector<Sel>> placed = place([](int64_t at, bool) { return at; });
        if (!placed) return false;
        setSels(std::move(*placed), Reveal::keep);
        return true;
    }
    if (snippet) snippet->local = true;
    setSuggestion(0, {});
    std::optional<std::vector<Sel>> placed;
    if (place) {
        placed =
            place([&changes](int64_t at, bool after) { return mapOffset(at, changes, after); });
    }
    sync();
    if (placed) {
        // The placer worked in the text right after this edit, but the lock was released before
        // sync, so the view may already include later changes by others. Those are replayed on
        // top.
        followSels(buf, *placed, applied.version, applied.text, view.version, view.text);
        mergeSels(*placed);
        // An empty placement is ignored, which leaves the selections as sync left them.
        if (!placed->empty()) sels = std::move(*placed);
    }
    // These are the selections that redoing this step will restore.
    buf.setSelectionsAfter(this, sels);
    // A stronger reveal request that is already pending is kept.
    if (reveal.level == Reveal::none) reveal.level = Reveal::keep;
    blink.again = true;
    needsBuild = true;
    return true;
}

// Replaces selection i with textFor(i), then selects the new text or puts a caret after it. The
// selections must be in ascending order without overlap, since each new position is found from the
// length changes before it.
bool Editor::replaceEach(EditKind kind, bool select,
                         const std::function<std::string(size_t)>& textFor) {
    std::vector<Edit> batch;
    batch.reserve(sels.size());
    for (size_t i = 0; i < sels.size(); i++) {
        batch.push_back({sels[i].start(), sels[i].end(), readEnds(textFor(i)).text});
    }
    const std::vector<Sel> current = sels;
    std::vector<int64_t> lengths;
    for (const Edit& e : batch)
        lengths.push_back(static_cast<int64_t>(e.Text.size()));
    // Captures locals by reference, so it must be called before replaceEach returns.
    auto place = [&lengths, &current, select](const OffsetMap&) {
        std::vector<Sel> out;
        out.reserve(current.size());
        // Sum of the length changes so far. Replacing 0-3 and 4-7 by two bytes each gives 0-2,
        // then delta -1, so the second text lands at 3-5.
        int64_t delta = 0;
        for (size_t i = 0; i < current.size(); i++) {
            const int64_t n = lengths[i];
            const int64_t s = current[i].start() + delta;
            out.push_back({select ? s : s + n, s + n, -1, current[i].id});
            delta += n - (current[i].end() - current[i].start());
        }
        return std::optional<std::vector<Sel>>(std::move(out));
    };
    return applyEnds(std::move(batch), kind, place);
}

void Editor::insert(std::string_view text) {
    if (options.readOnly) return;
    // Auto-pairing gets the first chance, and when it handles the text nothing below runs.
    if (autoPair(*this, text)) return;
    // Text containing a space, tab or newline is not marked as typing.
    const bool plain = text.find_first_of(" \n\t") == std::string_view::npos;
    if (replaceEach(plain ? EditKind::typing : EditKind::none, false,
                    [text](size_t) { return std::string(text); })) {
        outdentTyped(*this, text);
    }
    afterTyping(text);
}

void Editor::afterTyping(std::string_view text) {
    if (!options.onCompletion) return;
    // The first rune alone decides whether this is a word, while the trigger characters may stand
    // anywhere, so "->" also asks for completions.
    const bool word = !text.empty() && isWordRune(utf8::decode(text).rune);
    if (word || text.find_first_of(".:>") != std::string_view::npos) {
        requestCompletions(false);
    } else {
        complete.close();
    }
}

bool Editor::undo(bool redo) {
    snippet.reset();
    if (!view.buf || options.readOnly) return false;
    std::optional<Transaction> step;
    {
        // The lock covers just taking the step and is released before sync.
        Buffer::Locked l(*view.buf);
        step = redo ? view.buf->redoStep(l) : view.buf->undoStep(l);
    }
    if (!step) return false;
    sync();
    // For another editor's step the selections stay as sync mapped them.
    if (step->owner == this) {
        // The pointer form of any_cast gives null when nothing, or another type, was recorded.
        const auto* saved =
            std::any_cast<std::vector<Sel>>(redo ? &step->selAfter : &step->selBefore);
        if (saved && !saved->empty()) {
            std::vector<Sel> restored = *saved;
            const int64_t len = view.text.Len();
            // Recorded offsets may lie past the end of the present text.
            for (Sel& s : restored) {
                s.anchor = std::clamp<int64_t>(s.anchor, 0, len);
                s.head = std::clamp<int64_t>(s.head, 0, len);
            }
            // Clamping can bring separate selections together, so they are merged before use.
            mergeSels(restored);
            sels = std::move(restored);
        }
    }
    reveal.level = Reveal::keep;
    needsBuild = true;
    complete.close();
    return true;
}

}  // namespace tolva::editor
