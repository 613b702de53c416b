// Checked conversions over 100 MB files: UTF-8 validation beside a memchr scan
// of the same bytes, and the decode of GBK, Shift JIS and UTF-16 LE with its
// byte-exact check (decode, then encode back and compare), and their encode,
// beside one pass of glibc's iconv from that charset to UTF-8.

#include <benchmark/benchmark.h>
#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/encoding/codec.h"

namespace {

namespace enc = tolva::platform::encoding;
using enc::Charset;

// 100 × 1,048,576 = 104,857,600 bytes, measured on the UTF-8 text. The encoded forms differ in
// size.
constexpr size_t kBytes = 100u << 20;

// Source lines with comments in the charset's language, repeated to 100 MB.
std::string text(Charset c) {
    std::string line = "    if (count > limit) { return fail(\"too many\"); }  // ";
    // Each comment must stay within what its charset can represent, because bytesOf() encodes the
    // text without checking the result.
    switch (c) {
        case Charset::gbk:
            line += "超过上限时返回错误，调用者会重试。";
            break;
        case Charset::shiftJis:
            line += "上限を超えたらエラーを返す。ｶﾀｶﾅもある。";
            break;
        default:
            line += "límite superado: 超过上限 — retry";
            break;
    }
    line += "\n";
    std::string out;
    // The loop appends whole lines and can pass kBytes by less than one line, so this reserve
    // covers it without reallocation. No line, and so no multi-byte character, is cut at the end.
    out.reserve(kBytes + line.size());
    while (out.size() < kBytes)
        out += line;
    return out;
}

// The first call builds all three texts, over 300 MB together, and keeps them until exit. Any
// charset other than GBK and Shift JIS gets the mixed-language text.
const std::string& utf8Of(Charset c) {
    static const std::string gbk = text(Charset::gbk);
    static const std::string sjis = text(Charset::shiftJis);
    static const std::string other = text(Charset::utf16le);
    return c == Charset::gbk ? gbk : c == Charset::shiftJis ? sjis : other;
}

// Encoded once for all three charsets on the first call, which callers make before their timed
// loop. The results are dereferenced directly, so a failed encode has no fallback here.
const std::string& bytesOf(Charset c) {
    static const std::string gbk = *enc::encode(Charset::gbk, utf8Of(Charset::gbk));
    static const std::string sjis = *enc::encode(Charset::shiftJis, utf8Of(Charset::shiftJis));
    static const std::string utf16 = *enc::encode(Charset::utf16le, utf8Of(Charset::utf16le));
    return c == Charset::gbk ? gbk : c == Charset::shiftJis ? sjis : utf16;
}

// Source text: one line in eight has a comment with CJK, or every line has.
const std::string& sourceText(bool cjkEveryLine) {
    static const std::string every = text(Charset::utf16le);
    static const std::string some = [] {
        std::string line = "    if (count > limit) { return fail(\"too many\"); }  // limit\n";
        std::string cjk =
            utf8Of(Charset::utf16le).substr(0, utf8Of(Charset::utf16le).find('\n') + 1);
        std::string out;
        out.reserve(kBytes + 8 * line.size());
        while (out.size() < kBytes) {
            // Seven plain lines and then one with CJK make the one in eight.
            for (int i = 0; i < 7; ++i)
                out += line;
            out += cjk;
        }
        return out;
    }();
    return cjkEveryLine ? every : some;
}

void BM_Utf8Validate(benchmark::State& state, bool cjkEveryLine) {
    const std::string& s = sourceText(cjkEveryLine);
    for (auto _ : state)
        benchmark::DoNotOptimize(enc::isUtf8(s));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s.size()));
}

void BM_Utf8MemchrPeer(benchmark::State& state) {
    const std::string& s = sourceText(true);
    // The text has no zero byte, so the search finds nothing and has to read the buffer to its
    // end.
    for (auto _ : state)
        benchmark::DoNotOptimize(std::memchr(s.data(), 0, s.size()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s.size()));
}

void BM_CheckedDecode(benchmark::State& state, Charset c) {
    const std::string& bytes = bytesOf(c);
    for (auto _ : state) {
        auto t = enc::decode(c, bytes);
        // A failed decode is an empty result, and && then skips the comparison, so `t` is
        // dereferenced only when it holds a text.
        benchmark::DoNotOptimize(t && enc::encodesTo(c, *t, bytes));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

// The decode alone, the first half of the checked decode.
void BM_Decode(benchmark::State& state, Charset c) {
    const std::string& bytes = bytesOf(c);
    for (auto _ : state)
        benchmark::DoNotOptimize(enc::decode(c, bytes));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

void BM_Encode(benchmark::State& state, Charset c) {
    const std::string& s = utf8Of(c);
    for (auto _ : state)
        benchmark::DoNotOptimize(enc::encode(c, s));
    // The rate counts the UTF-8 input, while the decode benchmarks count bytes in the charset. For
    // UTF-16 these differ clearly: an ASCII character is one byte here and two there.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s.size()));
}

// `iconv -f from -t UTF-8 file > /dev/null`: one conversion pass through a
// fixed output buffer.
void BM_IconvPeer(benchmark::State& state, Charset c, const char* from) {
    const std::string& bytes = bytesOf(c);
    std::string out(1 << 16, '\0');
    for (auto _ : state) {
        // iconv_open takes the target first and the source second. A new descriptor per iteration
        // starts from the initial conversion state, and its setup is part of the measured time.
        iconv_t cd = iconv_open("UTF-8", from);
        // iconv takes a non-const pointer for its input but only reads through it, so the shared
        // string isn't modified.
        char* in = const_cast<char*>(bytes.data());
        size_t left = bytes.size();
        while (left > 0) {
            // Output starts again at the front of the buffer on each call, overwriting the last 64
            // KiB, while `in` and `left` carry on where iconv stopped.
            char* o = out.data();
            size_t room = out.size();
            // E2BIG only means that the output buffer is full, the normal end of a call here, so
            // the loop goes on. Any other error is reported and ends the conversion.
            if (iconv(cd, &in, &left, &o, &room) == static_cast<size_t>(-1) && errno != E2BIG) {
                state.SkipWithError("iconv failed");
                break;
            }
        }
        iconv_close(cd);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

BENCHMARK_CAPTURE(BM_Utf8Validate, CjkEveryLine, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Utf8Validate, CjkEighthLine, false)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Utf8MemchrPeer)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CheckedDecode, GBK, Charset::gbk)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CheckedDecode, ShiftJIS, Charset::shiftJis)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CheckedDecode, UTF16LE, Charset::utf16le)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Decode, GBK, Charset::gbk)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Decode, ShiftJIS, Charset::shiftJis)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Decode, UTF16LE, Charset::utf16le)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Encode, GBK, Charset::gbk)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Encode, ShiftJIS, Charset::shiftJis)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Encode, UTF16LE, Charset::utf16le)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_IconvPeer, GBK, Charset::gbk, "GBK")->Unit(benchmark::kMillisecond);
// The last argument is iconv's own name for the charset, which needn't match the benchmark's
// label: Shift JIS is opened as CP932.
BENCHMARK_CAPTURE(BM_IconvPeer, ShiftJIS, Charset::shiftJis, "CP932")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_IconvPeer, UTF16LE, Charset::utf16le, "UTF-16LE")
    ->Unit(benchmark::kMillisecond);

}  // namespace
