/*
 * Keeps the blame of a document's saved text and answers for lines of its edited buffer. readBlame
 * fetches the lines in the background and stores them through a posted continuation, mapLines
 * takes the hunks between saved text and buffer, and lineOf uses those to turn a buffer line into
 * a saved one. A new result clears `mapped`, so mapLines has to run again before lineOf gives
 * anything.
 */
#include "app/ui/git_views/blaming.h"

#include <algorithm>
#include <iterator>

namespace tolva::app::git {

void Blaming::hideInline(editor::State& st) {
    if (!inlineShown) return;
    st.SetInlays({});
    inlineShown = false;
}

void Blaming::mapLines(Doc& d) {
    if (!read || saved != d.saved.Version()) return;
    const uint64_t version = d.state.Document->Version();
    // True when the last hunks were taken during a running diff that has since finished; they are
    // then taken again even though the version is the same.
    const bool settled = pending && diff && !diff->Comparing();
    if (mapped && now == version && !settled) return;
    now = version;
    mapped = true;
    pending = false;
    hunks.clear();
    // The buffer is the saved text, so no hunks are needed and line numbers match.
    if (version == saved) return;
    if (!diff || diffOf != saved) {
        diff = std::make_unique<editor::DiffState>();
        diff->Old = editor::NewBuffer(d.saved.String());
        diff->New = d.state.Document;
        diffOf = saved;
    }
    hunks = diff->Hunks();
    pending = diff->Comparing();
}

Blamed* Blaming::lineOf(Doc& d, int64_t i) const {
    if (!read || !mapped || saved != d.saved.Version() || now != d.state.Document->Version())
        return nullptr;
    const auto after = std::ranges::upper_bound(hunks, i, {}, &editor::DiffHunk::NewStart);
    if (after != hunks.begin()) {
        const editor::DiffHunk& h = *std::prev(after);
        if (i < h.NewEnd) return nullptr;
        i += h.OldEnd - h.NewEnd;
    }
    if (i < 0 || i >= static_cast<int64_t>(lines.size())) return nullptr;
    return lines[static_cast<size_t>(i)].get();
}

void readBlame(const std::shared_ptr<Blaming>& b, Doc& d, const platform::shell::Poster& poster) {
    if (b->reading || (b->read && b->saved == d.saved.Version() && !b->stale)) return;
    // Cleared before the read starts, so a mark set while it runs causes another one.
    b->stale = false;
    b->reading = true;
    const FileEncoding& enc = d.encoding();
    platform::shell::background(poster,
                                [weak = std::weak_ptr(b), doc = d.weak_from_this(), path = d.path,
                                 &enc, saved = d.saved]() -> platform::shell::Continuation {
                                    BlameResult got = blameFile(path, enc, saved);
                                    return [weak, doc, path, version = saved.Version(),
                                            got = std::move(got)]() mutable {
                                        const auto b = weak.lock();
                                        const auto d = doc.lock();
                                        if (!b || !d) return;
                                        // Comes before the checks, since a dropped result must not
                                        // block the next read.
                                        b->reading = false;
                                        if (d->saved.Version() != version || d->path != path)
                                            return;
                                        b->root = std::move(got.root);
                                        b->lines = std::move(got.lines);
                                        b->saved = version;
                                        b->read = true;
                                        b->mapped = false;
                                        b->hideInline(d->state);
                                    };
                                });
}

}  // namespace tolva::app::git
