/*
 * Runs image decoding on worker threads and hands the outcome back through the caller's post. Both
 * public overloads build a closure that owns its input and give it to runAside, which starts a
 * thread, runs the closure there and posts the result together with done. So done is called
 * wherever post runs its closures.
 */
#include "platform/gfx/image_decode_async.h"

#include <span>

#include "base/threads.h"

namespace tolva::platform::gfx {
namespace {

// One thread per image: a decode never waits on other work, and a slow one
// holds up no other.
template <class T>
void runAside(std::move_only_function<Result<T>()> work, PostTo post,
              std::move_only_function<void(Result<T>)> done) {
    programThreads().start(
        [work = std::move(work), post = std::move(post), done = std::move(done)]() mutable {
            auto result = work();
            post([done = std::move(done), result = std::move(result)]() mutable {
                done(std::move(result));
            });
        });
}

}  // namespace

void decodeImageInBackground(std::vector<std::uint8_t> data, PostTo post, DecodeDone done) {
    runAside<Image>([data = std::move(data)] { return decodeImage(data); }, std::move(post),
                    std::move(done));
}

void decodeImageInBackground(ReadImage read, int maxSide, PostTo post, ShownDone done) {
    auto work = [read = std::move(read), maxSide]() mutable -> Result<ShownImage> {
        // The inner lambda ends the life of the file's bytes before any shrinking, so they do not
        // add to the memory downscale needs.
        Result<Image> decoded = [&]() -> Result<Image> {
            auto bytes = read();
            if (!bytes) return std::unexpected(bytes.error());
            const auto* data = reinterpret_cast<const std::uint8_t*>(bytes->data());
            return decodeImage(std::span(data, bytes->size()));
        }();
        if (!decoded) return std::unexpected(decoded.error());
        const ImageSize original{decoded->width, decoded->height};
        // An image that fits is moved out; downscale takes a const reference and would have to
        // copy its pixels.
        if (decoded->width <= maxSide && decoded->height <= maxSide)
            return ShownImage{std::move(*decoded), original};
        Image shrunk = downscale(*decoded, maxSide);
        return ShownImage{std::move(shrunk), original};
    };
    runAside<ShownImage>(std::move(work), std::move(post), std::move(done));
}

}  // namespace tolva::platform::gfx
