/*
 * Two costs are compared: the width of one long row against shaping it, and finding 60 shaped rows
 * in the view's cache against finding them in a hash map. Each benchmark builds its own MonoView,
 * so no cached state passes between them. The width and lookup runs do their first work before the
 * loop and time repeats, while the shaping runs call shapeUncached on each iteration. The lookup
 * runs also count allocations through shared globals, which are reset and switched on just before
 * the loop.
 */
#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "base/alloc_testing.h"
#include "editor/editor.h"
#include "editor/view/measure/measure.h"
#include "platform/text/harfbuzz_text_system.h"

namespace {

using tolva::testing::countedAllocations;
using tolva::testing::countingAllocations;
using tolva::testing::kCountsAllocations;
using namespace tolva;
using namespace tolva::editor;
namespace text = tolva::platform::text;

constexpr size_t kRowBytes = 2048;

// A view measuring DejaVu Sans Mono at 13 px through HarfBuzz.
struct MonoView {
    MonoView() {
        setTextSystem(v, &sys);
        text::TextStyle font;
        font.family = "DejaVu Sans Mono";
        setStyle(v, font, 4, 1.5F, 1);
    }

    // Declared before v, so it is destroyed after it and the pointer given to setTextSystem stays
    // valid for as long as v lives.
    text::HarfBuzzTextSystem sys;
    ViewState v;
};

// A row of code of `kRowBytes` bytes; with `cjk`, every line comment is in
// Chinese, about a third of the bytes.
std::string row(bool cjk) {
    const std::string code = "    if (result.size() > limit) { return fail(name); } ";
    const std::string comment = cjk ? "// 名称过长，请重试一次 " : "// the name is too long ";
    std::string out;
    while (out.size() < kRowBytes)
        out += code + comment;
    // Cut at a character start.
    size_t cut = kRowBytes;
    // UTF-8 continuation bytes have 10 as their top bits. If the first byte to be dropped is one,
    // the cut would split a character, so it moves back to that character's first byte. With a
    // three-byte character starting at 2047, cut goes from 2048 to 2047.
    while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80)
        --cut;
    out.resize(cut);
    return out;
}

void widthOfRow(benchmark::State& state, bool cjk) {
    MonoView m;
    const std::string r = row(cjk);
    // One call before the loop keeps any first-use work out of the time.
    benchmark::DoNotOptimize(m.v.widths.width(r));
    for (auto _ : state)
        benchmark::DoNotOptimize(m.v.widths.width(r));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * r.size()));
    // The label is fixed text chosen by cjk; it does not report which path the call took.
    state.SetLabel(cjk ? "summed per character" : "mono: bytes times the advance");
}

void shapeRow(benchmark::State& state, bool cjk) {
    MonoView m;
    const std::string r = row(cjk);
    for (auto _ : state)
        benchmark::DoNotOptimize(m.sys.shapeUncached(r, m.v.style));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * r.size()));
    state.SetLabel("HarfBuzz, uncached");
}

void BM_CharWidthsAsciiRow(benchmark::State& state) {
    widthOfRow(state, false);
}
void BM_CharWidthsCjkRow(benchmark::State& state) {
    widthOfRow(state, true);
}
void BM_CharWidthsShapeAsciiRow(benchmark::State& state) {
    shapeRow(state, false);
}
void BM_CharWidthsShapeCjkRow(benchmark::State& state) {
    shapeRow(state, true);
}
BENCHMARK(BM_CharWidthsAsciiRow);
BENCHMARK(BM_CharWidthsShapeAsciiRow)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CharWidthsCjkRow);
BENCHMARK(BM_CharWidthsShapeCjkRow)->Unit(benchmark::kMicrosecond);

// The 60 rows of a frame: lines of code of about 60 bytes.
std::vector<std::string> frameRows() {
    // The index makes the 60 rows distinct, so each is a key of its own.
    std::vector<std::string> rows;
    for (int i = 0; i < 60; ++i)
        rows.push_back("    value" + std::to_string(i) + " := compute(input[" + std::to_string(i) +
                       "], options) // row " + std::to_string(i));
    return rows;
}

void reportAllocations(benchmark::State& state, long frames) {
    // Without counting support the counter is left out rather than shown as 0. The test on frames
    // avoids a division by zero.
    if (kCountsAllocations)
        state.counters["allocs_per_frame"] =
            frames ? double(countedAllocations) / double(frames) : 0;
}

// A warm frame: every row is found in the last frame's entries and moved up.
void BM_ShapeCacheWarmFrame(benchmark::State& state) {
    MonoView m;
    const std::vector<std::string> rows = frameRows();
    // These frames shape the rows and pass them through endFrame before anything is counted, so
    // the loop starts with a filled cache.
    for (int warm = 0; warm < 3; ++warm) {
        for (const std::string& r : rows)
            m.v.shaped.getSpans(r, {}, m.v.style);
        m.v.shaped.endFrame();
    }
    long frames = 0;
    // Reset after the warm-up, so its allocations are not charged to the timed frames.
    countedAllocations = 0;
    countingAllocations = true;
    for (auto _ : state) {
        for (const std::string& r : rows)
            benchmark::DoNotOptimize(m.v.shaped.getSpans(r, {}, m.v.style).get());
        // Ending the frame is part of each frame's work, so it stays inside the timed loop.
        m.v.shaped.endFrame();
        ++frames;
    }
    // Switched off before the report, whose own allocations would otherwise be counted.
    countingAllocations = false;
    reportAllocations(state, frames);
    state.SetLabel("60 rows, hits moved between generations");
}
BENCHMARK(BM_ShapeCacheWarmFrame);

// The peer: the same keys found in one std::unordered_map of strings.
void BM_ShapeCacheUnorderedMapPeer(benchmark::State& state) {
    MonoView m;
    const std::vector<std::string> rows = frameRows();
    std::unordered_map<std::string, text::LayoutRef> map;
    // Every row is inserted here, so each find in the loop hits and its result can be dereferenced
    // unchecked. The key is the text alone, as one style is used throughout.
    for (const std::string& r : rows)
        map.emplace(r, m.sys.shapeUncached(r, m.v.style));
    long frames = 0;
    countedAllocations = 0;
    countingAllocations = true;
    for (auto _ : state) {
        for (const std::string& r : rows)
            benchmark::DoNotOptimize(map.find(r)->second.get());
        ++frames;
    }
    countingAllocations = false;
    reportAllocations(state, frames);
    state.SetLabel("60 std::unordered_map<std::string, …>::find");
}
BENCHMARK(BM_ShapeCacheUnorderedMapPeer);

}  // namespace
