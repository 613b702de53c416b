#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/services/update/config.h"
#include "app/services/update/manifest.h"
#include "app/services/update/state.h"
#include "base/cancel.h"
#include "base/error.h"
#include "base/threads.h"
#include "platform/net/http.h"
#include "platform/shell/background.h"
#include "platform/shell/timers.h"

namespace tolva::app::update {

// What the updater needs from the program around it; tests fake each.
struct UpdaterServices {
    const platform::net::HttpClient* http = nullptr;
    // Runs the automatic schedule; null: no automatic checks.
    platform::shell::Timers* timers = nullptr;
    std::function<WallTime()> now = {};
    // Runs `step` off the UI thread and its continuation back on it.
    std::function<void(platform::shell::Step)> background = {};
    // Starts the relaunched program, detached (sys::startDetached).
    std::function<Result<void>(const std::vector<std::string>& argv)> startDetached = {};
};

// Where the updater stands, for its window.
enum class UpdatePhase {
    idle,
    disabled,  // no feed or key in this build
    checking,
    upToDate,
    offered,  // `offer` is newer than the running version
    downloading,
    installed,  // waiting for the program to exit and relaunch
    failed,     // `failure` says why
};

struct UpdateStatus {
    UpdatePhase phase = UpdatePhase::idle;
    std::optional<Manifest> offer = {};
    bool downloaded = false;  // the offer's archive is verified and waiting
    std::string failure = {};
};

// The program's updater: its state file, its automatic schedule and the steps
// its window asks for. UI thread only; the network and the files are handled
// in `background` steps.
class Updater {
public:
    Updater(UpdaterConfig config, UpdaterServices services);
    ~Updater();
    Updater(const Updater&) = delete;
    Updater& operator=(const Updater&) = delete;

    // Loads `updater.json`, removes what an earlier install moved aside and,
    // when updates are on and automatic checks too, schedules the first check
    // 10 s from now. When updates are off it does nothing.
    void start();

    // The menu item: checks now, whether or not automatic checks are on.
    // With updates off it fails at once, without a request.
    void checkNow();
    // Install and Relaunch: downloads and verifies the offer (unless automatic
    // downloads did), installs it and waits for the program's exit to
    // relaunch (`relaunchAfterExit`).
    void installOffer();
    // Skip This Version: the offer is not shown by automatic checks again.
    void skipOffer();
    // Later: drops the offer until the next check.
    void dismissOffer();
    void setAutomaticChecks(bool on);
    void setAutomaticDownloads(bool on);

    const UpdateStatus& status() const { return status_; }
    const UpdaterState& state() const { return state_; }
    // Called after each change of `status` or `state`.
    void onChange(std::function<void()> changed) { changed_ = std::move(changed); }

    // For the exit path, once the session is written and the instance lock is
    // gone: starts the installed program when an update was installed.
    Result<void> relaunchAfterExit();
    bool relaunchPending() const { return relaunchPending_; }

private:
    void schedule(std::chrono::seconds wait);
    void unschedule();
    void runCheck(bool automatic);
    // Downloads and verifies the offer, and installs it when asked to.
    void fetchOffer(bool install);
    void checked(bool automatic, Result<std::optional<Manifest>> result);
    void fail(std::string why);
    void save();
    void changed();

    UpdaterConfig config_;
    UpdaterServices services_;
    UpdaterState state_;
    bool canSave_ = true;
    UpdateStatus status_;
    std::optional<WallTime> lastFailure_;
    std::optional<platform::shell::TimerId> timer_;
    bool busy_ = false;
    bool relaunchPending_ = false;
    // Ends with the updater, or when the program does.
    CancelSource cancel_{programThreads().ending()};
    // Continuations check it, so none touches an updater that is gone.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::function<void()> changed_;
};

// The program's updater for this build's feed and key (`builtInConfig`),
// not yet started; relaunches go through `sys::startDetached` unless
// `services` names another way. With no feed or key it is there but off, and says so. A
// failure (no program file or data folder) is the caller's to stop on.
Result<std::unique_ptr<Updater>> initUpdater(
    std::string runningVersion, UpdaterServices services,
    const platform::sys::EnvLookup& env = platform::sys::processEnvironment());

}  // namespace tolva::app::update
