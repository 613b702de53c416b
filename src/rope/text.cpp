/*
 * Answers line and byte queries on a text tree by clamping the request, then descending from the
 * root or copying out the bytes asked for. The two line walks fetch a bounded batch into one
 * string, split it there and hand the visitor views into it. Those views die with their batch, so
 * a visitor must copy what it keeps. A false return from the visitor ends the whole walk, not just
 * the batch.
 */
#include "rope/text.h"

#include <algorithm>
#include <vector>

namespace tolva::rope {
namespace {

// Lines and bytes one batch of a line walk may span.
constexpr int64_t kBatchLines = 256;
constexpr int64_t kBatchBytes = 65536;

}  // namespace

int64_t Text::LineEnd(int64_t line) const {
    if (line + 1 < LineCount()) return std::max<int64_t>(LineStart(line + 1) - 1, 0);
    return Len();
}

int64_t Text::LineOf(int64_t offset) const {
    return detail::PrefixLines(n_.get(), std::clamp<int64_t>(offset, 0, Len()));
}

std::string Text::Slice(int64_t start, int64_t end) const {
    int64_t len = Len();
    start = std::clamp<int64_t>(start, 0, len);
    end = std::clamp<int64_t>(end, 0, len);
    std::string out;
    // An empty text has both bounds clamped to 0 and leaves here, so Read never gets its null
    // root.
    if (start >= end) return out;
    out.reserve(static_cast<size_t>(end - start));
    Read(n_.get(), start, end, out);
    return out;
}

uint8_t Text::ByteAt(int64_t offset) const {
    if (offset < 0 || offset >= Len()) return 0;
    const Node* n = n_.get();
    while (!n->isLeaf()) {
        // The offset stays relative to the subtree `n`, so going right drops the left side's
        // bytes.
        int64_t k = lengthOf(n->left());
        if (offset < k) {
            n = n->left();
        } else {
            offset -= k;
            n = n->right();
        }
    }
    return static_cast<uint8_t>(n->text()[static_cast<size_t>(offset)]);
}

utf8::Decoded Text::RuneAt(int64_t offset) const {
    if (offset < 0 || offset >= Len()) return {};
    uint8_t b = ByteAt(offset);
    if (b < 0x80) return {b, 1};
    // A longer rune may continue in the next leaf, so its bytes are first gathered into one
    // string.
    return utf8::decode(Slice(offset, offset + utf8::kMaxBytes));
}

utf8::Decoded Text::RuneBefore(int64_t offset) const {
    offset = std::min(offset, Len());
    if (offset <= 0) return {};
    uint8_t b = ByteAt(offset - 1);
    if (b < 0x80) return {b, 1};
    return utf8::decodeLast(Slice(std::max<int64_t>(offset - utf8::kMaxBytes, 0), offset));
}

void Text::EachLine(int64_t from, int64_t to, LineVisitor visit) const {
    to = std::min(to, LineCount());
    from = std::max<int64_t>(from, 0);
    while (from < to) {
        int64_t start = LineStart(from);
        // Lines before the one holding start + 64 KiB; all of them when the
        // window reaches past the end.
        int64_t window = start + kBatchBytes;
        // A line longer than the window holds `window` itself, so LineOf gives `from`; from + 1
        // still takes that line and keeps the loop moving.
        int64_t stop = window >= Len() ? LineCount() : std::max(LineOf(window), from + 1);
        stop = std::min({stop, to, from + kBatchLines});
        std::string batch = Slice(start, LineEnd(stop - 1));
        std::string_view rest = batch;
        size_t pos = 0;
        for (int64_t line = from; line < stop; ++line) {
            // The batch ends before its last line's "\n", so there find returns npos and the batch
            // size stands in.
            size_t nl = std::min(rest.find('\n', pos), rest.size());
            if (!visit(line, start + static_cast<int64_t>(pos), rest.substr(pos, nl - pos))) {
                return;
            }
            pos = nl + 1;
        }
        from = stop;
    }
}

void Text::EachLineBack(int64_t from, int64_t to, LineVisitor visit) const {
    from = std::min(from, LineCount() - 1);
    to = std::max<int64_t>(to, 0);
    std::vector<size_t> starts;
    while (from >= to) {
        int64_t end = LineEnd(from);
        int64_t first = std::max(from - (kBatchLines - 1), to);
        // The line holding end - 64 KiB may start before that byte, so the batch begins one line
        // later, but never after `from`, which is taken whatever its length.
        if (end > kBatchBytes)
            first = std::max(first, std::min(LineOf(end - kBatchBytes) + 1, from));
        int64_t base = LineStart(first);
        std::string batch = Slice(base, end);
        std::string_view all = batch;
        starts.assign(1, 0);
        for (int64_t line = first; line < from; ++line)
            starts.push_back(std::min(all.find('\n', starts.back()), all.size()) + 1);
        for (int64_t line = from; line >= first; --line) {
            auto i = static_cast<size_t>(line - first);
            size_t b = starts[i];
            size_t e = i + 1 < starts.size() ? starts[i + 1] - 1 : all.size();
            if (!visit(line, base + static_cast<int64_t>(b), all.substr(b, e - b))) return;
        }
        from = first - 1;
    }
}

}  // namespace tolva::rope
