#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/error.h"
#include "platform/ui/color.h"
#include "platform/ui/element.h"
#include "platform/ui/window.h"

namespace tolva::app::terminal {

// The colours of the window's colour scheme a terminal takes. The window
// hands its scheme over as one shared record, so "the same scheme" is the
// same record (compared by identity).
struct TermScheme {
    bool dark = true;
    platform::ui::Color fg, bg, caret, sel, find;
};
using SchemeRef = std::shared_ptr<const TermScheme>;

// The settings a terminal reads.
struct TermSettings {
    std::string terminalFont;
    float terminalFontSize = 0;  // not above 0: 13
    std::vector<std::string> fontOptions;
    float terminalSplit = 0;  // percent of the editor area above the dock
    std::string layoutStyle;
};

inline constexpr float kDefaultTerminalFontSize = 13;

// The terminal font size a setting stands for.
inline float effectiveTerminalFontSize(float setting) {
    return setting > 0 ? setting : kDefaultTerminalFontSize;
}

// Where a search in a terminal stands.
struct TermSearchStatus {
    std::string Text;
    int Selected = 0;  // 1-based; 0: none selected
    int Total = 0;
    bool Searching = false;
    friend bool operator==(const TermSearchStatus&, const TermSearchStatus&) = default;
};

// What a session factory is given.
struct TermSessionOpts {
    std::string dir;
    SchemeRef scheme;
    const TermSettings* set = nullptr;  // none: defaults
    // From the terminal's own threads: post to the window.
    std::function<void(const std::string& title)> onTitle;
    std::function<void(int code)> onExit;
    // On the UI thread while the terminal builds or takes input.
    std::function<void(const TermSearchStatus&)> onSearch;
    std::function<bool(int steps, bool reset)> onZoom;
    std::function<bool(const std::string& text)> openLink;
    // Wakes the window when output arrived.
    platform::ui::Invalidator invalidator;
};

// A running terminal, as the dock sees it. UI thread only.
class TermSession {
public:
    virtual ~TermSession() = default;
    // Clears the scroll-back and the screen above the cursor's line.
    virtual bool clearScreen() = 0;
    // Ends the shell and frees the terminal.
    virtual Result<void> close() = 0;
    // The shell's current directory, or empty.
    virtual std::string dir() = 0;
    virtual void endSearch() = 0;
    virtual void search(const std::string& text) = 0;
    virtual void searchNext() = 0;
    virtual void searchPrev() = 0;
    // Brings colours and font in line with the scheme and settings; every frame
    // before `view`.
    virtual void syncAppearance(const SchemeRef& scheme, const TermSettings* settings) = 0;
    // The terminal's element of this frame, keyed `key`.
    virtual platform::ui::El view(platform::ui::Context& ctx, platform::ui::Key key) = 0;
};

using SessionFactory =
    std::function<Result<std::unique_ptr<TermSession>>(const TermSessionOpts& opts)>;

}  // namespace tolva::app::terminal
