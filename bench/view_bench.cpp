// The editor's line view over the 1,000,000-line Go file of the highlighter's
// suite, as a 1920 × 1080 window shows it: 54 rows of DejaVu Sans Mono at
// 13 px, soft wrap at 1,800 px. A keystroke in view (catching up, laying out
// and shaping the visible lines, the caret's geometry) beside shaping the same
// text once through HarfBuzz; a resize (the first frame, and measuring every
// line) beside a memchr scan for line breaks; one 10 MB line, wrap off and on,
// beside a memchr scan of it. The frame budgets are not spent: measuring
// runs with a zero budget, which still finishes the window around the anchor.

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "editor/editor.h"
#include "editor/view/measure/line_view.h"
#include "editor/view/measure/measure_wraps.h"
#include "editor/view/measure/rows.h"
#include "go_source.h"
#include "platform/text/harfbuzz_text_system.h"

namespace {

using namespace tolva;
using namespace tolva::editor;
namespace text = tolva::platform::text;

constexpr int64_t kLines = 1000000;
constexpr int64_t kRows = 54;
constexpr float kWrapWidth = 1800;
constexpr float kScreenWidth = 1920;

void editElsewhere(Buffer& b, std::vector<Edit> batch) {
    Buffer::Locked l(b);
    b.editEnds(l, batch, {}, EditKind::none, nullptr, {});
}

// The Go file with its line comments in Chinese.
const std::string& cjkSource() {
    static const std::string s = [] {
        std::string out = bench::goSource(kLines);
        const std::string from = "// Add adds delta to the value kept under key.";
        const std::string to = "// 把增量加到键下保存的值上，出错时返回错误。";
        std::string done;
        done.reserve(out.size() + out.size() / 8);
        size_t at = 0;
        for (size_t hit; (hit = out.find(from, at)) != std::string::npos; at = hit + from.size())
            done.append(out, at, hit - at).append(to);
        done.append(out, at);
        return done;
    }();
    return s;
}

// An editor on HarfBuzz with DejaVu Sans Mono, laid out on real rows.
struct View {
    View(const std::string& s, bool wrap) {
        setTextSystem(e->view, &sys);
        Options o;
        o.font.family = "DejaVu Sans Mono";
        o.font.size = 13;
        e->init(NewBuffer(s), {}, o);
        setWrap(e->view, wrap, kWrapWidth);
    }

    LineView& lines() { return *lineViewOf(e->view); }

    // One frame from line `first`: the window around it measured, each
    // visible row's pieces within [x, x + screen width) shaped as painting
    // does, a caret's box, the end of the frame.
    void frame(int64_t first, float x = 0) {
        measureWraps(e->view, first, Clock::Duration::zero(), clock);
        int64_t rows = 0;
        for (int64_t i = first; rows < kRows && i < e->view.text.LineCount(); i++) {
            LineLayout& l = lines().line(i);
            for (RowLayout& r : l.rows) {
                for (RowPiece& p : r.pieces) {
                    if (p.x + p.width < x) continue;
                    if (p.x > x + kScreenWidth) break;
                    benchmark::DoNotOptimize(piece(e->view, l, p));
                }
                if (++rows == kRows) break;
            }
        }
        benchmark::DoNotOptimize(
            e->view.layout->caretRect(e->view.text, e->view.text.LineStart(first)));
        endFrame(e->view);
    }

    text::HarfBuzzTextSystem sys;
    ManualClock clock;
    std::unique_ptr<Editor> e = std::make_unique<Editor>();
};

void BM_ViewKeystroke(benchmark::State& state) {
    View v(bench::goSource(kLines), true);
    const int64_t first = kLines / 2;
    const int64_t at = v.e->view.text.LineStart(first + 3) + 2;
    v.frame(first);
    bool typed = false;
    for (auto _ : state) {
        editElsewhere(*v.e->view.buf, {typed ? Edit{at, at + 1, ""} : Edit{at, at, "x"}});
        typed = !typed;
        v.e->sync();
        v.frame(first);
    }
}
BENCHMARK(BM_ViewKeystroke)->Unit(benchmark::kMicrosecond);

// The visible lines' text shaped once, uncached, as one call per line.
void BM_ShapeVisibleOnce(benchmark::State& state) {
    View v(bench::goSource(kLines), true);
    std::vector<std::string> shown;
    for (int64_t i = kLines / 2; i < kLines / 2 + kRows; i++)
        shown.push_back(v.lines().line(i).disp);
    for (auto _ : state) {
        for (const std::string& s : shown)
            benchmark::DoNotOptimize(v.sys.shapeUncached(s, v.e->view.style));
    }
}
BENCHMARK(BM_ShapeVisibleOnce)->Unit(benchmark::kMicrosecond);

const std::string& sourceOf(int64_t cjk) {
    return cjk ? cjkSource() : bench::goSource(kLines);
}

// A new wrap width and the first frame at the middle of the file.
void BM_ViewResizeFirstFrame(benchmark::State& state) {
    View v(sourceOf(state.range(0)), true);
    bool wide = false;
    for (auto _ : state) {
        setWrap(v.e->view, true, wide ? kWrapWidth : kWrapWidth - 200);
        wide = !wide;
        v.frame(kLines / 2);
    }
}
BENCHMARK(BM_ViewResizeFirstFrame)->ArgName("cjk")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A new wrap width and every line's rows counted.
void BM_ViewResizeMeasureAll(benchmark::State& state) {
    View v(sourceOf(state.range(0)), true);
    bool wide = false;
    for (auto _ : state) {
        setWrap(v.e->view, true, wide ? kWrapWidth : kWrapWidth - 200);
        wide = !wide;
        benchmark::DoNotOptimize(
            measureWraps(v.e->view, 0, std::chrono::hours(1), Clock::system()));
    }
    state.SetBytesProcessed(state.iterations() *
                            static_cast<int64_t>(sourceOf(state.range(0)).size()));
    state.counters["bytes_per_line"] = static_cast<double>(WrapRows::kBytesPerLine);
}
BENCHMARK(BM_ViewResizeMeasureAll)->ArgName("cjk")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

int64_t newlines(const std::string& s) {
    int64_t n = 0;
    const char* p = s.data();
    const char* end = p + s.size();
    while ((p = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p))))) {
        n++;
        p++;
    }
    return n;
}

void BM_MemchrNewlines(benchmark::State& state) {
    const std::string& s = sourceOf(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(newlines(s));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(s.size()));
}
BENCHMARK(BM_MemchrNewlines)->ArgName("cjk")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

const std::string& longLine() {
    static const std::string s = [] {
        std::string out;
        const std::string word = "value = compute(key, delta); ";
        while (out.size() < 10 * 1024 * 1024)
            out += word;
        return out;
    }();
    return s;
}

// The first frame of a file of one 10 MB line, laid out from nothing.
void BM_LongLineFirstFrame(benchmark::State& state) {
    View v(longLine(), state.range(0) != 0);
    for (auto _ : state) {
        dropLayouts(v.e->view);
        v.e->view.shaped.clear();
        v.frame(0);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(longLine().size()));
}
BENCHMARK(BM_LongLineFirstFrame)->ArgName("wrap")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A screen of horizontal scroll along the unwrapped 10 MB line.
void BM_LongLineScroll(benchmark::State& state) {
    View v(longLine(), false);
    float x = 0;
    v.frame(0, x);
    for (auto _ : state) {
        x += kScreenWidth;
        if (x > v.lines().line(0).width - kScreenWidth) x = 0;
        v.frame(0, x);
    }
}
BENCHMARK(BM_LongLineScroll)->Unit(benchmark::kMicrosecond);

void BM_MemchrLongLine(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(newlines(longLine()));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(longLine().size()));
}
BENCHMARK(BM_MemchrLongLine)->Unit(benchmark::kMillisecond);

}  // namespace
