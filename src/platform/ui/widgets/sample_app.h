#pragma once

#include <string>
#include <vector>

#include "platform/text/text_system.h"
#include "platform/ui/window.h"

namespace tolva::platform::ui::widgets {

// The model of an application-shaped window, for benchmarks and for the
// tests that hold a warm frame to no allocation: a tab bar of 300 tabs, a
// side bar tree of 500 rows, a 60-row list and a status bar, about 5,000
// elements. With `desktop` it also has what a real window adds: 150 window
// shortcuts, a select of 20 options, texts in a font family whose name is
// too long to sit inside a string, and a painter drawing 30 shaped lines in
// colour runs.
struct SampleApp {
    explicit SampleApp(text::TextSystem& text, bool desktop = true);

    text::TextSystem& text;
    bool desktop;
    std::vector<std::string> titles, paths, lines;
    std::vector<std::string> commands, choices;
    std::size_t chosen = 0;
    int commandsRun = 0;
    float sideWidth = 260;
    text::TextStyle codeStyle;
    std::vector<ColorRun> codeRuns;  // one per token of `lines`' code form
    std::vector<std::string> code;
};

// The window's tree for the model.
El buildSampleApp(Context& c, SampleApp& m);

}  // namespace tolva::platform::ui::widgets
