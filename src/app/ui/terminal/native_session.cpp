/*
 * Adapts a platform terminal view to the session interface and turns a scheme and settings into
 * the colours and font that view takes. newNativeTermSession starts the terminal, wraps it in a
 * view, gives it its first appearance and its callbacks, and only then builds the session. The
 * session remembers the scheme and font values it was built with, so syncAppearance can be called
 * repeatedly and reaches the view only when one of them differs.
 */
#include "app/ui/terminal/native_session.h"

#include <algorithm>
#include <cmath>

#include "platform/shell/shell_services.h"

namespace tolva::app::terminal {

namespace pt = platform::terminal;

namespace {

// The factor multiplies the alpha the colour already has: 255 at 0.35 gives 89.25, rounded to 89.
// The clamp keeps the result within a byte whatever the factor.
platform::ui::Color scaleAlpha(platform::ui::Color c, float f) {
    float a = std::clamp(static_cast<float>(c.a) / 255 * f, 0.f, 1.f);
    c.a = static_cast<std::uint8_t>(std::lround(255 * a));
    return c;
}

}  // namespace

pt::TerminalFont terminalFont(const TermSettings* settings) {
    pt::TerminalFont f;
    f.size = kDefaultTerminalFontSize;
    if (!settings) return f;
    f.family = settings->terminalFont;
    f.size = effectiveTerminalFontSize(settings->terminalFontSize);
    for (const auto& o : settings->fontOptions) {
        if (o == "no_calt") f.features.push_back("-calt");
        if (o == "no_clig") f.features.push_back("-clig");
        if (o == "no_liga") f.features.push_back("-liga");
    }
    return f;
}

pt::TerminalColors terminalTheme(const TermScheme* scheme) {
    if (!scheme) return pt::defaultDarkColors();
    // Starting from a full default set keeps the colours a scheme does not name, such as the
    // palette, defined.
    auto c = scheme->dark ? pt::defaultDarkColors() : pt::defaultLightColors();
    c.foreground = scheme->fg;
    c.background = scheme->bg;
    c.cursor = scheme->caret;
    c.cursorText = scheme->bg;
    c.selection = scheme->sel;
    c.match = scaleAlpha(scheme->find, 0.35f);
    c.selectedMatch = scaleAlpha(scheme->find, 0.65f);
    return c;
}

// Only records the appearance and does not apply it. The view must already carry this scheme and
// font, since a first syncAppearance with the same values changes nothing.
NativeTermSession::NativeTermSession(std::shared_ptr<pt::TerminalView> view, SchemeRef scheme,
                                     const TermSettings* settings)
    : view_(std::move(view)), scheme_(std::move(scheme)) {
    // Without settings the members keep their defaults, which match what terminalFont gives for a
    // null pointer.
    if (settings) {
        fontFam_ = settings->terminalFont;
        fontSize_ = effectiveTerminalFontSize(settings->terminalFontSize);
        fontOpts_ = settings->fontOptions;
    }
}

bool NativeTermSession::clearScreen() {
    return view_->clearScreen();
}

Result<void> NativeTermSession::close() {
    return view_->terminal().close();
}

std::string NativeTermSession::dir() {
    return view_->terminal().dir();
}

void NativeTermSession::endSearch() {
    view_->endSearch();
}

void NativeTermSession::search(const std::string& text) {
    view_->search(text);
}

void NativeTermSession::searchNext() {
    view_->searchNext();
}

void NativeTermSession::searchPrev() {
    view_->searchPrev();
}

void NativeTermSession::syncAppearance(const SchemeRef& scheme, const TermSettings* settings) {
    // References are compared, not colours. A null scheme leaves the last colours in place.
    if (scheme && scheme != scheme_) {
        scheme_ = scheme;
        view_->setColors(terminalTheme(scheme.get()));
        ++themesApplied_;
    }
    if (settings) {
        // The effective size is compared, so going from 0 to -1, both drawn at 13, is no font
        // change.
        float size = effectiveTerminalFontSize(settings->terminalFontSize);
        if (settings->terminalFont != fontFam_ || size != fontSize_ ||
            settings->fontOptions != fontOpts_) {
            fontFam_ = settings->terminalFont;
            fontSize_ = size;
            fontOpts_ = settings->fontOptions;
            view_->setFont(terminalFont(settings));
            ++fontsApplied_;
        }
    }
}

platform::ui::El NativeTermSession::view(platform::ui::Context& ctx, platform::ui::Key key) {
    return view_->build(ctx, key);
}

Result<std::unique_ptr<TermSession>> newNativeTermSession(const TermSessionOpts& opts,
                                                          pt::TerminalOptions base) {
    base.dir = opts.dir;
    base.shellIntegration = true;
    // The callbacks capture copies because they can run long after the caller's options are gone.
    auto invalidator = opts.invalidator;
    base.wake = [invalidator] { invalidator.rebuild(); };
    auto onExit = opts.onExit;
    base.onExit = [onExit](int code) {
        if (onExit) onExit(code);
    };
    // The options are moved away here, so every field has to be set before this call.
    auto term = pt::Terminal::start(std::move(base));
    if (!term) return std::unexpected(term.error());
    auto view = std::make_shared<pt::TerminalView>(std::move(*term));
    view->paddingX = 10;
    view->paddingY = 6;
    // Scheme and settings here must be the ones handed to the constructor below, which takes them
    // as already applied.
    view->setColors(terminalTheme(opts.scheme.get()));
    view->setFont(terminalFont(opts.set));
    auto onTitle = opts.onTitle;
    view->terminal().screen().onTitle = [onTitle](const std::string& t) {
        if (onTitle) onTitle(t);
    };
    if (opts.onSearch) {
        auto onSearch = opts.onSearch;
        view->callbacks.onSearch = [onSearch](const pt::SearchStatus& s) {
            onSearch(TermSearchStatus{s.query, s.selected, s.total, s.searching});
        };
    }
    if (opts.onZoom) view->callbacks.onZoom = opts.onZoom;
    if (opts.openLink) view->callbacks.openLink = opts.openLink;
    view->callbacks.openUrl = [](std::string_view url) { (void)platform::shell::openUrl(url); };
    return std::make_unique<NativeTermSession>(view, opts.scheme, opts.set);
}

Result<std::unique_ptr<TermSession>> newNativeTermSession(const TermSessionOpts& opts) {
    return newNativeTermSession(opts, pt::TerminalOptions{});
}

}  // namespace tolva::app::terminal
