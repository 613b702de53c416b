#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "app/model/workspace/window.h"
#include "app/ui/window/images.h"
#include "platform/gfx/window_painter.h"
#include "platform/shell/application.h"
#include "platform/text/harfbuzz_text_system.h"
#include "platform/ui/window.h"

// The fixture of the application's real-window tests under the virtual X
// server: the application, one native window drawing a toolkit window through
// the GL painter, a script thread that drives it with xdotool and asks the UI
// thread, and frames kept as pictures in the test's artifact folder.
namespace tolva::app::window::testing_ui {

class RealWindowTest : public ::testing::Test {
    // Declared first: everything below goes before the application does.
    std::unique_ptr<platform::shell::Application> app_;

protected:
    // Initialises the command package and makes the application.
    void SetUp() override;

    platform::shell::Application& app() { return *app_; }

    // Opens the native window `o` once the application is ready, drawing
    // `toolkit` and standing for `model`'s native window; `ready` then runs on
    // the UI thread. `script` runs on a thread of its own once the window
    // showed, focused and moved to the screen's corner (`found`), or never
    // did; the application quits after it. False when it could not run.
    bool runWindow(const platform::shell::WindowOptions& o, platform::ui::Window& toolkit,
                   App& model, std::function<void()> script, std::function<void()> ready = {});

    // On the script thread: `f` run on the UI thread; none when it did not
    // answer within 20 s.
    template <class F>
    auto onUi(F f) -> std::optional<decltype(f())>;
    // Whether `f` held on the UI thread within `patience`. Its callers assert
    // it: a wait that runs out is a fault, not a slow pass.
    template <class F>
    [[nodiscard]] bool eventually(F f,
                                  std::chrono::milliseconds patience = std::chrono::seconds(30));
    // Whether, within `patience`, a frame was painted after the call and the
    // toolkit then wanted no other (its transitions ended): the window shows
    // what the UI thread was asked before.
    [[nodiscard]] bool settled(std::chrono::milliseconds patience = std::chrono::seconds(30));
    // On the UI thread: whether the toolkit's focus is on the element keyed
    // `k` or inside it, so that typed keys reach it.
    bool focusIn(platform::ui::Key k) const;
    // Runs a shell command; whether it succeeded.
    static bool run(const std::string& command);
    // An xdotool command on the test's window: `rest` follows the search for it.
    std::string onWindow(const std::string& rest) const;
    // Keeps the next frame as the picture `name` after `change` ran on the UI
    // thread, and waits for it to be taken; a failure when it was not.
    void shoot(
        std::string name, std::function<void()> change = [] {},
        std::chrono::milliseconds patience = std::chrono::seconds(30));
    // Whether every picture asked for was written.
    [[nodiscard]] bool allShot(std::chrono::milliseconds patience = std::chrono::seconds(30));

    platform::text::HarfBuzzTextSystem text;
    ImageStore images;
    std::shared_ptr<platform::shell::Window> native;
    bool found = false;  // the window showed
    int shots = 0;       // pictures written, on the UI thread
    int frames = 0;      // frames painted, on the UI thread
    int wanted = 0;      // pictures asked for

private:
    std::unique_ptr<platform::gfx::WindowPainter> painter_;
    platform::ui::Window* toolkit_ = nullptr;
    std::string title_;
    std::string shotName_;  // set on the UI thread: the next frame is kept
    std::thread script_;
};

template <class F>
auto RealWindowTest::onUi(F f) -> std::optional<decltype(f())> {
    auto answer = std::make_shared<std::promise<decltype(f())>>();
    auto got = answer->get_future();
    app().post([answer, f] { answer->set_value(f()); });
    if (got.wait_for(std::chrono::seconds(20)) != std::future_status::ready) return std::nullopt;
    return got.get();
}

template <class F>
bool RealWindowTest::eventually(F f, std::chrono::milliseconds patience) {
    const auto until = std::chrono::steady_clock::now() + patience;
    while (std::chrono::steady_clock::now() < until) {
        if (onUi(f).value_or(false)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

}  // namespace tolva::app::window::testing_ui
