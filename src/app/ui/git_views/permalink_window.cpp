/*
 * Makes a link to the selected lines of a document, then copies or opens it. `permalink` takes the
 * selection and the unsaved state on the calling thread, reads the link in the background and
 * passes the outcome to `report`, which acts through `LinkActions`. The menu functions offer the
 * same command in the window's menus and the tab menu. Closures that may run later hold the window
 * and document weakly.
 */
#include "app/ui/git_views/permalink_window.h"

#include <variant>

#include "app/messages.h"
#include "app/services/commands/shell_ops.h"
#include "app/services/commands/window_ops.h"
#include "app/services/git/git.h"
#include "app/services/git/permalink.h"
#include "app/services/slots/services.h"
#include "app/ui/menu/context_menus.h"
#include "platform/shell/shell_services.h"

namespace tolva::app::git {

namespace {

// Only web pages leave for the browser.
Result<void> openLink(std::string_view url) {
    if (!url.starts_with("https://")) return fail("not an https address: " + std::string(url));
    return platform::shell::openUrl(url);
}

// At most one notice is shown, the first that applies: a failure, then changed content, then an
// unpushed commit, then the plain "copied" message. A link that opens without any of these stays
// silent, as the browser is answer enough.
void report(const PermalinkRead& read, bool open, bool dirty, const LinkActions& act) {
    if (std::holds_alternative<NoGithubRemote>(read)) return act.notifyError(StatusNoGitHub());
    if (const Error* e = std::get_if<Error>(&read)) return act.notifyError(firstLine(e->message));
    const Permalink& link = std::get<Permalink>(read);
    if (open) {
        if (auto done = act.open(link.url); !done)
            return act.notifyError(firstLine(done.error().message));
    } else {
        act.copy(link.url);
    }
    // `dirty` covers edits not yet saved and `unchanged` comes from the read; either one means the
    // lines on the page may differ.
    if (dirty || !link.unchanged) return act.notify(StatusPermalinkChanged());
    if (!link.pushed) return act.notify(StatusNotPushed());
    if (!open) act.notify(StatusPermalinkCopied());
}

}  // namespace

std::pair<int64_t, int64_t> selectedLines(editor::State& st) {
    const editor::Selection sel = st.Selection();
    const std::shared_ptr<editor::Buffer>& doc = st.Document;
    if (!doc) return {0, 0};
    const editor::Pos start = doc->Pos(sel.Start()), end = doc->Pos(sel.End());
    int64_t last = end.Line;
    if (last > start.Line && end.Col == 0) --last;
    return {start.Line, last};
}

LinkActions windowLinkActions(App& a) {
    std::weak_ptr<App> weak = a.weak_from_this();
    // Wraps a shell operation so that it does nothing once the window is gone, which can happen
    // while the link is being read.
    auto withShell = [weak](auto f) {
        return [weak, f](std::string_view text) {
            if (auto a = weak.lock()) f(*opsOf(*a).shell, text);
        };
    };
    return {
        .poster = opsOf(a).shell->poster(),
        .copy = withShell([](ShellOps& o, std::string_view t) { o.copyText(t); }),
        .open = openLink,
        .notify = withShell([](ShellOps& o, std::string_view t) { o.notify(t); }),
        .notifyError = withShell([](ShellOps& o, std::string_view t) { o.notifyError(t); }),
    };
}

bool linkable(const Doc& d) {
    return d.kind == DocKind::text && !d.comparison && !d.commit && !d.results && !d.path.empty() &&
           !d.base.empty();
}

bool currentLinkable(App& a) {
    const auto d = a.current();
    return d && linkable(*d);
}

void permalink(Doc& d, bool open, LinkActions actions) {
    if (!linkable(d)) return;
    const std::pair<int64_t, int64_t> lines = selectedLines(d.state);
    const bool dirty = d.dirty();
    // Copied out first: the lambda moves `actions`, and the order in which call arguments are
    // evaluated is unspecified, so `actions.poster` could already be empty.
    const platform::shell::Poster poster = actions.poster;
    platform::shell::background(
        poster,
        [path = d.path, lines, open, dirty,
         actions = std::move(actions)]() mutable -> platform::shell::Continuation {
            // `readPermalink` runs while this lambda is being built, on the background thread; its
            // body, with the notices, runs later as the continuation.
            return [read = readPermalink(path, lines.first, lines.second), open, dirty,
                    actions = std::move(actions)] { report(read, open, dirty, actions); };
        });
}

void permalink(App& a, Doc& d, bool open) {
    permalink(d, open, windowLinkActions(a));
}

void permalinkMenu(platform::ui::widgets::Menu& m, App& a, Doc& d) {
    if (!linkable(d)) return;
    for (const bool open : {false, true}) {
        m.item(open ? MenuOpenOnGitHub() : MenuCopyPermalink(),
               [weakApp = a.weak_from_this(), weakDoc = d.weak_from_this(), open] {
                   // The menu can stay open while the tab or window closes, so both are looked up
                   // again on the click.
                   const auto a = weakApp.lock();
                   const auto d = weakDoc.lock();
                   if (a && d) permalink(*a, *d, open);
               });
    }
}

void installPermalinks(window::WindowSlots& slots, const std::shared_ptr<App>& a) {
    // The slot holds the window weakly so that it does not keep it alive.
    slots.permalinkMenu = [weak = std::weak_ptr(a)](platform::ui::widgets::Menu& m, Doc& d) {
        if (const auto a = weak.lock()) permalinkMenu(m, *a, d);
    };
}

void wirePermalinks(Services& services) {
    // Captures nothing, because the window arrives as an argument; one binding therefore serves
    // every window.
    services.contextMenu.permalinkMenu = [](platform::ui::widgets::Menu& m, App& a,
                                            const std::shared_ptr<Doc>& d) {
        if (d) permalinkMenu(m, a, *d);
    };
}

}  // namespace tolva::app::git
