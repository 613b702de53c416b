/*
 * Runs real application loops with native windows and checks what WindowPainter puts on them, by
 * reading a pixel back right after each paint in the tests that look at colours. The frame
 * handlers drive the tests: each one looks at how far things have got and then asks for a repaint,
 * a rebuild, a close or the end of the loop. The first test checks when a frame is drawn anew and
 * when the last image is kept. The teardown bodies check the order in which painters, windows and
 * the application may go, each in a child process whose exit code carries the result.
 */
#include "platform/gfx/window_painter.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/gfx/gl_tests/gl_fixture.h"
#include "platform/shell/application.h"
#include "platform/text/fake_text_system.h"
#include "platform/ui/building.h"

namespace tolva::platform::gfx {
namespace {
using ui::Color;

// Three frames are expected: the first draws red, a repaint with nothing changed keeps that image,
// and a rebuild with a new colour draws green. That makes two drawn and one kept.
TEST(WindowPainter, DrawsChangedFramesAndKeepsTheShownImageOtherwise) {
    shell::ApplicationOptions options;
    options.watchSystemAppearance = false;
    auto app = shell::Application::create(options);
    ASSERT_TRUE(app) << app.error().message;
    (*app)->timers().after(std::chrono::seconds(30), [&] {
        // If an expected frame never came, run() would go on waiting; after 30 seconds the test
        // fails instead.
        ADD_FAILURE() << "the test did not end its loop";
        (*app)->quit();
    });

    text::FakeTextSystem text;
    // The builder captures this by reference, so a new value shows only once the toolkit builds
    // again.
    Color box = Color::rgb(0xff0000);
    ui::Window toolkit([&](ui::Context&) { return ui::box().size(40, 30).background(box); },
                       (*app)->clock(), text);
    // These live outside the ready handler because the frame handler refers to them long after it
    // has returned.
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
            // Read inside the frame, straight after painting, while the window's context is still
            // the current one.
            seen.push_back(gltest::readPixel(10, 10, f.pixelHeight));
            // A paint adds to one of the two counts, so their sum tells which step the test has
            // reached.
            std::size_t frames = painter->framesDrawn() + painter->framesKept();
            if (frames == 1) {
                native->requestRepaint();  // nothing changed
            } else if (frames == 2) {
                box = Color::rgb(0x00ff00);
                // A repaint alone would not run the builder again, and the new colour would go
                // unseen.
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
    // The whole window is one plain box, which takes a single draw call.
    EXPECT_EQ(painter->lastDrawCalls(), 1u);
    EXPECT_EQ(damaged, (std::vector<bool>{true, false, false})) << "only the first frame";
    // The painter goes while the window, toolkit and application it worked with are all still
    // there.
    painter.reset();
}

// Two windows with a painter each, the one drawn last closed first, so that
// no context is current once its native window has gone.
void closeEachWindowThenTheLast() {
    shell::ApplicationOptions options;
    options.watchSystemAppearance = false;
    // Nothing calls quit() on the expected path: closing the second window is what ends the loop.
    options.quitWhenLastWindowCloses = true;
    auto app = shell::Application::create(options);
    ASSERT_TRUE(app) << app.error().message;
    (*app)->timers().after(std::chrono::seconds(30), [&] {
        ADD_FAILURE() << "the test did not end its loop";
        (*app)->quit();
    });

    text::FakeTextSystem text;
    // Members are destroyed in reverse order, so a painter still held goes before the window and
    // toolkit it refers to. The handlers keep a reference to the whole struct, so it must not move
    // while the loop runs.
    struct Shown {
        Color color = {};
        std::unique_ptr<ui::Window> toolkit;
        std::shared_ptr<shell::Window> native;
        std::unique_ptr<WindowPainter> painter;
        int frames = 0;
        bool closed = false;
    };
    Shown first, second;
    first.color = Color::rgb(0xff0000);
    second.color = Color::rgb(0x0000ff);
    std::vector<Color> seen;
    auto open = [&](Shown& w, std::function<void()> afterFrame) {
        w.toolkit = std::make_unique<ui::Window>(
            [&w](ui::Context&) { return ui::box().size(40, 30).background(w.color); },
            (*app)->clock(), text);
        shell::WindowOptions o;
        o.title = "painter";
        o.width = 120;
        o.height = 80;
        w.native = *(*app)->createWindow(o);
        w.painter = std::make_unique<WindowPainter>(*w.native, *w.toolkit, text);
        // The callback is moved into the handler because the parameter is gone once open returns,
        // long before the first frame.
        w.native->onFrame([&w, &seen, afterFrame = std::move(afterFrame)](const shell::Frame& f) {
            w.painter->paint(f);
            seen.push_back(gltest::readPixel(10, 10, f.pixelHeight));
            // Counted before the callback runs, so a window's own step already includes the frame
            // just painted.
            ++w.frames;
            afterFrame();
        });
        // The painter goes inside the closed handler, as a program's window does.
        w.native->onClosed([&w] {
            // The other window's frame step reads this flag to learn that it is the last one left.
            w.closed = true;
            w.painter.reset();
        });
    };
    (*app)->onReady([&] {
        // Its first frame finds the other window open and does nothing more. The rebuild requested
        // when that one closes brings a second frame, which paints green and then closes this
        // window too.
        open(second, [&] {
            if (first.closed) second.native->close();
        });
        open(first, [&] {
            if (second.frames == 0) {
                first.native->requestRepaint();  // until both have drawn, this one last
                return;
            }
            // By now both windows have drawn and this one has just painted, so it closes as the
            // last drawn. The other must then paint without it.
            first.native->close();
            second.color = gltest::kGreen;
            second.native->requestRebuild();
        });
    });
    ASSERT_TRUE((*app)->run());
    EXPECT_TRUE(first.closed);
    EXPECT_TRUE(second.closed);
    EXPECT_GE(first.frames, 1);
    EXPECT_GE(second.frames, 2) << "the other window drew after the first closed";
    ASSERT_FALSE(seen.empty());
    // The last frame of all is the second window's, painted in the colour set after the first
    // closed.
    EXPECT_EQ(seen.back(), gltest::kGreen);
}

// The application ends with a window open: its painter, let go of after the
// application, has freed its GL objects while the context still existed.
void outliveTheApplication() {
    text::FakeTextSystem text;
    // Takes the system clock, not the application's, because the toolkit outlives the application
    // here.
    ui::Window toolkit(
        [](ui::Context&) { return ui::box().size(40, 30).background(gltest::kGreen); },
        Clock::system(), text);
    std::shared_ptr<shell::Window> native;
    std::unique_ptr<WindowPainter> painter;
    std::size_t drawn = 0;
    {
        // The application lives only in this inner scope, while the window handle and the painter
        // are declared outside it and remain.
        shell::ApplicationOptions options;
        options.watchSystemAppearance = false;
        auto app = shell::Application::create(options);
        ASSERT_TRUE(app) << app.error().message;
        (*app)->onReady([&] {
            shell::WindowOptions o;
            o.title = "painter";
            native = *(*app)->createWindow(o);
            painter = std::make_unique<WindowPainter>(*native, toolkit, text);
            native->onFrame([&](const shell::Frame& f) {
                painter->paint(f);
                drawn = painter->framesDrawn();
                (*app)->quit();
            });
        });
        ASSERT_TRUE((*app)->run());
    }
    EXPECT_EQ(drawn, 1u);
    EXPECT_FALSE(native->isOpen());
    // With the application already gone, letting go of the painter must not need a GL context.
    painter.reset();
}

// Each in a process of its own: a GL entry point resolved by an earlier test
// would let a call made with no context current pass unseen.
void inFreshProcess(void (*body)()) {
    // This style starts the test program anew for the child instead of only forking, so no GL
    // state resolved in the parent carries over.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            body();
            std::exit(::testing::Test::HasFailure() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(WindowPainterTeardown, ClosingEachWindowThenTheLastEndsCleanly) {
    inFreshProcess(&closeEachWindowThenTheLast);
}

TEST(WindowPainterTeardown, OutlivingTheApplicationEndsCleanly) {
    inFreshProcess(&outliveTheApplication);
}

}  // namespace
}  // namespace tolva::platform::gfx
