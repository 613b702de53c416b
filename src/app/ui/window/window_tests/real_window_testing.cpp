/*
 * Runs a test on two threads: the application's loop with its window on the test's own thread, and
 * a script beside it that sends input through xdotool. The script reaches the model and the
 * toolkit by tasks posted to the loop, and waits by polling through the same way. A picture is
 * asked for by setting `shotName_`; the frame handler saves the next painted frame and clears the
 * name, which is the sign that it was taken.
 */
#include "app/ui/window/window_tests/real_window_testing.h"

#include <cstdio>
#include <cstdlib>

#include "app/model/workspace/document.h"
#include "app/model/workspace/model_slots.h"
#include "app/program/startup/package_init.h"
#include "base/build_paths_testing.h"
#include "platform/gfx/gl_readback.h"
#include "platform/gfx/image.h"

namespace tolva::app::window::testing_ui {

namespace shell = platform::shell;

namespace {

// Writes the frame just drawn as the PNG `name` in the test's artifact folder;
// false when the file could not be written.
bool saveFrame(const shell::Frame& f, const std::string& name) {
    // Reads back what the painter has just drawn, so it must run inside the frame handler, after
    // the paint. The size is in pixels.
    const auto png =
        platform::gfx::encodePng(platform::gfx::readFramebuffer(f.pixelWidth, f.pixelHeight));
    const std::string path = std::string(TOLVA_ARTIFACT_DIR) + "/" + name;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool written = std::fwrite(png.data(), 1, png.size(), file) == png.size();
    // The file is closed even after a short write, and a failed close counts too, since buffered
    // data may reach the disk only then.
    return std::fclose(file) == 0 && written;
}

}  // namespace

void RealWindowTest::SetUp() {
    initPackage();
    shell::ApplicationOptions options;
    // Keeps the system's dark or light setting out of the test.
    options.watchSystemAppearance = false;
    auto created = shell::Application::create(options);
    ASSERT_TRUE(created) << created.error().message;
    app_ = std::move(*created);
}

bool RealWindowTest::runWindow(const shell::WindowOptions& o, platform::ui::Window& toolkit,
                               App& model, std::function<void()> script,
                               std::function<void()> ready) {
    title_ = o.title;
    toolkit_ = &toolkit;
    // Captures the arguments by reference, which holds because `run` below blocks until the
    // application quits.
    app().onReady([&, script = std::move(script), ready = std::move(ready)] {
        native = *app().createWindow(o);
        // Set before `ready`, which may fill in the window's hooks.
        model.win = std::make_shared<NativeWindow>();
        painter_ =
            std::make_unique<platform::gfx::WindowPainter>(*native, toolkit, text, images.source());
        native->onFrame([this](const shell::Frame& f) {
            // Painted first, then counted and saved. The name is cleared even when saving fails,
            // so `shoot` stops waiting and the loss shows as `shots` below `wanted`.
            painter_->paint(f);
            ++frames;
            if (shotName_.empty()) return;
            if (saveFrame(f, shotName_)) ++shots;
            shotName_.clear();
        });
        if (ready) ready();
        script_ = std::thread([this, script] {
            // Waits for the window titled exactly so, focuses it and moves it
            // to the screen's corner.
            found = run("xdotool search --sync --name '^" + title_ +
                        "$' windowfocus --sync %1 windowmove --sync %1 0 0");
            script();
            // Posted, so that the loop is ended from its own thread after the tasks queued before.
            app().post([this] { app().quit(); });
        });
    });
    const bool ran = app().run().has_value();
    // There is no thread to join when the application never became ready. The painter goes next,
    // while the window and toolkit it draws with still exist.
    if (script_.joinable()) script_.join();
    painter_.reset();
    return ran;
}

bool RealWindowTest::run(const std::string& command) {
    return std::system(command.c_str()) == 0;
}

std::string RealWindowTest::onWindow(const std::string& rest) const {
    // Searches anew for each command, so that the window is the match xdotool acts on in `rest`.
    return "xdotool search --name '^" + title_ + "$' " + rest;
}

void RealWindowTest::shoot(std::string name, std::function<void()> change,
                           std::chrono::milliseconds patience) {
    // The change, the name and the rebuild go in one task, so no frame can be taken under this
    // name without the change.
    onUi([&] {
        change();
        shotName_ = name;
        native->requestRebuild();
        return true;
    });
    ++wanted;
    ASSERT_TRUE(eventually([&] { return shotName_.empty(); }, patience))
        << "a frame taken as " << name;
}

bool RealWindowTest::settled(std::chrono::milliseconds patience) {
    // The count is read in the task that asks for the rebuild. If it is 7, only an eighth frame
    // will do, and one painted earlier cannot pass for it.
    const auto since = onUi([this] {
        native->requestRebuild();
        return frames;
    });
    return since &&
           eventually([&] { return frames > *since && !toolkit_->needsFrame(); }, patience);
}

bool RealWindowTest::focusIn(platform::ui::Key k) const {
    // Climbs from the focused node to the root; with no focus the loop does not run and the answer
    // is false.
    for (const platform::ui::Node* n = toolkit_->focusedNode(); n; n = n->parent)
        if (n->id == k.hash()) return true;
    return false;
}

bool RealWindowTest::allShot(std::chrono::milliseconds patience) {
    // One failed write keeps the counts apart, so this then waits out `patience` and returns
    // false.
    return eventually([&] { return shots == wanted; }, patience);
}

}  // namespace tolva::app::window::testing_ui
