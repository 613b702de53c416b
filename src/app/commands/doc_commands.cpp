/*
 * Carries out document commands: reverting to the file on disk, closing the other tabs, showing a
 * path in the side bar and setting font sizes. A revert asks first when there are unsaved changes,
 * reads and decodes the file in the background, then applies the text in a continuation that
 * checks the document again. Window and save behaviour is reached through WindowOps and hook
 * tables, and most hooks are tested before they are called, so an unset one skips its step.
 */
#include "app/commands/doc_commands.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "app/closing/close.h"
#include "app/commands/command.h"
#include "app/commands/window_ops.h"
#include "app/files/line_endings.h"
#include "app/files/text_decoding.h"
#include "app/messages.h"
#include "app/saving/save.h"
#include "platform/shell/background.h"
#include "platform/sys/read_file.h"

namespace tolva::app {
namespace {

namespace widgets = platform::ui::widgets;

// These are positions in the button list that revert() builds; reordering that list means changing
// them too.
constexpr int kRevertButton = 0;
constexpr int kCancelButton = 1;

bool revertable(const Doc* d) {
    return d && d->kind == DocKind::text && !d->path.empty();
}

// Returns a view into the argument, so the argument must outlive it. A path ending in a slash
// gives an empty name.
std::string_view baseName(std::string_view path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// The folder holding `path`; the path itself at the root.
std::string parentOf(const std::string& path) {
    // "/a/b" gives "/a", "/a" gives "/", and both "/" and a name without a slash give themselves.
    // The walk in revealInSideBar relies on that fixed point to stop.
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
    editor::Buffer& buffer = *d->st.Document;
    d->enc = read.encoding;
    buffer.Set(std::move(read.text.text));
    // True for a lone carriage return; "\r\n" leaves it false.
    d->cr = read.text.ending == "\r";
    buffer.SetLineEnding(read.text.ending);
    d->savedEnding = std::string(read.text.ending);
    // Marked after both the text and the line ending are in place, and the snapshot follows, so
    // the saved state is what was just loaded.
    buffer.MarkSaved();
    d->saved = buffer.Snapshot();
    if (d->base.empty() || d->saved.Len() > kMaxDiffBase) diffDisk(*d);
    const SaveHooks& hooks = saveHooks();
    if (hooks.diskChanged) hooks.diskChanged(a, d);
    // The stamp changes after the diskChanged hook and before readBases, so the first still sees
    // the old stamp and the second the new one.
    d->disk = read.stamp;
    if (hooks.readBases) hooks.readBases(a, d);
}

// The first window of the application whose groups hold `d`.
std::shared_ptr<App> windowHolding(App& a, const Doc* d) {
    auto l = a.l.lock();
    // Without the shared application object there is no window list, so this window alone is
    // examined.
    if (!l) return a.groupOf(d) ? a.shared_from_this() : nullptr;
    for (const auto& w : l->wins)
        if (w->groupOf(d)) return w;
    return nullptr;
}

void setClamped(WindowOps& o, std::string_view name, float size, float lo, float hi) {
    // NaN and infinities are dropped here because lround has no defined result for them. Otherwise
    // the size is clamped, then rounded: for 8 to 48, 50 becomes 48 and 12.5 becomes 13. A value
    // already in effect is not written again.
    if (!std::isfinite(size)) return;
    const auto whole = static_cast<int64_t>(std::lround(std::max(std::min(size, hi), lo)));
    const SettingValue now = o.setting(name);
    if (std::holds_alternative<int64_t>(now) && std::get<int64_t>(now) == whole) return;
    o.changeSetting(name, whole);
}

}  // namespace

// Returned by reference so other code can install its hooks; closeDoc starts out set.
DocCommandHooks& docCommandHooks() {
    static DocCommandHooks hooks = [] {
        DocCommandHooks h;
        h.closeDoc = [](App& a, const std::shared_ptr<Doc>& d) { closeDoc(a, d); };
        return h;
    }();
    return hooks;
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
    // The answer may come after the window or document is gone, so the callback holds weak
    // pointers. It also checks that the document is still in this window before reverting.
    std::weak_ptr<App> window = a.weak_from_this();
    std::weak_ptr<Doc> doc = d;
    opsOf(a).askMessage(std::move(box), [window, doc](int button) {
        auto w = window.lock();
        auto dd = doc.lock();
        if (button != kRevertButton || !w || !dd || !w->groupOf(dd.get())) return;
        revertDoc(*w, dd);
    });
}

void revertDoc(App& a, const std::shared_ptr<Doc>& d) {
    if (!revertable(d.get()) || !d->st.Document) return;
    // Path and version are noted before the read starts; the continuation compares them to detect
    // a rename or an edit made meanwhile.
    const uint64_t version = d->st.Document->Version();
    const std::string path = d->path;
    const FileEncoding* encoding = d->enc ? d->enc : &utf8Encoding();
    const SettingValue fallbackValue = opsOf(a).setting("fallback_encoding");
    const std::string fallback = std::holds_alternative<std::string>(fallbackValue)
                                     ? std::get<std::string>(fallbackValue)
                                     : std::string();
    std::weak_ptr<App> window = a.weak_from_this();
    std::weak_ptr<Doc> doc = d;
    // Captures by value, so the background step works on its own copies and does not touch the
    // document.
    platform::shell::background(opsOf(a).poster(), [=]() -> platform::shell::Continuation {
        // Taken before the read: if the file changes in between, the stamp is older than the text,
        // not newer than it.
        const Stamp stamp = stampOf(path);
        auto file = platform::sys::readRegularFile(path);
        if (!file) {
            // A failed read leaves the document as it was and shows the error if the window still
            // exists.
            return [window, path, message = file.error().message] {
                auto w = window.lock();
                const auto& show = saveHooks().showError;
                if (w && show) show(*w, DialogUnableToOpen(baseName(path)), message);
            };
        }
        OpenedText opened = reopenText(file->bytes, *encoding, fallback);
        RevertRead read{stamp, splitLines(std::move(opened.text)), opened.encoding};
        // Mutable so the decoded text can be moved into the document rather than copied.
        return [window, doc, path, version, read = std::move(read)]() mutable {
            auto w = window.lock();
            auto dd = doc.lock();
            // The document must still be open, with this window the first that holds it; otherwise
            // the result is dropped without a message.
            if (!w || !dd || windowHolding(*w, dd.get()) != w) return;
            if (dd->path != path || dd->st.Document->Version() != version) return;
            applyRevert(*w, dd, std::move(read));
        };
    });
}

void closeOtherTabs(App& a, int group, const std::shared_ptr<Doc>& keep) {
    if (group < 0 || group >= static_cast<int>(a.groups.size()) || !keep) return;
    const DocCommandHooks& hooks = docCommandHooks();
    std::vector<std::shared_ptr<Doc>> kept{keep};
    // When the builtOn hook is set it decides alone which related documents stay; the comparison
    // source is the fallback without it.
    if (hooks.builtOn) {
        for (auto& d : hooks.builtOn(*keep))
            kept.push_back(std::move(d));
    } else if (keep->cmp) {
        kept.push_back(keep->cmp->source());
    }
    // A copy, because closing a tab can change the group's own list during the loop.
    const std::vector<std::shared_ptr<Doc>> tabs = a.groups[size_t(group)]->docs;
    for (const auto& d : tabs) {
        if (std::find(kept.begin(), kept.end(), d) != kept.end()) continue;
        if (hooks.closeDoc) hooks.closeDoc(a, d);
    }
}

void revealInSideBar(App& a, std::string_view given) {
    std::string path(given);
    std::replace(path.begin(), path.end(), '\\', '/');
    if (path.empty()) return;
    WindowOps& o = opsOf(a);
    const std::vector<std::string> folders = o.folders();
    // The first folder that holds the path wins; a path outside the open folders does nothing.
    const auto holder = std::find_if(folders.begin(), folders.end(),
                                     [&](const std::string& f) { return folderHolds(f, path); });
    if (holder == folders.end()) return;
    const DocCommandHooks& hooks = docCommandHooks();
    if (hooks.revealPath) hooks.revealPath(a, path);
    if (a.side != SidePanel::files) o.showPanel(SidePanel::files);
    if (!hooks.openFolder) return;
    // Each step is one folder shorter, so the walk ends.
    for (std::string dir = parentOf(path); folderHolds(*holder, dir);) {
        // Opens from the inside out: for "/p/src/a.cpp" under "/p" it opens "/p/src", then "/p",
        // and stops there.
        hooks.openFolder(a, dir);
        const std::string up = parentOf(dir);
        if (dir == *holder || up == dir) break;
        dir = up;
    }
}

// The three size setters differ in setting name and range; out-of-range sizes are pulled to the
// nearest limit, so 5 becomes 8 here.
void setFontSize(WindowOps& o, float size) {
    setClamped(o, "font_size", size, 8, 48);
}

void setUIFontSize(WindowOps& o, float size) {
    setClamped(o, "ui_font_size", size, 10, 24);
}

void setTerminalFontSize(WindowOps& o, float size) {
    setClamped(o, "terminal_font_size", size, 8, 48);
}

}  // namespace tolva::app
