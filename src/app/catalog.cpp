/*
 * Parses the embedded English and Chinese messages into one shared catalog that lives in a
 * function-local static, so concurrent first calls still build it once.
 */
#include "app/catalog.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/msgfmt/registry.h"

namespace tolva::app {
namespace detail {

// Embedded from locales/ by the build.
std::string_view englishMessages();
std::string_view chineseMessages();

std::span<const platform::msgfmt::File> messageFiles() {
    // Static because the returned span points into this array, which must outlive the call.
    static const std::array files = {
        platform::msgfmt::File{"en.json", englishMessages()},
        platform::msgfmt::File{"zh-Hans.json", chineseMessages()},
    };
    return files;
}

platform::msgfmt::Catalog loadOrStop(std::span<const platform::msgfmt::File> files) {
    auto catalog = platform::msgfmt::Catalog::load(files, "en");
    if (!catalog) {
        std::fprintf(stderr, "%s\n", catalog.error().message.c_str());
        std::exit(1);
    }
    return std::move(*catalog);
}

}  // namespace detail

const platform::msgfmt::Catalog& catalog() {
    static const auto shared = [] {
        auto c = std::make_shared<const platform::msgfmt::Catalog>(
            detail::loadOrStop(detail::messageFiles()));
        // Registering inside the initializer ties it to the build: it runs once, before a caller
        // gets the reference.
        platform::msgfmt::registerCatalog(c);
        return c;
    }();
    return *shared;
}

}  // namespace tolva::app
