// The incremental highlighter over a 1,000,000-line Go file: a full highlight,
// and one keystroke in the middle followed by highlighting to the last
// visible line, as a frame after typing does. The keystroke is a letter inside
// a function body, which changes no line's start state; an opening "/*", which
// the "/* scaled */" five lines down closes; or an opening backquote, which
// turns every later raw string inside out and so changes the start state of
// nearly every line after it.

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "editor/document/buffer.h"
#include "editor/syntax/highlighter.h"
#include "editor/syntax/languages.h"
#include "go_source.h"

namespace {

using namespace tolva::editor;

constexpr int64_t kLines = 1000000;
constexpr auto kFrame = std::chrono::milliseconds(4);

const std::string& source() {
    return tolva::bench::goSource(kLines);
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

// Types `typed` inside a function body in the middle and takes it out again,
// alternately, each followed by a frame's highlighting.
void keystroke(benchmark::State& state, const std::string& typed) {
    auto b = NewBuffer(source());
    b->SetLanguage(&go());
    b->highlighter()->Highlight(kLines, std::chrono::hours(1));
    int64_t line = kLines / 2 + 2;  // inside a function body
    int64_t at = b->Offset({line, 3});
    const auto end = at + static_cast<int64_t>(typed.size());
    bool in = false;
    for (auto _ : state) {
        if (in) {
            b->Edit(std::vector<Edit>{{at, end, ""}});
        } else {
            b->Edit(std::vector<Edit>{{at, at, typed}});
        }
        in = !in;
        benchmark::DoNotOptimize(b->highlighter()->Highlight(line + 50, kFrame));
    }
}

// The best case: every line keeps its start state.
void BM_KeystrokeInTheMiddle(benchmark::State& state) {
    keystroke(state, "x");
}
BENCHMARK(BM_KeystrokeInTheMiddle)->Unit(benchmark::kMicrosecond);

// A comment opens (and closes again); the lines down to its "*/" change state.
void BM_KeystrokeOpeningComment(benchmark::State& state) {
    keystroke(state, "/*");
}
BENCHMARK(BM_KeystrokeOpeningComment)->Unit(benchmark::kMicrosecond);

// The worst case: a raw string opens (and closes again), so the lines after it
// keep no start state; the frame still highlights only down to the last visible line.
void BM_KeystrokeOpeningRawString(benchmark::State& state) {
    keystroke(state, "`");
}
BENCHMARK(BM_KeystrokeOpeningRawString)->Unit(benchmark::kMicrosecond);

}  // namespace
