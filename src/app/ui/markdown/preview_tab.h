#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "app/model/workspace/window.h"
#include "app/ui/markdown/preview.h"
#include "app/ui/window/window_view.h"
#include "platform/markdown/file_images.h"

// The preview tab a window draws for a kind-6 document, and what it reaches
// outside the preview: the window's images, the browser and the open road.
namespace tolva::app::markdown {

namespace ui = platform::ui;

// One window's preview services (made by `installMarkdown`).
struct PreviewEnv : std::enable_shared_from_this<PreviewEnv> {
    std::weak_ptr<App> app;
    window::WindowView* view = nullptr;  // the scheme and base theme; none in tests
    // Keeps a decoded image in the window's image store; lets go of one.
    std::function<std::uint64_t(std::shared_ptr<const platform::gfx::Image>)> storeImage;
    std::function<void(std::uint64_t)> releaseImage;
    std::function<platform::shell::Poster()> poster;
    std::function<void(std::string_view url)> browse;
    std::function<void(App&, const std::string& path)> open;
};

// Whether block `block` of `doc` is a heading whose slug is the lower-cased anchor.
bool isHeading(const md::Document& doc, std::size_t block, std::string_view anchor);

// The preview's options for its source's folder (made again only when that
// or the window changes, and with them the preview's image loader) and its
// theme (made every frame).
const md::Options& previewOptions(ui::Context& c, MdPreview& p, PreviewEnv& env);

// Draws a preview tab; every frame it is visible.
ui::El previewTab(ui::Context& c, const std::shared_ptr<Doc>& d, PreviewEnv& env);

// Opens, or shows, the preview of `src`: in its own group, or to the side
// (the next group, a second column made for a one-group window) keeping the
// focus on the source.
void openPreview(App& a, Doc& src, bool toTheSide);

}  // namespace tolva::app::markdown
