#pragma once

#include <chrono>
#include <cstdlib>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "platform/shell/application.h"

// What a real-window test's script thread uses: asking the UI thread, waiting
// for a condition on it, running xdotool.
namespace tolva::app::window::testing_ui {

// `f` run on the UI thread; none when it did not answer within 2 s.
template <class F>
auto onUiThread(platform::shell::Application& app, F f) -> std::optional<decltype(f())> {
    using namespace std::chrono_literals;
    auto answer = std::make_shared<std::promise<decltype(f())>>();
    auto got = answer->get_future();
    app.post([answer, f] { answer->set_value(f()); });
    if (got.wait_for(2s) != std::future_status::ready) return std::nullopt;
    return got.get();
}

// Whether `f` held on the UI thread within `patience`.
template <class F>
bool eventually(platform::shell::Application& app, F f,
                std::chrono::milliseconds patience = std::chrono::seconds(5)) {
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

}  // namespace tolva::app::window::testing_ui
