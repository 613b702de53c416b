// One editor in a real window under the virtual X server, driven by xdotool:
// typing, a dragged selection, the wheel, a composition pushed as the input
// method would send it, copying to another program (xclip) and the context
// menu. Screenshots in both themes stay in the build folder for a reviewer.
#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "base/build_paths_testing.h"
#include "editor/editor.h"
#include "editor/state.h"
#include "editor/syntax/languages.h"
#include "editor/view/paint/paint.h"
#include "editor/view/widget.h"
#include "platform/gfx/gl_readback.h"
#include "platform/gfx/image.h"
#include "platform/gfx/window_painter.h"
#include "platform/shell/application.h"
#include "platform/text/harfbuzz_text_system.h"
#include "platform/ui/palette.h"

namespace tolva::editor {
namespace {

namespace ui = platform::ui;
namespace shell = platform::shell;
namespace gfx = platform::gfx;
using namespace std::chrono_literals;

// Holds the video subsystem until the process ends: unloading the GL driver
// with the application would hide its lifetime caches from the leak
// checker's suppressions.
class DisplayConnection : public ::testing::Environment {
public:
    // The hint has to precede the initialization, which is when SDL chooses its driver. With x11
    // forced, a missing X server fails here instead of SDL falling back to another driver.
    void SetUp() override {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    }
};
// Registered during static initialization, before the tests run; googletest owns the object from
// then on.
const auto* const kDisplay = ::testing::AddGlobalTestEnvironment(new DisplayConnection);

// Serves both as the window's title and inside the search pattern of xdotool, so it must stay free
// of quotes and of characters special to regular expressions.
constexpr const char* kTitle = "tolva-editor-window-test";

// 24 lines, counted from 0 below. The script finds the type declaration by its line number, so
// adding or removing lines above it means changing that number too.
const char* const kSource =
    "package store\n"
    "\n"
    "import (\n"
    "\t\"errors\"\n"
    "\t\"sync\"\n"
    ")\n"
    "\n"
    "// Store keeps counters by name; safe for concurrent use.\n"
    "type Store struct {\n"
    "\tmu    sync.Mutex\n"
    "\titems map[string]int\n"
    "}\n"
    "\n"
    "var ErrMissing = errors.New(\"store: missing key\")\n"
    "\n"
    "func (s *Store) Add(key string, delta int) (int, error) {\n"
    "\ts.mu.Lock()\n"
    "\tdefer s.mu.Unlock()\n"
    "\tif s.items == nil {\n"
    "\t\treturn 0, ErrMissing\n"
    "\t}\n"
    "\ts.items[key] += delta\n"
    "\treturn s.items[key], nil\n"
    "}\n";

// Four copies make 96 lines, more than a 600-pixel window can show at this font size, so the wheel
// has something to scroll.
std::string goFile() {
    std::string s;
    for (int i = 0; i < 4; i++)
        s += kSource;
    return s;
}

// Runs `f` on the application's loop and waits up to 20 seconds for its value, or gives nullopt.
// The promise is shared because a late `f` may still run after the caller has given up. `f` must
// return a value, and what it captures by reference must outlive that late run. Calling this from
// the loop's own thread would wait for itself.
template <class F>
auto onUiThread(shell::Application& app, F f) -> std::optional<decltype(f())> {
    auto answer = std::make_shared<std::promise<decltype(f())>>();
    auto got = answer->get_future();
    app.post([answer, f] { answer->set_value(f()); });
    if (got.wait_for(20s) != std::future_status::ready) return std::nullopt;
    return got.get();
}

// Polls `f` on the UI thread until it is true or 30 seconds have passed. `f` may run many times,
// so it should only look at state. A call that gets no answer counts as false.
template <class F>
bool eventually(shell::Application& app, F f) {
    const auto until = std::chrono::steady_clock::now() + 30s;
    while (std::chrono::steady_clock::now() < until) {
        if (onUiThread(app, f).value_or(false)) return true;
        std::this_thread::sleep_for(20ms);
    }
    return false;
}

// Blocks until the shell command ends; true only for exit status 0.
bool run(const std::string& command) {
    return std::system(command.c_str()) == 0;
}

// Reads through a separate X client, which gets the text from whichever program owns the
// clipboard. Our own loop has to answer that request, so this must not be called on the UI thread.
// A failed or timed-out read that produced no output gives an empty string.
std::string otherClientsClipboard() {
    std::string out;
    FILE* p = popen("timeout 5 xclip -o -selection clipboard", "r");
    if (p == nullptr) return out;
    char buf[256];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, p))
        out.append(buf, n);
    pclose(p);
    return out;
}

// Cuts each coordinate to whole pixels for the command line: {12.7, 40.2} becomes "12 40".
std::string xy(ui::Point p) {
    return std::to_string(int(p.x)) + " " + std::to_string(int(p.y));
}

// Chains `what` onto the search in one xdotool call, so that %1 in it means the window found. The
// ^ and $ keep windows with longer titles from matching.
std::string inWindow(const std::string& what) {
    return std::string("xdotool search --name '^") + kTitle + "$' " + what;
}

// Pushes what an input method sends: the marked text, or the commit.
void pushComposition(const char* text, bool commit) {
    // Zeroed first, so the copies below, one byte shorter than their buffers, stay terminated.
    SDL_Event ev{};
    // The current GL window belongs to the calling thread, so this is called on the UI thread.
    SDL_Window* w = SDL_GL_GetCurrentWindow();
    if (commit) {
        ev.type = SDL_TEXTINPUT;
        ev.text.windowID = w ? SDL_GetWindowID(w) : 0;
        std::strncpy(ev.text.text, text, sizeof ev.text.text - 1);
    } else {
        ev.type = SDL_TEXTEDITING;
        ev.edit.windowID = w ? SDL_GetWindowID(w) : 0;
        std::strncpy(ev.edit.text, text, sizeof ev.edit.text - 1);
        // Puts the caret after the two characters that the test composes.
        ev.edit.start = 2;
        ev.edit.length = 0;
    }
    SDL_PushEvent(&ev);
}

// The handshake between the script and the frame callback. `wanted` and `paths` are touched on the
// UI thread while the script runs; the script itself only polls `taken`.
struct Shots {
    // Asked by the script, taken by the next drawn frame that shows the carets.
    std::string wanted;
    // Raised last, once the image has been handled and `wanted` cleared, so a waiting script can
    // go on to its next request.
    std::atomic<int> taken{0};
    std::vector<std::string> paths;
};

void save(const gfx::Image& image, const std::string& path) {
    const auto png = gfx::encodePng(image);
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(png.data(), 1, png.size(), f);
        std::fclose(f);
    }
}

// The application's loop runs on the test's thread while a second thread plays the user through
// xdotool. That thread reads editor state by posting to the loop and notes results in `seen`; most
// expectations are checked once the loop has ended and the thread is joined.
TEST(EditorWindow, TypeSelectScrollComposeCopyAndMenu) {
    shell::ApplicationOptions options;
    options.watchSystemAppearance = false;
    auto made = shell::Application::create(options);
    ASSERT_TRUE(made) << made.error().message;
    shell::Application& app = **made;
    // Ends the loop if the script never does, so that a stuck run becomes a failure.
    app.timers().after(60s, [&] {
        ADD_FAILURE() << "the test did not end its loop";
        app.quit();
    });
    platform::text::HarfBuzzTextSystem text;
    // Declared before the toolkit, whose view function refers to it on each build.
    State s;
    s.Document = NewBuffer(goFile());
    s.Document->SetLanguage(LanguageNamed("Go"));
    s.Font.family = "DejaVu Sans Mono";
    s.Font.size = 14;
    ui::Window toolkit([&](ui::Context& c) { return ui::column().child(View(c, s).grow()); },
                       app.clock(), text);
    toolkit.setTheme(ui::defaultTheme(true));
    std::shared_ptr<shell::Window> native;
    std::unique_ptr<gfx::WindowPainter> painter;
    Shots shots;

    // The script only records here, since a fatal assertion would leave just its own lambda. It is
    // read after the join, which makes the script's plain writes visible.
    struct Seen {
        bool found = false, typed = false, selected = false, copied = false, scrolled = false;
        bool marked = false, committed = false, menu = false, menuClosed = false;
        bool menuChinese = false;
        std::string selection, otherRead, text;
    } seen;
    std::thread script;
    // The window and its painter are made once the application is ready, and the script starts
    // after both exist.
    app.onReady([&] {
        shell::WindowOptions o;
        o.title = kTitle;
        o.width = 800;
        o.height = 600;
        native = *app.createWindow(o);
        painter = std::make_unique<gfx::WindowPainter>(*native, toolkit, text);
        native->onFrame([&](const shell::Frame& f) {
            // A callback may paint nothing new. Comparing the counter before and after keeps a
            // shot from capturing an older frame.
            const std::size_t drawn = painter->framesDrawn();
            painter->paint(f);
            if (shots.wanted.empty() || painter->framesDrawn() == drawn) return;
            // Carets blink, so a request stays pending until a frame falls in their visible phase.
            if (!caretsShown(*s.editor, f.time)) return;
            const std::string path =
                std::string(TOLVA_ARTIFACT_DIR) + "/editor-window-" + shots.wanted + ".png";
            // Read inside the frame callback, right after painting and with the window's GL
            // context in use.
            save(gfx::readFramebuffer(f.pixelWidth, f.pixelHeight), path);
            shots.paths.push_back(path);
            shots.wanted.clear();
            shots.taken++;
        });
        // The xdotool calls and the waits block, and the loop must stay free to handle the events
        // they cause, hence a thread of its own.
        script = std::thread([&] {
            auto shoot = [&](const std::string& name) {
                // Read before the request is posted, so a shot taken at once is still noticed.
                const int before = shots.taken;
                onUiThread(app, [&] {
                    shots.wanted = name;
                    // Asks for a frame even when nothing in the editor has changed; otherwise the
                    // wait below could last its full 30 seconds.
                    native->requestRebuild();
                    return true;
                });
                const auto until = std::chrono::steady_clock::now() + 30s;
                while (shots.taken == before && std::chrono::steady_clock::now() < until)
                    std::this_thread::sleep_for(20ms);
            };
            // A window point over the text at an offset.
            auto pointAt = [&](int64_t offset) {
                return onUiThread(
                           app,
                           [&] {
                               // The caret's rectangle is relative to the editor element, so the
                               // element's corner is added. One pixel right and half a row down
                               // puts the point inside the character's cell, not on its edge.
                               const ui::Rect box = toolkit.boundsOf(elementKey(*s.editor));
                               const auto [caret, ok] = s.Rect(offset);
                               return ui::Point{box.x + caret.x + 1, box.y + caret.y + caret.h / 2};
                           })
                    .value_or(ui::Point{});
            };
            // --sync waits for the window to appear. It is then focused, so that typed keys reach
            // it, and moved to the screen's corner. Every later step needs the window, so all are
            // skipped when this fails.
            seen.found = run(std::string("xdotool search --sync --name '^") + kTitle +
                             "$' windowfocus --sync %1 windowmove --sync %1 0 0");
            if (seen.found) {
                // Type a line at the start of the file.
                run(inWindow("mousemove --window %1 " + xy(pointAt(0)) + " click 1"));
                // Return is sent only after the typing succeeded; the delay spaces the keystrokes.
                run("xdotool type --delay 20 'var x = 1' && xdotool key --delay 20 Return");
                seen.typed = eventually(app, [&] {
                    return s.Document->Snapshot().Text().String().starts_with("var x = 1\n");
                });
                // Drag a selection over the type declaration.
                const int64_t from = onUiThread(app, [&] {
                                         return s.Document->Snapshot().Text().LineStart(9);
                                     }).value_or(0);
                // The declaration takes 20 bytes with its newline, so from + 30 lies 10 bytes into
                // the field line below it.
                const ui::Point a = pointAt(from), b = pointAt(from + 30);
                // The pointer passes through a middle point with the button held, so the editor
                // sees a drag and not just a press and a release. The end point is lowered by 40
                // pixels to take in further rows.
                run(inWindow("mousemove --window %1 " + xy(a)) + " mousedown 1 && " +
                    inWindow("mousemove --window %1 " + xy({(a.x + b.x) / 2, a.y + 20})) + " && " +
                    inWindow("mousemove --window %1 " + xy({b.x, b.y + 40})) + " mouseup 1");
                seen.selected = eventually(app, [&] { return !s.SelectedText().empty(); });
                // Kept before the copy, as the text that the other program must read back.
                seen.selection = onUiThread(app, [&] { return s.SelectedText(); }).value_or("");
                shoot("dark-selection");
                run("xdotool key --delay 20 ctrl+c");
                // Other clients read the copy once the program owns the clipboard.
                for (const auto until = std::chrono::steady_clock::now() + 30s;;) {
                    // Asked again until the texts match, because the key press is handled some
                    // time after xdotool returns. An empty selection ends the loop at once.
                    seen.otherRead = otherClientsClipboard();
                    if (seen.selection.empty() || seen.otherRead == seen.selection ||
                        std::chrono::steady_clock::now() > until)
                        break;
                    std::this_thread::sleep_for(50ms);
                }
                // The first condition matters: an empty selection would equal an empty clipboard.
                seen.copied = !seen.selection.empty() && seen.otherRead == seen.selection;
                // The wheel scrolls.
                run(inWindow("mousemove --window %1 400 300") + " click --repeat 3 5");
                seen.scrolled = eventually(app, [&] { return s.ScrollY() > 0; });
                shoot("dark-scrolled");
                // Twice as many steps up as came down, so the view is back at its top and offset 9
                // is on screen again.
                run("xdotool click --repeat 6 4");
                // Compose "世界" at the end of the typed line, then commit.
                run(inWindow("mousemove --window %1 " + xy(pointAt(9)) + " click 1"));
                onUiThread(app, [&] {
                    pushComposition("世界", false);
                    return true;
                });
                // Waits for the marked state before the shot and the commit, since a pushed event
                // is handled on a later turn of the loop.
                seen.marked = eventually(app, [&] { return s.editor->markedActive; });
                shoot("dark-composing");
                onUiThread(app, [&] {
                    pushComposition("世界", true);
                    return true;
                });
                // Both are checked in one call on the UI thread: the composition is over and its
                // text stands before the newline.
                seen.committed = eventually(app, [&] {
                    return !s.editor->markedActive &&
                           s.Document->Snapshot().Text().String().starts_with("var x = 1世界\n");
                });
                // The context menu, in the dark theme and then in the light
                // one with the Chinese interface.
                const auto menuOpen = [&] { return !toolkit.overlays().empty(); };
                run(inWindow("mousemove --window %1 " + xy(pointAt(from + 12))) + " click 3");
                seen.menu = eventually(app, menuOpen);
                shoot("dark-menu");
                run("xdotool key --delay 20 Escape");
                // Waited for so that the second menu check cannot be satisfied by the first menu.
                seen.menuClosed = eventually(app, [&] { return !menuOpen(); });
                // Theme, language and selection change in one call, so the next shot shows all
                // three together.
                onUiThread(app, [&] {
                    toolkit.setTheme(ui::defaultTheme(false));
                    toolkit.setLocale("zh-Hans");
                    s.Select(from, from + 40);
                    return true;
                });
                shoot("light-selection");
                run(inWindow("mousemove --window %1 " + xy(pointAt(from + 12))) + " click 3");
                seen.menuChinese = eventually(app, menuOpen);
                shoot("light-menu-zh");
                run("xdotool key --delay 20 Escape");
            }
            // Posted even when no window was found, since this is what ends the loop. The final
            // text is read here, on the UI thread, for the failure messages.
            app.post([&] {
                seen.text = s.Document->Snapshot().Text().String();
                (void)app.setClipboardText("done");
                app.quit();
            });
        });
    });
    // Returns after the quit posted by the script or by the timer.
    ASSERT_TRUE(app.run());
    // The script refers to locals of this function, so it must end before they do.
    script.join();
    // The painter holds on to the window, the toolkit and the text system, so it goes first.
    painter.reset();
    // Without a window the other results say nothing, so the test stops here.
    ASSERT_TRUE(seen.found) << "xdotool found no window";
    EXPECT_TRUE(seen.typed) << seen.text.substr(0, 40);
    EXPECT_TRUE(seen.selected);
    EXPECT_TRUE(seen.copied) << "selected '" << seen.selection << "', xclip read '"
                             << seen.otherRead << "'";
    EXPECT_TRUE(seen.scrolled);
    EXPECT_TRUE(seen.marked);
    EXPECT_TRUE(seen.committed) << seen.text.substr(0, 40);
    EXPECT_TRUE(seen.menu);
    EXPECT_TRUE(seen.menuClosed) << "Escape closes the menu";
    EXPECT_TRUE(seen.menuChinese);
    // One for each call of `shoot` above; a request that timed out leaves the count short.
    EXPECT_EQ(shots.paths.size(), 6u);
    for (const std::string& p : shots.paths)
        std::printf("screenshot: %s\n", p.c_str());
}

}  // namespace
}  // namespace tolva::editor
