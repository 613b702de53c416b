/*
 * Captures the open windows as a `Session` and writes it to the data folder, either in the
 * background through `autosave` or at once through `saveSession`. `autosave` compares a compact
 * key of the current state with the last one and, on a change, leaves the new session in a single
 * pending slot that one writer loop empties. `sessionMu_` guards the key, the slot and the running
 * flag; `writing_` lets one file write happen at a time. Each session carries a generation number,
 * so a late write can't replace a newer one.
 */
#include <unistd.h>

#include <thread>

#include "app/messages.h"
#include "app/model/files/encodings.h"
#include "app/model/files/line_endings.h"
#include "app/model/workspace/group.h"
#include "app/model/workspace/layout.h"
#include "app/services/session/session.h"
#include "app/services/session/session_file.h"
#include "base/threads.h"
#include "editor/syntax/languages.h"
#include "platform/encoding/codec.h"

namespace tolva::app::session {
namespace {

// Tabs of other kinds are left out of the session, and their unsaved state doesn't make
// `saveSession` fail.
bool sessionKind(DocKind k) {
    return k == DocKind::text || k == DocKind::image || k == DocKind::binary;
}

std::string_view sideName(SidePanel p) {
    switch (p) {
        case SidePanel::files:
            return "files";
        case SidePanel::git:
            return "git";
        case SidePanel::none:
            break;
    }
    return "none";
}

// Appends values so that neighbours never run together: each string is led
// by its length.
struct KeyWriter {
    // The strings "ab", "c" and "a", "bc" would both join to "abc"; with lengths they become 2 ab
    // 1 c and 1 a 2 bc. Numbers are raw bytes in the machine's own order, which is enough for a
    // key compared only in memory.
    std::string& out;

    void num(uint64_t n) { out.append(reinterpret_cast<const char*>(&n), sizeof n); }
    void str(std::string_view s) {
        num(s.size());
        out.append(s);
    }
};

// `Doc::dirty` without its snapshot when the answer is already known: the
// saved version, or the version its cache answered for. The key asks this of
// every tab on every tick.
bool modifiedNow(Doc& d) {
    if (!d.state.Document || d.lineEnding() != d.savedEnding) return d.dirty();
    const uint64_t version = d.state.Document->Version();
    // With saved version 7 and current version 9, a `checked` of 9 answers from `d.modified`; one
    // more edit makes it 10 and `dirty` has to look again.
    if (version == d.saved.Version()) return false;
    if (version == d.checked) return d.modified;
    return d.dirty();
}

}  // namespace

std::shared_ptr<SessionKeeper> SessionKeeper::make(std::shared_ptr<Tolva> t, SessionSlots slots) {
    return std::shared_ptr<SessionKeeper>(new SessionKeeper(std::move(t), std::move(slots)));
}

// The application is held weakly, so the keeper doesn't keep it alive, and `dir_` is copied so
// that it stays usable afterwards. The three slots tested here may be left empty by the caller.
SessionKeeper::SessionKeeper(std::shared_ptr<Tolva> t, SessionSlots slots)
    : tolva_(t), slots_(std::move(slots)), dir_(t ? t->dir : std::string()) {
    if (!slots_.plainTextName) slots_.plainTextName = [] { return PlainText(); };
    if (!slots_.processors) slots_.processors = [] { return std::thread::hardware_concurrency(); };
    if (!slots_.startWriter) {
        slots_.startWriter = [](std::function<void()> task) {
            programThreads().start(std::move(task));
        };
    }
}

SessionKeeper::~SessionKeeper() {
    if (lockFd_ >= 0) ::close(lockFd_);
}

std::string SessionKeeper::syntaxName(Doc& d) {
    const editor::Language* lang = d.state.Document ? d.state.Document->Language() : nullptr;
    return lang ? lang->Name : slots_.plainTextName();
}

SessionWindow SessionKeeper::sessionFor(App& a, bool forAutosave) {
    SessionWindow w;
    w.cols = a.cols;
    w.rows = a.rows;
    if (auto* p = slots_.project(a)) {
        w.folders = p->folders;
        w.project = p->path;
        w.projectMeta = p->meta;
        w.folderMeta = p->folderMeta;
    }
    w.layout = a.layout ? std::string(a.layout->name) : std::string();
    w.focus = a.focus;
    w.sideBar = sideName(a.side);
    if (a.win) w.bounds = slots_.nativeBounds(a);
    for (const auto& g : a.groups) {
        SessionGroup& sg = w.groups.emplace_back();
        sg.active = g->active;
        for (size_t i = 0; i < g->docs.size(); ++i) {
            Doc& d = *g->docs[i];
            if (!sessionKind(d.kind)) {
                // The active index counts kept tabs only. With tabs [other, a, b] and active 2,
                // dropping the first makes it 1, still b. The comparison uses the group's own
                // index, since `sg.active` changes along the way.
                if (int(i) < g->active) --sg.active;
                continue;
            }
            SessionDoc& sd = sg.docs.emplace_back();
            sd.path = d.path;
            sd.syntax = syntaxName(d);
            sd.tabSize = d.tabSize;
            if (d.indent == editor::IndentStyle::spaces) sd.translateTabsToSpaces = true;
            if (d.indent == editor::IndentStyle::tabs) sd.translateTabsToSpaces = false;
            if (d.enc) sd.encoding = d.enc->name;
            if (d.state.Document && d.dirty()) {
                auto snap = d.state.Document->Snapshot();
                // An autosave leaves out unsaved text above the limit; `saveSession` passes false
                // and takes it at any size. The snapshot becomes a string only in `writeSession`,
                // which for an autosave runs in the writer's task.
                if (!forAutosave || snap.Len() <= kAutosaveTextLimit) {
                    sd.snapshot = std::move(snap);
                    for (const auto& row : lineEndingTable()) {
                        if (row.text == d.lineEnding()) sd.lineEnding = row.typ;
                    }
                }
            }
            // Until a document has loaded, its selections come from the remembered list instead of
            // its state. An expired entry locks to null and so matches no document.
            if (d.loading) {
                for (const auto& [doc, sels] : loadingSels_)
                    if (doc.lock().get() == &d) sd.sels = sels;
                continue;
            }
            for (const auto& s : d.state.Selections())
                sd.sels.emplace_back(s.Anchor, s.Head);
        }
    }
    return w;
}

Session SessionKeeper::sessionFor(bool forAutosave) {
    Session s;
    if (auto t = tolva_.lock()) {
        for (const auto& w : t->wins)
            s.windows.push_back(sessionFor(*w, forAutosave));
    }
    s.recent = slots_.recent();
    return s;
}

// Document versions stand in for their text, so the key doesn't grow with the size of the files.
// Selections and window bounds are not in it: moving only the caret starts no autosave, and the
// new position is stored with the next write. A field added to `sessionFor` alone likewise
// triggers nothing until it is added here.
void SessionKeeper::keyInto(std::string& buf) {
    buf.clear();
    KeyWriter k{buf};
    RecentList recent = slots_.recent();
    // The count marks where the list ends; without it, moving the last file to the front of the
    // folders would leave the key unchanged.
    k.num(recent.Files.size());
    for (const auto& f : recent.Files)
        k.str(f);
    k.num(recent.Folders.size());
    for (const auto& f : recent.Folders)
        k.str(f);
    auto t = tolva_.lock();
    if (!t) return;
    for (const auto& a : t->wins) {
        k.str(a->layout ? a->layout->name : std::string_view());
        k.num(a->cols.size());
        for (float f : a->cols)
            k.str(std::string_view(reinterpret_cast<const char*>(&f), sizeof f));
        k.num(a->rows.size());
        for (float f : a->rows)
            k.str(std::string_view(reinterpret_cast<const char*>(&f), sizeof f));
        k.num(uint64_t(a->focus));
        if (auto* p = slots_.project(*a)) {
            k.str(p->path);
            k.num(p->folders.size());
            for (const auto& f : p->folders)
                k.str(f);
        } else {
            // Fills the same places as the branch above, so a window without a project reads the
            // same as one with an empty path and no folders.
            k.str("");
            k.num(0);
        }
        k.str(sideName(a->side));
        k.num(a->groups.size());
        for (const auto& g : a->groups) {
            k.num(uint64_t(g->active));
            k.num(g->docs.size());
            for (const auto& d : g->docs) {
                k.str(d->path);
                k.num(d->state.Document ? d->state.Document->Version() : 0);
                // Saving can change this flag while the version stays the same, so the version
                // alone would miss it.
                k.num(modifiedNow(*d) ? 1 : 0);
                k.str(syntaxName(*d));
                k.num(uint64_t(d->tabSize));
                k.num(uint64_t(d->indent));
                k.str(d->lineEnding());
                k.str(d->enc ? d->enc->name : utf8Encoding().name);
            }
        }
    }
}

// The new key is stored before anything is written, so a failed write has to clear it again, as
// `writerLoop` does. An empty key counts as changed.
bool SessionKeeper::sessionChanged() {
    keyInto(keyBuf_);
    std::lock_guard lock(sessionMu_);
    if (!sessionKey_.empty() && sessionKey_ == keyBuf_) return false;
    sessionKey_.assign(keyBuf_);
    return true;
}

bool SessionKeeper::autosave() {
    auto t = tolva_.lock();
    // `sessionChanged` must come last: it records the key, and a refusal after it would lose that
    // change until the next one. True from `autosave` means the session was handed over, not that
    // it is on disk.
    if (!t || t->quitting || t->wins.empty() || dir_.empty() || !own() || !sessionChanged()) {
        return false;
    }
    uint64_t gen = nextGen();
    Session s = sessionFor(true);
    bool start = false;
    {
        std::lock_guard lock(sessionMu_);
        sessionKeyGen_ = gen;
        pendingGen_ = gen;
        // Replaces a session still waiting, so a slow disk skips intermediate states instead of
        // queueing them.
        pending_ = std::move(s);
        if (!autosaving_) {
            autosaving_ = true;
            start = true;
        }
    }
    // Started after the lock is released, since the loop takes `sessionMu_` itself. The captured
    // pointer keeps the keeper alive until the loop ends.
    if (start) slots_.startWriter([self = shared_from_this()] { self->writerLoop(); });
    return true;
}

void SessionKeeper::writerLoop() {
    for (;;) {
        Session s;
        uint64_t gen = 0;
        {
            std::lock_guard lock(sessionMu_);
            // The empty slot is seen and the flag cleared under one lock. `autosave` therefore
            // either fills the slot in time for this loop or finds the flag down and starts
            // another.
            if (!pending_) {
                autosaving_ = false;
                return;
            }
            s = std::move(*pending_);
            pending_.reset();
            gen = pendingGen_;
        }
        // Runs without `sessionMu_`, so `autosave` can leave a newer session while the disk is
        // busy.
        if (writeSession(gen, std::move(s))) continue;
        std::lock_guard lock(sessionMu_);
        // Clearing the key makes the next `autosave` see a change and try again. If generation 5
        // fails when 6 has already been handed over, the key belongs to 6 and stays.
        if (sessionKeyGen_ == gen && !pending_) sessionKey_.clear();
    }
}

// Writes on the calling thread and returns the outcome. Without a data folder it fails only if a
// kept document has unsaved text; when `own` says no, it succeeds without writing.
Result<void> SessionKeeper::saveSession() {
    if (dir_.empty()) {
        auto t = tolva_.lock();
        if (t) {
            for (const auto& w : t->wins) {
                for (const auto& d : w->allDocs()) {
                    if (sessionKind(d->kind) && d->state.Document && d->dirty()) {
                        return fail("no data folder to keep the open files in");
                    }
                }
            }
        }
        return {};
    }
    if (!own()) return {};
    uint64_t gen = nextGen();
    return writeSession(gen, sessionFor(false));
}

Result<void> SessionKeeper::writeSession(uint64_t gen, Session s) {
    if (dir_.empty() || writesOff_) return {};
    std::lock_guard lock(writing_);
    // If an autosave takes generation 5 and `saveSession` then writes 6 first, 5 is dropped here
    // and counts as success. Writing it would put back an older state, perhaps without the large
    // texts an autosave leaves out. The lock is held from this test through the write, so the two
    // can't be separated.
    if (gen < written_) return {};
    for (auto& w : s.windows) {
        for (auto& g : w.groups) {
            for (auto& d : g.docs) {
                if (!d.snapshot) continue;
                std::string text = d.snapshot->String();
                d.snapshot.reset();
                // Text that isn't valid UTF-8 goes to `raw` instead of `text`, so its bytes aren't
                // passed off as UTF-8.
                if (platform::encoding::isUtf8(text)) {
                    d.text = std::move(text);
                } else {
                    d.raw = std::move(text);
                }
            }
        }
    }
    auto done = replaceSessionFile(dir_, encodeSession(s));
    if (!done) return done;
    // Set only after success, so a failed write doesn't block an older generation that is still on
    // its way.
    written_ = gen;
    return {};
}

}  // namespace tolva::app::session
