#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "platform/msgfmt/message.h"

namespace tolva::platform::msgfmt {

// One message file: its name ("en.json", "zh-Hans.json") and its bytes, which
// must outlive the catalog (files are embedded in the program).
struct File {
    std::string_view name;
    std::string_view bytes;
};

namespace detail {
struct CatalogState;
}

// Messages in several languages, one JSON object per language mapping keys to
// message texts ("@" members are metadata and skipped). A language's file is
// parsed on the first request for one of its messages. Formatting is
// thread-safe; loading and adding happen before the catalog is shared.
class Catalog {
public:
    // Records every "*.json" of `files` under the tag its name gives. A catalog
    // with a `ns` also serves, before its own messages, those of registered
    // catalogs whose key is `ns` + "." + the key.
    static Result<Catalog> load(std::span<const File> files, std::string_view source,
                                std::string_view ns = {});

    Catalog(Catalog&&) noexcept;
    Catalog& operator=(Catalog&&) noexcept;
    ~Catalog();

    // Adds one more language.
    Result<void> add(const File& file);

    // The source language first, then the others in sorted order.
    std::vector<std::string> languages() const;
    const std::string& source() const;

    // The message `key` in the language best serving `locale` ("" is the source
    // language), formatted with `args`; the key itself when no language has it.
    std::string format(std::string_view locale, std::string_view key, Args args = {}) const;

private:
    Catalog();
    std::unique_ptr<detail::CatalogState> state_;
};

}  // namespace tolva::platform::msgfmt
