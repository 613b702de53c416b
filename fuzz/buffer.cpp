// The document buffer against a model: batches of edits, undo and redo. After
// each step the text is the model's; undoing everything gives back the
// starting bytes.

#include "editor/document/buffer.h"

#include <algorithm>
#include <string>
#include <vector>

#include "fuzz/harness.h"
#include "fuzz/input.h"

using namespace tolva::editor;

namespace {

// Text without "\r", whose breaks the buffer would fold.
std::string clean(std::string_view s) {
    std::string out(s);
    std::replace(out.begin(), out.end(), '\r', '\n');
    return out;
}

}  // namespace

void fuzzOne(std::span<const uint8_t> data) {
    tolva::fuzz::Input in(data);
    const std::string start = clean(in.text());
    auto buffer = NewBuffer(start);
    // Every text the undo history can return to; `at` is the current one.
    std::vector<std::string> history{start};
    size_t at = 0;
    for (int steps = 0; !in.empty() && steps < 200; ++steps) {
        const uint8_t op = in.byte() % 4;
        if (op == 0) {
            TOLVA_FUZZ_CHECK(buffer->Undo() == (at > 0));
            if (at > 0) --at;
        } else if (op == 1) {
            TOLVA_FUZZ_CHECK(buffer->Redo() == (at + 1 < history.size()));
            if (at + 1 < history.size()) ++at;
        } else {
            // A batch of up to four edits, sorted and apart, in the text before it.
            const std::string& before = history[at];
            std::vector<Edit> batch;
            int64_t from = 0;
            for (int n = 1 + in.byte() % 4; n > 0; --n) {
                const auto len = static_cast<int64_t>(before.size());
                if (from > len) break;
                const int64_t s =
                    from + static_cast<int64_t>(in.below(static_cast<uint64_t>(len - from) + 1));
                const int64_t e =
                    s + static_cast<int64_t>(in.below(static_cast<uint64_t>(len - s) + 1));
                batch.push_back({s, e, clean(in.text())});
                from = e + 1;
            }
            std::string after = before;
            for (auto it = batch.rbegin(); it != batch.rend(); ++it)
                after.replace(static_cast<size_t>(it->Start),
                              static_cast<size_t>(it->End - it->Start), it->Text);
            // A batch that changes nothing leaves no undo step; it is not sent.
            if (after == before) continue;
            buffer->Edit(batch);
            buffer->endGroup();
            history.resize(at + 1);
            history.push_back(std::move(after));
            ++at;
        }
        TOLVA_FUZZ_CHECK(buffer->String() == history[at]);
    }
    while (buffer->Undo()) {
    }
    TOLVA_FUZZ_CHECK(buffer->String() == start);
}
