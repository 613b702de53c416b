// The incremental highlighter over a 1,000,000-line Go file: a full highlight,
// and one keystroke in the middle followed by highlighting to the last
// visible line, as a frame after typing does.

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "editor/document/buffer.h"
#include "editor/syntax/highlighter.h"
#include "editor/syntax/languages.h"

namespace {

using namespace tolva::editor;

constexpr int64_t kLines = 1000000;
constexpr auto kFrame = std::chrono::milliseconds(4);

const char* const kBlock[] = {
    "// Add adds delta to the value kept under key.",
    "func (s *Store) Add(key string, delta int64) (int64, error) {",
    "\ts.mu.Lock()",
    "\tdefer s.mu.Unlock()",
    "\tif len(key) == 0 || delta < -0x7f {",
    "\t\treturn 0, fmt.Errorf(\"bad key %q: %d\", key, delta)",
    "\t}",
    "\ts.items[key] += delta * 3 / 2 /* scaled */",
    "\treturn s.items[key], nil",
    "}",
    "",
    "type Store struct {",
    "\tmu    sync.Mutex",
    "\titems map[string]int64 `json:\"items\"`",
    "}",
    "",
};

const std::string& source() {
    static const std::string text = [] {
        std::string s;
        for (int64_t i = 0; i < kLines; ++i) {
            s += kBlock[i % std::size(kBlock)];
            if (i + 1 < kLines) s += '\n';
        }
        return s;
    }();
    return text;
}

const Language& go() {
    return *LanguageNamed("Go");
}

void BM_FullHighlight(benchmark::State& state) {
    auto b = NewBuffer(source());
    tolva::editor::Snapshot snap = b->Snapshot();
    for (auto _ : state) {
        TokenHighlighter h(*go().Tokenizer, snap);
        benchmark::DoNotOptimize(h.Highlight(kLines, std::chrono::hours(1)));
    }
    state.SetItemsProcessed(state.iterations() * kLines);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(source().size()));
}
BENCHMARK(BM_FullHighlight)->Unit(benchmark::kMillisecond);

void BM_KeystrokeInTheMiddle(benchmark::State& state) {
    auto b = NewBuffer(source());
    b->SetLanguage(&go());
    b->highlighter()->Highlight(kLines, std::chrono::hours(1));
    int64_t line = kLines / 2 + 2;  // inside a function body
    int64_t at = b->Offset({line, 3});
    bool typed = false;
    for (auto _ : state) {
        if (typed) {
            b->Edit(std::vector<Edit>{{at, at + 1, ""}});
        } else {
            b->Edit(std::vector<Edit>{{at, at, "x"}});
        }
        typed = !typed;
        benchmark::DoNotOptimize(b->highlighter()->Highlight(line + 50, kFrame));
    }
}
BENCHMARK(BM_KeystrokeInTheMiddle)->Unit(benchmark::kMicrosecond);

}  // namespace
