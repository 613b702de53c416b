#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "app/ui/window/images.h"
#include "platform/gfx/image_decode_async.h"
#include "platform/ui/window.h"

// Image and binary tabs: an image file decoded once on a task of its own and
// drawn shrunk to fit, a binary file's message. The decoded images of every
// window's tabs are kept here, one per document, in the image store until
// the document has left every window. UI thread.
namespace tolva::app {

struct App;
struct Doc;
struct Tolva;

namespace window {

namespace ui = platform::ui;
namespace gfx = platform::gfx;

struct BarsSlots;
struct WindowSlots;
class WindowView;

// Files above this size are refused as images without being read (512 MiB).
inline constexpr std::int64_t kMaxImageFile = std::int64_t(512) << 20;
// A decoded image is kept shrunk to at most this many pixels a side.
inline constexpr int kShownImageSide = 8192;

// The bytes of the image file at `path`, through the safe open: anything but
// a regular file, or one above kMaxImageFile, is refused unread. Any thread.
Result<std::string> readImageFile(const std::string& path);

// The rectangle an image of `natural` size takes in `area`: its own size,
// shrunk to fit keeping its aspect when larger, never enlarged, centred.
ui::Rect fitInside(ui::Size natural, ui::Rect area);

class ImagePreviews : public std::enable_shared_from_this<ImagePreviews> {
public:
    struct Env {
        ImageStore* store = nullptr;
        // Where a finished decode of a document of `a` is handed to the UI
        // thread; none while `a` has no native window (nothing loads).
        std::function<gfx::PostTo(App& a)> poster;
        // Every window repaints; unset: `redraw` of the application.
        std::function<void(Tolva&)> repaint;
        // Reads an image file; unset: readImageFile.
        std::function<Result<std::string>(const std::string& path)> read;
    };

    static std::shared_ptr<ImagePreviews> make(Env env);
    ~ImagePreviews();
    ImagePreviews(const ImagePreviews&) = delete;
    ImagePreviews& operator=(const ImagePreviews&) = delete;

    // Starts decoding the image of `d` unless it has one, one is being
    // decoded, or the window has no native window. A failure makes the
    // document binary.
    void loadImage(App& a, const std::shared_ptr<Doc>& d);
    // The tab of an image or binary document shown in group `index`.
    ui::El preview(ui::Context& c, WindowView& view, int index, const std::shared_ptr<Doc>& d);
    // The size of the image file of `d`, once decoded.
    std::optional<ui::Size> imageSize(const Doc& d) const;
    // The store's number of the image of `d`, 0 while it has none.
    std::uint64_t imageOf(const Doc& d) const;
    bool loading(const Doc& d) const;
    // Lets go of the images of documents no window of `t` holds any more.
    void prune(const Tolva& t);
    std::size_t size() const { return entries_.size(); }

private:
    explicit ImagePreviews(Env env) : env_(std::move(env)) {}

    struct Entry {
        std::weak_ptr<Doc> d;
        std::uint64_t id = 0;
        gfx::ImageSize original;
        bool loading = false;
    };
    const Entry* find(const Doc& d) const;
    void loaded(const std::shared_ptr<Doc>& d, Result<gfx::ShownImage> shown);

    Env env_;
    std::weak_ptr<Tolva> tolva_;
    // By document; an entry whose document has gone is stale (its address
    // may be another document's by now).
    std::unordered_map<const Doc*, Entry> entries_;
};

// Fills the window's image slot and the status bar's image size, and lets go
// of images of closed documents every frame.
void installImagePreview(WindowSlots& slots, BarsSlots& bars, WindowView& view,
                         std::shared_ptr<ImagePreviews> previews);

}  // namespace window
}  // namespace tolva::app
