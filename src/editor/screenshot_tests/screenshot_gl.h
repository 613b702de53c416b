#pragma once

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include "platform/gfx/gl_tests/offscreen_gl.h"

// One hidden GL context for every screenshot test of the executable, and one
// framebuffer each test binds at its own size: two contexts, or a viewport
// left by another test, would draw a picture into the wrong place.
namespace tolva::editor::testing {

class ScreenshotGl : public ::testing::Environment {
public:
    void SetUp() override {
        auto gl = platform::gfx::gltest::openHiddenGl("editor", 64, 64);
        ASSERT_TRUE(gl) << gl.error().message;
    }
};
inline const auto* const kScreenshotGl = ::testing::AddGlobalTestEnvironment(new ScreenshotGl);

// Binds the framebuffer at `width` × `height` and draws into all of it.
inline bool bindScreenshotTarget(int width, int height) {
    static platform::gfx::gltest::OffscreenTarget target;
    if (!target.bind(width, height)) return false;
    glViewport(0, 0, width, height);
    return true;
}

}  // namespace tolva::editor::testing
