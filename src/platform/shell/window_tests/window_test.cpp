/*
 * Drives applications and windows through the real event loop on an X display. The usual path is
 * makeApp, then guard, then callbacks that create windows once the application is ready; run()
 * blocks until a callback quits or the last window closes, and the values captured by reference
 * are checked after it. Input comes from xdotool by way of the X server, or from SDL events pushed
 * straight into the queue. Threads that a test starts must be joined before its locals go away.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/shell/application.h"
#include "platform/shell/test_dir.h"
#include "platform/shell/window_state.h"

namespace tolva::platform::shell {
namespace {
namespace keys = ui::keys;
using std::chrono::milliseconds;

// Holds the display connection for the whole run: the virtual X server resets
// when its last client leaves and refuses connections meanwhile.
class DisplayConnection : public ::testing::Environment {
public:
    void SetUp() override {
        // SDL chooses its video driver during initialisation, so the hint has to be set first.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    }
    void TearDown() override { SDL_Quit(); }
};
// The variable is there so that the registration runs during static initialisation, before the
// tests start. GoogleTest takes ownership of the environment and deletes it.
const auto* const kDisplay = ::testing::AddGlobalTestEnvironment(new DisplayConnection);

// Every test ends its loop itself; this only keeps a broken one from hanging.
void guard(Application& app) {
    app.timers().after(std::chrono::seconds(30), [&app] {
        ADD_FAILURE() << "the test did not end its loop";
        app.quit();
    });
}

WindowOptions titled(std::string title, int width = 800, int height = 600) {
    WindowOptions o;
    o.title = std::move(title);
    o.width = width;
    o.height = height;
    return o;
}

WindowOptions placed(std::string title, WindowBounds b, std::string key = {}) {
    // The default 800 × 600 stays in the options next to the bounds; the tests below expect the
    // size from the bounds to win.
    WindowOptions o = titled(std::move(title));
    o.bounds = b;
    o.savedBoundsKey = std::move(key);
    return o;
}

std::unique_ptr<Application> makeApp(const std::filesystem::path& dir = {}) {
    ApplicationOptions o;
    o.dataDirectory = dir;
    o.watchSystemAppearance = false;
    auto app = Application::create(o);
    // ASSERT_TRUE cannot be used in a function that returns a value, so a failure is recorded here
    // and null is returned. Callers have to assert on the pointer before they use it.
    EXPECT_TRUE(app) << app.error().message;
    return app ? std::move(*app) : nullptr;
}

TEST(Windows, TwoWindowsAndAClosurePostedFromAThread) {
    auto app = makeApp();
    ASSERT_TRUE(app);
    guard(*app);
    const auto mainThread = std::this_thread::get_id();
    std::shared_ptr<Window> a, b;
    ui::Size minimum;
    std::thread worker;
    bool ranOnMain = false;
    int framesAfterPost = 0;
    bool posted = false;
    std::vector<std::string> order;
    app->onReady([&] {
        order.push_back("ready");
        a = *app->createWindow(titled("one", 320, 200));
        b = *app->createWindow(titled("two", 300, 180));
        auto small = titled("small", 100, 100);
        // The minimum is larger than the 100 × 100 asked for, so the content size read back must
        // be 480 × 320.
        small.minWidth = 480;
        small.minHeight = 320;
        minimum = (*app->createWindow(small))->contentSize();
        a->onFrame([&](const Frame& f) {
            EXPECT_EQ(f.size, (ui::Size{320, 200}));
            EXPECT_GT(f.pixelWidth, 0);
            // Frames drawn before the post don't count. The loop ends only at a frame of `a` that
            // follows it, so a post that brought no frame would run into the guard.
            if (posted) {
                framesAfterPost++;
                app->quit();
            }
        });
        worker = std::thread([&] {
            // The worker only queues this callback. Its body runs on the loop's thread, which is
            // why `posted` and `order` need no lock or atomic.
            a->post([&] {
                ranOnMain = std::this_thread::get_id() == mainThread;
                order.push_back("posted");
                posted = true;
            });
        });
    });
    // Queued before the loop starts, yet it must not run ahead of the ready callback; the check on
    // order.front() relies on this.
    app->post([&] { order.push_back("main post"); });
    ASSERT_TRUE(app->run());
    // The thread object is filled in by the ready callback, so it can be joined only after run().
    // Destroying it while still joinable would terminate the program.
    worker.join();
    EXPECT_EQ(order.front(), "ready");  // before anything posted
    EXPECT_TRUE(ranOnMain);
    EXPECT_GE(framesAfterPost, 1);  // the update was followed by a frame
    EXPECT_EQ(app->windows().size(), 3u);
    EXPECT_EQ(minimum, (ui::Size{480, 320}));  // never below its minimum
    EXPECT_EQ(a->title(), "one");
    EXPECT_EQ(b->contentSize(), (ui::Size{300, 180}));
}

TEST(Windows, CloseCanBeRefusedAndClosedWindowsDropTheirPosts) {
    auto app = makeApp();
    ASSERT_TRUE(app);
    guard(*app);
    std::shared_ptr<Window> w;
    int asks = 0;
    bool closed = false, lateRan = false;
    app->onReady([&] {
        w = *app->createWindow(titled("closing"));
        w->onCloseRequest([&](Refusable& r) {
            // The first request is refused and a second close is posted; the second request is
            // left alone and so goes through. Posting lets the first request finish before the
            // next one begins, and `asks` ends at 2.
            if (++asks == 1) {
                r.refuse();
                app->post([&] { w->close(); });  // ask again, now accepted
            }
        });
        w->onClosed([&] {
            closed = true;
            // This goes to the window's own queue, not the application's. The window is already
            // closed, so the callback must be dropped and `lateRan` stay false.
            w->post([&] { lateRan = true; });
        });
        w->close();
    });
    ASSERT_TRUE(app->run());  // ends when its last window closed
    EXPECT_EQ(asks, 2);
    EXPECT_TRUE(closed);
    EXPECT_FALSE(lateRan);
    // The shared pointer keeps the object alive after closing, so its state can still be asked
    // for.
    EXPECT_FALSE(w->isOpen());
    EXPECT_TRUE(app->windows().empty());
}

TEST(Windows, QuitRequestsCanBeRefused) {
    auto app = makeApp();
    ASSERT_TRUE(app);
    guard(*app);
    int asks = 0;
    app->onReady([&] {
        (void)app->createWindow(titled("quit"));
        app->quit();
    });
    app->onQuitRequest([&](Refusable& r) {
        // Here the new request is made from inside the handler that refuses the first. Only the
        // first call refuses, so the requests stop at two instead of repeating for ever.
        if (++asks == 1) {
            r.refuse();
            app->quit();
        }
    });
    ASSERT_TRUE(app->run());
    EXPECT_EQ(asks, 2);
}

TEST(Windows, TimedFramesComeFromTheClock) {
    auto app = makeApp();
    ASSERT_TRUE(app);
    guard(*app);
    std::vector<FrameKind> kinds;
    Clock::Duration asked{};
    app->onReady([&] {
        auto w = *app->createWindow(titled("frames"));
        // The handle is captured by value because the local one ends with the ready callback,
        // while frames arrive later.
        w->onFrame([&, w](const Frame& f) {
            kinds.push_back(f.kind);
            if (kinds.size() == 1) {
                // Counted from the first frame's own time, not from when the callback runs, so the
                // later check compares two values of the same clock.
                asked = f.time + milliseconds(30);
                w->requestFrameAt(asked, FrameKind::repaint);
            } else {
                // A frame may be late but not early: anything before the 30 ms are over fails
                // here.
                EXPECT_GE(f.time, asked);
                app->quit();
            }
        });
    });
    ASSERT_TRUE(app->run());
    ASSERT_GE(kinds.size(), 2u);
    // A new window's first frame is a rebuild; the timed one must keep the kind it was requested
    // with.
    EXPECT_EQ(kinds[0], FrameKind::rebuild);
    EXPECT_EQ(kinds.back(), FrameKind::repaint);
}

TEST(Windows, TypedKeysArriveAsToolkitEvents) {
    auto app = makeApp();
    ASSERT_TRUE(app);
    guard(*app);
    std::vector<ui::Event> events;
    std::thread typist;
    int status = -1;
    bool focusedIn = false;
    app->onReady([&] {
        auto w = *app->createWindow(titled("tolva-typing-test", 300, 200));
        // The loop ends with the last key typed (or when typing failed).
        w->onEvent([&](const ui::Event& e) {
            events.push_back(e);
            auto* k = std::get_if<ui::KeyDown>(&e);
            if (k != nullptr && k->key == keys::Enter) app->quit();
        });
        // Once set, the flag stays set, so losing the focus later does not undo it.
        w->onFocus([&](bool in) { focusedIn = focusedIn || in; });
        // std::system blocks until xdotool is done, and xdotool waits for the window to appear and
        // take the focus. Run on the loop's thread, it would hold up the very events the test is
        // waiting for.
        typist = std::thread([&] {
            status = std::system(
                "xdotool search --sync --name '^tolva-typing-test$' windowfocus --sync %1 "
                "type --delay 30 ab && xdotool key --delay 30 ctrl+a Return");
            // Without the Return key nothing else would end the loop before the guard does.
            // `status` itself is read only after the join.
            if (status != 0) app->post([&] { app->quit(); });
        });
    });
    ASSERT_TRUE(app->run());
    typist.join();
    ASSERT_EQ(status, 0) << "xdotool failed";

    std::string text;
    std::vector<ui::KeyDown> downs;
    for (const auto& e : events) {
        if (auto* t = std::get_if<ui::TextInput>(&e)) text += t->text;
        if (auto* k = std::get_if<ui::KeyDown>(&e)) downs.push_back(*k);
    }
    // Ctrl+A must add no text: had it typed a letter, this would be longer than "ab".
    EXPECT_EQ(text, "ab");
    auto has = [&](ui::KeyCode key, ui::Mods mods) {
        return std::any_of(downs.begin(), downs.end(), [&](const ui::KeyDown& k) {
            // The modifiers must match exactly, so the plain A and the Ctrl+A each need a key
            // press of their own.
            return k.key == key && k.physical == key && k.mods == mods;
        });
    };
    EXPECT_TRUE(has(keys::A, ui::mods::None));
    EXPECT_TRUE(has(keys::B, ui::mods::None));
    EXPECT_TRUE(has(keys::A, ui::mods::Ctrl));
    EXPECT_TRUE(has(keys::Enter, ui::mods::None));
    EXPECT_TRUE(focusedIn);
    EXPECT_TRUE(std::any_of(events.begin(), events.end(), [](const ui::Event& e) {
        auto* f = std::get_if<ui::WindowFocus>(&e);
        return f != nullptr && f->focused;
    }));
}

// The SDL id of the window with a title (tests push events for it).
Uint32 sdlIdOf(const std::string& title) {
    for (Uint32 id = 1; id < 1000; id++) {
        SDL_Window* w = SDL_GetWindowFromID(id);
        if (w != nullptr && title == SDL_GetWindowTitle(w)) return id;
    }
    return 0;
}

// Moves queued back to back say no more than the last of them: the loop
// hands the window only that one, unless the buttons held change between.
// The pointer and its button are asked of the window system when they are
// read, not taken from the last events the loop saw: a drag under load reads
// where the pointer is, even before the loop has caught up with its moves.
TEST(Windows, ThePointerIsReadWhereItIsNow) {
    auto app = makeApp();
    ASSERT_TRUE(app);
    guard(*app);
    std::vector<std::string> seen;
    int status = -1;
    app->onReady([&] {
        auto w = *app->createWindow(titled("tolva-pointer-test", 300, 200));
        // The moves and the press happen between two reads, with no event
        // handled between them.
        status = std::system("xdotool mousemove 123 45 mousedown 1");
        // Given no window, xdotool moves in screen coordinates, so the numbers can be compared
        // with pointerOnScreen() directly, wherever the window was placed.
        const ui::Point at = app->pointerOnScreen();
        seen.push_back(std::to_string(int(at.x)) + "," + std::to_string(int(at.y)) +
                       (app->primaryHeld() ? " held" : " up"));
        // Skipped when the first command failed, so that its status is not overwritten by a later
        // success.
        if (status == 0) status = std::system("xdotool mousemove 200 60 mouseup 1");
        const ui::Point then = app->pointerOnScreen();
        seen.push_back(std::to_string(int(then.x)) + "," + std::to_string(int(then.y)) +
                       (app->primaryHeld() ? " held" : " up"));
        app->quit();
    });
    ASSERT_TRUE(app->run());
    ASSERT_EQ(status, 0) << "xdotool failed";
    EXPECT_EQ(seen, (std::vector<std::string>{"123,45 held", "200,60 up"}));
}

// A press in a window without the keyboard focus, where no window manager
// focuses it first: the window pressed takes the focus, and the drag that
// follows, out past its edge to the release, comes to it alone.
TEST(Windows, APressedWindowTakesTheFocusAndTheDrag) {
    auto app = makeApp();
    ASSERT_TRUE(app);
    guard(*app);
    std::shared_ptr<Window> a, b;
    std::vector<std::string> seenByA, seenByB;
    std::thread hand;
    int status = 0;
    // The drag runs as its events arrive: each step waits for the last.
    auto xdotool = [&](std::string args) {
        // Assigning to a thread that is still joinable terminates the program, so the previous
        // step is joined first.
        if (hand.joinable()) hand.join();
        // `args` is copied because the parameter is gone once the call returns, while the thread
        // may still be reading it.
        hand = std::thread([&, args] {
            status = std::system(("xdotool " + args).c_str());
            if (status != 0) app->post([&] { app->quit(); });
        });
    };
    auto record = [&](std::vector<std::string>& seen, const ui::Event& e) {
        if (std::holds_alternative<ui::PointerDown>(e)) {
            seen.push_back("down");
        } else if (auto* m = std::get_if<ui::PointerMove>(&e); m && m->button >= 0) {
            // The window is 300 wide, so x = 300 is the first position past its right edge. The
            // drag goes to 350 and then 360, and the check on the last entry folds both into one
            // "held beyond".
            if (m->pos.x >= 300 && (seen.empty() || seen.back() != "held beyond"))
                seen.push_back("held beyond");
        } else if (std::holds_alternative<ui::PointerUp>(e)) {
            seen.push_back("up");
            app->quit();
        }
    };
    bool bFocused = false;
    app->onReady([&] {
        // `a` covers x from 0 to 300 and `b` from 500 to 800. The press at 100 lands in `a`, and
        // the drag's end at 360 lies over neither, so only a captured pointer brings it to `a`.
        a = *app->createWindow(placed("tolva-press-a", {0, 0, 300, 200}));
        b = *app->createWindow(placed("tolva-press-b", {500, 0, 300, 200}));
        a->onEvent([&](const ui::Event& e) { record(seenByA, e); });
        b->onEvent([&](const ui::Event& e) { record(seenByB, e); });
        b->onFocus([&](bool in) {
            // Only the first focus of `b` starts the press; a second one would push the button
            // again.
            if (!in || bFocused) return;
            bFocused = true;
            xdotool("mousemove 100 100 mousedown 1");
        });
        a->onFocus([&](bool in) {
            // `a` may have had the focus before `b` got it. Only a focus gained after that can
            // come from the press, and it sets off the rest of the drag.
            if (in && bFocused) xdotool("mousemove 350 120 mousemove 360 130 mouseup 1");
        });
        b->focus();
    });
    ASSERT_TRUE(app->run());
    // The last step's thread may still be running when the release ends the loop. It writes
    // `status`, which is read below.
    if (hand.joinable()) hand.join();
    // Never left held for the tests after, whatever happened.
    (void)std::system("xdotool mouseup 1");
    ASSERT_EQ(status, 0) << "xdotool failed";
    EXPECT_EQ(seenByA, (std::vector<std::string>{"down", "held beyond", "up"}));
    EXPECT_EQ(seenByB, std::vector<std::string>{});
}

TEST(Windows, QueuedMovesArriveAsTheLastOfEachRun) {
    auto app = makeApp();
    ASSERT_TRUE(app);
    guard(*app);
    std::vector<ui::Event> events;
    app->onReady([&] {
        auto w = *app->createWindow(titled("tolva-moves-test", 300, 200));
        w->onEvent([&](const ui::Event& e) { events.push_back(e); });
        const Uint32 id = sdlIdOf("tolva-moves-test");
        // In a lambda a failed ASSERT leaves only the lambda: the test itself goes on to run the
        // loop.
        ASSERT_NE(id, 0u);
        auto push = [&](Uint32 type, int x, Uint32 state) {
            SDL_Event e{};
            e.type = type;
            if (type == SDL_MOUSEMOTION) {
                e.motion.windowID = id;
                e.motion.x = x;
                e.motion.y = 10;
                e.motion.state = state;
            } else {
                e.button.windowID = id;
                e.button.button = SDL_BUTTON_LEFT;
                e.button.state = SDL_PRESSED;
                e.button.clicks = 1;
                e.button.x = x;
                e.button.y = 10;
            }
            SDL_PushEvent(&e);
        };
        // Moves 1 to 5 have no button held and shrink to 5; 6 to 8 have the left one held and
        // shrink to 8. The next move, 9, has the same buttons as 8, and only the press between
        // them keeps the two apart.
        for (int x = 1; x <= 5; x++)
            push(SDL_MOUSEMOTION, x, 0);
        for (int x = 6; x <= 8; x++)
            push(SDL_MOUSEMOTION, x, SDL_BUTTON_LMASK);
        push(SDL_MOUSEBUTTONDOWN, 8, 0);
        push(SDL_MOUSEMOTION, 9, SDL_BUTTON_LMASK);
        // All events are queued by now, so this only gives the loop time to hand them over.
        app->timers().after(milliseconds(200), [&] { app->quit(); });
    });
    ASSERT_TRUE(app->run());
    // The real pointer may move in too: only the pushed events count.
    std::vector<std::string> seen;
    for (const auto& e : events) {
        // The point compared with takes its x from the move itself, so the test is really whether
        // y is 10, the row every pushed event uses.
        if (auto* m = std::get_if<ui::PointerMove>(&e); m && m->pos == ui::Point{m->pos.x, 10})
            seen.push_back("move " + std::to_string(int(m->pos.x)));
        if (auto* d = std::get_if<ui::PointerDown>(&e))
            seen.push_back("down " + std::to_string(int(d->pos.x)));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"move 5", "move 8", "down 8", "move 9"}));
}

TEST(Windows, AFileRequestOutsideEveryWindowIsAnOpenRequest) {
    auto app = makeApp();
    ASSERT_TRUE(app);
    guard(*app);
    std::vector<std::string> opened;
    app->onOpenFile([&](const std::string& p) {
        opened.push_back(p);
        app->quit();
    });
    app->onReady([&] {
        (void)app->createWindow(titled("requests"));
        SDL_Event e{};
        e.type = SDL_DROPFILE;
        // SDL window ids start at 1, so 0 ties the drop to no window.
        e.drop.windowID = 0;
        // A drop event's file name is released with SDL_free, so it has to come from SDL's
        // allocator and cannot be a literal.
        e.drop.file = SDL_strdup("/tmp/requested.txt");  // the loop frees it
        SDL_PushEvent(&e);
    });
    ASSERT_TRUE(app->run());
    EXPECT_EQ(opened, std::vector<std::string>{"/tmp/requested.txt"});
}

TEST(Windows, ClipboardRoundTrip) {
    auto app = makeApp();
    ASSERT_TRUE(app);
    guard(*app);
    Result<std::string> got;
    app->onReady([&] {
        (void)app->createWindow(titled("clip"));
        // In UTF-8 the text mixes characters of one, two and three bytes with a line break, and it
        // has to come back byte for byte.
        ASSERT_TRUE(app->setClipboardText("héllo 世界\nline"));
        got = app->clipboardText();
        app->quit();
    });
    ASSERT_TRUE(app->run());
    ASSERT_TRUE(got) << got.error().message;
    EXPECT_EQ(*got, "héllo 世界\nline");
}

TEST(Windows, SavedBoundsAreWrittenAndRestored) {
    TestDir t;
    {
        auto app = makeApp(t.path());
        ASSERT_TRUE(app);
        guard(*app);
        app->onReady([&] {
            auto w = *app->createWindow(placed("saved", WindowBounds{40, 50, 400, 300}, "main"));
            // Changes the bounds after opening, so the record must hold the later 500 × 350 and
            // not the 400 × 300 the window was created with.
            w->setBounds({120, 130, 500, 350});
            // Closed once a frame shows the new size.
            w->onFrame([w](const Frame& f) {
                // Closing the only window also ends the loop. The first application is then
                // destroyed at the end of this block, before the file is read and a second one
                // opens the same directory.
                if (f.size == ui::Size{500, 350}) w->close();
            });
        });
        ASSERT_TRUE(app->run());
    }
    auto saved = WindowStateFile(t.path() / "window-state.json").load("main");
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->width, 500);
    EXPECT_EQ(saved->height, 350);
    EXPECT_FALSE(saved->maximised);

    auto app = makeApp(t.path());
    ASSERT_TRUE(app);
    guard(*app);
    WindowBounds reopened, unkeyed;
    bool savedShown = false, otherShown = false;
    app->onReady([&] {
        // The saved bounds win over the ones asked for; a window without the
        // key opens where it is told.
        auto w = *app->createWindow(placed("saved", WindowBounds{0, 0, 200, 200}, "main"));
        auto other = *app->createWindow(placed("other", WindowBounds{10, 20, 250, 260}));
        // Read once both windows have drawn a frame of the size they should
        // have.
        auto read = [&, w, other] {
            // The two windows draw in no fixed order, so both frame callbacks call this and
            // whichever completes the pair does the reading.
            if (!savedShown || !otherShown) return;
            reopened = w->bounds();
            unkeyed = other->bounds();
            app->quit();
        };
        w->onFrame([&, read](const Frame& f) {
            // Kept once true: a later frame of another size does not take it back.
            savedShown = savedShown || f.size == ui::Size{500, 350};
            read();
        });
        other->onFrame([&, read](const Frame& f) {
            otherShown = otherShown || f.size == ui::Size{250, 260};
            read();
        });
    });
    ASSERT_TRUE(app->run());
    EXPECT_EQ(reopened.width, 500);
    EXPECT_EQ(reopened.height, 350);
    // The position is compared with the saved record, not with the 120, 130 asked for, so the
    // check holds wherever the window really ended up.
    EXPECT_EQ(reopened.x, saved->x);
    EXPECT_EQ(reopened.y, saved->y);
    EXPECT_EQ(unkeyed.width, 250);
    EXPECT_EQ(unkeyed.height, 260);
}

TEST(Windows, SavedBoundsOffEveryScreenKeepOnlyTheSize) {
    TestDir t;
    // The fields left out are zero, including the physical ones. On loading, a physical width or
    // height of 0 is out of range and falls back to 420 and 310, while the physical position of 0,
    // 0 is valid and stays.
    ASSERT_TRUE(WindowStateFile(t.path() / "window-state.json")
                    .save("main", SavedBounds{5000, 4000, 420, 310}));
    auto app = makeApp(t.path());
    ASSERT_TRUE(app);
    guard(*app);
    WindowBounds got;
    app->onReady([&] {
        auto w = *app->createWindow(placed("gone", WindowBounds{0, 0, 200, 200}, "main"));
        w->onFrame([&, w](const Frame& f) {
            // Frames of any other size are passed over, so the bounds are read only once the saved
            // size is in effect.
            if (f.size != ui::Size{420, 310}) return;
            got = w->bounds();
            app->quit();
        });
    });
    ASSERT_TRUE(app->run());
    EXPECT_EQ(got.width, 420);
    EXPECT_EQ(got.height, 310);
    EXPECT_LT(got.x, 1920);  // the virtual screen is 1920 × 1080
    EXPECT_LT(got.y, 1080);
}

TEST(Windows, InterfaceLocaleIsKeptInTheDataDirectory) {
    TestDir t;
    auto app = makeApp(t.path());
    ASSERT_TRUE(app);
    std::vector<std::string> changes;
    // The loop is never run in this test, so the changes have to be reported from within the calls
    // themselves.
    app->onLocaleChanged([&](const std::string& l) { changes.push_back(l); });
    app->setInterfaceLocale("zh-Hans");
    // Setting the same locale again must not be reported: three calls in all, but two entries in
    // `changes`.
    app->setInterfaceLocale("zh-Hans");
    EXPECT_EQ(app->interfaceLocale(), "zh-Hans");
    std::ifstream in(t.path() / "locale");
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "zh-Hans");
    app->setInterfaceLocale("");
    EXPECT_FALSE(std::filesystem::exists(t.path() / "locale"));
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0], "zh-Hans");
    // Taking the choice back is reported as well, with the locale now in force. The test does not
    // fix which one that is, so it compares with the application's own answer.
    EXPECT_EQ(changes[1], app->interfaceLocale());
}

TEST(Windows, ThemeSourceAndSystemAppearance) {
    auto app = makeApp();
    ASSERT_TRUE(app);
    std::vector<bool> changes;
    app->onDarkChanged([&](bool d) { changes.push_back(d); });
    EXPECT_FALSE(app->dark());  // no portal watched: the system counts as light
    app->setThemeSource("dark");
    app->setThemeSource("Dark");  // not a source: follows the system
    app->setThemeSource("light");
    // "dark" reports true. "Dark" falls back to the system, which is light, and reports false.
    // "light" changes nothing after that, so three calls leave two entries.
    EXPECT_EQ(changes, (std::vector<bool>{true, false}));
}

}  // namespace
}  // namespace tolva::platform::shell
