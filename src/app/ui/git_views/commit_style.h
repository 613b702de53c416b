#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/model/theme/scheme.h"
#include "app/services/git/commit_read.h"
#include "editor/syntax/theme.h"
#include "platform/ui/color.h"
#include "platform/ui/theme.h"

// The code style every line row of a commit view shares, worked out once a
// frame from the settings and the colour scheme. UI thread.
namespace tolva::app {
struct Settings;
}

namespace tolva::app::git {

// One styled piece of a line; an unset colour is the theme's text colour.
struct CodeSpan {
    std::string text;
    platform::ui::Color color;
    bool italic = false;
    bool bold = false;

    friend bool operator==(const CodeSpan&, const CodeSpan&) = default;
};

struct CodeStyle {
    std::string font;      // content_font, else "monospace"
    std::string features;  // of the editor font (font_options)
    float size = 13;       // font_size, 13 when not positive
    float line = 20;       // a row's height: (1.5 + paddings / size) × size, rounded
    float digit = 8;       // one digit's width at size − 1
    std::string tab;       // tab_size spaces, at least one
    editor::Theme theme;   // the scheme's, resolved
    platform::ui::Color addLine, addGutter, delLine, delGutter;
    platform::ui::Color empty;  // the missing half of a side-by-side row

    // The width of a line-number column of `f`: the digits of its longer
    // side (at least two) times `digit`, plus 16.
    float gutter(const CommitFile& f) const;
    // The spans of 1-based `line` of `t`: one per token in its style, then
    // the rest unstyled, tabs replaced by `tab`; none outside the text.
    std::vector<CodeSpan> spans(const FileText& t, int64_t line) const;
};

// The style of `settings` and `scheme` in the interface theme `ui`, `digit`
// measured with `width`.
CodeStyle codeStyle(
    const Settings& settings, const theme::Scheme& scheme, const platform::ui::Theme& ui,
    const std::function<float(std::string_view text, std::string_view family, float size)>& width);

}  // namespace tolva::app::git
