// The toolkit window as other programs on the desktop see it: the clipboard
// shared with a second X client (xclip), the pointer's shape and the input
// method following the element under the pointer and in focus, and timed
// frames asked for while painting. Driven by xdotool under the virtual X
// server.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "platform/gfx/window_painter.h"
#include "platform/shell/application.h"
#include "platform/text/fake_text_system.h"
#include "platform/ui/building.h"
#include "platform/ui/widgets/text_input.h"

namespace tolva::platform::gfx {
namespace {
using namespace std::chrono_literals;

// Null when creation fails, after recording why, so callers assert on the result before using it.
std::unique_ptr<shell::Application> makeApp(const Clock* clock = nullptr) {
    shell::ApplicationOptions o;
    o.watchSystemAppearance = false;
    o.clock = clock;
    auto app = shell::Application::create(o);
    EXPECT_TRUE(app) << app.error().message;
    return app ? std::move(*app) : nullptr;
}

// Runs `f` on the UI thread and waits for its answer; none when the loop
// did not answer within two seconds.
template <class F>
auto onUiThread(shell::Application& app, F f) -> std::optional<decltype(f())> {
    // The posted task shares ownership of the promise, so it can still set its answer after a wait
    // that gave up at 20 s has returned. Must not be called from the UI thread: it would block the
    // loop that has to run the task.
    auto answer = std::make_shared<std::promise<decltype(f())>>();
    auto got = answer->get_future();
    app.post([answer, f] { answer->set_value(f()); });
    if (got.wait_for(20s) != std::future_status::ready) return std::nullopt;
    return got.get();
}

// Asks the UI thread until `f` holds, for up to 30 seconds.
template <class F>
bool eventually(shell::Application& app, F f) {
    // The deadline is checked between questions, so one begun just before it can still add its own
    // wait. An unanswered question counts as a no and is asked again.
    auto until = std::chrono::steady_clock::now() + 30s;
    while (std::chrono::steady_clock::now() < until) {
        if (onUiThread(app, f).value_or(false)) return true;
        std::this_thread::sleep_for(20ms);
    }
    return false;
}

// Blocks the calling thread until the shell returns; true means exit status 0, which for a chain
// joined by && needs its parts to succeed.
bool run(const std::string& command) {
    return std::system(command.c_str()) == 0;
}

// What another program reads from the clipboard.
std::string otherClientsClipboard() {
    // Call this off the UI thread: xclip asks the client that owns the X clipboard for its text,
    // and here that is the application's own loop. The timeout ends the wait if no answer comes; a
    // failed popen gives an empty string.
    std::string out;
    FILE* p = popen("timeout 5 xclip -o -selection clipboard", "r");
    if (p == nullptr) return out;
    char buf[256];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, p))
        out.append(buf, n);
    pclose(p);
    return out;
}

// The centre of a box, as xdotool takes window coordinates.
std::string middleOf(ui::Rect r) {
    // Fractions are cut off: x 20 and width 125 give 82. The result is relative to the window,
    // which is why it goes with `mousemove --window`.
    return std::to_string(int(r.x + r.w / 2)) + " " + std::to_string(int(r.y + r.h / 2));
}

// The UI thread runs the loop while a script thread sends input with xdotool and polls for its
// effect. The steps build on one another: point at the field, click to focus it, type and copy,
// hand the clipboard over, paste, click elsewhere, then point at the divider.
TEST(Desktop, ClipboardPointerAndInputMethodFollowTheToolkit) {
    auto app = makeApp();
    ASSERT_TRUE(app);
    text::FakeTextSystem text;
    std::string value;
    float split = 50;
    ui::Window toolkit(
        [&](ui::Context& c) {
            ui::widgets::TextInputOptions o;
            o.width = 120;
            ui::El left = ui::column()
                              .padding(20)
                              .gap(20)
                              .child(ui::widgets::textInput(c, "field", value, o).el)
                              .child(ui::box().key("plain").size(100, 40).onClick([](int) {}));
            return ui::split(ui::Axis::Horizontal, split, left, ui::column()).key("split");
        },
        app->clock(), text);
    std::shared_ptr<shell::Window> native;
    std::unique_ptr<WindowPainter> painter;

    // Results are collected here and checked after the loop has ended, because a fatal assertion
    // in the script would leave its lambda and skip the quit. The false defaults make a step that
    // was not reached count as failed.
    struct Seen {
        bool found = false;
        bool textCursor = false, typingOn = false, copied = false, pasted = false;
        bool typingOff = false, resizeCursor = false;
        std::string otherRead;
    } seen;
    std::thread script;
    app->onReady([&] {
        shell::WindowOptions o;
        o.title = "tolva-desktop-test";
        o.width = 400;
        o.height = 200;
        native = *app->createWindow(o);
        painter = std::make_unique<WindowPainter>(*native, toolkit, text);
        // Needs a thread of its own, since the commands block and the loop must keep handling the
        // events they cause.
        script = std::thread([&] {
            seen.found =
                run("xdotool search --sync --name '^tolva-desktop-test$' windowfocus --sync %1 "
                    "windowmove --sync %1 0 0");
            // Read on the UI thread, which owns the tree while the loop runs. A missing split
            // gives an empty divider box instead of a null access.
            auto places = onUiThread(*app, [&] {
                ui::Node* s = toolkit.find("split");
                return std::array<ui::Rect, 3>{toolkit.boundsOf("field"), toolkit.boundsOf("plain"),
                                               s ? s->split->divider : ui::Rect{}};
            });
            if (seen.found && places) {
                auto [field, plain, divider] = *places;
                auto pointTo = [&](ui::Rect r) {
                    return "xdotool search --name '^tolva-desktop-test$' mousemove --window %1 " +
                           middleOf(r);
                };
                run(pointTo(field));
                seen.textCursor =
                    eventually(*app, [&] { return app->cursor() == shell::Cursor::text; });
                run("xdotool click 1");
                seen.typingOn = eventually(*app, [&] {
                    return SDL_IsTextInputActive() == SDL_TRUE && native->textInput();
                });
                run("xdotool type --delay 20 hello && xdotool key --delay 20 ctrl+a ctrl+c");
                seen.copied = eventually(*app, [&] {
                    auto t = app->clipboardText();
                    return value == "hello" && t && *t == "hello";
                });
                seen.otherRead = otherClientsClipboard();
                // The other client keeps the selection until someone takes it.
                run("printf 'from outside' | timeout 10 xclip -selection clipboard -i");
                // Selecting first makes the paste replace `hello`; otherwise the value could not
                // equal the outside text alone.
                run("xdotool key --delay 20 ctrl+a ctrl+v");
                seen.pasted = eventually(*app, [&] { return value == "from outside"; });
                run(pointTo(plain) + " click 1");
                seen.typingOff = eventually(*app, [&] {
                    return SDL_IsTextInputActive() == SDL_FALSE && !native->textInput();
                });
                run(pointTo(divider));
                seen.resizeCursor = eventually(
                    *app, [&] { return app->cursor() == shell::Cursor::resizeHorizontal; });
            }
            // Also reached when the window was not found, so the loop ends on that path too.
            app->post([&] {
                (void)app->setClipboardText("done");  // the other client lets go
                app->quit();
            });
        });
    });
    ASSERT_TRUE(app->run());
    // Joining orders the script's writes to `seen` before the reads below.
    script.join();
    painter.reset();
    ASSERT_TRUE(seen.found) << "xdotool found no window";
    EXPECT_TRUE(seen.textCursor) << "an I-beam over the text input";
    EXPECT_TRUE(seen.typingOn) << "text input on while the input has focus";
    EXPECT_TRUE(seen.copied);
    EXPECT_EQ(seen.otherRead, "hello");
    EXPECT_TRUE(seen.pasted) << "got: " << value;
    EXPECT_TRUE(seen.typingOff) << "text input off once focus left the input";
    EXPECT_TRUE(seen.resizeCursor) << "a resize shape over the divider";
}

// The first frame sees a time before 5 s and asks for one at 5 s; the posted task then advances
// the manual clock by 5 s, and the frame this brings sees `now` at `due` and quits the loop.
TEST(Desktop, ATimedFrameAskedForWhilePaintingWakesTheWindowOnTheClock) {
    ManualClock clock;
    auto app = makeApp(&clock);
    ASSERT_TRUE(app);
    text::FakeTextSystem text;
    const Clock::Duration due = 5s;
    std::vector<Clock::Duration> painted;
    bool advanced = false;
    ui::Window toolkit(
        [&](ui::Context&) {
            return ui::painter([&](ui::Painter&, const ui::PaintArgs& a) {
                painted.push_back(a.now);
                if (a.now < due) {
                    a.requestFrameAt(due);
                } else {
                    app->quit();
                }
                // Time moves on once, after the first frame: only the timed
                // request can bring the next one.
                if (!advanced) {
                    advanced = true;
                    // Posted, so that time does not move while the frame that made the request is
                    // still being painted.
                    app->post([&] { clock.advance(due); });
                }
            });
        },
        clock, text);
    std::shared_ptr<shell::Window> native;
    std::unique_ptr<WindowPainter> painter;
    app->onReady([&] {
        shell::WindowOptions o;
        o.title = "timed";
        o.width = 100;
        o.height = 60;
        native = *app->createWindow(o);
        painter = std::make_unique<WindowPainter>(*native, toolkit, text);
    });
    // The manual clock stops the application's timers: a thread guards the run.
    std::atomic<bool> ended{false};
    // Sleeps in real time, 1200 × 50 ms or about 60 s, before it reports a failure and quits the
    // loop from the UI thread. `ended` cuts the wait short after a normal run.
    std::thread guard([&] {
        for (int i = 0; i < 1200 && !ended; ++i)
            std::this_thread::sleep_for(50ms);
        if (!ended)
            app->post([&] {
                ADD_FAILURE() << "no frame came at the time asked for";
                app->quit();
            });
    });
    ASSERT_TRUE(app->run());
    ended = true;
    guard.join();
    painter.reset();
    ASSERT_FALSE(painted.empty());
    EXPECT_EQ(painted.back(), due);
}

}  // namespace
}  // namespace tolva::platform::gfx
