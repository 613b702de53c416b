/*
 * Drives an UpdateReporter through made-up updater phases and compares what the window was told
 * and which steps were called. The recording shell writes notices and boxes to one log in order
 * and keeps a box's answer for the test to give, while the fixture's steps only write down their
 * names, so nothing is fetched, installed or quit.
 */
#include "app/program/startup/update_wiring.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/model/workspace/workspace_testing.h"
#include "app/services/commands/window_ops_testing.h"

namespace tolva::app {
namespace {

using update::UpdatePhase;
using update::UpdateStatus;

// The window's notices and boxes, as its operations are asked for them.
class UpdateShell : public fake::RecordingShell {
public:
    using RecordingShell::RecordingShell;
    void notify(std::string_view text) override { notes_->note("notify", text); }
    void askMessage(platform::ui::widgets::MessageBox box,
                    std::move_only_function<void(int)> then) override {
        // One line holds the text and the buttons in order, as in "ask Tolva 1.4.0 is available
        // [Install and Relaunch] [Cancel]".
        std::string line = "ask " + box.message;
        for (const std::string& b : box.buttons)
            line += " [" + b + "]";
        notes_->log.push_back(line);
        // Kept instead of called, so a test can check the log before pressing a button; a later
        // box replaces it.
        answer = std::move(then);
    }
};

struct UpdateOps : fake::RecordingOps {
    std::shared_ptr<UpdateShell> asked = std::make_shared<UpdateShell>(notes);
    // Refers into `asked`, so it must be declared after it.
    std::move_only_function<void(int)>& answer = asked->answer;
    UpdateOps() { shell = asked; }
};

struct Fixture {
    fake::Workspace ws;
    std::shared_ptr<UpdateOps> ops = std::make_shared<UpdateOps>();
    std::vector<std::string> steps;
    std::shared_ptr<UpdateReporter> reporter;

    Fixture() {
        ops->install(*ws.w);
        // Automatic checks name no window, so the reporter falls back to this one.
        ws.tolva->last = ws.w;
        // The steps keep `this`, so the fixture must not be moved or copied.
        auto step = [this](const char* name) { return [this, name] { steps.emplace_back(name); }; };
        reporter = std::make_shared<UpdateReporter>(
            ws.tolva, UpdaterSteps{step("check"), step("install"), step("dismiss"), step("quit")});
    }
    void phase(UpdatePhase p, std::string version = "", std::string failure = "") {
        UpdateStatus s;
        s.phase = p;
        // An empty `version` means a status without an offer.
        if (!version.empty()) s.offer = update::Manifest{.version = version};
        s.failure = std::move(failure);
        reporter->changed(s);
    }
};

TEST(UpdateReporter, TheMenuItemChecksAndTellsHowItWent) {
    Fixture f;
    EXPECT_EQ(f.reporter->item().label, "Check for Updates…");
    f.reporter->check(f.ws.w);
    f.phase(UpdatePhase::checking);
    f.phase(UpdatePhase::upToDate);
    f.reporter->check(f.ws.w);
    f.phase(UpdatePhase::checking);
    f.phase(UpdatePhase::failed, "", "the feed could not be reached");
    // With updates off the check fails at once, and says so every time.
    f.reporter->check(f.ws.w);
    f.phase(UpdatePhase::disabled, "", "updates are off in this build");
    // `check` forgets the phase shown last, so a second `disabled` in a row is told again.
    f.reporter->check(f.ws.w);
    f.phase(UpdatePhase::disabled, "", "updates are off in this build");
    EXPECT_EQ(f.steps, (std::vector<std::string>{"check", "check", "check", "check"}));
    EXPECT_EQ(f.ops->log, (std::vector<std::string>{
                              "notify Checking for updates…",
                              "notify Tolva is up to date",
                              "notify Checking for updates…",
                              "notifyError Update failed: the feed could not be reached",
                              "notifyError Update failed: updates are off in this build",
                              "notifyError Update failed: updates are off in this build",
                          }));
}

TEST(UpdateReporter, AutomaticChecksSayNothingButOffer) {
    Fixture f;
    // No `check` came first, so these four phases pass in silence.
    f.phase(UpdatePhase::checking);
    f.phase(UpdatePhase::upToDate);
    f.phase(UpdatePhase::checking);
    f.phase(UpdatePhase::failed, "", "offline");
    EXPECT_TRUE(f.ops->log.empty());

    f.phase(UpdatePhase::offered, "1.4.0");
    f.phase(UpdatePhase::offered, "1.4.0");  // a state change only: asked once
    ASSERT_EQ(
        f.ops->log,
        (std::vector<std::string>{"ask Tolva 1.4.0 is available [Install and Relaunch] [Cancel]"}));
    // Button 1 is Cancel, which leads to the dismiss step.
    f.ops->answer(1);
    EXPECT_EQ(f.steps, (std::vector<std::string>{"dismiss"}));

    // Another phase in between makes the same version count as a new offer.
    f.phase(UpdatePhase::checking);
    f.phase(UpdatePhase::offered, "1.4.0");
    f.ops->answer(0);
    // Downloading adds neither a notice nor a step; installed adds one of each.
    f.phase(UpdatePhase::downloading, "1.4.0");
    f.phase(UpdatePhase::installed, "1.4.0");
    EXPECT_EQ(f.steps, (std::vector<std::string>{"dismiss", "install", "quit"}));
    EXPECT_EQ(f.ops->log.back(), "notify Tolva 1.4.0 is installed and starts when you quit");
}

}  // namespace
}  // namespace tolva::app
