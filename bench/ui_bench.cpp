#include <benchmark/benchmark.h>
#include <malloc.h>

#include <string>
#include <vector>

#include "base/clock.h"
#include "platform/text/fake_text_system.h"
#include "platform/text/harfbuzz_text_system.h"
#include "platform/ui/virtual_list.h"
#include "platform/ui/window.h"

namespace {

using namespace tolva;
using namespace tolva::platform::ui;

// A window-sized tree of about 5,000 elements: a tab bar of 300 tabs, a side
// bar tree of 500 rows, a 60-row list and a status bar.
struct Model {
    std::vector<std::string> titles, paths, lines;
    float sideWidth = 260;
    Model() {
        for (int i = 0; i < 300; ++i)
            titles.push_back("file_" + std::to_string(i) + ".cpp");
        for (int i = 0; i < 500; ++i)
            paths.push_back("folder/entry_" + std::to_string(i));
        for (int i = 0; i < 60; ++i)
            lines.push_back("result line " + std::to_string(i));
    }
};

El buildWindow(Context& c, Model& m) {
    const Theme& t = c.theme();
    El tabs = row().key("tabs").height(32).clipHorizontal().background(t.surface);
    for (std::size_t i = 0; i < m.titles.size(); ++i) {
        tabs.child(row()
                       .key(std::uint64_t(1000 + i))
                       .gap(6)
                       .padding(0, 6, 0, 14)
                       .align(Align::Center)
                       .borderRight(1, t.border)
                       .onClick([](int) {})
                       .dragSource("tab", i)
                       .child(box().size(14, 14).radius(3).background(t.accent))
                       .child(text(m.titles[i]).maxLines(1))
                       .child(box().size(6, 6).radius(3).background(t.mutedText))
                       .child(box().size(16, 16).radius(4).onClick([](int) {})));
    }

    ListRows tree;
    tree.count = m.paths.size();
    tree.rowHeight = 22;
    tree.overscan = 22 * 500;  // build every row: the benchmark wants them all
    auto treeRow = [&](std::size_t i) {
        return row()
            .gap(4)
            .padding(0, 8)
            .align(Align::Center)
            .onClick([](int) {})
            .child(box().width(float(i % 5) * 12))
            .child(box().size(16, 16).background(t.accent))
            .child(text(m.paths[i]))
            .child(box().grow());
    };
    tree.build = treeRow;
    El side = column().child(virtualList("tree", tree).grow().minHeight(0));

    El list = column().key("results").gap(0);
    for (std::size_t i = 0; i < m.lines.size(); ++i) {
        list.child(row()
                       .height(20)
                       .padding(0, 8)
                       .gap(8)
                       .align(Align::Center)
                       .child(text(std::to_string(i + 1)).width(40))
                       .child(text(m.lines[i]).grow())
                       .child(box().size(8, 8).radius(4).background(t.danger)));
    }
    El work = column().child(tabs).child(scroll().grow().minHeight(0).child(list));

    El status = row().key("status").height(24).padding(0, 8).gap(12).align(Align::Center);
    for (int i = 0; i < 10; ++i)
        status.child(text(i % 2 ? "Ln 12, Col 4" : "UTF-8")).child(box().width(1).height(12));

    return column()
        .background(t.background)
        .child(splitPixels(Axis::Horizontal, m.sideWidth, side, work).grow().minHeight(0))
        .child(status);
}

std::size_t countNodes(Node* n) {
    std::size_t k = 1;
    for (Node* c = n->first; c; c = c->next)
        k += countNodes(c);
    return k;
}

// Rebuilds, lays out and paints the window each frame, in the theme's font unless
// `family` names one. Its texts come from the shape cache by then, as in a window that
// redraws without new text.
void frames(benchmark::State& state, platform::text::TextSystem& text,
            const char* family = nullptr) {
    ManualClock clock;
    Model m;
    Window w([&](Context& c) { return buildWindow(c, m); }, clock, text);
    if (family) {
        Theme theme = w.theme();
        theme.fontFamily = family;
        w.setTheme(std::move(theme));
    }
    Size size{1920, 1080};
    for (int i = 0; i < 5; ++i) {
        w.rebuild();
        w.frame(size);
    }
    std::size_t before = mallinfo2().uordblks;
    for (auto _ : state) {
        w.rebuild();
        w.frame(size);
        benchmark::DoNotOptimize(w.displayList().ops().data());
    }
    std::size_t after = mallinfo2().uordblks;
    state.counters["elements"] = double(countNodes(w.root()));
    state.counters["draw_ops"] = double(w.displayList().ops().size());
    state.counters["heap_growth_bytes"] = double(after) - double(before);
}

void BM_UiFrame(benchmark::State& state) {
    platform::text::FakeTextSystem text;
    frames(state, text);
    state.SetLabel("fake text system");
}
BENCHMARK(BM_UiFrame)->Unit(benchmark::kMillisecond);

// The same on the machine's fonts: HarfBuzz shapes the DejaVu faces.
void BM_UiFrameHarfBuzz(benchmark::State& state) {
    platform::text::HarfBuzzTextSystem text;
    frames(state, text, "DejaVu Sans");
}
BENCHMARK(BM_UiFrameHarfBuzz)->Unit(benchmark::kMillisecond);

void BM_UiRepaint(benchmark::State& state) {
    platform::text::FakeTextSystem text;
    ManualClock clock;
    Model m;
    Window w([&](Context& c) { return buildWindow(c, m); }, clock, text);
    w.frame({1920, 1080});
    for (auto _ : state) {
        w.frame({1920, 1080});
        benchmark::DoNotOptimize(w.displayList().ops().data());
    }
}
BENCHMARK(BM_UiRepaint)->Unit(benchmark::kMicrosecond);

}  // namespace
