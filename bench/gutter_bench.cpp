// One frame's gutter and scroll bars of an editor over a 1,000,000-line Go
// file with 2,001 changes, 20,001 find matches and 2,001 diagnostics against
// the diff base, beside filling the same number of rectangles with the
// painter directly (the floor).

#include <benchmark/benchmark.h>

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "editor/document/buffer.h"
#include "editor/editor.h"
#include "editor/view/paint/gutter.h"
#include "editor/view/paint/overview.h"
#include "platform/ui/display_list.h"

namespace {

using namespace tolva::editor;
namespace ui = tolva::platform::ui;

constexpr int64_t kLines = 1000000;
constexpr int64_t kMarks = 2001, kMatches = 20001;
constexpr float kW = 1200, kH = 900;

const char* const kGo[] = {
    "func (s *Store) Add(key string, delta int64) (int64, error) {",
    "\ts.mu.Lock()",
    "\tdefer s.mu.Unlock()",
    "\ts.items[key] += delta",
    "\treturn s.items[key], nil",
    "}",
    "",
};

class ChangesOfTheBase : public ViewHooks {
public:
    std::vector<tolva::diff::Hunk> list;
    LineChange status(int64_t line) const override {
        return line % 500 == 0 ? LineChange::modified : LineChange::none;
    }
    // The span views list, so growing the list may leave an earlier span dangling.
    std::span<const tolva::diff::Hunk> hunks() const override { return list; }
};

struct Frame {
    std::unique_ptr<Editor> e = std::make_unique<Editor>();
    // Declared before the painter, which draws into it.
    ui::DisplayList list;
    ui::Painter p{list, 1, {}};
    std::vector<int64_t> carets{kLines / 2};

    Frame() {
        std::string text;
        for (int64_t i = 0; i < kLines; ++i) {
            text += kGo[i % std::size(kGo)];
            if (i + 1 < kLines) text += '\n';
        }
        e->init(NewBuffer(text), ui::Theme{}, Options{});
        e->options.diffBase = NewBuffer("");
        auto hooks = std::make_shared<ChangesOfTheBase>();
        for (int64_t i = 0; i < kMarks; ++i)
            hooks->list.push_back({i * 400, i * 400 + 3, i * 400, i * 400 + 2});
        e->hooks = hooks;
        e->find.open = true;
        for (int64_t i = 0; i < kMatches; ++i) {
            // 49 is a multiple of the block's seven lines, so each match starts on a func line and
            // covers its "fun".
            const int64_t at = e->view.text.LineStart(i * 49);
            e->find.matches.push_back({at, at + 3});
        }
        // Severities cycle through the values 0 to 3.
        for (int64_t i = 0; i < kMarks; ++i)
            e->diags.push_back(
                Diagnostic{e->view.text.LineStart(i * 450 + 7), 0, Severity(i % 4), "", ""});
        // The geometry is filled in by hand because paint() calls the paint functions directly,
        // without a layout step.
        e->frame.box = {0, 0, kW, kH};
        e->frame.viewH = kH;
        e->frame.gutterW = 60;
        e->frame.textX = 64;
        e->frame.hbarY = kH - e->barStyle.trackWidth;
        e->options.keepScrollbars = true;
        e->setScroll(e->lineTop(kLines / 2));
        e->sels = {
            Sel{e->view.text.LineStart(kLines / 2), e->view.text.LineStart(kLines / 2), -1, 1}};
    }

    // Clears the list first, so that its op count is that of a single frame. The gutter gets the
    // lines found at the top and bottom of the 900-high view.
    void paint() {
        list.clear();
        p.restart(1, {}, e->frame.box);
        const double top = e->scroll.y;
        const Heights& h = e->lineHeights();
        GutterFrame f{h.lineAt(top), h.lineAt(top + kH), carets, {}, {}};
        paintGutter(*e, p, f, e->frame.box);
        paintScrollbars(*e, p, e->frame.box, [&](Severity s) {
            // Severities other than warning share the error colour.
            return s == Severity::warning ? e->theme.Warning : e->theme.Error;
        });
        e->view.shaped.endFrame();
    }
};

Frame& frame() {
    static Frame f;
    return f;
}

void BM_GutterAndBarsFrame(benchmark::State& state) {
    Frame& f = frame();
    // One frame before timing, so that first-use work is not measured.
    f.paint();
    for (auto _ : state) {
        f.paint();
        benchmark::DoNotOptimize(f.list.ops().size());
    }
    state.counters["ops"] = double(f.list.ops().size());
}
BENCHMARK(BM_GutterAndBarsFrame)->Unit(benchmark::kMicrosecond);

// The floor: as many rectangles as a frame draws, filled directly.
void BM_GutterAndBarsFloor(benchmark::State& state) {
    Frame& f = frame();
    // Painted here too, so that the count is right even when this benchmark runs alone.
    f.paint();
    const size_t n = f.list.ops().size();
    ui::DisplayList list;
    ui::Painter p(list, 1, {});
    const ui::Color c = ui::Color::rgb(0x336699);
    for (auto _ : state) {
        list.clear();
        p.restart(1, {}, {0, 0, kW, kH});
        // The vertical position wraps at the view's height: rectangle 1,000 lands at 100.
        for (size_t i = 0; i < n; ++i)
            p.fill({kW - 10, float(i % 900), 3, 2}, c);
        benchmark::DoNotOptimize(list.ops().size());
    }
    state.counters["ops"] = double(n);
}
BENCHMARK(BM_GutterAndBarsFloor)->Unit(benchmark::kMicrosecond);

}  // namespace
