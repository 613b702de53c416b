// Bracket queries as the view asks them on every build: the pair around a
// caret in a highlighted 100,000-line Go file, and the worst case of a caret
// whose scans run to the end of their windows.

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "editor/edit/brackets.h"
#include "editor/editor.h"
#include "editor/syntax/languages.h"

namespace {

using namespace tolva::editor;

constexpr int64_t kLines = 100000;

// Ten lines of Go, repeated through the file. The string in the Errorf line holds an unmatched "("
// and the comment after delta * 3 / 2 an unmatched ")", neither of which is code.
const char* const kBlock[] = {
    "// Add adds delta to the value kept under key (or fails).",
    "func (s *Store) Add(key string, delta int64) (int64, error) {",
    "\ts.mu.Lock()",
    "\tif len(key) == 0 || delta < -0x7f {",
    "\t\treturn 0, fmt.Errorf(\"bad key %q: (%d\", key, delta)",
    "\t}",
    "\ts.items[key] += delta * 3 / 2 /* scaled ) */",
    "\treturn s.items[key], nil",
    "}",
    "",
};

std::string source(bool brackets) {
    std::string s;
    for (int64_t i = 0; i < kLines; ++i) {
        s += brackets ? kBlock[i % std::size(kBlock)] : "\tx := y + z // no pairs here";
        // No newline after the last line, so the text has exactly kLines lines and no empty one at
        // the end.
        if (i + 1 < kLines) s += '\n';
    }
    return s;
}

Editor editorOn(bool brackets) {
    Editor e;
    e.view.buf = NewBuffer(source(brackets));
    e.view.buf->SetLanguage(LanguageNamed("Go"));
    e.sync();
    // Highlights the whole file up front; the one-hour limit is there so that time does not cut it
    // short.
    if (Highlighter* hl = takeHighlighter(e)) hl->Highlight(kLines, std::chrono::hours(1));
    return e;
}

void BM_EnclosingBracketsInAFunction(benchmark::State& state) {
    Editor e = editorOn(true);
    const int64_t at = e.view.text.LineStart(kLines / 2 + 7) + 3;
    for (auto _ : state) {
        // Drops the kept answer so that each round searches again.
        e.brackets.valid = false;
        benchmark::DoNotOptimize(enclosingBrackets(e, at));
    }
}
BENCHMARK(BM_EnclosingBracketsInAFunction)->Unit(benchmark::kMicrosecond);

void BM_EnclosingBracketsCached(benchmark::State& state) {
    Editor e = editorOn(true);
    const int64_t at = e.view.text.LineStart(kLines / 2 + 7) + 3;
    // The answer stays valid here, so rounds after the first measure the cached path.
    for (auto _ : state)
        benchmark::DoNotOptimize(enclosingBrackets(e, at));
}
BENCHMARK(BM_EnclosingBracketsCached)->Unit(benchmark::kMicrosecond);

void BM_EnclosingBracketsNoneInWindow(benchmark::State& state) {
    Editor e = editorOn(false);
    // Starting in the middle leaves about 50,000 lines without a bracket on either side of the
    // caret.
    const int64_t at = e.view.text.LineStart(kLines / 2);
    for (auto _ : state) {
        e.brackets.valid = false;
        benchmark::DoNotOptimize(enclosingBrackets(e, at));
    }
}
BENCHMARK(BM_EnclosingBracketsNoneInWindow)->Unit(benchmark::kMicrosecond);

}  // namespace
