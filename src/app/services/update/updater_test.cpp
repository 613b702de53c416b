/*
 * Drives the updater from check to relaunch against a local HTTP server, real files in a temporary
 * folder and archives signed with a key made for the test. Time moves when a test advances it, and
 * background steps run inside the call that queues them, so the result of a check or an install
 * can be asserted on the next line. The tests cover the disabled state, the schedule, skipping,
 * installing, automatic downloads and refused archives. After a refusal they compare the program
 * folder with its starting contents.
 */
#include "app/services/update/updater.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <mutex>

#include "app/services/update/archive_testing.h"
#include "app/services/update/install.h"
#include "app/services/update/update_testing.h"
#include "platform/net/http_testing.h"
#include "platform/shell/test_dir.h"

namespace tolva::app::update {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using platform::net::testing::ScriptedReply;
using platform::net::testing::ServedRequest;
using platform::net::testing::TestHttpServer;

std::string slurp(const fs::path& file) {
    // A file that cannot be opened reads as an empty string, so a comparison with expected text
    // fails instead of throwing.
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// An installed program 1.0.0 in a temporary folder, a feed server, a clock
// that moves when told and background work run on the spot.
struct UpdaterFixture : ::testing::Test {
    // Guards `replies`, which the server's handler reads while a test may be changing it. Both are
    // declared before `server`, so they are destroyed after it and the handler cannot outlive
    // them.
    std::mutex mu;
    std::map<std::string, ScriptedReply> replies;
    TestHttpServer server{[this](const ServedRequest& r) {
        std::lock_guard lock(mu);
        auto it = replies.find(r.target);
        return it != replies.end() ? it->second
                                   : ScriptedReply{.status = 404, .reason = "Not Found"};
    }};
    platform::crypto::testing::Ed25519TestKey key;
    platform::net::HttpClient http{
        [](platform::net::Milliseconds, const CancelToken&) { return true; }};
    platform::shell::TestDir dir;
    ManualClock clock;
    platform::shell::Timers timers{clock, [] {}};
    // Two clocks are in play: `clock` decides when timers are due, while this one supplies the
    // times the updater stores and computes its waits from. `runTimersAfter` moves both together.
    WallTime wallNow = *parseRfc3339("2026-03-01T12:00:00Z");
    std::vector<std::vector<std::string>> started;
    UpdaterConfig config;

    void SetUp() override {
        ASSERT_TRUE(key.valid());
        // The feed address and the public key are both set, which is what turns updates on; the
        // key is the partner of the one `publish` signs with.
        config.feedUrl = server.url(kFeedPath);
        config.publicKey = base64Encode(key.publicKey());
        config.runningVersion = "1.0.0";
        config.programDir = dir.path() / "program";
        config.executable = config.programDir / "tolva";
        config.stateFile = dir.path() / "updater.json";
        fs::create_directories(config.programDir / "resources");
        // The starting tree has three top-level entries: `tolva`, `version` and `resources`. Later
        // tests count on exactly these.
        std::ofstream(config.executable) << "old program";
        std::ofstream(config.programDir / "version") << "1.0.0\n";
        std::ofstream(config.programDir / "resources" / "old.txt") << "old";
    }

    std::unique_ptr<Updater> makeUpdater(const UpdaterConfig& c) {
        return std::make_unique<Updater>(
            c, UpdaterServices{
                   .http = &http,
                   .timers = &timers,
                   .now = [this] { return wallNow; },
                   .background =
                       [](platform::shell::Step step) {
                           // Runs the continuation at once on the same thread, so `busy_` is
                           // already false again when `checkNow` or `installOffer` returns. A step
                           // may return an empty continuation, which is not called.
                           if (auto then = step()) then();
                       },
                   .startDetached = [this](const std::vector<std::string>& argv) -> Result<void> {
                       // Records the command line instead of starting a process.
                       started.push_back(argv);
                       return {};
                   }});
    }

    void serve(const std::string& path, ScriptedReply reply) {
        std::lock_guard lock(mu);
        replies[path] = std::move(reply);
    }
    // Publishes `archive` as release `version`.
    void publish(std::string_view version, const std::string& archive) {
        // Size and signature are computed from the same bytes that are served, so the manifest
        // always fits the archive. `version` goes into the manifest alone; the archive carries its
        // own `version` file.
        serve("/a.tar.gz", {.body = archive});
        serve(std::string(kFeedPath),
              {.body = testing::manifestJson(version, server.url("/a.tar.gz"), archive.size(),
                                             testing::signArchive(key, archive))});
    }
    static std::string release(std::string_view version) {
        // Leaves out `resources/old.txt`, so an install can be seen to replace the old folder and
        // not merge into it. The mode of `tolva` matters for the later check that it can be run.
        return testing::tarGz({{.name = "version", .data = std::string(version) + "\n"},
                               {.name = "tolva", .data = "new program", .mode = 0755},
                               {.name = "resources/new.txt", .data = "new"}});
    }
    // The time until the next timer, if one is set.
    std::optional<Clock::Duration> nextTimer() const {
        // The deadline is a point in time; subtracting the present gives the wait, which tests can
        // compare with 10 s or 24 h.
        auto at = timers.nextDeadline();
        if (!at) return std::nullopt;
        return *at - clock.now();
    }
    void runTimersAfter(Clock::Duration d) {
        // Both clocks move before the timers run, because a due check runs to its end inside
        // `runDue`: it stores `wallNow` and sets the next timer from `clock`. Moved later, the
        // stored time would be that of the previous step.
        clock.advance(d);
        wallNow += std::chrono::duration_cast<std::chrono::seconds>(d);
        timers.runDue();
    }
    size_t feedRequests() const {
        auto all = server.requests();
        // Archive downloads reach the same server, so requests are counted by path.
        return static_cast<size_t>(std::ranges::count_if(
            all, [](const ServedRequest& r) { return r.target == kFeedPath; }));
    }
};

TEST_F(UpdaterFixture, WithoutAFeedOrKeyItDoesNothing) {
    // The first pass clears the feed address and the second the key; either one missing is enough
    // to turn updates off.
    for (int which = 0; which < 2; ++which) {
        UpdaterConfig off = config;
        (which == 0 ? off.feedUrl : off.publicKey).clear();
        auto updater = makeUpdater(off);
        EXPECT_EQ(updater->status().phase, UpdatePhase::disabled);
        updater->start();
        EXPECT_FALSE(nextTimer());
        // A menu check must answer the user, so the phase goes from `disabled` to `failed` with a
        // reason.
        updater->checkNow();
        EXPECT_EQ(updater->status().phase, UpdatePhase::failed);
        EXPECT_EQ(updater->status().failure, "updates are disabled for this build");
        // Turning checks on must neither set a timer nor save the choice; the missing state file
        // after the loop shows that nothing was written.
        updater->setAutomaticChecks(true);
        EXPECT_FALSE(nextTimer());
    }
    EXPECT_TRUE(server.requests().empty());
    EXPECT_FALSE(fs::exists(config.stateFile));
}

// This build names no feed or key (tests never get one), so the updater the
// program makes is off.
TEST_F(UpdaterFixture, TheBuiltInUpdaterIsOffWithoutAFeedAndKey) {
    if (!buildValues().feedHost.empty() && !buildValues().publicKey.empty())
        GTEST_SKIP() << "this build names a feed and a key";
    // Kept outside the lookup, which returns a pointer into this string.
    const std::string configHome = (dir.path() / "config").string();
    // `background` is left empty, which is fine as long as updates are off: `runCheck` fails
    // before it would call it.
    auto updater = initUpdater(
        "1.0.0", {.http = &http, .timers = &timers, .now = [this] { return wallNow; }},
        [&](const char* name) {
            return std::string_view(name) == "XDG_CONFIG_HOME" ? configHome.c_str() : nullptr;
        });
    ASSERT_TRUE(updater) << updater.error().message;
    EXPECT_EQ((*updater)->status().phase, UpdatePhase::disabled);
    (*updater)->start();
    EXPECT_FALSE(nextTimer());
    (*updater)->checkNow();
    EXPECT_EQ((*updater)->status().failure, "updates are disabled for this build");
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(UpdaterFixture, AutomaticChecksFollowTheSchedule) {
    // The feed names the running version, so there is no offer and the archive address and
    // signature in this manifest are never used.
    serve(std::string(kFeedPath),
          {.body = testing::manifestJson("1.0.0", "https://u.example/a", 1, "c2ln")});
    auto updater = makeUpdater(config);
    updater->start();
    EXPECT_EQ(nextTimer(), Clock::Duration(10s));
    runTimersAfter(10s);
    EXPECT_EQ(feedRequests(), 1u);
    EXPECT_EQ(updater->status().phase, UpdatePhase::upToDate);
    EXPECT_EQ(nextTimer(), Clock::Duration(24h));
    // Read back from disk, which shows that a successful check saves its time and does not just
    // keep it in memory.
    EXPECT_EQ(loadState(config.stateFile).state.lastCheck, wallNow);

    // A failure tries again after an hour; success goes back to the day.
    serve(std::string(kFeedPath), {.status = 500, .reason = "Internal Server Error"});
    // The timer is due exactly now, 24 h after the good check, and meets the failing feed.
    runTimersAfter(24h);
    EXPECT_EQ(updater->status().phase, UpdatePhase::failed);
    EXPECT_EQ(updater->status().failure, "GET " + config.feedUrl + ": 500 Internal Server Error");
    EXPECT_EQ(nextTimer(), Clock::Duration(1h));
    serve(std::string(kFeedPath),
          {.body = testing::manifestJson("1.0.0", "https://u.example/a", 1, "c2ln")});
    runTimersAfter(1h);
    EXPECT_EQ(updater->status().phase, UpdatePhase::upToDate);
    EXPECT_EQ(nextTimer(), Clock::Duration(24h));

    // An offer waits for the user: no more checks until it is dismissed.
    publish("2.0.0", release("2.0.0"));
    runTimersAfter(24h);
    EXPECT_EQ(updater->status().phase, UpdatePhase::offered);
    EXPECT_FALSE(nextTimer());
    // No time has passed since the check that made the offer, so dismissing it leaves the full 24
    // h to wait.
    updater->dismissOffer();
    EXPECT_EQ(nextTimer(), Clock::Duration(24h));

    updater->setAutomaticChecks(false);
    EXPECT_FALSE(nextTimer());
    EXPECT_FALSE(loadState(config.stateFile).state.automaticChecks);
}

TEST_F(UpdaterFixture, WithAutomaticChecksOffOnlyTheMenuChecks) {
    // Written before `start`, which loads it; the updater's own default would not show that the
    // saved choice is respected.
    ASSERT_TRUE(saveState(config.stateFile, {.automaticChecks = false}));
    publish("2.0.0", release("2.0.0"));
    auto updater = makeUpdater(config);
    updater->start();
    EXPECT_FALSE(nextTimer());
    // Two days cover both the 10 s first check and a daily one, so a timer set by mistake would
    // show up as a request.
    runTimersAfter(48h);
    EXPECT_EQ(feedRequests(), 0u);
    updater->checkNow();
    EXPECT_EQ(feedRequests(), 1u);
    ASSERT_EQ(updater->status().phase, UpdatePhase::offered);
    EXPECT_EQ(updater->status().offer->version, "2.0.0");
    // The menu check found an offer, yet it must not bring the automatic schedule to life.
    EXPECT_FALSE(nextTimer());
}

TEST_F(UpdaterFixture, ASkippedVersionIsOfferedOnlyWhenAsked) {
    publish("2.0.0", release("2.0.0"));
    auto updater = makeUpdater(config);
    updater->start();
    runTimersAfter(10s);
    ASSERT_EQ(updater->status().phase, UpdatePhase::offered);
    // Saves the version and drops the offer, which also sets the next automatic check for 24 h
    // later.
    updater->skipOffer();
    EXPECT_EQ(loadState(config.stateFile).state.skippedVersion, "2.0.0");
    // The feed still names 2.0.0, and the automatic check now reports it as up to date. The menu
    // check below ignores the skip.
    runTimersAfter(24h);
    EXPECT_EQ(updater->status().phase, UpdatePhase::upToDate);
    updater->checkNow();
    EXPECT_EQ(updater->status().phase, UpdatePhase::offered);
}

TEST_F(UpdaterFixture, ChecksDownloadsVerifiesInstallsAndRelaunches) {
    publish("2.0.0", release("2.0.0"));
    auto updater = makeUpdater(config);
    std::vector<UpdatePhase> phases;
    // Set before `start`, so the list below also shows that starting does not report a change and
    // that no phase comes twice.
    updater->onChange([&] { phases.push_back(updater->status().phase); });
    updater->start();
    // Runs ahead of the 10 s timer that `start` has set and cancels it.
    updater->checkNow();
    ASSERT_EQ(updater->status().phase, UpdatePhase::offered);
    EXPECT_FALSE(updater->relaunchPending());
    updater->installOffer();
    ASSERT_EQ(updater->status().phase, UpdatePhase::installed) << updater->status().failure;
    EXPECT_EQ(phases, (std::vector<UpdatePhase>{UpdatePhase::checking, UpdatePhase::offered,
                                                UpdatePhase::downloading, UpdatePhase::installed}));

    const fs::path& program = config.programDir;
    EXPECT_EQ(slurp(program / "tolva"), "new program");
    EXPECT_EQ(slurp(program / "version"), "2.0.0\n");
    EXPECT_EQ(slurp(program / "resources" / "new.txt"), "new");
    EXPECT_FALSE(fs::exists(program / "resources" / "old.txt"));
    // The list of installed files follows the order of the entries in the archive.
    EXPECT_EQ(slurp(program / ".zepho-files"), "version\ntolva\nresources/new.txt\n");
    EXPECT_EQ(::access((program / "tolva").c_str(), X_OK), 0);
    // Looks at the top level alone. The program began with three entries there, and three are
    // expected to be moved aside, the `resources` folder counting as one.
    std::vector<std::string> aside;
    for (const auto& e : fs::directory_iterator(program))
        if (e.path().filename().string().find(".old-") != std::string::npos)
            aside.push_back(e.path().filename());
    EXPECT_EQ(aside.size(), 3u);
    EXPECT_FALSE(fs::exists(workFolder(config)));

    // The exit path starts the new program once.
    EXPECT_TRUE(updater->relaunchPending());
    EXPECT_TRUE(started.empty());
    ASSERT_TRUE(updater->relaunchAfterExit());
    // The second call succeeds without starting anything, since the first one cleared the pending
    // relaunch; `started` therefore holds one command line.
    ASSERT_TRUE(updater->relaunchAfterExit());
    EXPECT_EQ(started, (std::vector<std::vector<std::string>>{{config.executable.string()}}));

    // The next start of the new version clears what was moved aside.
    UpdaterConfig next = config;
    next.runningVersion = "2.0.0";
    // Stands for the relaunched program. `start` clears the old files right away, so the updater
    // can be destroyed at the end of this statement.
    makeUpdater(next)->start();
    for (const auto& e : fs::directory_iterator(program))
        EXPECT_EQ(e.path().filename().string().find(".old-"), std::string::npos) << e.path();
    EXPECT_TRUE(fs::exists(program / "tolva"));
}

TEST_F(UpdaterFixture, AutomaticDownloadsFetchButDoNotInstall) {
    ASSERT_TRUE(saveState(config.stateFile, {.automaticDownloads = true}));
    publish("2.0.0", release("2.0.0"));
    auto updater = makeUpdater(config);
    updater->start();
    runTimersAfter(10s);
    ASSERT_EQ(updater->status().phase, UpdatePhase::offered) << updater->status().failure;
    EXPECT_TRUE(updater->status().downloaded);
    // The archive stays in the work folder for the later install, while the program itself is
    // still the old one.
    EXPECT_TRUE(fs::exists(workFolder(config) / "update.tar.gz"));
    EXPECT_EQ(slurp(config.executable), "old program");
    // The count must not move during `installOffer`: the archive is reused, not fetched again.
    const size_t requests = server.requests().size();
    updater->installOffer();
    ASSERT_EQ(updater->status().phase, UpdatePhase::installed) << updater->status().failure;
    EXPECT_EQ(server.requests().size(), requests);
    EXPECT_EQ(slurp(config.executable), "new program");
}

TEST_F(UpdaterFixture, ArchivesThatAreNotTheOfferAreRefused) {
    struct Case {
        const char* what;
        std::string archive;
        std::string error;
        bool signedByUs = true;
    };
    // The manifest offers 2.0.0 in each case. The first five archives carry a good signature, so
    // it is their contents that must be refused; the last has the right contents and the wrong
    // signer.
    const Case cases[] = {
        {"an older signed release offered as new", release("0.9.0"),
         "the update archive holds version 0.9.0, not the offered 2.0.0"},
        {"the running release offered as new", release("1.0.0"),
         "the update archive holds version 1.0.0, not the offered 2.0.0"},
        {"no version file", testing::tarGz({{.name = "tolva", .data = "x"}}),
         "the update archive holds no version file"},
        {"an escape",
         testing::tarGz({{.name = "version", .data = "2.0.0"}, {.name = "../evil", .data = "x"}}),
         "unpacking the update: \"../evil\" leads out of the folder"},
        {"a work folder inside",
         testing::tarGz(
             {{.name = "version", .data = "2.0.0"}, {.name = ".zepho-update/x", .data = "x"}}),
         "the update archive holds .zepho-update"},
        {"signed by someone else", release("2.0.0"), "the update is not signed with the app's key",
         false},
    };
    // Its signatures are well formed, but `config` holds the other public key.
    platform::crypto::testing::Ed25519TestKey stranger;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        serve("/a.tar.gz", {.body = c.archive});
        serve(std::string(kFeedPath),
              {.body = testing::manifestJson(
                   "2.0.0", server.url("/a.tar.gz"), c.archive.size(),
                   testing::signArchive(c.signedByUs ? key : stranger, c.archive))});
        // A new updater for each case starts without the last failure. The program folder is
        // shared, so a case that left something behind would also upset the next one.
        auto updater = makeUpdater(config);
        updater->checkNow();
        updater->installOffer();
        EXPECT_EQ(updater->status().phase, UpdatePhase::failed);
        EXPECT_EQ(updater->status().failure, c.error);
        EXPECT_FALSE(updater->relaunchPending());
        EXPECT_EQ(slurp(config.executable), "old program");
        EXPECT_EQ(slurp(config.programDir / "version"), "1.0.0\n");
        // One level above the program folder, where `../evil` would land if it were unpacked from
        // there; the listing below covers the folder itself.
        EXPECT_FALSE(fs::exists(dir.path() / "evil"));
        std::vector<std::string> names;
        for (const auto& e : fs::recursive_directory_iterator(config.programDir))
            names.push_back(fs::relative(e.path(), config.programDir).string());
        // Directory order is not defined, so the names are sorted before they are compared.
        std::ranges::sort(names);
        EXPECT_EQ(names,
                  (std::vector<std::string>{"resources", "resources/old.txt", "tolva", "version"}));
    }
}

TEST_F(UpdaterFixture, AProgramFolderTheUserCannotWriteIsUpdatedElsewhere) {
    if (::geteuid() == 0) GTEST_SKIP() << "root can write anywhere";
    publish("2.0.0", release("2.0.0"));
    auto updater = makeUpdater(config);
    // The check comes first, while the folder can still be written, so that the install is the
    // step that meets the missing permission.
    updater->checkNow();
    fs::permissions(config.programDir, fs::perms::owner_read | fs::perms::owner_exec);
    updater->installOffer();
    // Given back before the assertions, so the temporary folder can be removed whatever they find.
    fs::permissions(config.programDir, fs::perms::owner_all);
    EXPECT_EQ(updater->status().failure,
              "this installation is updated elsewhere, for example by a system package");
    // The one request is the check: `fetchOffer` tests the folder before it downloads, so the
    // archive is never asked for.
    EXPECT_EQ(server.requests().size(), 1u);
}

}  // namespace
}  // namespace tolva::app::update
