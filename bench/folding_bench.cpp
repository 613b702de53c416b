// Fold regions of a whole document: a 100,000-line Python file, and a file
// whose indentation climbs and falls one space per line, where every line
// opens a region reaching to its mirror line; and folding below such a file.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "editor/edit/folding.h"
#include "editor/editor.h"
#include "editor/syntax/languages.h"

namespace {

using namespace tolva::editor;

constexpr int64_t kPythonLines = 100000;

const char* const kBlock[] = {
    "class Store:",
    "    \"\"\"Values kept under keys.\"\"\"",
    "",
    "    def __init__(self, items=None):  # (fresh",
    "        self.items = dict(items or {})",
    "        self.calls = [",
    "            1,",
    "            2,",
    "        ]",
    "",
    "    def add(self, key, delta):",
    "        if not key:",
    "            raise ValueError(f\"bad key {key!r}\")",
    "        self.items[key] = self.items.get(key, 0) + delta",
    "        return self.items[key]",
    "",
};

std::string pythonSource() {
    std::string s = "import os\nimport sys\nfrom typing import (\n    Any,\n)\n\n";
    for (int64_t i = 0; i < kPythonLines; ++i) {
        s += kBlock[i % std::size(kBlock)];
        s += '\n';
    }
    return s;
}

// Climbs to `depth` spaces and back, `times` over.
std::string pyramidSource(int depth, int times) {
    std::string s;
    for (int t = 0; t < times; ++t) {
        for (int i = 0; i < depth; ++i)
            s += std::string(static_cast<size_t>(i), ' ') + "x\n";
        for (int i = depth; i > 0; --i)
            s += std::string(static_cast<size_t>(i), ' ') + "y\n";
    }
    return s + "end";
}

std::unique_ptr<Editor> editorOn(std::string text) {
    auto e = std::make_unique<Editor>();
    e->view.buf = NewBuffer(std::move(text));
    e->view.buf->SetLanguage(LanguageNamed("Python"));
    e->sync();
    return e;
}

void runFoldRanges(benchmark::State& state, std::string text) {
    auto e = editorOn(std::move(text));
    size_t regions = 0;
    for (auto _ : state) {
        regions = foldRanges(*e).regions.size();
        benchmark::DoNotOptimize(regions);
    }
    state.counters["regions"] = static_cast<double>(regions);
    state.counters["lines"] = static_cast<double>(e->view.text.LineCount());
}

void BM_FoldRangesPython(benchmark::State& state) {
    runFoldRanges(state, pythonSource());
}
BENCHMARK(BM_FoldRangesPython)->Unit(benchmark::kMillisecond);

void BM_FoldRangesPyramid(benchmark::State& state) {
    runFoldRanges(state, pyramidSource(static_cast<int>(state.range(0)), 2));
}
BENCHMARK(BM_FoldRangesPyramid)->Arg(250)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);

// Folding at the line below a climb of indentation walks up over every line
// of the climb, each opening a region that ends before the caret.
void BM_FoldAtBelowPyramid(benchmark::State& state) {
    auto e = editorOn(pyramidSource(static_cast<int>(state.range(0)), 1));
    const int64_t offset = e->view.text.Len();
    for (auto _ : state) {
        e->folds.clear();
        benchmark::DoNotOptimize(foldAt(*e, offset));
    }
}
BENCHMARK(BM_FoldAtBelowPyramid)->Arg(250)->Arg(500)->Unit(benchmark::kMillisecond);

}  // namespace
