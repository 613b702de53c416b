#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <thread>

namespace tolva::platform::shell {

enum class ThemeSource { system, light, dark };

// "dark" and "light" exactly; anything else follows the system.
ThemeSource themeSourceFrom(std::string_view text);

// Light or dark, from the chosen source and the system's setting.
class Appearance {
public:
    // Each returns whether `dark()` changed.
    bool setSource(ThemeSource source);
    bool setSystemDark(bool dark);
    bool dark() const {
        return source_ == ThemeSource::dark || (source_ == ThemeSource::system && systemDark_);
    }
    bool systemDark() const { return systemDark_; }

private:
    ThemeSource source_ = ThemeSource::system;
    bool systemDark_ = false;
};

// The desktop portal's colour-scheme setting on the session bus: read once,
// then watched on a thread of its own.
class SystemAppearanceWatcher {
public:
    // Null when there is no session bus or no portal answers within `wait`;
    // the system then counts as light. `onChange` runs on the watcher's thread.
    static std::unique_ptr<SystemAppearanceWatcher> start(
        std::function<void(bool dark)> onChange,
        std::chrono::milliseconds wait = std::chrono::seconds(1));
    ~SystemAppearanceWatcher();
    SystemAppearanceWatcher(const SystemAppearanceWatcher&) = delete;
    SystemAppearanceWatcher& operator=(const SystemAppearanceWatcher&) = delete;

    // The setting as first read.
    bool initiallyDark() const { return initiallyDark_; }

private:
    struct State;
    explicit SystemAppearanceWatcher(std::unique_ptr<State> state, bool dark);

    std::unique_ptr<State> state_;
    bool initiallyDark_;
    std::thread thread_;
};

namespace detail {
// The portal's colour-scheme value: 1 means prefer dark; 0 (no preference)
// and 2 (prefer light) mean light.
inline bool darkFromColorScheme(unsigned value) {
    return value == 1;
}
}  // namespace detail

}  // namespace tolva::platform::shell
