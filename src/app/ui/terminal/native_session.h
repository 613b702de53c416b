#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/ui/terminal/session.h"
#include "platform/terminal/view.h"

namespace tolva::app::terminal {

// The font a terminal is set in: `terminal_font` (empty: the view's
// default), the terminal font size (13 when not above 0), and from
// `font_options` the ligature switches "no_calt", "no_clig", "no_liga" as
// "-calt", "-clig", "-liga" in their order. Without settings: 13, no features.
platform::terminal::TerminalFont terminalFont(const TermSettings* settings);

// The colours of a terminal under a scheme: the view's light or dark
// defaults (dark without a scheme) with the foreground, background, cursor,
// text under the cursor, selection and the two match backgrounds (the
// scheme's find colour at 0.35 and 0.65 of its alpha) the scheme's.
platform::terminal::TerminalColors terminalTheme(const TermScheme* scheme);

// The session over the platform terminal view.
class NativeTermSession : public TermSession {
public:
    NativeTermSession(std::shared_ptr<platform::terminal::TerminalView> view, SchemeRef scheme,
                      const TermSettings* settings);

    bool clearScreen() override;
    Result<void> close() override;
    std::string dir() override;
    void endSearch() override;
    void search(const std::string& text) override;
    void searchNext() override;
    void searchPrev() override;
    void syncAppearance(const SchemeRef& scheme, const TermSettings* settings) override;
    platform::ui::El view(platform::ui::Context& ctx, platform::ui::Key key) override;

    // How often colours and fonts were given to the view (for tests).
    int themesApplied() const { return themesApplied_; }
    int fontsApplied() const { return fontsApplied_; }
    platform::terminal::TerminalView& terminalView() { return *view_; }

private:
    std::shared_ptr<platform::terminal::TerminalView> view_;
    SchemeRef scheme_;
    std::string fontFam_;
    float fontSize_ = kDefaultTerminalFontSize;
    std::vector<std::string> fontOpts_;
    int themesApplied_ = 0;
    int fontsApplied_ = 0;
};

// Starts the user's shell in `opts.dir` with shell integration, its colours
// and font from the scheme and settings, padding 10 × 6, and the callbacks.
Result<std::unique_ptr<TermSession>> newNativeTermSession(const TermSessionOpts& opts);

// The same over any terminal options (a given program, for tests).
Result<std::unique_ptr<TermSession>> newNativeTermSession(const TermSessionOpts& opts,
                                                          platform::terminal::TerminalOptions base);

}  // namespace tolva::app::terminal
