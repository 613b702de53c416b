/*
 * Turns requested paths into tabs of a window in three passes: paths are made absolute and
 * examined, files not yet open are read and decoded, and the results are placed in request order.
 * Only the reading pass may use other threads, and there each task writes to its own Prepared
 * record; the window and its documents change on the calling thread after those threads have
 * joined. The open dialog and the reopening of a closed tab both end in the same open call.
 */
#include "app/opening/open.h"

#include <semaphore>
#include <thread>

#include "app/files/indentation.h"
#include "app/files/text_decoding.h"
#include "app/messages.h"
#include "app/opening/read_open.h"
#include "platform/sys/files.h"

namespace tolva::app {
namespace {

namespace sys = platform::sys;

// One requested path on its way into the window.
struct Prepared {
    std::string path;
    bool isDir = false;
    std::shared_ptr<Doc> exist;
    bool toRead = false;
    Result<OpenedFile> read = OpenedFile{};
    OpenedText text;
};

void readOne(Prepared& p, const std::string& fallback) {
    // Passes on the stamp taken while examining the path, so an image with a known stamp needs no
    // second look at the file.
    p.read = readOpenWithStamp(p.path, p.read ? p.read->disk : Stamp{});
    if (p.read && p.read->kind == DocKind::text) {
        p.text = openText(p.read->bytes, fallback);
        p.read->bytes = {};
    }
}

Stamp stampOfInfo(const sys::FileInfo& info) {
    return {info.modNanos, info.size, info.identity.device, info.identity.inode};
}

}  // namespace

OpenHooks& openHooks() {
    static OpenHooks hooks;
    return hooks;
}

void open(App& a, const std::vector<std::string>& paths) {
    const OpenHooks& hooks = openHooks();
    // Sized once and never grown, because toRead and the threads hold pointers to its elements.
    std::vector<Prepared> prepared(paths.size());
    std::vector<Prepared*> toRead;
    for (size_t i = 0; i < paths.size(); ++i) {
        Prepared& p = prepared[i];
        auto absolute = sys::absolutePath(paths[i]);
        p.path = absolute ? *absolute : sys::cleanPath(paths[i]);
        const sys::FileInfo info = sys::examine(p.path);
        if (info.presence == sys::Presence::present && info.directory) {
            p.isDir = true;
            continue;
        }
        if (info.presence == sys::Presence::present) p.read = OpenedFile{{}, {}, stampOfInfo(info)};
        p.exist = a.docAt(p.path);
        // A path named twice is queued twice, as neither mention is open yet; the placing loop
        // keeps the first.
        if (!p.exist) toRead.push_back(&p);
    }

    const std::string fallback = hooks.fallbackEncoding(a);
    if (toRead.size() < kParallelReads) {
        for (Prepared* p : toRead)
            readOne(*p, fallback);
    } else {
        // A gate of four: a task holds a place only while it reads.
        std::counting_semaphore<4> gate(4);
        // Declared after the gate, so destroyed before it: the jthreads join at the end of this
        // block, before the results are used below.
        std::vector<std::jthread> tasks;
        tasks.reserve(toRead.size());
        for (Prepared* p : toRead) {
            tasks.emplace_back([p, &gate, &fallback] {
                gate.acquire();
                readOne(*p, fallback);
                gate.release();
            });
        }
    }

    std::vector<std::string> files, folders;
    std::vector<std::shared_ptr<Doc>> created, texts;
    for (Prepared& p : prepared) {
        if (p.isDir) {
            if (hooks.addFolder) hooks.addFolder(a, p.path);
            folders.push_back(p.path);
            continue;
        }
        if (p.exist) {
            a.show(p.exist);
            continue;
        }
        // Named twice in this request: the first mention's document.
        if (auto again = a.docAt(p.path)) {
            a.show(again);
            continue;
        }
        if (!p.read) {
            if (hooks.showError) {
                hooks.showError(a, DialogUnableToOpen(sys::baseName(p.path)),
                                p.read.error().message);
            }
            continue;
        }
        std::shared_ptr<Doc> d;
        if (p.read->kind == DocKind::text) {
            // Placed without updating the watches, which are synced once after the loop however
            // many documents were created.
            d = a.addDocNoWatch(newDocWithStamp(p.path, std::move(p.text.text), p.read->disk));
            d->enc = p.text.encoding;
            if (hooks.detectIndentation(a)) {
                const IndentChoice guess =
                    adoptGuess({d->tabSize, d->indent}, guessIndent(d->st.Document->String()));
                d->tabSize = int(guess.tabSize);
                d->indent = guess.style;
            }
            texts.push_back(d);
        } else {
            d = newDocWithStamp(p.path, "", p.read->disk);
            d->kind = p.read->kind;
            d = a.addDocNoWatch(d);
        }
        created.push_back(d);
        files.push_back(p.path);
    }
    auto l = a.l.lock();
    if (!created.empty() && l) a.seams().syncDocWatches(*l);
    if (a.win && !texts.empty() && hooks.readBases) hooks.readBases(a, texts);
    // Files that were already open or could not be read are not in these lists.
    if (hooks.addRecent) hooks.addRecent(a, files, folders);
}

void promptOpen(App& a) {
    const auto& ask = openHooks().openDialog;
    if (!ask) return;
    // Held weakly because the window may be gone when the dialog answers; an empty choice opens
    // nothing.
    ask(a, [weak = a.weak_from_this()](std::vector<std::string> paths) {
        auto w = weak.lock();
        if (w && !paths.empty()) open(*w, paths);
    });
}

void reopenClosed(App& a) {
    if (a.closed.empty()) return;
    std::string path = std::move(a.closed.back());
    // Removed before opening, so a path that fails to open is not tried again: with {a, b}, b is
    // opened and {a} stays.
    a.closed.pop_back();
    open(a, {path});
}

}  // namespace tolva::app
