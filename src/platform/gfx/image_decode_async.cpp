#include "platform/gfx/image_decode_async.h"

#include <thread>

namespace tolva::platform::gfx {

void decodeImageInBackground(std::vector<std::uint8_t> data, PostTo post, DecodeDone done) {
    // One thread per image: a decode never waits on other work, and a slow
    // one holds up no other.
    std::thread([data = std::move(data), post = std::move(post), done = std::move(done)]() mutable {
        auto result = decodeImage(data);
        post([done = std::move(done), result = std::move(result)]() mutable {
            done(std::move(result));
        });
    }).detach();
}

}  // namespace tolva::platform::gfx
