// The rope against a std::string: random replacements, in place and persistent,
// each followed by reads that must agree with the model. A persistent edit
// leaves the text it started from as it was.

#include <algorithm>
#include <string>

#include "fuzz/harness.h"
#include "fuzz/input.h"
#include "rope/text.h"

using tolva::fuzz::Input;
using tolva::rope::Text;

namespace {

int64_t modelLineStart(const std::string& s, int64_t line) {
    size_t at = 0;
    for (int64_t i = 0; i < line; ++i)
        at = s.find('\n', at) + 1;
    return static_cast<int64_t>(at);
}

void check(const Text& t, const std::string& model, Input& in) {
    const auto len = static_cast<int64_t>(model.size());
    TOLVA_FUZZ_CHECK(t.Len() == len);
    TOLVA_FUZZ_CHECK(t.String() == model);
    const int64_t lines = std::count(model.begin(), model.end(), '\n') + 1;
    TOLVA_FUZZ_CHECK(t.LineCount() == lines);
    const auto line = static_cast<int64_t>(in.below(static_cast<uint64_t>(lines)));
    TOLVA_FUZZ_CHECK(t.LineStart(line) == modelLineStart(model, line));
    const auto a = static_cast<int64_t>(in.below(static_cast<uint64_t>(len) + 1));
    const auto b = static_cast<int64_t>(in.below(static_cast<uint64_t>(len) + 1));
    const int64_t lo = std::min(a, b), hi = std::max(a, b);
    TOLVA_FUZZ_CHECK(t.Slice(lo, hi) == model.substr(lo, hi - lo));
    TOLVA_FUZZ_CHECK(t.LineOf(lo) == std::count(model.begin(), model.begin() + lo, '\n'));
    if (lo < len) TOLVA_FUZZ_CHECK(t.ByteAt(lo) == static_cast<uint8_t>(model[lo]));
}

}  // namespace

void fuzzOne(std::span<const uint8_t> data) {
    Input in(data);
    Text text;
    std::string model;
    while (!in.empty()) {
        const uint8_t op = in.byte();
        const auto len = static_cast<uint64_t>(model.size());
        const auto a = static_cast<int64_t>(in.below(len + 1));
        const auto b = static_cast<int64_t>(in.below(len + 1));
        const int64_t start = std::min(a, b), end = std::max(a, b);
        // Long insertions now and then, so that the tree grows past one leaf.
        std::string insert(in.text());
        if (op & 0x40)
            insert = std::string(insert.size() * 97 % 5000, insert.empty() ? 'x' : insert[0]);
        std::string next = model;
        next.replace(static_cast<size_t>(start), static_cast<size_t>(end - start), insert);
        if (op & 1) {
            text.ReplaceInPlace(start, end, insert);
        } else {
            const Text before = text;
            text = before.Replace(start, end, insert);
            check(before, model, in);
        }
        model = std::move(next);
        check(text, model, in);
    }
}
