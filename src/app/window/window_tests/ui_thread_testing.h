#pragma once

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "base/build_paths_testing.h"
#include "platform/gfx/gl_readback.h"
#include "platform/gfx/image.h"
#include "platform/shell/application.h"

// What a real-window test uses: on its script thread, asking the UI thread,
// waiting for a condition on it, running xdotool; on the UI thread, keeping a
// frame as a picture.
namespace tolva::app::window::testing_ui {

// `f` run on the UI thread; none when it did not answer within 20 s.
template <class F>
auto onUiThread(platform::shell::Application& app, F f) -> std::optional<decltype(f())> {
    using namespace std::chrono_literals;
    auto answer = std::make_shared<std::promise<decltype(f())>>();
    auto got = answer->get_future();
    app.post([answer, f] { answer->set_value(f()); });
    if (got.wait_for(20s) != std::future_status::ready) return std::nullopt;
    return got.get();
}

// Whether `f` held on the UI thread within `patience`.
template <class F>
bool eventually(platform::shell::Application& app, F f,
                std::chrono::milliseconds patience = std::chrono::seconds(30)) {
    using namespace std::chrono_literals;
    auto until = std::chrono::steady_clock::now() + patience;
    while (std::chrono::steady_clock::now() < until) {
        if (onUiThread(app, f).value_or(false)) return true;
        std::this_thread::sleep_for(20ms);
    }
    return false;
}

inline bool run(const std::string& command) {
    return std::system(command.c_str()) == 0;
}

// Waits for the window titled exactly `title`, focuses it and moves it to the
// screen's corner; false when it never showed.
inline bool focusWindow(const std::string& title) {
    return run("xdotool search --sync --name '^" + title +
               "$' windowfocus --sync %1 windowmove --sync %1 0 0");
}

// Writes the frame just drawn as the PNG `name` in the test's artifact folder;
// false when the file could not be written.
inline bool saveFrame(const platform::shell::Frame& f, const std::string& name) {
    const auto png =
        platform::gfx::encodePng(platform::gfx::readFramebuffer(f.pixelWidth, f.pixelHeight));
    const std::string path = std::string(TOLVA_ARTIFACT_DIR) + "/" + name;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool written = std::fwrite(png.data(), 1, png.size(), file) == png.size();
    return std::fclose(file) == 0 && written;
}

}  // namespace tolva::app::window::testing_ui
