#pragma once

#include <gtest/gtest.h>

#include <string>

#include "base/sink.h"
#include "editor/document/buffer.h"

namespace tolva::editor::testing {

// The buffer's text as it would be saved, with its line endings.
inline std::string written(Buffer& b) {
    StringSink sink;
    EXPECT_TRUE(b.WriteTo(sink).ok());
    return sink.str();
}

}  // namespace tolva::editor::testing
