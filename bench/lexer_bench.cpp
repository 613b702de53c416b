// Throughput of the generic lexer over large generated sources, beside a plain
// newline scan of the same bytes as the ceiling.

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "editor/syntax/lexer.h"
#include "editor/syntax/lexer_settings.h"

namespace {

using tolva::editor::builtinLexerSettings;
using tolva::editor::Lexer;
using tolva::editor::Token;

// Each sample ends with a newline, so one repeat never runs into the next on the same line. A
// sample must not contain a closing parenthesis directly followed by a double quote, which would
// end the raw literal early.
const char* const kGo = R"(// Package store keeps values by key.
package store

import (
	"fmt"
	"sync"
)

type Store struct {
	mu    sync.Mutex
	items map[string]int64 /* guarded by mu */
}

func (s *Store) Add(key string, delta int64) (int64, error) {
	s.mu.Lock()
	defer s.mu.Unlock()
	if len(key) == 0 || delta < -0x7f {
		return 0, fmt.Errorf("bad key %q: %d", key, delta)
	}
	s.items[key] += delta * 3 / 2
	return s.items[key], nil
}
)";

const char* const kC = R"(#include <stdio.h>
#include "buffer.h"

/* Grows the buffer to hold at least n more bytes. */
static int buffer_reserve(struct buffer *b, size_t n) {
    if (b->len + n <= b->cap) return 0;
    size_t cap = b->cap ? b->cap * 2 : 64;
    while (cap < b->len + n) cap <<= 1;
    char *p = realloc(b->data, cap);
    if (p == NULL) { fprintf(stderr, "out of memory: %zu\n", cap); return -1; }
    b->data = p; b->cap = cap;  // keep the old length
    return 0;
}

int buffer_append(struct buffer *b, const char *s, size_t n) {
    if (buffer_reserve(b, n) != 0) return -1;
    memcpy(b->data + b->len, s, n);
    b->len += n;
    return (int)(n & 0xffu) + 1.5e3 > 0;
}
)";

// Template strings with nested expressions, a regular expression and a division are here together,
// so a slash or a backtick means different things from line to line.
const char* const kJs = R"(// Renders the list of items into the page.
import { html, render } from './lit.js';

export class ItemList extends HTMLElement {
  static observed = ['filter'];
  #items = [];

  async load(url) {
    const res = await fetch(`${url}/items?limit=${this.limit ?? 50}`);
    if (!res.ok) throw new Error(`failed: ${res.status}`);
    this.#items = (await res.json()).filter((x) => /^[a-z]+$/i.test(x.name));
    return this.#items.length / 2;
  }

  render() {
    const rows = this.#items.map((item, i) => html`<li data-i=${i}>${item.name}</li>`);
    render(html`<ul>${rows}</ul>`, this.shadowRoot); /* replace */
    console.log('rendered', rows.length, 0x1f, 3.25e-2);
  }
}
)";

// The prefixed strings, the decorator and the one-line docstring give quoting forms the other
// samples lack.
const char* const kPython = R"(# Summaries of the log files in a folder.
import os
from dataclasses import dataclass


@dataclass
class Summary:
    path: str
    lines: int = 0
    errors: int = 0

    def ratio(self) -> float:
        return self.errors / self.lines if self.lines else 0.0


def summarize(folder, pattern=r"\berror\b"):
    """Counts lines and errors in every .log file."""
    out = []
    for name in sorted(os.listdir(folder)):
        if not name.endswith('.log'):
            continue
        s = Summary(os.path.join(folder, name))
        with open(s.path, encoding="utf-8") as f:
            for line in f:
                s.lines += 1
                s.errors += 'error' in line.lower()
        out.append(s)
    print(f"{len(out)} files, {sum(x.errors for x in out):,} errors")
    return out
)";

// About 8 MB of lines made by repeating a sample.
std::vector<std::string> linesOf(const char* sample) {
    std::vector<std::string> lines;
    size_t bytes = 0;
    // Size is checked only between whole passes, so the result exceeds 8,388,608 bytes by less
    // than one sample. The sample must not be empty: it would add no bytes and the loop would not
    // end.
    while (bytes < (8u << 20)) {
        const char* p = sample;
        while (*p != 0) {
            const char* nl = std::strchr(p, '\n');
            // A last line without a newline runs to the terminator. For "a\n\nb" the lengths are
            // 1, 0 and 1, so the blank line is kept as an empty string.
            size_t len = nl ? static_cast<size_t>(nl - p) : std::strlen(p);
            lines.emplace_back(p, len);
            // The newline is counted though it is not stored, so "a\n\nb" adds 2 + 1 + 2 = 5
            // bytes.
            bytes += len + 1;
            // Steps over the newline when there is one; otherwise p lands on the terminator and
            // the inner loop ends.
            p += len + (nl ? 1 : 0);
        }
    }
    return lines;
}

// Counts one newline per line, as linesOf does, so the lexer's rate covers the same kind of bytes
// as newlineScan's.
size_t totalBytes(const std::vector<std::string>& lines) {
    size_t n = 0;
    for (const auto& l : lines)
        n += l.size() + 1;
    return n;
}

void lexLines(benchmark::State& state, const char* language, const char* sample) {
    // The lexer and the lines are made before the loop, so neither is part of the time.
    const Lexer lx(builtinLexerSettings(language));
    const auto lines = linesOf(sample);
    std::vector<Token> toks;
    toks.reserve(256);
    size_t tokens = 0;
    for (auto _ : state) {
        // Each pass starts again from state 0. Within a pass the state returned for one line goes
        // into the next, so the lines must be lexed in order.
        uint64_t st = 0;
        for (const auto& line : lines) {
            // Clearing keeps the vector's capacity, so its storage is reused from line to line,
            // and the size added below is this line's alone.
            toks.clear();
            st = lx.Tokenize(line, st, toks);
            tokens += toks.size();
        }
        benchmark::DoNotOptimize(st);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * totalBytes(lines)));
    // The tokens of all passes are summed, and kIsRate divides that sum by the measured time.
    state.counters["tokens/s"] =
        benchmark::Counter(static_cast<double>(tokens), benchmark::Counter::kIsRate);
}

void newlineScan(benchmark::State& state) {
    std::string text;
    // Puts back the newlines that linesOf removed, giving memchr one contiguous buffer to scan.
    for (const auto& l : linesOf(kC))
        text += l + "\n";
    for (auto _ : state) {
        size_t count = 0;
        const char* p = text.data();
        const char* end = p + text.size();
        // The length shrinks as p advances. After the final newline p equals end, the length is 0
        // and memchr returns null, which ends the scan.
        while (const void* nl = std::memchr(p, '\n', static_cast<size_t>(end - p))) {
            ++count;
            p = static_cast<const char*>(nl) + 1;
        }
        benchmark::DoNotOptimize(count);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

// The second argument only names the benchmark; the ones after it are passed to lexLines behind
// the state.
BENCHMARK_CAPTURE(lexLines, Go, "Go", kGo)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(lexLines, C, "C", kC)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(lexLines, JavaScript, "JavaScript", kJs)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(lexLines, Python, "Python", kPython)->Unit(benchmark::kMillisecond);
BENCHMARK(newlineScan)->Unit(benchmark::kMillisecond);

}  // namespace
