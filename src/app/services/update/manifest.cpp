/*
 * Turns the update feed's JSON into a Manifest and separately judges whether a declared archive
 * size is acceptable. The helpers fill caller-owned fields and return an error only for a wrong
 * type, so a missing key simply leaves the default. parseManifest stops at the first error and
 * looks for missing required values last, once the fields are filled. It does not call
 * checkArchiveSize, so a parsed manifest may still carry a size of 0.
 */
#include "app/services/update/manifest.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

namespace tolva::app::update {
namespace {

using Json = nlohmann::json;

Error checking(std::string_view why) {
    return Error{fmt::format("checking for updates: {}", why)};
}

// Reads the string `key` of `object` into `out`; absent leaves `out` alone.
std::optional<Error> readString(const Json& object, const char* key, std::string& out) {
    auto it = object.find(key);
    // A JSON null counts as absent. A required key that is null therefore stays empty and is
    // caught by the final check in parseManifest.
    if (it == object.end() || it->is_null()) return std::nullopt;
    if (!it->is_string()) return checking(fmt::format("\"{}\" is not a string", key));
    out = it->get<std::string>();
    return std::nullopt;
}

std::optional<Error> readSize(const Json& object, int64_t& out) {
    auto it = object.find("size");
    if (it == object.end() || it->is_null()) return std::nullopt;
    if (it->is_number_integer()) {
        out = it->get<int64_t>();
        return std::nullopt;
    }
    // An unsigned value beyond int64 is still a size, just an invalid one.
    if (it->is_number_unsigned()) {
        out = kMaxArchiveSize + 1;
        return std::nullopt;
    }
    return checking("\"size\" is not an integer");
}

std::optional<Error> readRelease(const Json& object, std::string& url, int64_t& size,
                                 std::string& signature) {
    // Looking up keys is only meaningful on an object, so a list item such as a bare string is
    // refused first.
    if (!object.is_object()) return checking("a release is not an object");
    if (auto e = readString(object, "url", url)) return e;
    if (auto e = readSize(object, size)) return e;
    return readString(object, "signature", signature);
}

}  // namespace

Result<Manifest> parseManifest(std::string_view json) {
    if (json.size() > kMaxManifestBytes)
        return std::unexpected(checking("the manifest is over 1 MiB"));
    // With exceptions off, bad JSON comes back as a discarded value, which has to be tested before
    // the root is used.
    Json root = Json::parse(json.begin(), json.end(), nullptr, /*allow_exceptions=*/false);
    if (root.is_discarded()) return std::unexpected(checking("the manifest is not valid JSON"));
    if (!root.is_object()) return std::unexpected(checking("the manifest is not a JSON object"));

    Manifest m;
    std::string date;
    if (auto e = readString(root, "version", m.version)) return std::unexpected(*e);
    if (auto e = readString(root, "notes", m.notes)) return std::unexpected(*e);
    if (auto e = readString(root, "date", date)) return std::unexpected(*e);
    if (auto e = readRelease(root, m.url, m.size, m.signature)) return std::unexpected(*e);
    // An absent date leaves the text empty, which parses to nothing just as an unreadable one
    // does; neither fails the manifest.
    m.date = parseRfc3339(date);
    // Both lists go through the same type checks, but items of "previous" are dropped afterwards.
    for (const char* list : {"deltas", "previous"}) {
        auto it = root.find(list);
        if (it == root.end() || it->is_null()) continue;
        if (!it->is_array())
            return std::unexpected(checking(fmt::format("\"{}\" is not a list", list)));
        for (const Json& item : *it) {
            Delta d;
            if (auto e = readRelease(item, d.url, d.size, d.signature)) return std::unexpected(*e);
            // Comparing through string_view compares the characters, not the two pointers.
            if (auto e = readString(item, list == std::string_view("deltas") ? "from" : "version",
                                    d.from))
                return std::unexpected(*e);
            if (list == std::string_view("deltas")) m.deltas.push_back(std::move(d));
        }
    }
    // Tests for empty rather than missing, so "version":"" is refused too.
    if (m.version.empty() || m.url.empty() || m.signature.empty())
        return std::unexpected(checking("the manifest lacks a version, url or signature"));
    return m;
}

Result<void> checkArchiveSize(int64_t size) {
    // Both limits are themselves accepted.
    if (size < kMinArchiveSize || size > kMaxArchiveSize)
        return fail(fmt::format("invalid size {}", size));
    return {};
}

}  // namespace tolva::app::update
