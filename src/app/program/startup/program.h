#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/model/workspace/application.h"
#include "app/model/workspace/model_slots.h"
#include "app/model/workspace/window.h"
#include "app/program/startup/lifecycle.h"
#include "app/program/startup/memory.h"
#include "app/services/session/session.h"
#include "app/services/update/updater.h"
#include "app/ui/fileicons/index.h"
#include "app/ui/fileicons/row_icon.h"
#include "app/ui/window/image_preview.h"
#include "app/ui/window/images.h"
#include "app/ui/window/window_view.h"
#include "platform/net/http.h"
#include "platform/shell/application.h"
#include "platform/shell/single_instance.h"
#include "platform/text/harfbuzz_text_system.h"

// The running program: the platform's application, the model and the
// services start-up joins to it. One exists; it lives on the main thread
// from the start of `run` to the end of the run loop.
namespace tolva::app {

class FrameLog;
struct ProgramWindow;
class UpdateReporter;
namespace git {
class Avatars;
}  // namespace git
namespace sidebar {
class SideBar;
struct SideBarSlots;
}  // namespace sidebar
namespace window {
struct BarsSlots;
}  // namespace window

// Registers the built-in catalogs and makes the interface locale the tag
// `platformLocale` gives, resolved among their languages: before anything
// asks for a message or the locale.
void prepareLocale(std::function<std::string()> platformLocale);

class Program {
public:
    Program();
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Start-up after the `--cli` check: the single-instance lock (a held one
    // hands the command line over), the data folder, settings, session,
    // theme source, locale, the command line's paths, untitled documents,
    // then the run loop. Returns the process's exit status.
    int run(const std::vector<std::string>& args);

    // The native window of `a`, made and shown at `bounds` (ignored for the
    // first window, which opens where it was last time).
    std::shared_ptr<NativeWindow> makeWindow(App& a, platform::ui::Rect bounds);

    // The application of the data folder `dir` with every part's slots filled
    // with this program's: what `run` makes before the session. Needs no
    // platform application until a slot runs.
    void wire(std::string dir);
    Services& services() { return *services_; }

    platform::shell::Application& shell() { return *shell_; }
    Tolva& tolva() { return *tolva_; }
    session::SessionKeeper& keeper() { return *keeper_; }
    Lifecycle& life() { return *life_; }
    MemoryReleaser& memory() { return *memory_; }

    // An error box in the last-focused window (the first when none has
    // focus yet), shown once the window exists.
    void showError(std::string title, std::string detail);

private:
    // Fills the slots of every part (`services_`) with this program's
    // (wiring.cpp), one part's record at a time: the window models' native
    // windows and document watches, the avatars, the image previews,
    // settings, saving, opening, projects, the menu bar and the recent lists.
    void wireSlots();
    void wireWindows();
    void wireAvatars();
    // The image tabs' previews, one for every window (`previews_`).
    void wirePreviews();
    void wireSettings();
    void wireSave();
    void wireOpen();
    void wireProject();
    void wireMenuSlots();
    void wireRecent();
    // The context menus' slots (menu_wiring.cpp).
    void wireContextMenus();
    window::WindowSlots windowSlots(App& a);
    LifeSlots lifeSlots();
    session::SessionSlots sessionSlots();
    // The parts each window's view joins: quick panel, side bar, git,
    // terminal dock, settings dialog, find, effects, bars. `native` is the
    // window's platform window.
    void installParts(App& a, window::WindowView& view, platform::shell::Window& native);
    // The git side's parts: marks, permalinks, commit views, the git panel
    // and the History tab.
    void installGitParts(const std::shared_ptr<App>& window, window::WindowView& view,
                         sidebar::SideBarSlots& sideBarSlots);
    // The bars and what they show: image previews, tab dragging, the git
    // views' counts.
    void installBarParts(const std::shared_ptr<App>& window, window::WindowView& view,
                         window::BarsSlots bars, const std::shared_ptr<sidebar::SideBar>& side);
    // What a later launch's hand-over asks of the platform.
    void wireLaunch();
    // Becomes the running instance, or hands the command line to the one
    // running; an exit status when this process is to end.
    std::optional<int> becomeTheInstance(const std::vector<std::string>& args);
    void ready();
    void focused(App& a);
    void openFile(const std::string& path);
    // The updater over this build's feed; off when the build names none.
    Result<void> initUpdater();

    std::unique_ptr<platform::shell::Application> shell_;
    platform::text::HarfBuzzTextSystem text_;
    window::ImageStore images_;
    window::IconCache icons_{images_};
    fileicons::IconFonts iconFonts_{[this](std::string_view family, std::span<const uint8_t> data) {
        return text_.registerFont(family, data);
    }};
    fileicons::IconMatches iconMatches_;
    // The author pictures of the git views, shared by every window; made by
    // `wireAvatars`.
    std::shared_ptr<git::Avatars> avatars_;
    // The decoded images of image tabs, over `images_`, shared by every
    // window; made by `wirePreviews`.
    std::shared_ptr<window::ImagePreviews> previews_;
    // The slots of every part, filled by `wireSlots`; the application and
    // each of its windows hold them.
    std::shared_ptr<Services> services_;
    std::shared_ptr<Tolva> tolva_;
    std::shared_ptr<session::SessionKeeper> keeper_;
    std::unique_ptr<MemoryReleaser> memory_;
    std::unique_ptr<Lifecycle> life_;
    std::shared_ptr<FrameLog> frameLog_;  // with --e2e only
    std::unique_ptr<platform::shell::InstanceLock> lock_;
    platform::net::HttpClient http_;
    std::unique_ptr<update::Updater> updater_;
    std::shared_ptr<UpdateReporter> updateReporter_;
    // Native windows whose closed handler ran; let go of once the handler
    // has returned.
    std::vector<std::shared_ptr<NativeWindow>> graveyard_;
};

}  // namespace tolva::app
