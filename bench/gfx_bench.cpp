// Frame time of the GL renderer on a full-HD scene of 5,000 glyphs and 1,000
// rounded boxes, on whatever GL the X display offers (software GL under the
// virtual server scripts/bench starts).
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx/gl_renderer.h"
#include "platform/gfx/gl_tests/offscreen_gl.h"
#include "platform/gfx/quad_batch.h"
#include "platform/text/harfbuzz_text_system.h"
#include "platform/ui/damage.h"

namespace {

using namespace tolva::platform;

double processCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double median(std::vector<double> v) {
    std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(v.size() / 2), v.end());
    return v[v.size() / 2];
}

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// A hidden window's context drawing into an offscreen full-HD framebuffer.
class Offscreen {
public:
    bool open() {
        if (std::getenv("DISPLAY") == nullptr) return false;
        auto gl = gfx::gltest::openHiddenGl("bench", 64, 64);
        if (!gl) return false;
        gl_ = *gl;
        return target_.bind(kWidth, kHeight);
    }
    ~Offscreen() {
        if (gl_.context == nullptr) return;
        target_.release();
        SDL_GL_DeleteContext(gl_.context);
        SDL_DestroyWindow(gl_.window);
    }

private:
    gfx::gltest::HiddenGl gl_;
    gfx::gltest::OffscreenTarget target_;
};

// A code editor's worth of drawing: 1,000 rounded boxes (a grid of chips
// under the text) and 100 lines of 50 characters; `layered` puts it all in a
// translucent group faded at both edges, as a scrolled tab strip is; `panels`
// lays square boxes under it: the editor's background, its gutter, the
// current line and 30 selected lines.
ui::DisplayList editorScene(text::TextSystem& text, bool layered, bool panels) {
    ui::DisplayList list;
    const ui::MaskStop edges[] = {{0, 0}, {0.02f, 1}, {0.98f, 1}, {1, 0}};
    if (layered) list.addLayer(0.9f, {0, 0, float(kWidth), float(kHeight)}, edges);
    if (panels) {
        list.add(ui::DrawRect{{0, 0, float(kWidth), float(kHeight)}, {}, ui::Color::rgb(0x252526)});
        list.add(ui::DrawRect{{0, 0, 48, float(kHeight)}, {}, ui::Color::rgb(0x2d2d30)});
        list.add(ui::DrawRect{{48, 210, float(kWidth) - 48, 21}, {}, ui::Color::rgb(0x2a2d2e)});
        for (int i = 0; i < 30; ++i)
            list.add(
                ui::DrawRect{{48, 252 + float(i) * 21, 600, 21}, {}, ui::Color::rgb(0x264f78)});
    }
    for (int i = 0; i < 1000; ++i) {
        float x = float(i % 40) * 48, y = float(i / 40) * 43;
        list.add(ui::DrawRect{{x + 2, y + 2, 44, 39}, {6, 6, 6, 6}, ui::Color::rgb(0x303848)});
    }
    text::TextStyle style;
    style.family = "monospace";
    style.size = 13;
    // Fifty characters with ink each: no spaces.
    constexpr std::string_view sample = "total+=line.width(x);for(auto&l:lines){sum+=l.w();";
    static_assert(sample.size() == 50);
    for (int i = 0; i < 100; ++i) {
        ui::DrawText& t = list.addText(sample, style.family);
        t.layout = text.shape(sample, style);
        t.origin = {8, 14 + float(i) * 10.5f};
        t.size = 13;
        t.color = ui::Color::rgb(0xe0e0e0);
    }
    if (layered) list.add(ui::PopLayer{});
    return list;
}

// Draws `list` once per iteration and reports the frame's times.
void measureFrames(benchmark::State& state, gfx::GlRenderer& renderer,
                   const ui::DisplayList& list) {
    renderer.draw(list, kWidth, kHeight, ui::Color::rgb(0x1e1e1e));  // glyphs into the atlas
    glFinish();
    // The rasteriser's threads share the machine with whatever else runs: the
    // CPU time of the whole process per frame shows the work, load or not.
    // Submission is the part before the rasteriser's threads take over.
    std::vector<double> frames, work, submitted;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        double cpuStart = processCpuMs();
        renderer.draw(list, kWidth, kHeight, ui::Color::rgb(0x1e1e1e));
        submitted.push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() * 1e3);
        glFinish();
        std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count());
        frames.push_back(took.count() * 1e3);
        work.push_back(processCpuMs() - cpuStart);
    }
    state.counters["median_ms"] = median(frames);
    state.counters["cpu_ms"] = median(work);
    state.counters["submit_ms"] = median(submitted);
    state.counters["draw_calls"] = double(renderer.lastDrawCalls());
}

// Draws the display list `scene` builds on the system's fonts in a hidden GL
// window, as `measureFrames` times it; the list, or none when GL is missing.
template <typename Scene>
std::optional<ui::DisplayList> measureScene(benchmark::State& state, Scene scene) {
    Offscreen gl;
    if (!gl.open()) {
        state.SkipWithError("no X display with GL 3.3: run it through scripts/bench");
        return std::nullopt;
    }
    text::TextSystem& text = text::systemTextSystem();
    text::GlyphAtlas atlas(text, 512, 4096);
    auto renderer = gfx::GlRenderer::create(atlas, nullptr);
    if (!renderer) {
        state.SkipWithError(renderer.error().message.c_str());
        return std::nullopt;
    }
    ui::DisplayList list = scene(text);
    measureFrames(state, **renderer, list);
    return list;
}

void BM_GlFrameFullHd(benchmark::State& state) {
    bool layered = state.range(0) != 0, panels = state.range(1) != 0;
    auto list = measureScene(
        state, [&](text::TextSystem& text) { return editorScene(text, layered, panels); });
    if (!list) return;
    state.counters["glyphs"] = 5000;
    state.counters["boxes"] = 1000;
}
BENCHMARK(BM_GlFrameFullHd)
    ->ArgNames({"layered", "panels"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Iterations(100)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// A caret blink over the editor's frame: every other frame the caret's
// colour flips. Whole: the frame drawn again; limited: only the damage
// between the shown list and the next (found each frame) redrawn into the
// kept image, which is then copied to the window.
void BM_GlCaretBlink(benchmark::State& state) {
    bool limited = state.range(0) != 0;
    Offscreen gl;
    if (!gl.open()) {
        state.SkipWithError("no X display with GL 3.3: run it through scripts/bench");
        return;
    }
    text::TextSystem& text = text::systemTextSystem();
    text::GlyphAtlas atlas(text, 512, 4096);
    auto renderer = gfx::GlRenderer::create(atlas, nullptr);
    if (!renderer) {
        state.SkipWithError(renderer.error().message.c_str());
        return;
    }
    ui::DisplayList lists[2] = {editorScene(text, false, true), {}};
    lists[1] = lists[0];
    lists[0].add(ui::DrawRect{{400, 300, 2, 18}, {}, ui::Color::rgb(0xffffff)});
    lists[1].add(ui::DrawRect{{400, 300, 2, 18}, {}, ui::Color::rgb(0x1e1e1e)});
    const ui::Color bg = ui::Color::rgb(0x1e1e1e);
    const ui::Rect all{0, 0, float(kWidth), float(kHeight)};
    (**renderer).drawDamaged(lists[0], kWidth, kHeight, bg, all);
    glFinish();
    std::vector<double> frames;
    std::size_t shown = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        std::size_t next = 1 - shown;
        if (limited) {
            ui::Rect damage = ui::damageBetween(lists[shown], lists[next]).value_or(all);
            (**renderer).drawDamaged(lists[next], kWidth, kHeight, bg, damage);
        } else {
            (**renderer).draw(lists[next], kWidth, kHeight, bg);
        }
        glFinish();
        shown = next;
        std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count());
        frames.push_back(took.count() * 1e3);
    }
    state.counters["median_ms"] = median(frames);
}
BENCHMARK(BM_GlCaretBlink)
    ->ArgName("limited")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(100)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// An editor's frame of code: 60 lines of 72 characters, each either in the
// colours of its tokens (a run every 7 bytes or so: 600 runs in all) or in
// one colour.
ui::DisplayList codeScene(text::TextSystem& text, bool runs) {
    ui::DisplayList list;
    ui::Painter p(list, 1, {});
    p.restart(1, {}, {0, 0, float(kWidth), float(kHeight)});
    text::TextStyle style;
    style.family = "monospace";
    style.size = 13;
    constexpr std::string_view sample =
        "    if (total.size() > limit) { return compute(items, 42, \"name\"); }  ";
    std::vector<ui::ColorRun> colours;
    const ui::Color palette[] = {ui::Color::rgb(0x569cd6), ui::Color::rgb(0xd4d4d4),
                                 ui::Color::rgb(0xdcdcaa), ui::Color::rgb(0xb5cea8),
                                 ui::Color::rgb(0xce9178)};
    for (std::uint32_t at = 0, i = 0; at < sample.size(); at += 7, ++i)
        colours.push_back({at, palette[i % 5]});
    const ui::ColorRun one[] = {{0, ui::Color::rgb(0xd4d4d4)}};
    for (int i = 0; i < 60; ++i) {
        text::LayoutRef line = text.shape(sample, style);
        ui::Point at{60, 14 + float(i) * 18};
        ui::Font font{"monospace", 13, 0, false};
        if (runs) {
            p.text(at, line, font, colours);
        } else {
            p.text(at, line, font, one);
        }
    }
    return list;
}

void BM_GlCodeFrame(benchmark::State& state) {
    bool runs = state.range(0) != 0;
    auto list = measureScene(state, [&](text::TextSystem& text) { return codeScene(text, runs); });
    if (!list) return;
    std::size_t runCount = 0;
    for (const ui::DrawOp& op : list->ops())
        if (auto* t = std::get_if<ui::DrawText>(&op)) runCount += list->runsOf(*t).size();
    state.counters["runs"] = double(runCount);
}
BENCHMARK(BM_GlCodeFrame)
    ->ArgName("runs")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(100)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The quads of one 100,000-character line, whole or through the 1,920
// pixels of it on screen: the atlas lookups that the visible range saves.
void BM_QuadsLongLine(benchmark::State& state) {
    text::TextSystem& text = text::systemTextSystem();
    text::GlyphAtlas atlas(text, 512, 4096);
    text::TextStyle style;
    style.family = "monospace";
    style.size = 13;
    std::string chars;
    for (int i = 0; i < 100'000; ++i)
        chars += char('a' + i % 26);
    text::LayoutRef line = text.shape(chars, style);
    ui::DisplayList list;
    ui::Painter p(list, 1, {});
    ui::XRange visible = state.range(0) != 0 ? ui::XRange{0, float(kWidth)} : ui::XRange{};
    // Scrolled to the middle of the line.
    p.text({-line->width() / 2, 20}, line, {"monospace", 13, 0, false}, ui::Color::rgb(0xd4d4d4),
           visible);
    gfx::QuadFrame frame;
    gfx::buildQuads(list, kWidth, kHeight, atlas, frame);
    std::uint64_t before = atlas.lookups();
    std::int64_t frames = 0;
    for (auto _ : state) {
        gfx::buildQuads(list, kWidth, kHeight, atlas, frame);
        benchmark::DoNotOptimize(frame.vertices.data());
        ++frames;
    }
    state.counters["atlas_lookups"] = double(atlas.lookups() - before) / double(frames);
    state.counters["quads"] = double(frame.vertices.size() / 4);
}
BENCHMARK(BM_QuadsLongLine)
    ->ArgName("visible_range")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
