#include "app/services/cli/open_cli.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "app/services/opening/open.h"
#include "app/services/slots/services.h"
#include "base/assert.h"
#include "base/utf8.h"
#include "platform/sys/files.h"

namespace tolva::app::cli {
namespace {

std::shared_ptr<App> lastWindow(const Tolva& t) {
    if (auto w = t.last.lock()) return w;
    return t.wins.empty() ? nullptr : t.wins.front();
}

// Opens the request's paths and, when the window is still empty, gives it an
// untitled document.
void openInNewWindow(App& a, const std::vector<OpenArg>& args, const std::string& wd) {
    if (!args.empty()) openCLIIn(a, args, wd);
    if (a.allDocs().empty()) a.newFile();
}

// Every launch slot is required: its default is the harmless one.
void checkLaunch(const LaunchSlots& h) {
    TOLVA_ASSERT(h.post && h.activate && h.windowBounds && h.reopen && h.restoreSession);
    (void)h;
}

void secondWithoutNewWindow(Tolva& t, const CliRequest& r, const std::string& token) {
    const LaunchSlots& h = t.services().launch;
    checkLaunch(h);
    if (t.wins.empty()) {
        if (t.ready) {
            h.reopen(t);
        } else {
            h.restoreSession(t);
            if (t.wins.empty()) t.newWindow();
        }
    }
    auto target = lastWindow(t);
    if (target && !r.args.empty()) {
        if (target->win) {
            h.post(*target, [args = r.args, wd = r.wd](App& a) { openCLIIn(a, args, wd); });
        } else {
            openCLIIn(*target, r.args, r.wd);
        }
    }
    if (t.ready) h.activate(target && target->win ? target.get() : nullptr, token);
}

void secondWithNewWindow(Tolva& t, const CliRequest& r, const std::string& token) {
    const LaunchSlots& h = t.services().launch;
    checkLaunch(h);
    if (t.wins.empty()) {
        h.restoreSession(t);
        if (t.ready) {
            for (const auto& w : std::vector(t.wins)) {
                if (w->allDocs().empty()) w->newFile();
                if (!w->win) w->win = t.slots.makeWindow(*w, w->bounds);
            }
        }
    }
    platform::ui::Rect bounds;
    if (auto prev = lastWindow(t); prev && prev->win) {
        bounds = h.windowBounds(*prev);
        bounds.x += kNewWindowOffset;
        bounds.y += kNewWindowOffset;
    }
    auto w = t.newWindow();
    w->bounds = bounds;
    t.last = w;
    if (!t.ready) {
        openInNewWindow(*w, r.args, r.wd);
        return;
    }
    w->win = t.slots.makeWindow(*w, bounds);
    h.post(*w, [args = r.args, wd = r.wd](App& a) { openInNewWindow(a, args, wd); });
    h.activate(w->win ? w.get() : nullptr, token);
}

// The byte offset in `line` before its col-th character (1-based), or its
// length when it has fewer.
int64_t byteColumn(std::string_view line, int col) {
    size_t at = 0;
    for (int c = 1; c < col && at < line.size(); ++c)
        at += size_t(utf8::decode(line.substr(at)).size);
    return int64_t(at);
}

}  // namespace

void goToPos(Doc* d, int line, int col) {
    if (!d || d->kind != DocKind::text || line < 1) return;
    editor::State& st = d->state;
    if (!st.Document) return;  // an empty document: the caret is already there
    const int64_t lines = st.Document->LineCount();
    const int64_t target = std::min<int64_t>(line, std::max<int64_t>(lines, 1)) - 1;
    st.GoTo({target, byteColumn(st.Document->Line(target), col)});
}

namespace {

// Opens args[from..] in order: each run of files that exist or are open is
// one request, so its tabs come in order however they are read; a missing
// file becomes a new empty document of that path (saving it creates the
// file). A run read on a task goes on from its continuation.
void openFrom(App& a, const std::vector<OpenArg>& args, size_t from) {
    while (from < args.size()) {
        size_t end = from;
        std::vector<std::string> paths;
        for (; end < args.size(); ++end) {
            const std::string& path = args[end].path;
            if (!a.docAt(path) &&
                platform::sys::examine(path).presence == platform::sys::Presence::missing)
                break;
            paths.push_back(path);
        }
        if (paths.empty()) {
            goToPos(a.add(args[from].path, "").get(), args[from].line, args[from].col);
            ++from;
            continue;
        }
        // Placed before `open` returns, the loop goes on; else the
        // continuation does.
        auto returned = std::make_shared<bool>(false);
        auto placedAtOnce = std::make_shared<bool>(false);
        open(a, paths, [args, from, end, returned, placedAtOnce](App& in) {
            for (size_t i = from; i < end; ++i)
                goToPos(in.docAt(args[i].path).get(), args[i].line, args[i].col);
            if (*returned) {
                openFrom(in, args, end);
            } else {
                *placedAtOnce = true;
            }
        });
        *returned = true;
        if (!*placedAtOnce) return;
        from = end;
    }
}

}  // namespace

void openCLIIn(App& a, std::span<const OpenArg> args, std::string_view wd) {
    std::vector<OpenArg> resolved;
    for (const OpenArg& arg : args)
        resolved.push_back({resolveCLIPathOS(arg.path, wd), arg.line, arg.col});
    openFrom(a, resolved, 0);
}

void openCLILaunch(Tolva& t, std::span<const std::string> args, std::string_view wd,
                   bool restored) {
    const CliRequest r = parseCLIRequest(args, wd);
    auto target = lastWindow(t);
    if (r.newWindow && restored) {
        target = t.newWindow();
        t.last = target;
    }
    if (target && !r.args.empty()) openCLIIn(*target, r.args, r.wd);
}

void openCLISecondInstance(Tolva& t, std::span<const std::string> args, std::string_view wd,
                           const std::string& activationToken) {
    const CliRequest r = parseCLIRequest(args, wd);
    if (r.newWindow) {
        secondWithNewWindow(t, r, activationToken);
    } else {
        secondWithoutNewWindow(t, r, activationToken);
    }
}

}  // namespace tolva::app::cli
