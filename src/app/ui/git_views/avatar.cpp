/*
 * Turns an author's address into a round picture, or into a person icon while there is none.
 * `avatar` asks `Avatars::image` on each build; the first ask starts a background load that reads
 * the disk cache or fetches, then posts the decoded picture to the UI thread. There it enters the
 * image store and a redraw is requested, so the next build finds its number. `images_` is touched
 * on the UI thread alone, so it has no lock.
 */
#include "app/ui/git_views/avatar.h"

#include <memory>
#include <semaphore>
#include <string>
#include <unordered_map>

#include "app/services/git/marks.h"
#include "app/ui/git_views/avatar_load.h"
#include "base/threads.h"

namespace tolva::app::git {

namespace {

// A head and shoulders, drawn in the current colour.
constexpr std::string_view kPersonIcon =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 16" fill="none" )"
    R"(stroke="currentColor" stroke-width="1.3" stroke-linecap="round" stroke-linejoin="round">)"
    R"(<circle cx="8" cy="5.5" r="2.5"/><path d="M3.5 13a4.5 4.5 0 0 1 9 0"/></svg>)";

}  // namespace

// At most 4 loads at once, for every window together, over one client.
struct Avatars::Loads {
    // Held around the whole of `loadAvatar`, so reads from disk count towards the limit as well as
    // fetches.
    std::counting_semaphore<4> slots{4};
    platform::net::HttpClient http;
};

Avatars::Avatars(AvatarSlots env) : env_(std::move(env)), loads_(std::make_shared<Loads>()) {}

// The constructor is private, which rules out `std::make_shared`; a `shared_ptr` must own the
// object for `weak_from_this` to work in `image`.
std::shared_ptr<Avatars> Avatars::make(AvatarSlots env) {
    return std::shared_ptr<Avatars>(new Avatars(std::move(env)));
}

uint64_t Avatars::image(std::string_view email) {
    if (auto it = images_.find(email); it != images_.end()) return it->second;
    // Entered before the load starts, so the asks of later builds return above instead of starting
    // another load.
    images_.emplace(std::string(email), 0);
    if (env_.dataDir.empty() || !env_.poster || !env_.images) return 0;
    const platform::shell::Poster poster = env_.poster();
    if (!poster.hasWindow()) return 0;
    // The thread gets copies of all it needs and only a weak reference to the `Avatars`, which may
    // go while the load runs; `loads` keeps the semaphore and the client alive until then.
    programThreads().start([poster, loads = loads_, weak = weak_from_this(), dir = env_.dataDir,
                            address = std::string(email)] {
        loads->slots.acquire();
        auto image = loadAvatar(dir, address,
                                [&](std::string_view e) { return fetchAvatar(loads->http, e); });
        loads->slots.release();
        if (!image) return;
        poster.post([weak, address,
                     picture = std::make_shared<const platform::gfx::Image>(std::move(*image))] {
            // Empty once the last owner has let go; the picture is then discarded.
            const auto a = weak.lock();
            if (!a || !a->env_.images) return;
            a->images_[address] = a->env_.images->add(picture);
            if (a->env_.redraw) a->env_.redraw();
        });
    });
    return 0;
}

ui::El avatar(ui::Context& c, Avatars* avatars, const theme::Chrome& chrome, std::string_view email,
              float size, bool fetch) {
    ui::El box = ui::box()
                     .size(size, size)
                     .shrink(0)
                     .radius(size / 2)
                     .clip()
                     .align(ui::Align::Center)
                     .justify(ui::Justify::Center);
    // `image` is called only with both `fetch` and `avatars`, so an address of a repository
    // without the remote starts no load.
    if (const uint64_t id = fetch && avatars ? avatars->image(email) : 0) {
        return box.child(ui::image(id, {size, size}).radius(size / 2));
    }
    box.background(chrome.hover);
    if (window::IconCache* icons = avatars ? avatars->icons() : nullptr)
        box.child(icons->element(kPersonIcon, size * 0.7f, c.scale(), chrome.muted));
    return box;
}

}  // namespace tolva::app::git
