#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/sink.h"
#include "editor/document/buffer.h"

namespace tolva::editor {

// What the tests reach inside a buffer.
struct BufferTesting {
    // The batch-by-batch replay that the one-pass step must agree with.
    static StepLists applyStepEach(Buffer& b, const Buffer::Locked& l,
                                   const std::vector<std::vector<Edit>>& batches,
                                   const std::vector<std::vector<std::string>>& codes) {
        return b.applyStepEach(l, batches, codes);
    }
};

}  // namespace tolva::editor

namespace tolva::editor::testing {

// The buffer's text as it would be saved, with its line endings.
inline std::string written(Buffer& b) {
    StringSink sink;
    EXPECT_TRUE(b.WriteTo(sink).ok());
    return sink.str();
}

// The buffer passes `checkInvariants`.
inline void expectSound(Buffer& b) {
    auto checked = b.checkInvariants();
    ASSERT_TRUE(checked) << checked.error().message;
}

}  // namespace tolva::editor::testing
