/*
 * Measures shaping an 80-byte line of code through HarfBuzz, and looking up its glyphs in the
 * atlas. The cached runs shape one unchanged line again and again after a first call outside the
 * timing; the uncached runs alter the line before each call, so no earlier result fits. The small
 * benchmark functions only choose the script. Each run makes its own text system, so nothing
 * carries over from one to the next.
 */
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

enum class Script { ascii, cjk, hebrew };

// An editor-like line of 80 bytes; with CJK ten of its characters are ideographs, with
// Hebrew a string of seven letters runs right to left.
std::string editorLine(Script script) {
    std::string line =
        "    if (result.size() > limit) { return fail(\"too long: \" + name); } // chk";
    if (script == Script::cjk) {
        line = "    if (result.size() > limit) { return fail(\"名称过长，请重试\" + name); }";
    } else if (script == Script::hebrew) {
        line = "    if (result.size() > limit) { return fail(\"ארוך מדי\" + name); } // chk";
    }
    // Brings each script to the same 80 bytes. The ASCII line has 75 and gains five spaces; the
    // CJK line has 82 and loses its closing " }", so the cut does not split a multi-byte
    // character.
    line.resize(80, ' ');
    return line;
}

void shapeCached(benchmark::State& state, Script script) {
    HarfBuzzTextSystem sys;
    TextStyle style = editorStyle();
    std::string line = editorLine(script);
    // Shapes the line once before timing, so the loop repeats a request already made.
    sys.shape(line, style);
    for (auto _ : state)
        benchmark::DoNotOptimize(sys.shape(line, style));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * line.size()));
}

void shapeUncached(benchmark::State& state, Script script) {
    HarfBuzzTextSystem sys;
    TextStyle style = editorStyle();
    std::string line = editorLine(script);
    uint64_t n = 0;
    for (auto _ : state) {
        // A different line each time: the last eight bytes count up.
        uint64_t v = n++;
        // Digits are written lowest first, so 123 becomes "32100000", and lines repeat only after
        // 100,000,000 iterations. In all three scripts the last eight bytes are ASCII, so
        // overwriting them leaves the text valid UTF-8.
        for (size_t i = line.size() - 8; i < line.size(); ++i, v /= 10) {
            line[i] = static_cast<char>('0' + v % 10);
        }
        benchmark::DoNotOptimize(sys.shape(line, style));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * line.size()));
}

void BM_ShapeCachedAscii(benchmark::State& state) {
    shapeCached(state, Script::ascii);
}
void BM_ShapeCachedWithCjk(benchmark::State& state) {
    shapeCached(state, Script::cjk);
}
void BM_ShapeUncachedAscii(benchmark::State& state) {
    shapeUncached(state, Script::ascii);
}
void BM_ShapeUncachedWithCjk(benchmark::State& state) {
    shapeUncached(state, Script::cjk);
}
void BM_ShapeUncachedWithHebrew(benchmark::State& state) {
    shapeUncached(state, Script::hebrew);
}
BENCHMARK(BM_ShapeCachedAscii);
BENCHMARK(BM_ShapeCachedWithCjk);
BENCHMARK(BM_ShapeUncachedAscii);
BENCHMARK(BM_ShapeUncachedWithCjk);
BENCHMARK(BM_ShapeUncachedWithHebrew);

void BM_AtlasLookup(benchmark::State& state) {
    HarfBuzzTextSystem sys;
    GlyphAtlas atlas(sys);
    auto layout = sys.shape(editorLine(Script::ascii), editorStyle());
    // A reference into the layout, so `layout` must stay alive through the loop.
    const auto& glyphs = layout->lines()[0].glyphs;
    // Asks for every glyph of the line once before timing. The loop builds its keys from the same
    // values, so it repeats these lookups.
    for (const auto& g : glyphs)
        atlas.find(GlyphKey{g.face, g.id, 13, 1, 0});
    size_t i = 0;
    for (auto _ : state) {
        // Walks the glyphs in a circle; the remainder needs a line with at least one glyph.
        const auto& g = glyphs[i++ % glyphs.size()];
        benchmark::DoNotOptimize(atlas.find(GlyphKey{g.face, g.id, 13, 1, 0}));
    }
}
BENCHMARK(BM_AtlasLookup);

}  // namespace
