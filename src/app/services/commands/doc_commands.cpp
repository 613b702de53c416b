/*
 * Reverts a text document to its file, closes a group's other tabs, reveals a path in the project
 * tree and stores clamped font sizes. A revert copies what it needs on the UI thread, reads and
 * decodes in a background step, and comes back with a continuation that checks window, tab, path
 * and version before it touches the text. Closing works through a list of tabs fixed at the start,
 * one answer at a time. Callbacks that may run later hold their window weakly and lock it on use.
 */
#include "app/services/commands/doc_commands.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "app/messages.h"
#include "app/model/files/line_endings.h"
#include "app/model/files/text_decoding.h"
#include "app/model/workspace/group.h"
#include "app/services/closing/close.h"
#include "app/services/commands/command.h"
#include "app/services/commands/shell_ops.h"
#include "app/services/commands/side_bar_ops.h"
#include "app/services/commands/window_ops.h"
#include "app/services/project/project_ops.h"
#include "app/services/saving/save.h"
#include "app/services/settings/settings_ops.h"
#include "app/services/slots/services.h"
#include "platform/shell/background.h"
#include "platform/sys/read_file.h"

namespace tolva::app {
namespace {

namespace widgets = platform::ui::widgets;

// Both are positions in the `box.buttons` list that `revert` builds, so reordering that list means
// changing them too.
constexpr int kRevertButton = 0;
constexpr int kCancelButton = 1;

// Null counts as not revertable, so `revert` and `revertDoc` can pass on their argument unchecked.
bool revertable(const Doc* d) {
    return d && d->kind == DocKind::text && !d->path.empty();
}

// The result is a view into `path`, whose characters must outlive it; "/p/a.txt" gives "a.txt".
std::string_view baseName(std::string_view path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// The folder holding `path`; the path itself at the root.
std::string parentOf(const std::string& path) {
    // "/p/a" gives "/p" and "/p" gives "/", while "/" and a bare "a" give themselves back. The
    // walk in `revealInSideBar` ends on such a repeat.
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return path;
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// The file as the background step read it.
struct RevertRead {
    Stamp stamp;
    SplitText text;
    const FileEncoding* encoding = nullptr;
};

// Puts the file's text into the document, as loading it would.
void applyRevert(App& a, const std::shared_ptr<Doc>& d, RevertRead read) {
    editor::Buffer& buffer = *d->state.Document;
    d->enc = read.encoding;
    buffer.Set(std::move(read.text.text));
    d->crEnding = read.text.ending == "\r";
    buffer.SetLineEnding(read.text.ending);
    d->savedEnding = std::string(read.text.ending);
    // The saved mark and the snapshot come after the new text and line ending are set; taken
    // earlier, they would describe the text being replaced.
    buffer.MarkSaved();
    d->saved = buffer.Snapshot();
    if (d->base.empty() || d->saved.Len() > kMaxDiffBase) diffDisk(*d);
    const SaveSlots& slots = a.services().save;
    if (slots.diskChanged) slots.diskChanged(a, d);
    // Set between the two slots: `diskChanged` still finds the old stamp in the document,
    // `readBases` the new one.
    d->disk = read.stamp;
    if (slots.readBases) slots.readBases(a, d);
}

// The first window of the application whose groups hold `d`.
std::shared_ptr<App> windowHolding(App& a, const Doc* d) {
    // With no application object alive, only `a` itself is asked.
    auto l = a.tolva.lock();
    if (!l) return a.groupOf(d) ? a.shared_from_this() : nullptr;
    for (const auto& w : l->wins)
        if (w->groupOf(d)) return w;
    return nullptr;
}

void setClamped(SettingsOps& o, std::string_view name, float size, float lo, float hi) {
    // NaN has no order, so `min` and `max` could not clamp it; an infinity is dropped here too
    // instead of becoming the nearest limit.
    if (!std::isfinite(size)) return;
    const float clamped = std::max(std::min(size, hi), lo);
    // Compared as the 32-bit float the setting is.
    if (static_cast<float>(numberOf(o.setting(name))) == clamped) return;
    // Widening a float to double is exact, so the stored size compares equal when the same size is
    // set again.
    o.changeSetting(name, static_cast<double>(clamped));
}

// Whether `view`'s comparison or preview shows `d`: what it is built on.
bool shows(const Doc& view, const Doc& d) {
    return (view.comparison && view.comparison->shows(d)) ||
           (view.preview && view.preview->shows(d));
}

// Closes `docs` from `next` on, each after the one before was closed; a
// document the user kept stops the rest, one that went meanwhile (a view of
// one closed before) is passed by. Answers given at once go on in this loop,
// so many clean tabs cost no stack; a later answer goes on from there.
void closeInTurn(App& a, std::shared_ptr<std::vector<std::shared_ptr<Doc>>> docs, size_t next) {
    const auto& close = a.services().docCommand.closeDoc;
    if (!close) return;
    // Shared by the loop and the answer callback to tell two cases apart. An answer given while
    // `close` is still running is only noted in `goOn` for the loop to read; one given later finds
    // `inCall` false and starts the walk again at `next + 1`.
    struct Turn {
        bool inCall = true;
        std::optional<bool> goOn;
    };
    for (; next < docs->size(); ++next) {
        if (!a.groupOf((*docs)[next].get())) continue;
        auto turn = std::make_shared<Turn>();
        close(a, (*docs)[next], [window = a.weak_from_this(), docs, next, turn](bool goOn) {
            if (turn->inCall) {
                turn->goOn = goOn;
                return;
            }
            if (const auto w = window.lock(); w && goOn) closeInTurn(*w, docs, next + 1);
        });
        turn->inCall = false;
        // No answer yet and an answer of false both leave the loop; in the first case the callback
        // carries on.
        if (!turn->goOn.value_or(false)) return;
    }
}

}  // namespace

// The `app::` qualifier selects tab closing's function, as the plain name would also find this
// one.
void detail::closeDoc(App& a, const std::shared_ptr<Doc>& d, std::function<void(bool)> then) {
    app::closeDoc(a, d, std::move(then));
}

void revert(App& a, const std::shared_ptr<Doc>& d) {
    if (!revertable(d.get())) return;
    if (!d->dirty()) return revertDoc(a, d);
    widgets::MessageBox box;
    box.type = widgets::MessageType::Warning;
    box.message = DialogRevertFile(d->name(Messages()));
    box.detail = DialogUnsavedLost();
    box.buttons = {ButtonRevert(), ButtonCancel()};
    box.defaultButton = kRevertButton;
    box.cancelButton = kCancelButton;
    box.destructive = {kRevertButton};
    // The box can outlive the tab or the window, so the answer holds neither alive and looks both
    // up again.
    std::weak_ptr<App> window = a.weak_from_this();
    std::weak_ptr<Doc> doc = d;
    opsOf(a).shell->askMessage(std::move(box), [window, doc](int button) {
        auto w = window.lock();
        auto dd = doc.lock();
        if (button != kRevertButton || !w || !dd || !w->groupOf(dd.get())) return;
        revertDoc(*w, dd);
    });
}

void revertDoc(App& a, const std::shared_ptr<Doc>& d) {
    if (!revertable(d.get()) || !d->state.Document) return;
    // The background step works from these copies and leaves the document alone, since the UI
    // thread may change it meanwhile. Version and path also serve to recognise such a change
    // afterwards.
    const uint64_t version = d->state.Document->Version();
    const std::string path = d->path;
    const FileEncoding* encoding = d->enc ? d->enc : &utf8Encoding();
    const SettingValue fallbackValue = opsOf(a).settings->setting("fallback_encoding");
    const std::string fallback = std::holds_alternative<std::string>(fallbackValue)
                                     ? std::get<std::string>(fallbackValue)
                                     : std::string();
    std::weak_ptr<App> window = a.weak_from_this();
    std::weak_ptr<Doc> doc = d;
    platform::shell::background(opsOf(a).shell->poster(), [=]() -> platform::shell::Continuation {
        // The stamp is taken before the read: if the file is written in between, the document
        // keeps the older stamp, and the newer write still shows as a difference.
        const Stamp stamp = stampOf(path);
        auto file = platform::sys::readRegularFile(path);
        if (!file) {
            return [window, path, message = file.error().message] {
                auto w = window.lock();
                const auto& show = w->services().save.showError;
                if (w && show) show(*w, DialogUnableToOpen(baseName(path)), message);
            };
        }
        OpenedText opened = reopenText(file->bytes, *encoding, fallback);
        RevertRead read{stamp, splitLines(std::move(opened.text)), opened.encoding};
        return [window, doc, path, version, read = std::move(read)]() mutable {
            auto w = window.lock();
            auto dd = doc.lock();
            if (!w || !dd || windowHolding(*w, dd.get()) != w) return;
            // Equal versions mean no edit since the revert began, so typing done during the read
            // is not overwritten.
            if (dd->path != path || dd->state.Document->Version() != version) return;
            applyRevert(*w, dd, std::move(read));
        };
    });
}

void closeOtherTabs(App& a, int group, const std::shared_ptr<Doc>& keep) {
    if (group < 0 || group >= static_cast<int>(a.groups.size()) || !keep) return;
    const DocCommandSlots& slots = a.services().docCommand;
    const std::vector<std::shared_ptr<Doc>>& tabs = a.groups[size_t(group)]->docs;
    // A separate list is needed because closing a tab can change the group's own `docs` while the
    // walk is under way.
    auto closing = std::make_shared<std::vector<std::shared_ptr<Doc>>>();
    const std::vector<std::shared_ptr<Doc>> kept =
        slots.builtOn ? slots.builtOn(*keep) : std::vector<std::shared_ptr<Doc>>{};
    for (const auto& d : tabs) {
        // A set `builtOn` replaces the `shows` test rather than adding to it.
        const bool built =
            slots.builtOn ? std::find(kept.begin(), kept.end(), d) != kept.end() : shows(*keep, *d);
        if (d != keep && !built) closing->push_back(d);
    }
    // `keep` may refer to an element of the group's own `docs`, as in the overload below, so it is
    // not read once closing starts.
    closeInTurn(a, std::move(closing), 0);
}

void closeOtherTabs(App& a, int group, int tab) {
    if (group < 0 || group >= static_cast<int>(a.groups.size())) return;
    const auto& docs = a.groups[size_t(group)]->docs;
    if (tab < 0 || tab >= static_cast<int>(docs.size())) return;
    closeOtherTabs(a, group, docs[size_t(tab)]);
}

void revealInSideBar(App& a, std::string_view given) {
    std::string path(given);
    std::replace(path.begin(), path.end(), '\\', '/');
    if (path.empty()) return;
    WindowOps& o = opsOf(a);
    const std::vector<std::string> folders = o.project->folders();
    // The first project folder that holds the path wins, and the walk below stops at it.
    const auto holder = std::find_if(folders.begin(), folders.end(),
                                     [&](const std::string& f) { return folderHolds(f, path); });
    if (holder == folders.end()) return;
    const DocCommandSlots& slots = a.services().docCommand;
    if (slots.revealPath) slots.revealPath(a, path);
    if (a.side != SidePanel::files) o.sideBar->showPanel(SidePanel::files);
    if (!slots.openFolder) return;
    // Each step is one folder shorter, so the walk ends.
    for (std::string dir = parentOf(path); folderHolds(*holder, dir);) {
        slots.openFolder(a, dir);
        const std::string up = parentOf(dir);
        // For "/p/a/b/f.txt" in project "/p" this opens "/p/a/b", "/p/a" and "/p", then stops.
        if (dir == *holder || up == dir) break;
        dir = up;
    }
}

void setFontSize(SettingsOps& o, float size) {
    setClamped(o, "font_size", size, 8, 48);
}

void setUIFontSize(SettingsOps& o, float size) {
    setClamped(o, "ui_font_size", size, 10, 24);
}

void setTerminalFontSize(SettingsOps& o, float size) {
    setClamped(o, "terminal_font_size", size, 8, 48);
}

}  // namespace tolva::app
