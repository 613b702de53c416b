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
#include <string_view>
#include <vector>

#include "platform/gfx/gl_renderer.h"
#include "platform/gfx/gl_tests/offscreen_gl.h"
#include "platform/text/harfbuzz_text_system.h"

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

void BM_GlFrameFullHd(benchmark::State& state) {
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
    ui::DisplayList list = editorScene(text, state.range(0) != 0, state.range(1) != 0);
    (*renderer)->draw(list, kWidth, kHeight, ui::Color::rgb(0x1e1e1e));  // glyphs into the atlas
    glFinish();
    // The rasteriser's threads share the machine with whatever else runs: the
    // CPU time of the whole process per frame shows the work, load or not.
    // Submission is the part before the rasteriser's threads take over.
    std::vector<double> frames, work, submitted;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        double cpuStart = processCpuMs();
        (*renderer)->draw(list, kWidth, kHeight, ui::Color::rgb(0x1e1e1e));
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
    state.counters["draw_calls"] = double((*renderer)->lastDrawCalls());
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

}  // namespace
