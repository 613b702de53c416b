/*
 * Opens paths as documents in a window, in three steps. prepare examines the paths on the UI
 * thread and picks those that need reading, readAll reads and decodes them, and place makes the
 * documents in request order back on the UI thread. One Request carries the state between the
 * steps, so the reads work without touching the App. open chooses whether the reading runs in the
 * background or in the call itself, and the file dialog and the reopening of closed files both end
 * there.
 */
#include "app/services/opening/open.h"

#include <algorithm>
#include <semaphore>
#include <thread>

#include "app/messages.h"
#include "app/model/files/indentation.h"
#include "app/model/files/text_decoding.h"
#include "app/model/workspace/application.h"
#include "app/services/commands/shell_ops.h"
#include "app/services/commands/window_ops.h"
#include "app/services/opening/read_open.h"
#include "app/services/slots/services.h"
#include "base/assert.h"
#include "platform/shell/background.h"
#include "platform/sys/files.h"

namespace tolva::app {
namespace {

namespace sys = platform::sys;

// One requested path on its way into the window.
struct Prepared {
    // Absolute where that could be worked out, else only cleaned. Open documents are looked up by
    // this text.
    std::string path;
    bool isDir = false;
    // The document already open at this path when the request began; such a path is not read.
    std::shared_ptr<Doc> exist;
    bool large = false;
    // Before the read this is a success that holds only the stamp found by prepare; readOne
    // replaces it with the real result or an error.
    Result<OpenedFile> read = OpenedFile{};
    OpenedText text;
};

// A request between the UI thread, which examines and places, and the reads.
struct Request {
    std::vector<Prepared> prepared;
    // Points into prepared, so that vector must not grow or shrink once this list is being filled.
    std::vector<Prepared*> toRead;
    // Fetched on the UI thread before any read starts, then only read, so the tasks can share it
    // without a lock.
    std::string fallback;
};

void readOne(Prepared& p, const std::string& fallback) {
    // The stamp from prepare is handed on before the assignment replaces the old value.
    p.read = readOpenWithStamp(p.path, p.read ? p.read->disk : Stamp{});
    if (p.read && p.read->kind == DocKind::text && !p.read->folded) {
        p.text = openText(p.read->bytes, fallback);
        // Lets the raw bytes go as soon as they are decoded, so a large request does not hold both
        // forms until it is placed.
        p.read->bytes = {};
    }
}

Stamp stampOfInfo(const sys::FileInfo& info) {
    return {info.modNanos, info.size, info.identity.device, info.identity.inode};
}

// UI thread: what each path is and which ones need reading.
void prepare(App& a, const std::vector<std::string>& paths, Request& r) {
    // Sized once up front: growing it inside the loop would move the elements and leave the
    // pointers in toRead dangling.
    r.prepared.resize(paths.size());
    for (size_t i = 0; i < paths.size(); ++i) {
        Prepared& p = r.prepared[i];
        auto absolute = sys::absolutePath(paths[i]);
        p.path = absolute ? *absolute : sys::cleanPath(paths[i]);
        const sys::FileInfo info = sys::examine(p.path);
        if (info.presence == sys::Presence::present && info.directory) {
            p.isDir = true;
            continue;
        }
        // A path that is not present keeps an empty stamp and is still queued, so the outcome of
        // the read decides what happens to it.
        if (info.presence == sys::Presence::present) {
            p.read = OpenedFile{{}, {}, stampOfInfo(info), {}};
            p.large = info.size >= largeTextSize();
        }
        p.exist = a.docAt(p.path);
        if (!p.exist) r.toRead.push_back(&p);
    }
}

// Any thread: reads what the request needs.
void readAll(Request& r) {
    // A few files are read one after another on the calling thread, without starting any threads.
    if (r.toRead.size() < kParallelReads) {
        for (Prepared* p : r.toRead)
            readOne(*p, r.fallback);
        return;
    }
    // A gate of four: a task holds a place only while it reads.
    std::counting_semaphore<4> gate(4);
    // Declared after the gate, so it is destroyed first: each jthread joins there, which keeps the
    // gate and the request alive for the tasks and lets readAll return only when all reads are
    // done. Each task writes to its own Prepared.
    std::vector<std::jthread> tasks;
    tasks.reserve(r.toRead.size());
    for (Prepared* p : r.toRead) {
        tasks.emplace_back([p, &gate, &r] {
            gate.acquire();
            readOne(*p, r.fallback);
            gate.release();
        });
    }
}

// The indentation guess looks at the first lines only: no copy of the rest.
IndentChoice guessFromStart(editor::Buffer& b) {
    const rope::Text text = b.textAndVersion().first;
    return guessIndent(text.Slice(0, text.LineStart(kIndentGuessLines)));
}

// Moves the text out of p, so it can be called once for each path. A folded file brings its text,
// line ends and encoding from the read itself; for others they come from p.text.
std::shared_ptr<Doc> newTextDoc(Prepared& p) {
    if (auto& folded = p.read->folded) {
        auto d =
            newDocFolded(p.path, std::move(folded->text), std::move(folded->ends), p.read->disk);
        d->enc = folded->encoding;
        folded.reset();
        return d;
    }
    auto d = newDocWithStamp(p.path, std::move(p.text.text), p.read->disk);
    d->enc = p.text.encoding;
    return d;
}

// UI thread: places what was read in request order.
void place(App& a, Request& r) {
    const OpenSlots& slots = a.services().open;
    std::vector<std::string> files, folders;
    std::vector<std::shared_ptr<Doc>> created, texts;
    for (Prepared& p : r.prepared) {
        if (p.isDir) {
            if (slots.addFolder) slots.addFolder(a, p.path);
            folders.push_back(p.path);
            continue;
        }
        if (p.exist) {
            a.show(p.exist);
            continue;
        }
        // Named twice in this request, or opened while this one read: that
        // document.
        if (auto again = a.docAt(p.path)) {
            // For a request that names one new file twice, prepare finds no document for either
            // and both are read. The first makes the document, the second lands here and its read
            // is dropped.
            a.show(again);
            continue;
        }
        // A failed path is reported and skipped; the rest of the request is still placed.
        if (!p.read) {
            if (slots.showError) {
                slots.showError(a, DialogUnableToOpen(sys::baseName(p.path)),
                                p.read.error().message);
            }
            continue;
        }
        std::shared_ptr<Doc> d;
        if (p.read->kind == DocKind::text) {
            // Added without a file watch: the watches are brought up to date once after the loop,
            // not for each file.
            d = a.addDocNoWatch(newTextDoc(p));
            // Called without a check, unlike the optional slots around it, so it must be set
            // before a text file is placed.
            if (slots.detectIndentation(a)) {
                const IndentChoice guess =
                    adoptGuess({d->tabSize, d->indent}, guessFromStart(*d->state.Document));
                d->tabSize = int(guess.tabSize);
                d->indent = guess.style;
            }
            texts.push_back(d);
        } else {
            // Images and binary files get a document with no text; the kind tells them apart.
            d = newDocWithStamp(p.path, "", p.read->disk);
            d->kind = p.read->kind;
            d = a.addDocNoWatch(d);
        }
        created.push_back(d);
        files.push_back(p.path);
    }
    auto l = a.tolva.lock();
    if (!created.empty() && l) a.slots().syncDocWatches(*l);
    if (a.win && !texts.empty() && slots.readBases) slots.readBases(a, texts);
    // files lists only documents made here: a path that was already open or failed to read is not
    // passed on as recent.
    if (slots.addRecent) slots.addRecent(a, files, folders);
}

}  // namespace

// May return before anything is opened. Work that needs the documents belongs in then, which runs
// after they are placed.
void open(App& a, const std::vector<std::string>& paths, OpenThen then) {
    auto request = std::make_shared<Request>();
    prepare(a, paths, *request);
    TOLVA_ASSERT(a.services().open.fallbackEncoding);
    request->fallback = a.services().open.fallbackEncoding(a);
    // A running window goes on drawing while anything is read; at start-up
    // the window is made while a large file is.
    platform::shell::Poster poster = a.ops ? a.ops->shell->poster() : platform::shell::Poster();
    // With no window yet, the loop's poster is used only if some file is large; small files are
    // read in the call itself.
    if (!poster.hasWindow() && a.services().open.loopPoster &&
        std::ranges::any_of(request->toRead, &Prepared::large))
        poster = a.services().open.loopPoster();
    // With nothing to read, for example only folders or open documents, the request is placed at
    // once.
    if (poster.hasWindow() && !request->toRead.empty()) {
        platform::shell::background(
            poster,
            [request, weak = a.weak_from_this(),
             then = std::move(then)]() mutable -> platform::shell::Continuation {
                // This part runs off the UI thread; the function it returns is the continuation
                // that places the documents and needs the App again.
                readAll(*request);
                return [request, weak, then = std::move(then)]() mutable {
                    auto w = weak.lock();
                    if (!w) return;
                    place(*w, *request);
                    if (then) then(*w);
                    // Posted to the loop, the window is not rebuilt by itself.
                    if (w->win) w->win->rebuild();
                };
            });
        return;
    }
    readAll(*request);
    place(a, *request);
    if (then) then(a);
}

void promptOpen(App& a) {
    const auto& ask = a.services().open.openDialog;
    if (!ask) return;
    // The answer may come after the App is gone, so it is held weakly. An empty list of paths
    // opens nothing.
    ask(a, [weak = a.weak_from_this()](std::vector<std::string> paths) {
        auto w = weak.lock();
        if (w && !paths.empty()) open(*w, paths);
    });
}

void reopenClosed(App& a) {
    if (a.closed.empty()) return;
    // Takes the path at the back of the list. It is moved out before pop_back destroys the
    // element, and it leaves the list even if opening then fails.
    std::string path = std::move(a.closed.back());
    a.closed.pop_back();
    open(a, {path});
}

}  // namespace tolva::app
