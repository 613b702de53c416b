#pragma once

#include <concepts>
#include <memory>

#include "app/model/theme/scheme.h"
#include "editor/syntax/theme.h"
#include "platform/ui/theme.h"

// The colours derived from a scheme: the window chrome, the toolkit's
// interface theme and the editor theme. Mixes and alphas are the toolkit's
// (platform::ui::mix, withAlpha), in single precision.
namespace tolva::app::theme {

// The scheme's chrome colours (computed when the list is built).
Chrome chrome(const Scheme& s);

// The chrome of a window's current scheme: any window record whose `scheme`
// points at one.
template <class Window>
requires requires(const Window& w) {
    { *w.scheme } -> std::convertible_to<const Scheme&>;
}
Chrome shell(const Window& window) {
    return chrome(*window.scheme);
}

// The colour of the scheme's style for deleted things (token kind 23), or no
// colour when it sets none.
Color danger(const Scheme& s);

// `base` with the scheme's dark flag, background, surfaces, border, texts,
// accents, selection and focus ring; every other field as `base` has it. The
// caller caches the result and sets its font.
platform::ui::Theme uiTheme(const Scheme& s, const platform::ui::Theme& base);

// The scheme's editor theme, the same object on every call; callers only read
// it. Unset colours are completed by the editor's resolve.
std::shared_ptr<const editor::Theme> editorTheme(const Scheme& s);

// What the list's construction derives, once per scheme.
Chrome deriveChrome(const Scheme& s);
editor::Theme deriveEditorTheme(const Scheme& s);

}  // namespace tolva::app::theme
