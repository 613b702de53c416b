#include <benchmark/benchmark.h>

#include <string>

#include "platform/text/glyph_atlas.h"
#include "platform/text/harfbuzz_text_system.h"

namespace {

using tolva::platform::text::GlyphAtlas;
using tolva::platform::text::GlyphKey;
using tolva::platform::text::HarfBuzzTextSystem;
using tolva::platform::text::TextStyle;

TextStyle editorStyle() {
    TextStyle s;
    s.family = "monospace";
    s.size = 13;
    return s;
}

// An editor-like line of 80 bytes; with `cjk`, ten of its characters are ideographs.
std::string editorLine(bool cjk) {
    std::string line =
        "    if (result.size() > limit) { return fail(\"too long: \" + name); } // chk";
    if (cjk) line = "    if (result.size() > limit) { return fail(\"名称过长，请重试\" + name); }";
    line.resize(80, ' ');
    return line;
}

void shapeCached(benchmark::State& state, bool cjk) {
    HarfBuzzTextSystem sys;
    TextStyle style = editorStyle();
    std::string line = editorLine(cjk);
    sys.shape(line, style);
    for (auto _ : state)
        benchmark::DoNotOptimize(sys.shape(line, style));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * line.size()));
}

void shapeUncached(benchmark::State& state, bool cjk) {
    HarfBuzzTextSystem sys;
    TextStyle style = editorStyle();
    std::string line = editorLine(cjk);
    uint64_t n = 0;
    for (auto _ : state) {
        // A different line each time: the last eight bytes count up.
        uint64_t v = n++;
        for (size_t i = line.size() - 8; i < line.size(); ++i, v /= 10) {
            line[i] = static_cast<char>('0' + v % 10);
        }
        benchmark::DoNotOptimize(sys.shape(line, style));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * line.size()));
}

void BM_ShapeCachedAscii(benchmark::State& state) {
    shapeCached(state, false);
}
void BM_ShapeCachedWithCjk(benchmark::State& state) {
    shapeCached(state, true);
}
void BM_ShapeUncachedAscii(benchmark::State& state) {
    shapeUncached(state, false);
}
void BM_ShapeUncachedWithCjk(benchmark::State& state) {
    shapeUncached(state, true);
}
BENCHMARK(BM_ShapeCachedAscii);
BENCHMARK(BM_ShapeCachedWithCjk);
BENCHMARK(BM_ShapeUncachedAscii);
BENCHMARK(BM_ShapeUncachedWithCjk);

void BM_AtlasLookup(benchmark::State& state) {
    HarfBuzzTextSystem sys;
    GlyphAtlas atlas(sys);
    auto layout = sys.shape(editorLine(false), editorStyle());
    const auto& glyphs = layout->lines()[0].glyphs;
    for (const auto& g : glyphs)
        atlas.find(GlyphKey{g.face, g.id, 13, 1, 0});
    size_t i = 0;
    for (auto _ : state) {
        const auto& g = glyphs[i++ % glyphs.size()];
        benchmark::DoNotOptimize(atlas.find(GlyphKey{g.face, g.id, 13, 1, 0}));
    }
}
BENCHMARK(BM_AtlasLookup);

}  // namespace
