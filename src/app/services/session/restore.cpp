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
#include "app/services/session/session.h"
#include "app/services/session/session_file.h"
#include "editor/syntax/languages.h"
#include "platform/sys/files.h"
#include "platform/sys/read_file.h"

namespace tolva::app::session {
namespace {

const FileEncoding* encodingIgnoringCase(std::string_view name) {
    if (name.empty()) return nullptr;
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; };
    for (const auto& row : encodingTable()) {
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
        sd.text = std::move(*sd.raw);
        sd.raw.reset();
        f.fromRaw = true;
    }
    const FileEncoding* remembered = encodingIgnoringCase(sd.encoding);
    f.sd = std::move(sd);
    if (f.sd.path.empty()) return f;
    const bool unsaved = f.sd.text.has_value();
    DocKind kind = fileKind ? fileKind(f.sd.path) : window::fileKind(f.sd.path);
    if ((kind == DocKind::image || kind == DocKind::binary) && !unsaved) {
        f.kind = kind;
        f.st = stampOf(f.sd.path);
        return f;
    }
    std::string bytes;
    if (auto read = platform::sys::readRegularFile(f.sd.path)) {
        bytes = std::move(read->bytes);
        f.st = read->stamp;
    } else if (!unsaved) {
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
    const std::string& text = f.sd.text ? *f.sd.text : f.disk;
    if (text.find('\r') == std::string::npos) return guessIndent(text);
    // The buffer breaks lines at CRLF and at a lone CR as well.
    std::string lines;
    lines.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r') {
            lines.push_back(text[i]);
        } else if (i + 1 >= text.size() || text[i + 1] != '\n') {
            lines.push_back('\n');
        }
    }
    return guessIndent(lines);
}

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

std::shared_ptr<Doc> buildRestoredDoc(RestoredFile f) {
    if (!f.ok) return nullptr;
    if (f.kind == DocKind::image || f.kind == DocKind::binary) {
        auto d = newDocWithStamp(f.sd.path, "", f.st);
        d->kind = f.kind;
        return d;
    }
    auto d = newDocWithStamp(f.sd.path, std::move(f.disk), f.st);
    d->enc = f.enc;
    if (f.sd.translateTabsToSpaces) {
        d->indent = *f.sd.translateTabsToSpaces ? IndentStyle::spaces : IndentStyle::tabs;
    }
    d->tabSize = f.sd.tabSize;
    auto& buf = *d->st.Document;
    if (f.sd.text) buf.Set(std::move(*f.sd.text));
    for (const auto& row : lineEndingTable()) {
        if (row.typ != f.sd.lineEnding) continue;
        buf.SetLineEnding(row.text);
        d->cr = row.text == "\r";
    }
    if (auto syntax = syntaxNamed(f.sd.syntax); syntax.found) buf.SetLanguage(syntax.language);
    if (!f.sd.sels.empty()) {
        const int64_t len = buf.Len();
        std::vector<editor::Selection> sels;
        for (auto [a, h] : f.sd.sels)
            sels.push_back({std::clamp<int64_t>(a, 0, len), std::clamp<int64_t>(h, 0, len)});
        d->st.SetSelections(sels);
    }
    return d;
}

void SessionKeeper::restore(App& a, const SessionWindow& w) {
    if (const Layout* l = layoutNamed(w.layout)) a.setLayout(*l);
    a.cols = w.cols;
    a.rows = w.rows;
    a.bounds = w.bounds;
    // Records beyond the layout's groups bring their tabs, in order, into the
    // last group, as a layout switch merges surplus panes.
    const size_t groups = a.groups.size();
    std::vector<SessionDoc> docs;
    std::vector<size_t> into;
    std::vector<int> active(groups, -1);
    for (size_t gi = 0; gi < w.groups.size(); ++gi) {
        size_t target = std::min(gi, groups - 1);
        if (gi < groups) active[gi] = w.groups[gi].active;
        for (const auto& sd : w.groups[gi].docs) {
            docs.push_back(sd);
            into.push_back(target);
        }
    }
    const std::string fallback = hooks_.fallbackEncoding();
    const bool detect = hooks_.detectIndentation();
    std::vector<RestoredFile> prepared(docs.size());
    // Reading, decoding and the indentation guess are the work that grows
    // with the files, so they run on the tasks.
    auto prepare = [&](size_t i) {
        RestoredFile f = prepareRestoreDoc(fallback, std::move(docs[i]), hooks_.fileKind);
        if (f.ok && f.kind == DocKind::text && detect && f.sd.tabSize == 0 &&
            !f.sd.translateTabsToSpaces) {
            f.guess = guessRestoredIndent(f);
        }
        prepared[i] = std::move(f);
    };
    if (docs.size() == 1) {
        prepare(0);
    } else if (docs.size() > 1) {
        const ptrdiff_t at = std::min<ptrdiff_t>(std::max<ptrdiff_t>(2, hooks_.processors()),
                                                 ptrdiff_t(docs.size()));
        std::counting_semaphore<> slots(at);
        std::vector<std::jthread> tasks;
        tasks.reserve(docs.size());
        for (size_t i = 0; i < docs.size(); ++i) {
            tasks.emplace_back([&, i] {
                slots.acquire();
                prepare(i);
                slots.release();
            });
        }
    }
    for (size_t i = 0; i < prepared.size(); ++i) {
        std::optional<IndentChoice> guess = prepared[i].guess;
        auto d = buildRestoredDoc(std::move(prepared[i]));
        if (!d) continue;
        if (guess) {
            d->tabSize = int(guess->tabSize);
            d->indent = guess->style;
        }
        a.groups[into[i]]->docs.push_back(std::move(d));
    }
    for (size_t gi = 0; gi < groups; ++gi) {
        auto& g = *a.groups[gi];
        const int count = int(g.docs.size());
        g.active = count == 0 ? -1 : std::clamp(active[gi], 0, count - 1);
    }
    if (auto* p = hooks_.project(a)) {
        p->meta = w.projectMeta.value_or(RawMeta{});
        p->folderMeta = w.folderMeta.value_or(std::map<std::string, RawMeta>{});
        if (!w.project.empty() && !w.projectMeta && !w.folderMeta) {
            (void)hooks_.loadProject(a, w.project);
        }
        p->folders = w.folders;
        p->path = w.project;
    }
    if (w.sideBar == "none") a.side = SidePanel::none;
    if (w.sideBar == "files") a.side = SidePanel::files;
    if (w.sideBar == "git") a.side = SidePanel::git;
    a.focusGroup(std::clamp(w.focus, 0, int(a.groups.size()) - 1));
}

void SessionKeeper::restoreSession() {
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
        decoded = std::unexpected(read.error());
    }
    if (!decoded) {
        // Moved aside before anything can write over the unsaved text it holds.
        auto aside = moveSessionAside(dir_);
        if (aside) {
            notice_ = Notice{DialogUnableToOpen(std::string(kSessionFile)),
                             keptAside(decoded.error().message, *aside)};
        } else {
            writesOff_ = true;
            notice_ = Notice{DialogUnableToOpen(std::string(kSessionFile)),
                             notKept(decoded.error().message + "; " + aside.error().message)};
        }
        return;
    }
    SessionFile& f = *decoded;
    if (f.session.windows.empty() && !f.top.groups.empty()) {
        f.session.windows.push_back(std::move(f.top));
    }
    hooks_.setRecent(std::move(f.session.recent));
    auto t = tolva_.lock();
    if (!t) return;
    for (const auto& w : f.session.windows) {
        auto a = t->newWindow();
        restore(*a, w);
    }
    sessionChanged();
}

bool SessionKeeper::own() {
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
