// The rope against std::string and libstdc++'s crope on the same 100 MB inputs.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <ext/rope>
#include <random>
#include <string>
#include <vector>

#include "base/utf8.h"
#include "editor/document/line_ends.h"
#include "rope/splice.h"
#include "rope/text.h"

namespace {

using tolva::rope::Text;

// Times a rope-backed Text against flat strings and crope at building, editing, finding positions,
// visiting lines and handling line endings. The inputs are built once, on first call, and kept for
// the whole process, and the rope, the crope and the CRLF text all derive from source().
// Benchmarks that edit work on a copy or tree of their own, so the shared inputs stay as built for
// the ones that follow. Throughput is set after each timing loop, from the iterations it ran.
constexpr size_t kSize = 100 << 20;

// Source-like lines of 0 to 99 bytes, mostly ASCII with some multi-byte runes.
const std::string& source() {
    static const std::string s = [] {
        // The fixed seed and plain modulo give the same text on every run; the standard library's
        // distributions may differ between implementations.
        std::mt19937 rng(42);
        std::string out;
        // The last line starts below kSize and runs to its end, so the text overshoots a little;
        // the slack takes the usual overshoot without another allocation.
        out.reserve(kSize + 128);
        while (out.size() < kSize) {
            // The length counts runes, not bytes, so a line with multi-byte runes takes more bytes
            // than this. Zero gives an empty line.
            size_t len = rng() % 100;
            for (size_t i = 0; i < len; ++i) {
                // One rune in 64 takes two bytes and one in 64 takes four, which makes 68 bytes
                // per 64 runes on average.
                uint32_t r = rng() % 64;
                if (r == 0) {
                    out += "\xc3\xa9";
                } else if (r == 1) {
                    // Four bytes here are two UTF-16 units, so byte offsets and UTF-16 offsets
                    // drift apart along the text and the UTF-16 lookups have something to convert.
                    out += "\xf0\x9f\x98\x80";
                } else {
                    out += static_cast<char>('a' + r % 26);
                }
            }
            out += '\n';
        }
        return out;
    }();
    return s;
}

const Text& sourceText() {
    static const Text t(tolva::rope::Build(source()));
    return t;
}

const __gnu_cxx::crope& sourceCrope() {
    // Built from a pointer and a length, so the size is not found by scanning for a terminator.
    static const __gnu_cxx::crope r(source().data(), source().size());
    return r;
}

const std::string& sourceCRLF() {
    static const std::string s = [] {
        std::string out;
        // A line averages 49.5 runes of about 1.06 bytes plus its newline, near 54 bytes, so a
        // fortieth of the size leaves ample room for one carriage return per line.
        out.reserve(source().size() + source().size() / 40);
        for (char c : source()) {
            // The source holds no carriage returns of its own, so every line end becomes exactly
            // one CRLF pair.
            if (c == '\n') out += '\r';
            out += c;
        }
        return out;
    }();
    return s;
}

// Offsets that every peer sees in the same order.
class Offsets {
public:
    explicit Offsets(int64_t limit) : limit_(limit) {}
    // Gives a value from 0 to limit_ - 1. The limit must be above zero, as the modulo divides by
    // it.
    int64_t next() { return static_cast<int64_t>(rng_() % static_cast<uint64_t>(limit_)); }

private:
    // Each object starts again from this seed, so peers given the same limit draw the same values.
    std::mt19937_64 rng_{7};
    int64_t limit_;
};

// Copies what is written into memory reserved once, as a file's page cache takes
// it, so every writer hands over every byte.
class MemorySink final : public tolva::ByteSink {
public:
    // The vector zeroes its bytes here, so the memory has been touched before any timed write.
    explicit MemorySink(size_t capacity) : bytes_(capacity) {}
    // Only the position goes back; the memory stays, and the next round overwrites it without
    // allocating.
    void rewind() { used_ = 0; }
    tolva::WriteResult write(std::string_view bytes) override {
        // used_ never passes the capacity, so the subtraction cannot wrap. With 10 bytes of room
        // and 8 used, a write of 5 copies 2 and returns 2 with the error.
        const size_t n = std::min(bytes.size(), bytes_.size() - used_);
        std::memcpy(bytes_.data() + used_, bytes.data(), n);
        used_ += n;
        if (n < bytes.size()) return {static_cast<int64_t>(n), tolva::Error{"sink full"}};
        return {static_cast<int64_t>(n), std::nullopt};
    }

private:
    std::vector<char> bytes_;
    size_t used_ = 0;
};

void setBytes(benchmark::State& state, size_t perIteration) {
    // Must run after the timing loop, since it multiplies by the iterations done so far.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * perIteration));
}

// Build from 100 MB.

void Rope_Build_Text(benchmark::State& state) {
    const std::string& s = source();
    // A first build faults the allocator's pages in; the loop measures building.
    benchmark::DoNotOptimize(Text(tolva::rope::Build(s)));
    for (auto _ : state)
        benchmark::DoNotOptimize(Text(tolva::rope::Build(s)));
    setBytes(state, s.size());
}

void Rope_Build_StdString(benchmark::State& state) {
    const std::string& s = source();
    for (auto _ : state) {
        // One allocation and one flat copy, the least that any build from these bytes can cost.
        // Freeing the copy falls inside the iteration too.
        std::string copy(s);
        benchmark::DoNotOptimize(copy.data());
    }
    setBytes(state, s.size());
}

// crope keeps a text built from one string as one flat leaf until it is edited.
void Rope_Build_Crope(benchmark::State& state) {
    const std::string& s = source();
    for (auto _ : state) {
        __gnu_cxx::crope r(s.data(), s.size());
        benchmark::DoNotOptimize(r.size());
    }
    setBytes(state, s.size());
    state.SetLabel("one flat leaf");
}

// One insert and one delete of a byte at random offsets per iteration.

void Rope_Edit_Text(benchmark::State& state) {
    Text t = sourceText();
    // The limit is taken once and stays valid: each iteration inserts one byte and then deletes
    // one, so the length is back where it began before the next draw.
    Offsets at(t.Len());
    for (auto _ : state) {
        int64_t i = at.next();
        t = t.Replace(i, i, "x");
        int64_t d = at.next();
        t = t.Replace(d, d + 1, "");
    }
    state.SetItemsProcessed(state.iterations() * 2);
}

void Rope_Edit_StdString(benchmark::State& state) {
    std::string s = source();
    Offsets at(static_cast<int64_t>(s.size()));
    for (auto _ : state) {
        // A flat string moves everything after the offset, about half the text on average, for the
        // insert and again for the erase.
        s.insert(static_cast<size_t>(at.next()), 1, 'x');
        s.erase(static_cast<size_t>(at.next()), 1);
    }
    benchmark::DoNotOptimize(s.data());
    state.SetItemsProcessed(state.iterations() * 2);
}

void Rope_Edit_Crope(benchmark::State& state) {
    __gnu_cxx::crope r = sourceCrope();
    Offsets at(static_cast<int64_t>(r.size()));
    for (auto _ : state) {
        r.insert(static_cast<size_t>(at.next()), 'x');
        r.erase(static_cast<size_t>(at.next()), 1);
    }
    benchmark::DoNotOptimize(r.size());
    state.SetItemsProcessed(state.iterations() * 2);
}

// Where each splice starts: its leaf and byte, as the one caller tells them.
void locate(const tolva::rope::Node* root, std::vector<tolva::rope::Splice>& splices) {
    // Walks the leaves from left to right with an explicit stack, moving through the splices in
    // step, so one pass serves them all. The splices must be sorted by Start. The walk stops once
    // the last has its leaf.
    std::vector<const tolva::rope::Node*> stack{root};
    auto next = splices.begin();
    // The offset in the whole text of the current leaf's first byte.
    int64_t start = 0;
    while (!stack.empty() && next != splices.end()) {
        const tolva::rope::Node* n = stack.back();
        stack.pop_back();
        if (!n->isLeaf()) {
            // Right goes on first so that left comes off first, which keeps the leaves in text
            // order.
            stack.push_back(n->right());
            stack.push_back(n->left());
            continue;
        }
        std::string_view t = n->text();
        // With leaves of 5 and 7 bytes and splices at 3 and 9, the first leaf takes 3 and stops at
        // 9; then start is 5 and the second takes 9 at its byte 4. A splice at 5 goes to the
        // second leaf, at byte 0.
        for (; next != splices.end() && next->Start - start < static_cast<int64_t>(t.size());
             ++next) {
            next->Leaf = n;
            next->At = t.data() + (next->Start - start);
        }
        start += static_cast<int64_t>(t.size());
    }
}

// 100,000 sorted splices at random places applied in one walk, as undoing a
// long step applies them, their texts one after another in one string. Each
// puts back the rune it replaces, so every round edits the same text, in place.
void Rope_Splice_Text(benchmark::State& state) {
    // The splices' texts are views into the string beside them, so that string must outlive them
    // and stay unchanged once they are set.
    struct Round {
        std::string texts;
        std::vector<tolva::rope::Splice> splices;
    };
    std::string_view s = source();
    // A tree of its own rather than the shared one from sourceText(), because the splices change
    // it.
    tolva::rope::NodeRef root = tolva::rope::Build(s);
    Offsets at(static_cast<int64_t>(s.size()));
    std::vector<Round> rounds(4);
    for (Round& r : rounds) {
        std::vector<size_t> starts(100000);
        for (size_t& x : starts) {
            // A draw inside a rune steps back to its first byte: in a rune at bytes 10 to 13, a
            // draw of 12 becomes 10. The text begins with a whole rune, so the loop ends at 0 at
            // the latest.
            x = static_cast<size_t>(at.next());
            while (!tolva::utf8::isRuneStart(static_cast<unsigned char>(s[x])))
                --x;
        }
        std::sort(starts.begin(), starts.end());
        // Two draws can land on one rune. Dropping repeats leaves splices that cover separate
        // runes and so never overlap.
        starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
        for (size_t x : starts) {
            auto size = static_cast<size_t>(tolva::utf8::decode(s.substr(x)).size);
            auto start = static_cast<int64_t>(x);
            // The text stays empty for now, since appending may move the string and leave earlier
            // views dangling.
            r.splices.push_back({start, start + static_cast<int64_t>(size), {}});
            r.texts.append(s.substr(x, size));
        }
        // The texts once the string no longer grows.
        size_t used = 0;
        // Cuts the string in the order it was filled: sizes 1, 4 and 1 give views at 0, 1 and 5.
        for (tolva::rope::Splice& x : r.splices) {
            auto size = static_cast<size_t>(x.End - x.Start);
            x.Text = std::string_view(r.texts).substr(used, size);
            used += size;
        }
    }
    // Finding each splice's leaf is part of applying them, so it is timed too.
    size_t round = 0;
    for (auto _ : state) {
        std::vector<tolva::rope::Splice>& splices = rounds[round++ % rounds.size()].splices;
        // Leaf and At point into the tree as it is now, so they are found anew before every
        // splice.
        locate(root.get(), splices);
        root = tolva::rope::SpliceInPlace(std::move(root), splices);
    }
    benchmark::DoNotOptimize(root.get());
    state.SetItemsProcessed(state.iterations() * 100000);
}

// Position lookups at random places. A flat string has no index, so it scans.

void Rope_LineStart_Text(benchmark::State& state) {
    const Text& t = sourceText();
    Offsets line(t.LineCount());
    for (auto _ : state)
        benchmark::DoNotOptimize(t.LineStart(line.next()));
}

void Rope_LineStart_StdString(benchmark::State& state) {
    const std::string& s = source();
    // The added one is the line after the last newline. Line numbers thus run from 0 to the number
    // of newlines, and each search below has a newline to find.
    Offsets line(std::count(s.begin(), s.end(), '\n') + 1);
    for (auto _ : state) {
        int64_t n = line.next();
        size_t pos = 0;
        for (; n > 0 && pos != std::string::npos; --n)
            pos = s.find('\n', pos) + 1;
        benchmark::DoNotOptimize(pos);
    }
}

void Rope_LineOf_Text(benchmark::State& state) {
    const Text& t = sourceText();
    Offsets at(t.Len());
    for (auto _ : state)
        benchmark::DoNotOptimize(t.LineOf(at.next()));
}

void Rope_LineOf_StdString(benchmark::State& state) {
    const std::string& s = source();
    Offsets at(static_cast<int64_t>(s.size()));
    for (auto _ : state)
        benchmark::DoNotOptimize(std::count(s.begin(), s.begin() + at.next(), '\n'));
}

void Rope_UTF16_Text(benchmark::State& state) {
    const Text& t = sourceText();
    Offsets at(t.Len());
    for (auto _ : state)
        benchmark::DoNotOptimize(t.UTF16(at.next()));
}

void Rope_UTF16_StdString(benchmark::State& state) {
    const std::string& s = source();
    Offsets at(static_cast<int64_t>(s.size()));
    for (auto _ : state) {
        // A view, so that only the counting is timed and not a copy of the prefix.
        auto prefix = std::string_view(s).substr(0, static_cast<size_t>(at.next()));
        benchmark::DoNotOptimize(tolva::utf8::count(prefix).units);
    }
}

void Rope_FromUTF16_Text(benchmark::State& state) {
    const Text& t = sourceText();
    // The limit is in UTF-16 units, which are fewer than the bytes in this text, so Len() would
    // draw offsets past the end.
    Offsets at(t.Root()->sum().Units);
    for (auto _ : state)
        benchmark::DoNotOptimize(t.FromUTF16(at.next()));
}

// Visiting every line of 100 MB.

void Rope_EachLine_Text(benchmark::State& state) {
    const Text& t = sourceText();
    for (auto _ : state) {
        int64_t bytes = 0;
        t.EachLine(0, t.LineCount(), [&](int64_t, int64_t, std::string_view line) {
            bytes += static_cast<int64_t>(line.size());
            return true;
        });
        benchmark::DoNotOptimize(bytes);
    }
    setBytes(state, source().size());
}

void Rope_EachLine_StdString(benchmark::State& state) {
    std::string_view s = source();
    for (auto _ : state) {
        int64_t bytes = 0;
        // The bound includes the size so that the empty line after a final newline is visited: for
        // three bytes ending in a newline, pos goes 0, 3, 4.
        for (size_t pos = 0; pos <= s.size();) {
            size_t nl = std::min(s.find('\n', pos), s.size());
            bytes += static_cast<int64_t>(nl - pos);
            pos = nl + 1;
        }
        benchmark::DoNotOptimize(bytes);
    }
    setBytes(state, source().size());
}

void Rope_EachLine_Crope(benchmark::State& state) {
    const __gnu_cxx::crope& r = sourceCrope();
    for (auto _ : state) {
        int64_t lines = 0;
        // Reads one byte at a time through the iterator and counts newlines, rather than handing
        // out lines as the other two do.
        for (auto it = r.begin(); it != r.end(); ++it)
            lines += *it == '\n';
        benchmark::DoNotOptimize(lines);
    }
    setBytes(state, source().size());
    state.SetLabel("one flat leaf, never edited");
}

// Reading and writing line endings.

void Rope_ReadEnds_LF(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        // readEnds is given the string by move, so each iteration needs a fresh copy, made while
        // the clock is stopped.
        std::string in = source();
        state.ResumeTiming();
        benchmark::DoNotOptimize(tolva::editor::readEnds(std::move(in)).text.size());
    }
    setBytes(state, source().size());
}

void Rope_ReadEnds_CRLF(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        std::string in = sourceCRLF();
        state.ResumeTiming();
        benchmark::DoNotOptimize(tolva::editor::readEnds(std::move(in)).text.size());
    }
    setBytes(state, sourceCRLF().size());
}

void writeWith(benchmark::State& state, char code) {
    // Does not depend on code, so both benchmarks share it; convert's result goes into a local and
    // this one stays const.
    static const tolva::editor::EndedText lf = tolva::editor::newLineEnds(source());
    const Text& t = sourceText();
    tolva::editor::LineEnds ends = lf.ends.convert(code);
    // Sized for the longer CRLF form, so the LF form fits as well.
    MemorySink sink(sourceCRLF().size());
    int64_t written = 0;
    for (auto _ : state) {
        sink.rewind();
        written = tolva::editor::writeText(t, ends, sink).bytes;
    }
    // LF must give back the source's size and CRLF one byte more per newline. This checks the last
    // iteration's count, outside the timing.
    if (written !=
        static_cast<int64_t>(code == tolva::editor::kLF ? source().size() : sourceCRLF().size()))
        state.SkipWithError("the writer wrote another number of bytes");
    setBytes(state, static_cast<size_t>(written));
}

// The peer: the flat string handed over in one write.
void Rope_WriteText_StdString(benchmark::State& state) {
    const std::string& s = source();
    MemorySink sink(s.size());
    for (auto _ : state) {
        sink.rewind();
        benchmark::DoNotOptimize(sink.write(s).bytes);
    }
    setBytes(state, s.size());
}

void Rope_WriteText_LF(benchmark::State& state) {
    writeWith(state, tolva::editor::kLF);
}

void Rope_WriteText_CRLF(benchmark::State& state) {
    writeWith(state, tolva::editor::kCRLF);
}

}  // namespace

BENCHMARK(Rope_Build_Text)->Unit(benchmark::kMillisecond);
BENCHMARK(Rope_Build_StdString)->Unit(benchmark::kMillisecond);
BENCHMARK(Rope_Build_Crope)->Unit(benchmark::kMillisecond);
// With no unit given, times print in nanoseconds; the flat string's lookups, which scan, are set
// to microseconds.
BENCHMARK(Rope_Edit_Text);
BENCHMARK(Rope_Edit_StdString);
BENCHMARK(Rope_Edit_Crope);
BENCHMARK(Rope_Splice_Text)->Unit(benchmark::kMillisecond);
BENCHMARK(Rope_LineStart_Text);
BENCHMARK(Rope_LineStart_StdString)->Unit(benchmark::kMicrosecond);
BENCHMARK(Rope_LineOf_Text);
BENCHMARK(Rope_LineOf_StdString)->Unit(benchmark::kMicrosecond);
BENCHMARK(Rope_UTF16_Text);
BENCHMARK(Rope_UTF16_StdString)->Unit(benchmark::kMicrosecond);
BENCHMARK(Rope_FromUTF16_Text);
BENCHMARK(Rope_EachLine_Text)->Unit(benchmark::kMillisecond);
BENCHMARK(Rope_EachLine_StdString)->Unit(benchmark::kMillisecond);
BENCHMARK(Rope_EachLine_Crope)->Unit(benchmark::kMillisecond);
BENCHMARK(Rope_ReadEnds_LF)->Unit(benchmark::kMillisecond);
BENCHMARK(Rope_ReadEnds_CRLF)->Unit(benchmark::kMillisecond);
BENCHMARK(Rope_WriteText_LF)->Unit(benchmark::kMillisecond);
BENCHMARK(Rope_WriteText_StdString)->Unit(benchmark::kMillisecond);
BENCHMARK(Rope_WriteText_CRLF)->Unit(benchmark::kMillisecond);
