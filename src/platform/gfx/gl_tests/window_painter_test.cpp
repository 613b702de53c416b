#include "platform/gfx/window_painter.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include "platform/gfx/gl_tests/gl_fixture.h"
#include "platform/shell/application.h"
#include "platform/text/fake_text_system.h"
#include "platform/ui/building.h"

namespace tolva::platform::gfx {
namespace {
using ui::Color;

TEST(WindowPainter, DrawsChangedFramesAndKeepsTheShownImageOtherwise) {
    shell::ApplicationOptions options;
    options.watchSystemAppearance = false;
    auto app = shell::Application::create(options);
    ASSERT_TRUE(app) << app.error().message;
    (*app)->timers().after(std::chrono::seconds(30), [&] {
        ADD_FAILURE() << "the test did not end its loop";
        (*app)->quit();
    });

    text::FakeTextSystem text;
    Color box = Color::rgb(0xff0000);
    ui::Window toolkit([&](ui::Context&) { return ui::box().size(40, 30).background(box); },
                       (*app)->clock(), text);
    std::shared_ptr<shell::Window> native;
    std::unique_ptr<WindowPainter> painter;
    std::vector<Color> seen;
    std::vector<bool> damaged;
    (*app)->onReady([&] {
        shell::WindowOptions o;
        o.title = "painter";
        o.width = 120;
        o.height = 80;
        native = *(*app)->createWindow(o);
        painter = std::make_unique<WindowPainter>(*native, toolkit, text);
        native->onFrame([&](const shell::Frame& f) {
            painter->paint(f);
            damaged.push_back(f.damaged);
            seen.push_back(gltest::readPixel(10, 10, f.pixelHeight));
            std::size_t frames = painter->framesDrawn() + painter->framesKept();
            if (frames == 1) {
                native->requestRepaint();  // nothing changed
            } else if (frames == 2) {
                box = Color::rgb(0x00ff00);
                native->requestRebuild();
            } else {
                (*app)->quit();
            }
        });
    });
    ASSERT_TRUE((*app)->run());
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(painter->framesDrawn(), 2u);
    EXPECT_EQ(painter->framesKept(), 1u);
    EXPECT_EQ(seen[0], Color::rgb(0xff0000));
    EXPECT_EQ(seen[2], Color::rgb(0x00ff00));
    EXPECT_EQ(painter->lastDrawCalls(), 1u);
    EXPECT_EQ(damaged, (std::vector<bool>{true, false, false})) << "only the first frame";
    painter.reset();
}

}  // namespace
}  // namespace tolva::platform::gfx
