#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "app/model/workspace/application.h"
#include "app/model/workspace/document.h"
#include "app/model/workspace/window.h"
#include "app/services/project/project.h"
#include "app/services/session/records.h"
#include "app/services/session/restore.h"
#include "base/error.h"
#include "platform/shell/background.h"

// Keeping what is open across restarts: capturing the model into a session,
// writing `session.json` in the data folder (on the tick when it changed, at
// once on quit) and reading it back into windows. The file is the only copy
// of unsaved text, so it is replaced whole or not at all, and one process at
// a time owns it.
namespace tolva::app::session {

// Unsaved text above this many bytes per document is left out of autosaves;
// the write on quit keeps it.
inline constexpr int64_t kAutosaveTextLimit = int64_t(16) << 20;

// The file's name in the data folder, its temporary and its lock.
inline constexpr std::string_view kSessionFile = "session.json";
inline constexpr std::string_view kSessionTemp = "session.json.tmp";
inline constexpr std::string_view kSessionLock = "session.lock";

// What the session reaches in other parts of the program; the defaults keep
// it working alone.
struct SessionSlots {
    // The recent lists (recent files), and their replacement on restore.
    std::function<RecentList()> recent = [] { return RecentList{}; };
    std::function<void(RecentList)> setRecent = [](RecentList) {};
    // The window's project; none leaves project keys empty.
    std::function<project::Project*(App&)> project = [](App&) -> project::Project* {
        return nullptr;
    };
    // Reads the project file at `path` into the window's project (fields
    // loaded the way opening a project does); an error leaves it alone.
    std::function<Result<void>(App&, const std::string& path)> loadProject =
        [](App&, const std::string&) -> Result<void> { return {}; };
    // The bounds of the window's native window; asked only when it has one.
    std::function<platform::ui::Rect(const App&)> nativeBounds = [](const App&) {
        return platform::ui::Rect{};
    };
    // The settings `fallback_encoding` and `detect_indentation`.
    std::function<std::string()> fallbackEncoding = [] {
        return std::string("Western (Windows 1252)");
    };
    std::function<bool()> detectIndentation = [] { return true; };
    // Image by extension, binary by the head of its content, else text. Any
    // thread.
    std::function<DocKind(const std::string& path)> fileKind;
    // How many processors prepare restored tabs (at least 2 run at once).
    std::function<unsigned()> processors;
    // Runs the writer task (default: a thread of its own).
    std::function<void(std::function<void()>)> startWriter;
    // The plain-text message in the interface language of the moment.
    std::function<std::string()> plainTextName;
    // Where the tabs without unsaved text are read while the windows show
    // (each loading until its text is in): the run loop. Unset: they are read
    // before `restore` returns.
    std::function<platform::shell::Poster()> poster;
};

// A message the caller shows once the platform is ready.
struct Notice {
    std::string title;
    std::string detail;
};

// The session of one application. Capture, autosave, saveSession and
// restoreSession run on the UI thread; the writer task touches only the
// captured records and this object's locked fields.
class SessionKeeper : public std::enable_shared_from_this<SessionKeeper> {
public:
    static std::shared_ptr<SessionKeeper> make(std::shared_ptr<Tolva> t, SessionSlots slots = {});

    // The session of every window in order and the recent lists. With
    // `forAutosave`, unsaved texts above kAutosaveTextLimit are left out.
    Session sessionFor(bool forAutosave);
    // One window: its layout, splits, project, bounds, side bar and the
    // session tabs of its groups (comparison, commit, results and preview tabs
    // left out, `active` lowered for each one before it).
    SessionWindow sessionFor(App& a, bool forAutosave);

    // Builds the change key (recent lists, layouts, splits, focus, projects,
    // side bars, active tabs, and per tab its path, version, modified state,
    // syntax, indentation, line ending and encoding; never texts, selections,
    // bounds or project metadata) and answers whether it differs from the one
    // last scheduled or restored, which it then becomes.
    bool sessionChanged();
    // On the tick: when not quitting, some window exists and the session
    // changed, captures it for the writer task (replacing a capture still
    // waiting) and answers true.
    bool autosave();
    // Captures with every unsaved text and writes at once. Fails without a
    // data folder while a document is modified, or when the write fails.
    Result<void> saveSession();
    // Writes a capture of generation `gen`: nothing (success) without a data
    // folder, when this process does not own the session, or when a newer
    // generation was written already.
    Result<void> writeSession(uint64_t gen, Session s);

    // Reads the file and rebuilds the recent lists and every window; nothing
    // when there is no data folder or no file. A file that cannot be read or
    // decoded is moved aside (and a notice kept); one that cannot be moved
    // aside stops this run from writing. Then the restored state is the
    // baseline of the change key.
    void restoreSession();
    // Fills the fresh window `a` from `w`: tabs with unsaved text whole, the
    // others loading when `poster` is set, their files read on a task and
    // their texts taken in on the UI thread (a tab whose file went is
    // dropped then).
    void restore(App& a, const SessionWindow& w);

    // Takes the session lock of the data folder once; false when another
    // process holds it, and then this one restores and writes nothing.
    bool own();
    // The notice of trouble found by restoreSession or own, once.
    std::optional<Notice> takeNotice();

    // A generation for a capture about to be written.
    uint64_t nextGen() { return ++sessionGen_; }

    ~SessionKeeper();

private:
    SessionKeeper(std::shared_ptr<Tolva> t, SessionSlots slots);
    void writerLoop();
    // Reads the files of loading tabs on a task; `takeRead` gives them their
    // texts on the UI thread.
    void readLoading(std::vector<std::weak_ptr<Doc>> docs, std::vector<SessionDoc> records,
                     const std::string& fallback, bool detect);
    void takeRead(const std::vector<std::weak_ptr<Doc>>& docs, std::vector<RestoredFile> prepared);
    void keyInto(std::string& buf);
    std::string syntaxName(Doc& d);

    std::weak_ptr<Tolva> tolva_;
    SessionSlots slots_;
    std::string dir_;

    // UI thread only.
    std::string keyBuf_;
    uint64_t sessionGen_ = 0;
    std::optional<Notice> notice_;
    // The carets of restored tabs still loading, which their empty texts
    // cannot hold yet.
    std::vector<std::pair<std::weak_ptr<Doc>, std::vector<std::pair<int64_t, int64_t>>>>
        loadingSels_;
    // The lock's descriptor once taken.
    static constexpr int kNotLocked = -2;
    static constexpr int kHeldByOther = -1;
    int lockFd_ = kNotLocked;
    std::atomic<bool> writesOff_{false};

    // Under sessionMu_: the hand-over to the writer task.
    std::mutex sessionMu_;
    std::string sessionKey_;
    uint64_t sessionKeyGen_ = 0;
    std::optional<Session> pending_;
    uint64_t pendingGen_ = 0;
    bool autosaving_ = false;

    // Held for the whole of one file write; `written_` only under it.
    std::mutex writing_;
    uint64_t written_ = 0;
};

}  // namespace tolva::app::session
