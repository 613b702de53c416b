/*
 * Brings open text documents up to date with files changed on disk. A request copies each
 * document's path, stamp and encoding; the background step compares, waits, reads and decodes; the
 * continuation applies the records on the UI thread. The window's `reloading` flag admits one
 * check at a time, and requests arriving meanwhile are kept in `reloadAll` or `reloadPending` and
 * become one follow-up check. The Reload answer bypasses all this and reads the file at once.
 */
#include "app/services/reload/reload.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "app/messages.h"
#include "app/model/files/line_endings.h"
#include "app/model/files/text_decoding.h"
#include "app/model/workspace/group.h"
#include "app/services/commands/shell_ops.h"
#include "app/services/commands/window_ops.h"
#include "app/services/opening/open.h"
#include "app/services/saving/save.h"
#include "app/services/slots/services.h"
#include "base/assert.h"
#include "platform/sys/files.h"
#include "platform/sys/read_file.h"

namespace tolva::app {
namespace {

namespace sys = platform::sys;

// A text document with a path that is not a comparison: what a check reads.
bool checkable(const Doc& d) {
    return !d.path.empty() && d.kind == DocKind::text && !d.comparison;
}

// An unset slot or an empty list is a no-op, so callers pass whatever they gathered.
void readBasesOf(App& a, const std::vector<std::shared_ptr<Doc>>& docs) {
    if (const auto& read = a.services().open.readBases; read && !docs.empty()) read(a, docs);
}

// Gives `d` the file's text as one undoable edit and makes it the saved
// state, as after a save.
void takeText(App& a, const std::shared_ptr<Doc>& d, std::string text, const FileEncoding* enc,
              Stamp disk) {
    SplitText split = splitLines(std::move(text));
    d->disk = disk;
    d->enc = enc;
    d->state.ensure();
    auto& buffer = *d->state.Document;
    buffer.Set(std::move(split.text));
    d->crEnding = split.ending == "\r";
    buffer.SetLineEnding(split.ending);
    d->savedEnding = std::string(split.ending);
    // Marked only after the text and its ending are in place, so the snapshot and the clean state
    // describe the file just read.
    buffer.MarkSaved();
    d->saved = buffer.Snapshot();
    if (d->base.empty() || d->saved.Len() > kMaxDiffBase) diffDisk(*d);
    if (const auto& told = a.services().save.diskChanged) told(a, d);
}

}  // namespace

void detail::inBackground(App& a, platform::shell::Step step) {
    // Without `ops` there is no shell to post through, and an empty poster is passed.
    platform::shell::background(a.ops ? a.ops->shell->poster() : platform::shell::Poster(),
                                std::move(step));
}

void detail::settle() {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

std::vector<Reload> changedOnDisk(const std::vector<ReloadCopy>& docs, std::string_view fallback,
                                  const std::function<void()>& settle) {
    struct Candidate {
        const ReloadCopy* copy;
        Stamp seen;
    };
    std::vector<Candidate> changing;
    for (const ReloadCopy& c : docs) {
        Stamp now = stampOf(c.path);
        // A vanished file has a zero stamp and is passed over, so its document keeps its text.
        if (!now.zero() && now != c.was) changing.push_back({&c, now});
    }
    // A file counts once two examinations a pause apart agree; one pause
    // serves every file of the round.
    std::vector<Candidate> settled;
    // With `was` A and first stamp B, a file that shows C after the first pause and C after the
    // second settles in round two; one that differs at all five examinations is left for a later
    // check.
    for (int round = 0; round < kSettleRounds && !changing.empty(); ++round) {
        if (settle) settle();
        std::vector<Candidate> still;
        for (Candidate& c : changing) {
            Stamp again = stampOf(c.copy->path);
            // Gone meanwhile, or back to the stamp the document already has: nothing to reload.
            if (again.zero() || again == c.copy->was) continue;
            if (again == c.seen) {
                settled.push_back(c);
            } else {
                still.push_back({c.copy, again});
            }
        }
        changing = std::move(still);
    }
    // Back in the documents' order.
    std::sort(settled.begin(), settled.end(),
              [](const Candidate& x, const Candidate& y) { return x.copy < y.copy; });

    std::vector<Reload> out;
    for (const Candidate& c : settled) {
        auto file = sys::readRegularFile(c.copy->path);
        // Rewritten since it was examined: the next check sees it settled.
        if (!file || file->stamp != c.seen) continue;
        OpenedText decoded = reopenText(file->bytes, *c.copy->enc, fallback);
        out.push_back({c.copy->d, c.copy->path, c.copy->was, c.seen, std::move(decoded.text),
                       decoded.encoding});
    }
    return out;
}

void reloadChanged(App& a) {
    // A flag is enough, since the follow-up lists the window's documents afresh; ten requests
    // during one check still cost one more.
    if (a.reloading) {
        a.reloadAll = true;
        return;
    }
    std::vector<std::shared_ptr<Doc>> docs;
    for (auto& d : a.allDocs()) {
        if (checkable(*d)) docs.push_back(d);
    }
    if (docs.empty()) return;
    readBasesOf(a, docs);
    startReload(a, docs, false);
}

void reloadChangedAll(Tolva& t) {
    // A check may end at once (no window to post to) and start another.
    auto wins = t.wins;
    for (auto& w : wins)
        reloadChanged(*w);
}

void reloadDocs(App& a, const std::vector<std::shared_ptr<Doc>>& docs) {
    std::vector<std::shared_ptr<Doc>> kept;
    for (const auto& d : docs) {
        // Dirty documents are dropped before any reading; the test is repeated when results
        // arrive, as an edit may come in between.
        if (d && a.groupOf(d.get()) && checkable(*d) && !d->dirty()) kept.push_back(d);
    }
    if (kept.empty()) return;
    if (a.reloading) {
        // The full check already asked for will cover these documents.
        if (a.reloadAll) return;
        for (const auto& d : kept) {
            // Keeps each waiting document once: asking for b and then for b and a leaves b, a.
            bool known = std::any_of(a.reloadPending.begin(), a.reloadPending.end(),
                                     [&](const std::weak_ptr<Doc>& p) { return p.lock() == d; });
            if (!known) a.reloadPending.push_back(d);
        }
        return;
    }
    startReload(a, kept, true);
}

void startReload(App& a, const std::vector<std::shared_ptr<Doc>>& docs, bool readBasesAfter) {
    std::vector<ReloadCopy> copies;
    copies.reserve(docs.size());
    // The step gets copies because the UI thread may rename, save or close a document while it
    // runs.
    for (const auto& d : docs)
        copies.push_back({d, d->path, d->disk, &d->encoding()});
    TOLVA_ASSERT(a.services().open.fallbackEncoding && a.services().reload.background &&
                 a.services().reload.settle);
    std::string fallback = a.services().open.fallbackEncoding(a);
    // Set before the step is handed over, since without a window it may run, and clear the flag,
    // inside the call.
    a.reloading = true;
    a.services().reload.background(
        a,
        [weak = a.weak_from_this(), copies = std::move(copies), fallback = std::move(fallback),
         settle = a.services().reload.settle, readBasesAfter]() -> platform::shell::Continuation {
            auto records = changedOnDisk(copies, fallback, settle);
            return [weak, records = std::move(records), readBasesAfter]() mutable {
                if (auto w = weak.lock()) applyReloadsWith(*w, std::move(records), readBasesAfter);
            };
        });
}

void applyReloadsWith(App& a, std::vector<Reload> records, bool readBasesAfter) {
    std::vector<std::shared_ptr<Doc>> noted;
    for (Reload& r : records) {
        auto d = r.d.lock();
        // A save during the check changes `disk`, a rename the path, an edit the dirty state; in
        // each case the record is stale and applying it would overwrite newer work.
        if (!d || !a.groupOf(d.get()) || d->path != r.path || d->disk != r.was || d->dirty()) {
            continue;
        }
        takeText(a, d, std::move(r.text), r.enc, r.disk);
        if (readBasesAfter) noted.push_back(d);
    }
    readBasesOf(a, noted);
    // Cleared before the follow-up starts; with the flag still set, reloadChanged would only ask
    // for yet another check and none would run.
    a.reloading = false;
    if (a.reloadAll) {
        a.reloadAll = false;
        a.reloadPending.clear();
        reloadChanged(a);
        return;
    }
    if (a.reloadPending.empty()) return;
    std::vector<std::shared_ptr<Doc>> pending;
    // Going through the window's own documents leaves out those closed since they were asked for.
    for (auto& d : a.allDocs()) {
        bool asked = std::any_of(a.reloadPending.begin(), a.reloadPending.end(),
                                 [&](const std::weak_ptr<Doc>& p) { return p.lock() == d; });
        if (asked) pending.push_back(d);
    }
    a.reloadPending.clear();
    reloadDocs(a, pending);
}

void reloadFromDisk(App& a, const std::shared_ptr<Doc>& d) {
    if (d->path.empty()) return;
    auto file = sys::readRegularFile(d->path);
    if (!file) {
        if (const auto& show = a.services().open.showError) {
            show(a, DialogUnableToOpen(sys::baseName(d->path)), file.error().message);
        }
        return;
    }
    OpenedText decoded =
        reopenText(file->bytes, d->encoding(), a.services().open.fallbackEncoding(a));
    takeText(a, d, std::move(decoded.text), decoded.encoding, stampOf(d->path));
    readBasesOf(a, {d});
}

}  // namespace tolva::app
