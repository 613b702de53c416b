/*
 * Keeps window bounds in one JSON file, a record per key. Both directions work on the whole
 * document: load picks out a single record and checks its numbers, while save reads the file
 * again, swaps one record in and writes everything back. Nothing is kept in memory between calls.
 */
#include "platform/shell/window_state.h"

#include "platform/shell/json_file.h"

namespace tolva::platform::shell {
namespace {

using nlohmann::json;

// Anything beyond this is no screen's geometry.
constexpr long long kMaxCoordinate = 1'000'000;

// Absent, non-integer and out-of-range values all give nullopt; 12.0 parses as a float and is
// rejected too. The range is checked before the narrowing to int.
std::optional<int> intField(const json& o, const char* name, long long min) {
    auto it = o.find(name);
    if (it == o.end() || !it->is_number_integer()) return std::nullopt;
    long long v = it->get<long long>();
    if (v < min || v > kMaxCoordinate) return std::nullopt;
    return static_cast<int>(v);
}

bool boolField(const json& o, const char* name) {
    auto it = o.find(name);
    return it != o.end() && it->is_boolean() && it->get<bool>();
}

}  // namespace

std::optional<SavedBounds> WindowStateFile::load(const std::string& key) const {
    const json all = detail::readJsonFile(file_);
    if (!all.is_object()) return std::nullopt;
    auto it = all.find(key);
    if (it == all.end() || !it->is_object()) return std::nullopt;
    const json& o = *it;
    // Positions may be negative, but sizes start at 1, so a width of 0 discards the whole record.
    auto x = intField(o, "x", -kMaxCoordinate), y = intField(o, "y", -kMaxCoordinate);
    auto w = intField(o, "width", 1), h = intField(o, "height", 1);
    if (!x || !y || !w || !h) return std::nullopt;
    SavedBounds b{*x, *y, *w, *h, boolField(o, "maximised"), boolField(o, "fullScreen")};
    if (auto p = o.find("physical"); p != o.end() && p->is_object()) {
        // Each field falls back by itself: a physical width of 0 takes `width`, while a valid
        // physical x beside it is kept.
        b.physicalX = intField(*p, "x", -kMaxCoordinate).value_or(b.x);
        b.physicalY = intField(*p, "y", -kMaxCoordinate).value_or(b.y);
        b.physicalWidth = intField(*p, "width", 1).value_or(b.width);
        b.physicalHeight = intField(*p, "height", 1).value_or(b.height);
    } else {
        b.physicalX = b.x, b.physicalY = b.y, b.physicalWidth = b.width,
        b.physicalHeight = b.height;
    }
    return b;
}

Result<void> WindowStateFile::save(const std::string& key, const SavedBounds& b) const {
    json all = detail::readJsonFile(file_);
    // Indexing an array or a number by a string key would throw, so such a document is replaced
    // first.
    if (!all.is_object()) all = json::object();
    all[key] = json{
        {"x", b.x},
        {"y", b.y},
        {"width", b.width},
        {"height", b.height},
        {"maximised", b.maximised},
        {"fullScreen", b.fullScreen},
        {"physical",
         {{"x", b.physicalX},
          {"y", b.physicalY},
          {"width", b.physicalWidth},
          {"height", b.physicalHeight}}},
    };
    return detail::writeJsonFile(file_, all);
}

}  // namespace tolva::platform::shell
