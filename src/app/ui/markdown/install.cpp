/*
 * Wires one window's Markdown previews: it gathers the image store, the poster, the browser and
 * file opening into one shared environment, then fills the window's slot with a function that
 * draws through it. The slot and the caller share ownership of that environment, which holds the
 * window itself weakly.
 */
#include "app/ui/markdown/install.h"

#include "app/services/opening/open.h"
#include "platform/shell/shell_services.h"

namespace tolva::app::markdown {

std::shared_ptr<PreviewEnv> installMarkdown(window::WindowSlots& slots,
                                            const std::shared_ptr<App>& a, window::WindowView& view,
                                            window::ImageStore& images,
                                            std::function<platform::shell::Poster()> poster) {
    auto env = std::make_shared<PreviewEnv>();
    env->app = a;
    env->view = &view;
    env->poster = std::move(poster);
    // The store is captured by reference, so it must outlive every copy of these two callbacks.
    env->storeImage = [&images](std::shared_ptr<const platform::gfx::Image> im) {
        return images.add(std::move(im));
    };
    env->releaseImage = [&images](std::uint64_t id) { images.remove(id); };
    env->browse = [](std::string_view url) { (void)platform::shell::openUrl(url); };
    env->open = [](App& w, const std::string& path) { app::open(w, {path}); };
    slots.previewTab = [env](ui::Context& c, const std::shared_ptr<Doc>& d) {
        return previewTab(c, d, *env);
    };
    return env;
}

}  // namespace tolva::app::markdown
