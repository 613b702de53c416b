/*
 * Carries an update from check to relaunch as a small state machine on the UI thread. A timer or
 * the menu starts a check, a newer release becomes an offer, the offer is downloaded and
 * installed, and the exit path starts the new program. The two slow jobs run in background steps
 * that work on copies and hand back a continuation, which applies the result to `status_`. `busy_`
 * is set before a job is queued and cleared in its continuation, so a check and a download never
 * overlap.
 */
#include "app/services/update/updater.h"

#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "app/services/update/feed.h"
#include "app/services/update/install.h"
#include "app/services/update/schedule.h"
#include "platform/sys/spawn.h"

namespace tolva::app::update {

Updater::Updater(UpdaterConfig config, UpdaterServices services)
    : config_(std::move(config)), services_(std::move(services)) {
    if (!updatesEnabled(config_)) status_.phase = UpdatePhase::disabled;
}

Updater::~Updater() {
    *alive_ = false;
    // The cleared flag stops a continuation that is still queued, and the token tells a running
    // step to give up. The destructor and the continuations share the UI thread, so a plain bool
    // is enough.
    cancel_.cancel();
    unschedule();
}

void Updater::start() {
    if (!updatesEnabled(config_)) return;
    LoadedState loaded = loadState(config_.stateFile);
    state_ = loaded.state;
    canSave_ = loaded.canSave;
    removeOldFiles(config_);
    if (state_.automaticChecks) schedule(kFirstCheckDelay);
}

void Updater::schedule(std::chrono::seconds wait) {
    unschedule();
    if (services_.timers == nullptr) return;
    timer_ = services_.timers->after(wait, [this, alive = alive_] {
        if (!*alive) return;
        // The timer has fired, so its id is dropped before `runCheck` calls `unschedule`, which
        // would otherwise cancel a spent id.
        timer_.reset();
        runCheck(/*automatic=*/true);
    });
}

void Updater::unschedule() {
    if (timer_ && services_.timers != nullptr) services_.timers->cancel(*timer_);
    timer_.reset();
}

void Updater::checkNow() {
    runCheck(/*automatic=*/false);
}

void Updater::runCheck(bool automatic) {
    if (!updatesEnabled(config_)) {
        fail("updates are disabled for this build");
        return;
    }
    // After an install the new program is already on disk while the old one runs; another check
    // would replace the `installed` status.
    if (busy_ || status_.phase == UpdatePhase::installed) return;
    busy_ = true;
    unschedule();
    // Replacing the whole status also drops an earlier offer, its `downloaded` flag and the last
    // failure text.
    status_ = {.phase = UpdatePhase::checking};
    changed();
    services_.background([http = services_.http, config = config_, cancel = cancel_.token(),
                          alive = alive_, this, automatic]() -> platform::shell::Continuation {
        auto result = checkForUpdate(*http, config, cancel);
        return [result = std::move(result), alive, this, automatic]() mutable {
            if (*alive) checked(automatic, std::move(result));
        };
    });
}

void Updater::checked(bool automatic, Result<std::optional<Manifest>> result) {
    busy_ = false;
    const WallTime now = services_.now();
    if (!result) {
        // `lastCheck` is left alone here, so it holds the time of the last successful check; the
        // failure time lives in memory and is not saved.
        lastFailure_ = now;
        fail(result.error().message);
    } else {
        state_.lastCheck = now;
        lastFailure_.reset();
        save();
        // Just an exact match is held back: with 2.0.0 skipped, an automatic check still offers
        // 2.1.0, and a menu check offers 2.0.0 too.
        const bool skipped = *result && automatic && (*result)->version == state_.skippedVersion;
        if (*result && !skipped)
            status_ = {.phase = UpdatePhase::offered, .offer = std::move(*result)};
        else
            status_ = {.phase = UpdatePhase::upToDate};
        changed();
    }
    // An offer waits for the user; otherwise the schedule goes on.
    if (status_.phase != UpdatePhase::offered && state_.automaticChecks)
        schedule(nextCheckWait(now, state_.lastCheck, lastFailure_, config_.interval));
    else if (status_.phase == UpdatePhase::offered && state_.automaticDownloads)
        fetchOffer(/*install=*/false);
}

void Updater::installOffer() {
    fetchOffer(/*install=*/true);
}

void Updater::fetchOffer(bool install) {
    if (busy_ || status_.phase != UpdatePhase::offered || !status_.offer) return;
    busy_ = true;
    // Copied, since `status_` belongs to the UI thread while the step runs elsewhere.
    Manifest offer = *status_.offer;
    const bool downloaded = status_.downloaded;
    status_.phase = UpdatePhase::downloading;
    changed();
    services_.background([http = services_.http, config = config_, offer = std::move(offer),
                          cancel = cancel_.token(), alive = alive_, this, install,
                          downloaded]() -> platform::shell::Continuation {
        auto result = [&]() -> Result<void> {
            // A program the user cannot replace is not downloaded for.
            if (auto ok = checkInstallable(config); !ok) return ok;
            const auto work = workFolder(config);
            if (::mkdir(work.c_str(), 0755) != 0 && errno != EEXIST)
                return tolva::fail(
                    fmt::format("making {}: {}", work.string(), std::strerror(errno)));
            const auto archive = work / "update.tar.gz";
            Result<void> done;
            // With an archive fetched earlier the download is passed over: `done` starts as
            // success, and the install uses the file left in the work folder.
            if (!downloaded) done = downloadUpdate(*http, config, offer, archive, cancel);
            if (done && install) done = installUpdate(config, offer, archive);
            // Both steps clean up after themselves; the folder goes when empty.
            ::rmdir(work.c_str());
            return done;
        }();
        return [result = std::move(result), alive, this, install]() {
            if (!*alive) return;
            busy_ = false;
            if (!result) {
                fail(result.error().message);
                return;
            }
            status_.downloaded = true;
            // A plain download goes back to `offered` with `downloaded` set, so a later
            // `installOffer` goes straight to installing.
            status_.phase = install ? UpdatePhase::installed : UpdatePhase::offered;
            relaunchPending_ = install;
            changed();
        };
    });
}

void Updater::skipOffer() {
    if (status_.phase != UpdatePhase::offered || !status_.offer) return;
    // Taken before `dismissOffer`, which clears the offer from `status_`.
    state_.skippedVersion = status_.offer->version;
    save();
    dismissOffer();
}

void Updater::dismissOffer() {
    if (status_.phase != UpdatePhase::offered) return;
    status_ = {};
    changed();
    if (state_.automaticChecks)
        schedule(nextCheckWait(services_.now(), state_.lastCheck, lastFailure_, config_.interval));
}

void Updater::setAutomaticChecks(bool on) {
    state_.automaticChecks = on;
    save();
    // No timer is set during a job, while an offer waits or after an install; a running check
    // reads the new setting when it ends and schedules the next one itself.
    if (!on)
        unschedule();
    else if (updatesEnabled(config_) && !busy_ && status_.phase != UpdatePhase::offered &&
             status_.phase != UpdatePhase::installed)
        schedule(nextCheckWait(services_.now(), state_.lastCheck, lastFailure_, config_.interval));
    changed();
}

void Updater::setAutomaticDownloads(bool on) {
    state_.automaticDownloads = on;
    save();
    changed();
}

Result<void> Updater::relaunchAfterExit() {
    if (!relaunchPending_) return {};
    // Cleared before the start, so a second call does nothing, even when the first one failed.
    relaunchPending_ = false;
    return services_.startDetached({config_.executable.string()});
}

void Updater::fail(std::string why) {
    status_.phase = UpdatePhase::failed;
    status_.failure = std::move(why);
    changed();
}

void Updater::save() {
    // A file this run could not read is left for the next start; a failed
    // write keeps the choices for this run.
    if (canSave_ && updatesEnabled(config_)) (void)saveState(config_.stateFile, state_);
}

Result<std::unique_ptr<Updater>> initUpdater(std::string runningVersion, UpdaterServices services,
                                             const platform::sys::EnvLookup& env) {
    auto config = builtInConfig(std::move(runningVersion), env);
    if (!config) return std::unexpected(config.error());
    if (!services.startDetached)
        services.startDetached = [](const std::vector<std::string>& argv) {
            return platform::sys::startDetached(argv);
        };
    return std::make_unique<Updater>(std::move(*config), std::move(services));
}

void Updater::changed() {
    if (changed_) changed_();
}

}  // namespace tolva::app::update
