/*
 * Brings a saved session back as windows, groups and tabs. Restoring takes the session folder's
 * lock, decodes the file and fills one new window per record. Each tab passes through two steps: a
 * prepare step that reads and decodes without touching the model, so it can run on worker threads,
 * and a build step that makes the document. With a poster, tabs without unsaved text start as
 * loading placeholders, and a background read fills them in afterwards. Their selections wait in
 * `loadingSels_` until then.
 */
#include "app/services/session/restore.h"

#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <semaphore>
#include <thread>

#include "app/messages.h"
#include "app/model/files/indentation.h"
#include "app/model/files/line_endings.h"
#include "app/model/files/text_decoding.h"
#include "app/model/workspace/group.h"
#include "app/model/workspace/layout.h"
#include "app/services/opening/file_kind.h"
#include "app/services/opening/read_folded.h"
#include "app/services/opening/read_open.h"
#include "app/services/session/session.h"
#include "app/services/session/session_file.h"
#include "app/services/slots/services.h"
#include "editor/syntax/languages.h"
#include "platform/shell/background.h"
#include "platform/sys/files.h"
#include "platform/sys/read_file.h"

namespace tolva::app::session {
namespace {

// Folds ASCII letters only: 'G' (71) plus 32 is 'g' (103), so "gbk" finds "GBK". The result points
// at the table's own row, which lets encodings be compared by address. Null means no name or an
// unknown one.
const FileEncoding* encodingIgnoringCase(std::string_view name) {
    if (name.empty()) return nullptr;
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; };
    for (const auto& row : encodingTable()) {
        // The sizes must match first, because this form of std::equal reads as many characters
        // from the row as `name` has.
        if (row.name.size() == name.size() &&
            std::equal(name.begin(), name.end(), row.name.begin(),
                       [&](char a, char b) { return lower(a) == lower(b); })) {
            return &row;
        }
    }
    return nullptr;
}

// The details of the notices; like other error texts, not localised.
std::string keptAside(std::string_view error, std::string_view path) {
    return fmt::format("{}\n\nThe file was kept as {}; nothing was restored.", error, path);
}

std::string notKept(std::string_view error) {
    return fmt::format("{}\n\nThis run does not keep the open files.", error);
}

}  // namespace

RestoredFile prepareRestoreDoc(const std::string& fallback, SessionDoc sd,
                               const std::function<DocKind(const std::string&)>& fileKind) {
    RestoredFile f;
    if (sd.raw) {
        // `raw` wins over a `text` in the same record. From here on `text` alone says whether the
        // tab has unsaved content.
        sd.text = std::move(*sd.raw);
        sd.raw.reset();
        f.fromRaw = true;
    }
    const FileEncoding* remembered = encodingIgnoringCase(sd.encoding);
    f.sd = std::move(sd);
    // An untitled tab has no disk side; `ok` stays true, so it is still built.
    if (f.sd.path.empty()) return f;
    const bool unsaved = f.sd.text.has_value();
    DocKind kind = fileKind ? fileKind(f.sd.path) : window::fileKind(f.sd.path);
    if ((kind == DocKind::image || kind == DocKind::binary) && !unsaved) {
        f.kind = kind;
        f.stamp = stampOf(f.sd.path);
        return f;
    }
    if (!unsaved && platform::sys::examine(f.sd.path).size >= largeTextSize()) {
        auto folded = readFolded(f.sd.path);
        // If folding gave no tree, or its encoding is not the remembered one, control falls
        // through to the whole read below.
        if (folded && *folded && (*folded)->folded &&
            (!remembered || remembered == (*folded)->folded->encoding)) {
            f.stamp = (*folded)->disk;
            f.enc = (*folded)->folded->encoding;
            f.folded = std::move((*folded)->folded);
            return f;
        }
    }
    std::string bytes;
    if (auto read = platform::sys::readRegularFile(f.sd.path)) {
        bytes = std::move(read->bytes);
        f.stamp = read->stamp;
    } else if (!unsaved) {
        // buildRestoredDoc turns this into a null document. With unsaved text neither branch runs,
        // and decoding goes on with empty `bytes` and an untouched stamp.
        f.ok = false;
        return f;
    }
    OpenedText text;
    if (remembered) {
        text = reopenText(bytes, *remembered, fallback);
    } else if (f.fromRaw) {
        text = reopenText(bytes, utf8Encoding(), fallback);
    } else {
        text = openText(bytes, fallback);
    }
    f.disk = std::move(text.text);
    f.enc = text.encoding;
    return f;
}

IndentChoice guessRestoredIndent(const RestoredFile& f) {
    if (f.folded) {
        const rope::Text& tree = f.folded->text;
        // Only the first lines are cut out of the tree, so a large text is not copied whole for a
        // guess.
        return guessIndent(tree.Slice(0, tree.LineStart(kIndentGuessLines)));
    }
    const std::string& text = f.sd.text ? *f.sd.text : f.disk;
    if (text.find('\r') == std::string::npos) return guessIndent(text);
    // The buffer breaks lines at CRLF and at a lone CR as well.
    std::string lines;
    lines.reserve(text.size());
    // A CR before an LF is skipped, since the LF itself is copied on the next round; a lone CR,
    // also at the very end, becomes an LF. So "a\r\nb\rc\r" turns into "a\nb\nc\n".
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r') {
            lines.push_back(text[i]);
        } else if (i + 1 >= text.size() || text[i + 1] != '\n') {
            lines.push_back('\n');
        }
    }
    return guessIndent(lines);
}

// An unknown name and plain text both give a null language; only `found` tells them apart. Callers
// keep the path's language for the first and clear it for the second.
SyntaxLookup syntaxNamed(const std::string& name) {
    // Built once, on the first restore's thread, with the plain-text message
    // of that moment.
    static const std::map<std::string, const editor::Language*> table = [] {
        std::map<std::string, const editor::Language*> t;
        for (const auto* lang : editor::Languages())
            t.emplace(lang->Name, lang);
        t.emplace(PlainText(), nullptr);
        return t;
    }();
    auto it = table.find(name);
    if (it == table.end()) return {};
    return {true, it->second};
}

// The order counts: the disk text goes in first, unsaved text is set over it, and selections come
// last because they are clamped to the final length.
std::shared_ptr<Doc> buildRestoredDoc(RestoredFile f) {
    if (!f.ok) return nullptr;
    if (f.kind == DocKind::image || f.kind == DocKind::binary) {
        auto d = newDocWithStamp(f.sd.path, "", f.stamp);
        d->kind = f.kind;
        return d;
    }
    auto d = f.folded ? newDocFolded(f.sd.path, std::move(f.folded->text),
                                     std::move(f.folded->ends), f.stamp)
                      : newDocWithStamp(f.sd.path, std::move(f.disk), f.stamp);
    d->enc = f.enc;
    if (f.sd.translateTabsToSpaces) {
        d->indent = *f.sd.translateTabsToSpaces ? IndentStyle::spaces : IndentStyle::tabs;
    }
    d->tabSize = f.sd.tabSize;
    auto& buf = *d->state.Document;
    if (f.sd.text) buf.Set(std::move(*f.sd.text));
    // An ending that matches no row leaves the buffer's ending as it is.
    for (const auto& row : lineEndingTable()) {
        if (row.typ != f.sd.lineEnding) continue;
        buf.SetLineEnding(row.text);
        d->crEnding = row.text == "\r";
    }
    if (auto syntax = syntaxNamed(f.sd.syntax); syntax.found) buf.SetLanguage(syntax.language);
    if (!f.sd.sels.empty()) {
        const int64_t len = buf.Len();
        std::vector<editor::Selection> sels;
        // Both ends are clamped on their own. In a buffer of length 2, [-4,1] becomes [0,1] and
        // [1,99] becomes [1,2].
        for (auto [a, h] : f.sd.sels)
            sels.push_back({std::clamp<int64_t>(a, 0, len), std::clamp<int64_t>(h, 0, len)});
        d->state.SetSelections(sels);
    }
    return d;
}

namespace {

// Prepares every record of `docs` into its own slot: on tasks when there are
// several, at most max(2, processors) at once; one on the caller.
std::vector<RestoredFile> prepareAll(std::vector<SessionDoc> docs, const std::string& fallback,
                                     bool detect, const SessionSlots& slots) {
    // Sized up front and not resized while tasks run, so each task writes to its own element
    // without a lock.
    std::vector<RestoredFile> prepared(docs.size());
    // Reading, decoding and the indentation guess are the work that grows
    // with the files, so they run on the tasks.
    auto prepare = [&](size_t i) {
        RestoredFile f = prepareRestoreDoc(fallback, std::move(docs[i]), slots.fileKind);
        // One recorded value, either the tab size or the choice of tabs or spaces, is enough to
        // leave the guess out.
        if (f.ok && f.kind == DocKind::text && detect && f.sd.tabSize == 0 &&
            !f.sd.translateTabsToSpaces) {
            f.guess = guessRestoredIndent(f);
        }
        prepared[i] = std::move(f);
    };
    if (docs.size() == 1) {
        prepare(0);
    } else if (docs.size() > 1) {
        // One processor and five tabs give max(2, 1) = 2 permits; eight processors and three tabs
        // give 3.
        const ptrdiff_t at =
            std::min<ptrdiff_t>(std::max<ptrdiff_t>(2, slots.processors()), ptrdiff_t(docs.size()));
        // Declared before `tasks`, so it is destroyed after them: the threads join when the vector
        // goes at the end of this block, and until then they use the semaphore.
        std::counting_semaphore<> permits(at);
        std::vector<std::jthread> tasks;
        tasks.reserve(docs.size());
        for (size_t i = 0; i < docs.size(); ++i) {
            tasks.emplace_back([&, i] {
                permits.acquire();
                prepare(i);
                permits.release();
            });
        }
    }
    return prepared;
}

// The tab's document with the indentation guessed for it; none when dropped.
std::shared_ptr<Doc> buildGuessed(RestoredFile f) {
    // Copied out before `f` is moved from.
    const std::optional<IndentChoice> guess = f.guess;
    auto d = buildRestoredDoc(std::move(f));
    if (d && guess) {
        d->tabSize = int(guess->tabSize);
        d->indent = guess->style;
    }
    return d;
}

// A tab shown while its file is read: what the record says of it but the
// text and the carets.
std::shared_ptr<Doc> loadingDocOf(const SessionDoc& sd, Stamp disk) {
    auto d = newLoadingDoc(sd.path, disk);
    d->enc = encodingIgnoringCase(sd.encoding);
    d->tabSize = sd.tabSize;
    if (sd.translateTabsToSpaces)
        d->indent = *sd.translateTabsToSpaces ? IndentStyle::spaces : IndentStyle::tabs;
    if (auto syntax = syntaxNamed(sd.syntax); syntax.found)
        d->state.Document->SetLanguage(syntax.language);
    return d;
}

// The window of `t` whose groups hold `d`.
std::shared_ptr<App> windowOf(Tolva& t, const Doc* d) {
    for (const auto& w : t.wins)
        if (w->groupOf(d)) return w;
    return nullptr;
}

}  // namespace

void SessionKeeper::restore(App& a, const SessionWindow& w) {
    // The layout comes first because it settles the number of groups that everything below is
    // placed by. An unknown name keeps the layout the window has.
    if (const Layout* l = layoutNamed(w.layout)) a.setLayout(*l);
    a.cols = w.cols;
    a.rows = w.rows;
    a.bounds = w.bounds;
    // Records beyond the layout's groups bring their tabs, in order, into the
    // last group, as a layout switch merges surplus panes.
    const size_t groups = a.groups.size();
    std::vector<SessionDoc> now, later;
    // Per tab in file order: its group, and whether it is read later.
    std::vector<std::pair<size_t, bool>> into;
    std::vector<int> active(groups, -1);
    for (size_t gi = 0; gi < w.groups.size(); ++gi) {
        // With two groups, records 0, 1 and 2 go to groups 0, 1 and 1. The active tab of record 2
        // is not used; the last group keeps that of its own record.
        size_t target = std::min(gi, groups - 1);
        if (gi < groups) active[gi] = w.groups[gi].active;
        for (const auto& sd : w.groups[gi].docs) {
            // A tab's unsaved text is the session's only copy: such tabs are
            // whole before the window shows. The rest are read while it does.
            const bool readLater = slots_.poster && !sd.path.empty() && !sd.text && !sd.raw;
            (readLater ? later : now).push_back(sd);
            into.emplace_back(target, readLater);
        }
    }
    const std::string fallback = slots_.fallbackEncoding();
    const bool detect = slots_.detectIndentation();
    std::vector<RestoredFile> prepared = prepareAll(std::move(now), fallback, detect, slots_);
    std::vector<std::weak_ptr<Doc>> loadingDocs;
    std::vector<SessionDoc> loadingRecords;
    // Two cursors walk `prepared` and `later` in step with `into`. Tabs marked later, now, later
    // take later[0], prepared[0] and later[1], so the recorded order holds.
    size_t nextNow = 0, nextLater = 0;
    for (const auto& [target, readLater] : into) {
        std::shared_ptr<Doc> d;
        if (!readLater) {
            d = buildGuessed(std::move(prepared[nextNow++]));
        } else {
            SessionDoc& sd = later[nextLater++];
            const Stamp disk = stampOf(sd.path);
            // A missing file is dropped at once, as a read would drop it.
            if (!disk.zero() || isImagePath(sd.path)) {
                d = loadingDocOf(sd, disk);
                // The placeholder has no text yet for the selections to lie in. They are copied,
                // as the record is moved away below.
                loadingSels_.emplace_back(d, sd.sels);
                // `loadingDocs` and `loadingRecords` grow together: takeRead pairs them by index.
                loadingDocs.push_back(d);
                loadingRecords.push_back(std::move(sd));
            }
        }
        if (d) a.groups[target]->docs.push_back(std::move(d));
    }
    for (size_t gi = 0; gi < groups; ++gi) {
        auto& g = *a.groups[gi];
        const int count = int(g.docs.size());
        // Done once dropped tabs are left out. With two tabs, 5 becomes 1 and -1 becomes 0. The
        // empty group is handled apart because std::clamp needs an upper bound not below the lower
        // one.
        g.active = count == 0 ? -1 : std::clamp(active[gi], 0, count - 1);
    }
    if (auto* p = slots_.project(a)) {
        p->meta = w.projectMeta.value_or(RawMeta{});
        p->folderMeta = w.folderMeta.value_or(std::map<std::string, RawMeta>{});
        if (!w.project.empty() && !w.projectMeta && !w.folderMeta) {
            (void)slots_.loadProject(a, w.project);
        }
        // Set after loadProject, so the record's folders and path win over what the project file
        // brought.
        p->folders = w.folders;
        p->path = w.project;
    }
    if (w.sideBar == "none") a.side = SidePanel::none;
    if (w.sideBar == "files") a.side = SidePanel::files;
    if (w.sideBar == "git") a.side = SidePanel::git;
    a.focusGroup(std::clamp(w.focus, 0, int(a.groups.size()) - 1));
    if (!loadingDocs.empty())
        readLoading(std::move(loadingDocs), std::move(loadingRecords), fallback, detect);
}

void SessionKeeper::readLoading(std::vector<std::weak_ptr<Doc>> docs,
                                std::vector<SessionDoc> records, const std::string& fallback,
                                bool detect) {
    // The outer function reads and decodes; the one it returns hands the result to the model.
    // Documents and keeper are held weakly, so a pending read keeps neither alive, while `slots`
    // is a copy that works without the keeper.
    platform::shell::background(
        slots_.poster(),
        [records = std::move(records), docs = std::move(docs), fallback, detect, slots = slots_,
         weak = weak_from_this()]() mutable -> platform::shell::Continuation {
            auto prepared = prepareAll(std::move(records), fallback, detect, slots);
            return [prepared = std::move(prepared), docs = std::move(docs), weak]() mutable {
                if (auto k = weak.lock()) k->takeRead(docs, std::move(prepared));
            };
        });
}

void SessionKeeper::takeRead(const std::vector<std::weak_ptr<Doc>>& docs,
                             std::vector<RestoredFile> prepared) {
    auto t = tolva_.lock();
    // Entries of this batch and of documents that are gone are removed; those of another window's
    // pending read stay. This runs even when the model itself has gone.
    std::erase_if(loadingSels_, [&](const auto& kv) {
        const auto d = kv.first.lock();
        return !d || std::ranges::any_of(docs, [&](const auto& w) { return w.lock() == d; });
    });
    if (!t) return;
    // Per window, the tabs that took their texts.
    std::vector<std::pair<std::shared_ptr<App>, std::vector<std::shared_ptr<Doc>>>> shown;
    for (size_t i = 0; i < docs.size(); ++i) {
        auto d = docs[i].lock();
        // The tab may have been closed or have stopped loading during the read; its result is then
        // thrown away.
        if (!d || !d->loading) continue;
        auto w = windowOf(*t, d.get());
        auto read = buildGuessed(std::move(prepared[i]));
        if (!read) {
            // The file went or could not be read: the tab goes, as it would
            // have before the window showed.
            if (w) w->take(d);
            continue;
        }
        // The placeholder object is filled, not replaced, so pointers to the tab stay good.
        takeLoaded(*d, *read);
        if (!w) continue;
        // One entry per window, so each is rebuilt once however many tabs arrived.
        auto in = std::ranges::find(shown, w, &decltype(shown)::value_type::first);
        if (in == shown.end()) in = shown.insert(shown.end(), {w, {}});
        in->second.push_back(std::move(d));
    }
    t->slots.syncDocWatches(*t);
    for (const auto& [w, ds] : shown) {
        if (!w->win) continue;
        std::vector<std::shared_ptr<Doc>> texts;
        std::ranges::copy_if(ds, std::back_inserter(texts),
                             [](const auto& d) { return d->kind == DocKind::text; });
        if (!texts.empty() && w->services().open.readBases) w->services().open.readBases(*w, texts);
        w->win->rebuild();
        for (const auto& d : ds)
            w->win->loaded(*d);
    }
}

void SessionKeeper::restoreSession() {
    // Nothing is read before the lock is held, so two instances do not both restore this session.
    if (dir_.empty() || !own()) return;
    const std::string file = dir_ + "/session.json";
    auto info = platform::sys::examine(file, platform::sys::Links::noFollow);
    if (info.presence == platform::sys::Presence::missing) return;
    Result<SessionFile> decoded = fail("");
    if (info.presence == platform::sys::Presence::present && !info.regular) {
        // A folder or other thing of that name is not ours to move.
        writesOff_ = true;
        notice_ = Notice{DialogUnableToOpen(std::string(kSessionFile)),
                         notKept(fmt::format("{}: not a regular file", file))};
        return;
    }
    auto read = platform::sys::readRegularFile(file);
    if (read) {
        decoded = decodeSession(read->bytes);
    } else {
        // A failed read is treated like a failed decode: both try to move the file aside.
        decoded = std::unexpected(read.error());
    }
    if (!decoded) {
        // Moved aside before anything can write over the unsaved text it holds.
        auto aside = moveSessionAside(dir_);
        if (aside) {
            notice_ = Notice{DialogUnableToOpen(std::string(kSessionFile)),
                             keptAside(decoded.error().message, *aside)};
        } else {
            // The file is still under its own name, so writing has to stop or it would replace the
            // unsaved text in it.
            writesOff_ = true;
            notice_ = Notice{DialogUnableToOpen(std::string(kSessionFile)),
                             notKept(decoded.error().message + "; " + aside.error().message)};
        }
        return;
    }
    SessionFile& f = *decoded;
    // The older form keeps a single window's groups at the top level; it counts only when there is
    // no window list.
    if (f.session.windows.empty() && !f.top.groups.empty()) {
        f.session.windows.push_back(std::move(f.top));
    }
    slots_.setRecent(std::move(f.session.recent));
    auto t = tolva_.lock();
    if (!t) return;
    for (const auto& w : f.session.windows) {
        auto a = t->newWindow();
        restore(*a, w);
    }
    sessionChanged();
}

bool SessionKeeper::own() {
    // Once settled, the answer is kept: 0 or more is the held lock, a negative value other than
    // `kNotLocked` means another owner. The notice is therefore set once.
    if (lockFd_ != kNotLocked) return lockFd_ >= 0;
    auto fd = lockSessionFolder(dir_);
    // Only another owner is final; a folder that cannot be made yet is tried
    // again on the next write.
    if (!fd) return false;
    if (*fd >= 0) {
        lockFd_ = *fd;
        return true;
    }
    lockFd_ = kHeldByOther;
    writesOff_ = true;
    notice_ = Notice{DialogUnableToKeepFiles(),
                     notKept(fmt::format("another instance keeps the open files in {}", dir_))};
    return false;
}

std::optional<Notice> SessionKeeper::takeNotice() {
    return std::exchange(notice_, std::nullopt);
}

}  // namespace tolva::app::session
