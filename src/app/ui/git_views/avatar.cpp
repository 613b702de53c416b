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

// Loads at once, for every window together. Both outlive the program's
// statics, as a load may still run while it exits.
std::counting_semaphore<4>& slots() {
    static auto* s = new std::counting_semaphore<4>(4);
    return *s;
}

const platform::net::HttpClient& client() {
    static const auto* http = new platform::net::HttpClient();
    return *http;
}

struct Avatars {
    AvatarSlots env;
    // By address as given; 0 while loading, after a failure or without a
    // picture. UI thread.
    std::unordered_map<std::string, uint64_t, StringHash, std::equal_to<>> images;
};

Avatars& avatars() {
    static Avatars a;
    return a;
}

}  // namespace

uint64_t avatarImage(std::string_view email) {
    Avatars& a = avatars();
    if (auto it = a.images.find(email); it != a.images.end()) return it->second;
    a.images.emplace(std::string(email), 0);
    if (a.env.dataDir.empty() || !a.env.poster || !a.env.images) return 0;
    const platform::shell::Poster poster = a.env.poster();
    if (!poster.hasWindow()) return 0;
    programThreads().start([poster, dir = a.env.dataDir, address = std::string(email)] {
        slots().acquire();
        auto image =
            loadAvatar(dir, address, [](std::string_view e) { return fetchAvatar(client(), e); });
        slots().release();
        if (!image) return;
        poster.post(
            [address, picture = std::make_shared<const platform::gfx::Image>(std::move(*image))] {
                Avatars& a = avatars();
                if (!a.env.images) return;
                a.images[address] = a.env.images->add(picture);
                if (a.env.redraw) a.env.redraw();
            });
    });
    return 0;
}

void installAvatars(AvatarSlots env) {
    avatars().env = std::move(env);
    avatars().images.clear();
}

ui::El avatar(ui::Context& c, const theme::Chrome& chrome, std::string_view email, float size,
              bool fetch) {
    ui::El box = ui::box()
                     .size(size, size)
                     .shrink(0)
                     .radius(size / 2)
                     .clip()
                     .align(ui::Align::Center)
                     .justify(ui::Justify::Center);
    if (const uint64_t id = fetch ? avatarImage(email) : 0) {
        return box.child(ui::image(id, {size, size}).radius(size / 2));
    }
    box.background(chrome.hover);
    if (window::IconCache* icons = avatars().env.icons)
        box.child(icons->element(kPersonIcon, size * 0.7f, c.scale(), chrome.muted));
    return box;
}

}  // namespace tolva::app::git
