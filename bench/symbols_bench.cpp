#include <benchmark/benchmark.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "app/services/completion/lex_cache.h"
#include "app/services/completion/word_list.h"
#include "app/services/symbols/scanner.h"
#include "editor/document/changelog.h"
#include "editor/syntax/languages.h"
#include "go_source.h"
#include "rope/tree.h"

// The line-state cache after a one-line edit near the top of a 200,000-line
// C file, asked at line 150,000, beside a full propagation from line 0; the
// word scan of 4 MiB beside a byte-table pass that only counts words; the
// symbol scan of a 50,000-line Go file beside its tokenization alone.
namespace {

using namespace tolva;

const editor::Language& language(std::string_view name) {
    return *editor::LanguageNamed(name);
}

editor::Snapshot snapOf(const std::string& s, uint64_t version) {
    return editor::Snapshot(rope::Text(rope::Build(s)), version, {}, nullptr);
}

// 200,000 lines of C with a block comment every 40 lines.
std::string cSource(int lines) {
    constexpr std::array<std::string_view, 8> block = {
        "/* Grows the buffer",
        "   to hold n more bytes. */",
        "static int grow(struct buf *b) {",
        "    if (b->len > b->cap) return 0; // full",
        "    b->cap = b->cap * 2;",
        "    return puts(\"grown /* not a comment */\");",
        "}",
        ""};
    std::string s;
    for (int i = 0; i < lines; ++i) {
        s += block[std::size_t(i % 40 < 8 ? i % 40 : 7)];
        if (i + 1 < lines) s += '\n';
    }
    return s;
}

struct StateFixture {
    const editor::Language& c = language("C");
    editor::Snapshot before;
    editor::Snapshot after;

    StateFixture() {
        const rope::Text text(rope::Build(cSource(200'000)));
        before = editor::Snapshot(text, 1, {}, nullptr);
        // Edited as a buffer edits: the untouched pieces are shared.
        after = editor::Snapshot(
            text.Replace(text.LineStart(12), text.LineStart(12), "int added;\n"), 2, {}, nullptr);
    }
};

const StateFixture& stateFixture() {
    static const StateFixture f;
    return f;
}

void BM_StateAtAfterOneLineEdit(benchmark::State& state) {
    const StateFixture& f = stateFixture();
    app::completion::LexCache cache;
    app::completion::stateAt(&cache, f.before, f.c, 150'000);
    bool edited = false;
    for (auto _ : state) {
        edited = !edited;
        // Each round edits the text the cache holds: the line is added, then
        // taken out again.
        benchmark::DoNotOptimize(
            app::completion::stateAt(&cache, edited ? f.after : f.before, f.c, 150'000));
    }
}
BENCHMARK(BM_StateAtAfterOneLineEdit)->Unit(benchmark::kMicrosecond);

void BM_StateAtFullPropagation(benchmark::State& state) {
    const StateFixture& f = stateFixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(app::completion::stateAt(nullptr, f.before, f.c, 150'000));
}
BENCHMARK(BM_StateAtFullPropagation)->Unit(benchmark::kMillisecond);

const editor::Snapshot& fourMiB() {
    static const editor::Snapshot snap = [] {
        std::string s = bench::goSource(200'000);
        s.resize(std::size_t(app::completion::kMaxWordText));
        return snapOf(s, 1);
    }();
    return snap;
}

void BM_ScanWords4MiB(benchmark::State& state) {
    const editor::Snapshot& snap = fourMiB();
    for (auto _ : state)
        benchmark::DoNotOptimize(app::completion::scanWords(snap, "").words().size());
    state.SetBytesProcessed(int64_t(state.iterations()) * snap.Len());
}
BENCHMARK(BM_ScanWords4MiB)->Unit(benchmark::kMillisecond);

// The floor: word starts counted with the same byte table, nothing recorded.
void BM_CountWordsByteTable4MiB(benchmark::State& state) {
    const editor::Snapshot& snap = fourMiB();
    const std::array<bool, 256> table = app::completion::makeASCIIWordTable("");
    for (auto _ : state) {
        int64_t words = 0;
        bool in = false;
        snap.Chunks(0, snap.Len(), [&](std::string_view c) {
            for (const char ch : c) {
                const bool w = table[static_cast<unsigned char>(ch)];
                words += w && !in;
                in = w;
            }
            return true;
        });
        benchmark::DoNotOptimize(words);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * snap.Len());
}
BENCHMARK(BM_CountWordsByteTable4MiB)->Unit(benchmark::kMillisecond);

// 50,000 lines of Go with type and const groups among the functions.
const rope::Text& goFile() {
    static const rope::Text text = [] {
        const std::string groups =
            "\ntype (\n\tKey string\n\tPair struct {\n\t\tK Key\n\t\tV int\n\t}\n)\n"
            "const (\n\tA, B = iota, 1\n\t_ = 2\n\tC\n)\n";
        std::string s;
        const std::string& body = bench::goSource(46'000);
        std::size_t at = 0;
        while (at < body.size()) {
            const std::size_t next = std::min(body.size(), body.find("\nfunc", at + 1));
            s.append(body, at, next - at);
            s += groups;
            at = next;
            if (next == std::string::npos) break;
        }
        return rope::Text(rope::Build(s));
    }();
    return text;
}

void BM_Symbols50kGo(benchmark::State& state) {
    const rope::Text& t = goFile();
    const editor::Language& go = language("Go");
    for (auto _ : state)
        benchmark::DoNotOptimize(app::symbols::symbols(&go, t).size());
    state.counters["lines"] = double(t.LineCount());
}
BENCHMARK(BM_Symbols50kGo)->Unit(benchmark::kMillisecond);

void BM_Tokenize50kGo(benchmark::State& state) {
    const rope::Text& t = goFile();
    const editor::Tokenizer& tok = *language("Go").Tokenizer;
    std::vector<editor::Token> toks;
    for (auto _ : state) {
        uint64_t s = 0;
        t.EachLine(0, t.LineCount(), [&](int64_t, int64_t, std::string_view line) {
            toks.clear();
            s = tok.Tokenize(line, s, toks);
            return true;
        });
        benchmark::DoNotOptimize(s);
    }
    state.counters["lines"] = double(t.LineCount());
}
BENCHMARK(BM_Tokenize50kGo)->Unit(benchmark::kMillisecond);

}  // namespace
