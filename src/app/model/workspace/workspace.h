#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/messages.h"
#include "app/model/files/encodings.h"
#include "app/model/keys/key_change.h"
#include "app/model/settings/settings.h"
#include "app/model/workspace/fx_state.h"
#include "app/model/workspace/recent_list.h"
#include "app/model/workspace/seams.h"
#include "app/model/workspace/stamp.h"
#include "editor/document/line_ends.h"
#include "editor/state.h"
#include "platform/ui/geometry.h"

// The application's model: the application (`Tolva`), its windows (`App`),
// each window's panes (`Group`) and each pane's tabs (`Doc`). Headless and UI
// thread only; the window view draws it and the command table acts on it.
// Ownership is shared: a window owns its groups, a group its documents; what
// outlives a frame or crosses a thread holds a `std::weak_ptr`.
//
// Sections and the files that implement them:
//   records ............................. (this header)
//   documents: build, title, diff base .. document.cpp
//   modified test ....................... dirty.cpp
//   folder hints ........................ folder_hints.cpp
//   window: focus, show, recently used .. window.cpp
//   placing documents, finding them ..... placing.cpp
//   tabs and panes, layouts ............. tabs.cpp, layouts.cpp
//   tab cycling ......................... cycle.cpp
//   jump list ........................... jumps.cpp
namespace tolva::app {

struct Tolva;
struct App;
struct Group;
struct Doc;
class WindowOps;
struct AppMenu;
struct SettingsPrefs;
struct FontLists;
struct Services;

// What a tab shows. Comparison, commit, results and preview tabs are never
// written to the session.
enum class DocKind : uint8_t { text, image, binary, comparison, commit, results, preview };

// Which side bar panel a window shows.
enum class SidePanel : uint8_t { none, files, git };

// A group and one of its documents; the empty place has neither.
struct Place {
    std::shared_ptr<Group> g;
    std::shared_ptr<Doc> d;
    bool empty() const { return !g && !d; }
};

// One row of the layout table: a window has cols × rows panes.
struct Layout {
    std::string_view name;
    std::string (Messages::*label)() const;
    int cols = 1;
    int rows = 1;
};

// A place in a document: its caret line and byte column. The empty spot has
// no document.
struct Spot {
    std::shared_ptr<Doc> d;
    editor::Pos pos;
};

// A window's jump list. `back` ends with the most recent place, `forward`
// with the nearest; `last` is the caret of the latest tracked frame. Every
// spot lies in a document of the window.
struct Jumps {
    std::vector<Spot> back;
    std::vector<Spot> forward;
    Spot last;

    // Removes every spot of `d`; `last` becomes empty when it lies in `d`.
    void forget(const Doc* d);
};

// The selection summary of a document as last made: the buffer version and
// selections it was counted for, the counts, and the text in its locale.
struct SelectionStatusCache {
    uint64_t ver = 0;
    std::vector<editor::Selection> sels;
    int64_t chars = 0;
    int64_t lines = 0;
    std::string locale;
    std::string text;
    bool valid = false;
};

// A window's notice: its text (empty: none), whether it reports a failure,
// and its number, raised by every notice so a timer clears only its own.
struct Notice {
    std::string text;
    bool err = false;
    int n = 0;
};

// One tab.
struct Doc : std::enable_shared_from_this<Doc> {
    // The tab's identity in the interface tree, drawn once from the
    // process-wide element counter.
    uint64_t keyAny = 0;
    // Absolute path; empty for an untitled document.
    std::string path;
    // The path `watchDir` was worked out for, and the folder to watch.
    std::string watchPath;
    std::string watchDir;
    editor::State st;
    // Mouse column selection, kept by the editor input glue.
    bool columns = false;
    // The largest size in bytes the document has had.
    int64_t peak = 0;
    // The buffer at the last load or save.
    editor::Snapshot saved;
    // The file's stamp at the last load or save.
    Stamp disk;
    // The git blob of the change-gutter base (empty: the document's own
    // saved text) and the generation of its last read.
    std::string base;
    uint64_t baseGen = 0;
    // The modified test's cache: the version it was worked out for, its
    // answer, and the offset of the first difference (0 when unknown).
    uint64_t checked = 0;
    bool modified = false;
    int64_t diffAt = 0;
    // The document's own tab size and indentation; 0 and none for none.
    int tabSize = 0;
    editor::IndentStyle indent = editor::IndentStyle::none;
    // The line ending at the last load or save: "\r\n", "\n" or "\r".
    std::string savedEnding = "\n";
    // The document's line ending is "\r".
    bool cr = false;
    DocKind kind = DocKind::text;
    // The file's encoding, a row of encodingTable; none reads as UTF-8.
    const FileEncoding* enc = nullptr;
    // Views attached to the tab; the tab title comes from the first present.
    std::shared_ptr<ComparisonView> cmp;
    std::shared_ptr<AttachedView> commit;
    std::shared_ptr<AttachedView> results;
    std::shared_ptr<AttachedView> md;
    // A save or close prompt for the document is open.
    bool prompting = false;
    // The status bar's selection summary, cached (window view).
    SelectionStatusCache selStat;
    // The caret effect's and the typing effect's memory of this document.
    effects::CaretFx caret;
    effects::RampageFx rampage;

    // The tab title: an attached view's title, else the file name, else
    // "untitled".
    std::string name(const Messages& m) const;
    // The document a comparison tab compares (none once it has gone), else
    // this one.
    std::shared_ptr<Doc> source();
    // Whether the text or line ending differs from the saved state. Cached
    // per buffer version; a changed text is usually told by a probe of 64
    // bytes at the last difference found.
    bool dirty();
    // False without a path; else whether the file's stamp is known, not zero
    // and differs from `disk`. A vanished file does not count as changed.
    bool changedOnDisk() const;
    // The current line ending: "\r" when `cr`, else the buffer's.
    std::string_view lineEnding();
};

// One pane of tabs.
struct Group {
    uint64_t keyAny = 0;
    std::vector<std::shared_ptr<Doc>> docs;
    // Index of the active tab; -1 for none. Always -1 or within `docs`.
    int active = -1;
    // The placeholder shown while the pane has no tab; never in `docs`.
    std::shared_ptr<Doc> blank;
    // The tab bar's geometry from its last layout (window coordinates), the
    // first tab's width, the tabs' scroll offset, the tab last scrolled into
    // view and its index, and the copy of `docs` the tabs are built from.
    // Tab dragging and wheel scrolling read them in later frames.
    platform::ui::Rect bar;
    float tabW = 0;
    float scroll = 0;
    std::weak_ptr<Doc> shown;
    int at = -1;
    std::vector<std::shared_ptr<Doc>> docsBuf;

    // The folder hints of the tabs, cached for the same documents in the same
    // order with the same paths; none (and the cache dropped) with fewer than
    // two tabs.
    const std::map<const Doc*, std::string>* tabDirs();

    // The active document, or none when `active` is outside `docs`.
    std::shared_ptr<Doc> activeDoc() const;
    // Index of `d` in `docs`, -1 when absent.
    int indexOf(const Doc* d) const;

private:
    std::map<const Doc*, std::string> dirsCache_;
    std::vector<const Doc*> dirsDocs_;
    std::vector<std::string> dirsPaths_;
};

// A new group: no tabs, `active` -1, no placeholder, a fresh key.
std::shared_ptr<Group> newGroup();

// One window.
struct App : std::enable_shared_from_this<App> {
    std::weak_ptr<Tolva> l;
    // None until the native window is made.
    std::shared_ptr<NativeWindow> win;
    std::shared_ptr<Settings> set;
    // The panes in layout order; never empty, cols × rows of `layout`.
    std::vector<std::shared_ptr<Group>> groups;
    const Layout* layout = nullptr;
    // The split fractions of the pane columns and rows, for the window view.
    std::vector<float> cols;
    std::vector<float> rows;
    // Index of the focused group, always valid.
    int focus = 0;
    // The place whose editor holds, or is to take, the keyboard focus.
    Place focused;
    // The window's documents, most recently shown first, each once.
    std::vector<std::shared_ptr<Doc>> mru;
    // Tab cycling: a frozen copy of `mru` while a cycle runs, the index shown,
    // the document current at the start, and a request to scroll the switcher.
    std::optional<std::vector<std::shared_ptr<Doc>>> cycle;
    int cycleAt = 0;
    std::shared_ptr<Doc> cycleFrom;
    bool cycleReveal = false;
    // Paths of closed tabs, most recent last.
    std::vector<std::string> closed;
    // Reloading files changed on disk: a check of this window runs; a full
    // check was asked for meanwhile; single documents asked for meanwhile.
    bool reloading = false;
    bool reloadAll = false;
    std::vector<std::weak_ptr<Doc>> reloadPending;
    Jumps jumps;
    SidePanel side = SidePanel::none;
    // Position and size as restored from the session.
    platform::ui::Rect bounds;
    // What the command rows do beyond this model; none does nothing.
    std::shared_ptr<WindowOps> ops;
    // The status text of the remote git command running for this window
    // (push, pull, fetch); empty while none runs.
    std::string remote;
    // The question before closing this window is open.
    bool closingPrompt = false;
    // The settings dialog's state (app/settings_dialog); never in the
    // session.
    std::shared_ptr<SettingsPrefs> prefs;
    // The status bar's notice (app/model/workspace/notices.h).
    Notice notice;

    // --- window.cpp ---
    // The active tab of the focused group; none when it has none.
    std::shared_ptr<Doc> current() const;
    // Every tab, group by group, tab by tab.
    std::vector<std::shared_ptr<Doc>> allDocs() const;
    // Makes `d` the active tab of its group and focuses the group; outside a
    // running cycle it also becomes the most recent. Ignores a document no
    // group of this window holds.
    void show(const std::shared_ptr<Doc>& d);
    // Focuses group i, showing its active tab or else its placeholder;
    // ignores an index outside `groups`.
    void focusGroup(int i);
    // Moves `d` to the front of `mru`.
    void touch(const std::shared_ptr<Doc>& d);
    // Brings focus bookkeeping up to date once per frame; `keepCycle` (Ctrl
    // held) keeps a running cycle, else it is committed.
    void syncFocus(bool keepCycle);
    // Turns the group's placeholder into a real tab once it has been edited.
    void adopt(Group& g);
    // The index of `g` in `groups`, -1 when absent.
    int groupIndex(const Group* g) const;
    // The group whose tabs hold `d`, or none.
    std::shared_ptr<Group> groupOf(const Doc* d) const;

    // --- placing.cpp ---
    // The open document of this window for `path`: by exact path first, then
    // by canonical key. Touches no file while no document has a path.
    std::shared_ptr<Doc> docAt(std::string_view path) const;
    // Places `d` in the focused group (replacing an empty, unchanged untitled
    // active tab when `d` has a path), shows it and returns it.
    std::shared_ptr<Doc> addDocNoWatch(std::shared_ptr<Doc> d);
    // addDocNoWatch, then the document watches are brought up to date.
    std::shared_ptr<Doc> addDoc(std::shared_ptr<Doc> d);
    // addDoc of a new document of `path` and `text`.
    std::shared_ptr<Doc> add(std::string path, std::string text);
    // A new empty untitled document.
    std::shared_ptr<Doc> newFile();

    // --- tabs.cpp ---
    // Takes `d` out of this window: recently used list, cycle, jump list and
    // its group. False when no group holds it.
    bool take(const std::shared_ptr<Doc>& d);
    // Removes `d` from the group holding it; false when none does.
    bool detach(const std::shared_ptr<Doc>& d);
    // Shows tab i of the focused group, i taken modulo the tab count.
    void selectTab(int i);
    // Moves the current document to the end of group i (not the focused one).
    void moveToGroup(int i);
    // Moves `d`, from whichever window holds it, into group g at position p
    // (clamped). A window emptied by the move is asked to close.
    void moveTab(const std::shared_ptr<Doc>& d, int g, int p);
    // A new window with one untitled document, offset from this one.
    std::shared_ptr<App> openWindow();

    // --- layouts.cpp ---
    // Switches to the layout: surplus panes merge into the one before them,
    // missing ones are added empty; `cols` and `rows` stay.
    void setLayout(const Layout& to);
    // Adds one pane (when the layout can grow) and moves the current document
    // into it.
    void newPane();
    // Removes the focused pane, its tabs joining the pane before it (after,
    // for the first). Nothing happens with one pane or in a grid.
    void closePane();

    // --- cycle.cpp ---
    // Starts a cycle over `mru` when none runs and moves by `step`.
    void cycleTabs(int step);
    // Ends the cycle on the document it stopped at.
    void commitCycle();
    // Ends the cycle and returns to the document it started from.
    void cancelCycle();

    // --- jumps.cpp ---
    // The current document and its primary caret; empty without one.
    Spot here() const;
    // Once per frame after syncFocus: records a jump when the caret moved far.
    void trackJumps();
    // Records the present place, pushing the previous one after a far move.
    void keepJump();
    // Goes to the nearest far entry of `from`, pushing the present place onto
    // `to`; near entries on the way are dropped.
    void jump(std::vector<Spot>& from, std::vector<Spot>& to);

    // The application's hooks (do-nothing ones once it has gone).
    const Seams& seams() const;
    // The slots of the application's parts (services.h), shared with the
    // application and every window it made; a window always has them.
    Services& services() const;
    std::shared_ptr<Services> svc;

private:
    // Ends a running cycle without showing anything.
    void clearCycle();
    // Drops `d` from the recently used list, the cycle and the jump list.
    void forgetDoc(const std::shared_ptr<Doc>& d);
    // Moves the tabs of `from` to the end of `into`, activating the first
    // when `into` had none active.
    static void mergeTabs(Group& from, Group& into);
};

// The application; one exists, made by `newTolva`.
struct Tolva : std::enable_shared_from_this<Tolva> {
    // The per-user data folder.
    std::string dir;
    std::shared_ptr<Settings> set;
    // The keys in force, replaced whole when they change, so a holder of the
    // old one sees the change by pointer.
    std::shared_ptr<const Keymap> keys;
    // The error of the last read of the settings file; while it holds, the
    // file is never written.
    std::optional<Error> setErr;
    // The settings file as last read or written.
    SettingsDisk setDisk;
    // Open windows in creation order.
    std::vector<std::shared_ptr<App>> wins;
    // The last-focused window.
    std::weak_ptr<App> last;
    // Set once the quit was accepted.
    bool quitting = false;
    // The platform signalled that it is ready.
    bool ready = false;
    RecentList recent;
    // The folders of open documents being watched, each with the cancel of
    // its watch.
    std::map<std::string, std::function<void()>> docWatches;
    Seams seams;
    // The slots of the application's parts (services.h); never none.
    std::shared_ptr<Services> svc;
    Services& services() const;
    // The menu bar's model, pause and synced marks (app/menu); made on first
    // use.
    std::shared_ptr<AppMenu> menu;
    // The installed font families as the settings dialog lists them, made on
    // first use and kept for the run.
    std::shared_ptr<const FontLists> fonts;

    // A window model with one empty pane, appended to `wins`; no native
    // window and no tab yet.
    std::shared_ptr<App> newWindow();
    // The window model of `win`; `last` when none is given or none matches.
    std::shared_ptr<App> at(const NativeWindow* win) const;
};

// --- document.cpp ---

// Bytes above which a document gets no change-gutter base (16 MiB).
inline constexpr int64_t kMaxDiffBase = int64_t(16) << 20;

// A document of `path` (absolute, or empty for untitled) and decoded `text`,
// with `disk` as its stamp; not placed anywhere.
std::shared_ptr<Doc> newDocWithStamp(std::string path, std::string text, Stamp disk);
// The same over a text already folded into its tree with the codes of its
// breaks, as a file read in pieces is: never held as one string. Too large
// for a change-gutter base.
std::shared_ptr<Doc> newDocFolded(std::string path, rope::Text text, editor::LineEnds ends,
                                  Stamp disk);
// newDocWithStamp with the zero stamp; with a path, the stamp is then taken
// from the file.
std::shared_ptr<Doc> newDoc(std::string path, std::string text);

// Sets the change-gutter base to `text` with blob id `blob`, reusing the base
// buffer; none (and the blob dropped) when the text exceeds kMaxDiffBase.
void setDiffBase(Doc& d, std::string blob, std::string text);
// The saved text becomes the change-gutter base, without a blob id.
void diffDisk(Doc& d);

// --- dirty.cpp ---

struct TextDiff {
    bool equal = false;
    // The offset of the first difference found; 0 when equal or unknown.
    int64_t at = 0;
};

// Compares two texts: lengths first, then 64 bytes from `hint` when
// 0 < hint < length, then everything. Bytes only, never ending codes. Reads
// immutable snapshots: any thread.
TextDiff sameTextDiff(const editor::Snapshot& a, int64_t hint, const editor::Snapshot& b);
// Whether a and b hold the same bytes in [start, end). Any thread.
bool sameRange(const editor::Snapshot& a, int64_t start, const editor::Snapshot& b, int64_t end);

// --- folder_hints.cpp ---

// The folder hints of `docs`: every document with a path whose title another
// of them shares maps to its shortestDir among those. `separator` splits
// folders ("\\" on the platform whose paths use it).
std::map<const Doc*, std::string> tabDirs(const std::vector<std::shared_ptr<Doc>>& docs,
                                          char separator = '/');
// The shortest run of trailing folders of `d` that no other of `peers`
// ends with; the whole folder when every run collides.
std::string shortestDir(const Doc& d, const std::vector<const Doc*>& peers, char separator = '/');

// --- layouts.cpp ---

// The seven layouts; the first is a new window's.
std::span<const Layout> layouts();
// The layout of `cols` × `rows`, else the first.
const Layout& layoutOf(int cols, int rows);
// The layout called `name`, or none.
const Layout* layoutNamed(std::string_view name);

}  // namespace tolva::app
