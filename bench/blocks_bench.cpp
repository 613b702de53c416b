// Host blocks in a 100,000-line document with one block every 50 lines: the
// host handing the same list in every frame, placing the blocks in a view,
// and a page of vertical motion over lines that blocks stand in for.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "editor/editor.h"
#include "editor/view/blocks/block_elements.h"
#include "editor/view/blocks/blocks.h"
#include "editor/view/decorations/replacements.h"
#include "platform/ui/element.h"

namespace {

using namespace tolva::editor;

constexpr int64_t kLines = 100000;
constexpr int64_t kEvery = 50;

std::unique_ptr<Editor> editorOfLines() {
    std::string s;
    for (int64_t i = 0; i < kLines; ++i)
        s += "line " + std::to_string(i) + "\n";
    auto e = std::make_unique<Editor>();
    e->view.buf = NewBuffer(std::move(s));
    e->sync();
    e->view.charWidth = 8;
    e->frame.laidW = 1200;
    e->frame.viewH = 1000;
    e->frame.textX = 60;
    e->frame.gutterW = 50;
    return e;
}

std::vector<Block> everyFiftyLines() {
    std::vector<Block> list;
    for (int64_t line = 0; line < kLines; line += kEvery) {
        Block b;
        b.Line = line;
        b.Above = line % 100 == 0;
        b.Height = 30;
        b.Content = [](tolva::platform::ui::Context&, tolva::platform::ui::El, const Block&) {};
        list.push_back(b);
    }
    return list;
}

void BM_SetSameBlocksEachFrame(benchmark::State& state) {
    auto e = editorOfLines();
    const std::vector<Block> list = everyFiftyLines();
    setBlocks(*e, list);
    for (auto _ : state) {
        setBlocks(*e, list);
        benchmark::DoNotOptimize(e->lineHeights().top(kLines));
    }
    state.counters["blocks"] = double(list.size());
}
BENCHMARK(BM_SetSameBlocksEachFrame)->Unit(benchmark::kMicrosecond);

void BM_PlaceBlocksInView(benchmark::State& state) {
    auto e = editorOfLines();
    setBlocks(*e, everyFiftyLines());
    const double height = e->lineHeights().top(kLines);
    PlacedList list;
    double y = 0;
    for (auto _ : state) {
        list.clear();
        y = y + 7919 < height ? y + 7919 : 0;
        placeBlocks(*e, list, y, y + e->frame.viewH);
        benchmark::DoNotOptimize(list.data());
    }
}
BENCHMARK(BM_PlaceBlocksInView)->Unit(benchmark::kMicrosecond);

// Every block stands in for the 10 lines after its own: a page down from the
// top passes a stand-in every few rows.
void BM_PageDownOverStandIns(benchmark::State& state) {
    auto e = editorOfLines();
    std::vector<Replacement> repls;
    for (int64_t line = 0; line + 20 < kLines; line += kEvery) {
        Replacement r;
        r.Start = e->view.text.LineStart(line + 1);
        r.End = e->view.text.LineStart(line + 11);
        repls.push_back(r);
    }
    setReplacements(*e, repls);
    std::vector<Block> list = everyFiftyLines();
    for (Block& b : list)
        b.Line += 2;
    setBlocks(*e, list);
    for (auto _ : state)
        benchmark::DoNotOptimize(e->verticalMove(0, 1000, -1));
}
BENCHMARK(BM_PageDownOverStandIns)->Unit(benchmark::kMicrosecond);

}  // namespace
