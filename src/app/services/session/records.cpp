/*
 * Turns session records into JSON bytes and back. Encoding runs top down from encodeSession
 * through windowValue to docValue, on ordered_json, so keys come out in the order they are set.
 * Decoding first refuses NUL bytes, malformed JSON and deep nesting for the input as a whole;
 * readWindow, readGroup and readDoc then walk the tree. They look keys up through field, leave a
 * record's default in place when a key is absent, and pass the first error up, so a file decodes
 * completely or not at all.
 */
#include "app/services/session/records.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "base/base64.h"
#include "base/nul_byte.h"

namespace tolva::app::session {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;

// The shortest text that reads back to the same float; whole numbers
// without ".0".
ordered_json floatValue(float f) {
    // JSON has no infinity or NaN. The library would write them as null, which readFloats refuses
    // as not a number.
    if (!std::isfinite(f)) return 0;
    // The bound keeps the cast within int64_t, since a float can reach about 3.4e38. Larger whole
    // numbers take the text route below.
    if (f == std::trunc(f) && std::fabs(f) < 1e15F) return int64_t(f);
    char buf[64];
    auto end = std::to_chars(buf, buf + sizeof buf, f).ptr;
    double d = 0;
    // Reading the float's own shortest digits as a double makes the dump print those digits:
    // 33.333332 stays 33.333332, where a direct widening would print 33.33333206176758.
    std::from_chars(buf, end, d);
    return d;
}

// Each value is JSON text and is parsed again, so it is embedded as a value and not as a quoted
// string. Text that does not parse is dropped along with its key.
ordered_json metaValue(const RawMeta& meta) {
    ordered_json out = ordered_json::object();
    for (const auto& [k, raw] : meta) {
        auto v = ordered_json::parse(raw, nullptr, false);
        if (!v.is_discarded()) out[k] = std::move(v);
    }
    return out;
}

// Optional fields are left out when they hold their default, and the readers restore that default
// for an absent key. The syntax is written even when empty.
ordered_json docValue(const SessionDoc& d) {
    ordered_json o = ordered_json::object();
    if (!d.path.empty()) o["path"] = d.path;
    if (d.text) o["text"] = *d.text;
    o["syntax"] = d.syntax;
    if (!d.sels.empty()) {
        auto& s = o["sels"] = ordered_json::array();
        for (auto [a, h] : d.sels)
            s.push_back({a, h});
    }
    if (d.raw) o["raw"] = base64Encode(*d.raw);
    if (d.tabSize != 0) o["tab_size"] = d.tabSize;
    // Tests whether the option is set, not its value, so an explicit false is written too.
    if (d.translateTabsToSpaces) o["translate_tabs_to_spaces"] = *d.translateTabsToSpaces;
    if ((d.text || d.raw) && !d.lineEnding.empty()) o["line_ending"] = d.lineEnding;
    if (!d.encoding.empty()) o["encoding"] = d.encoding;
    return o;
}

ordered_json windowValue(const SessionWindow& w) {
    ordered_json o = ordered_json::object();
    o["layout"] = w.layout;
    auto fractions = [&](const char* key, const std::vector<float>& list) {
        if (list.empty()) return;
        auto& a = o[key] = ordered_json::array();
        for (float f : list)
            a.push_back(floatValue(f));
    };
    fractions("cols", w.cols);
    fractions("rows", w.rows);
    o["focus"] = w.focus;
    // ordered_json keeps its members in a vector, so adding a key to `o` may move the earlier
    // values. This reference must be finished with before "folders" or any later key is set.
    auto& groups = o["groups"] = ordered_json::array();
    for (const auto& g : w.groups) {
        ordered_json go = ordered_json::object();
        go["active"] = g.active;
        auto& docs = go["docs"] = ordered_json::array();
        for (const auto& d : g.docs)
            docs.push_back(docValue(d));
        groups.push_back(std::move(go));
    }
    if (!w.folders.empty()) o["folders"] = w.folders;
    if (!w.project.empty()) o["project"] = w.project;
    // An empty map is not written, so it reads back as absent.
    if (w.projectMeta && !w.projectMeta->empty()) o["project_meta"] = metaValue(*w.projectMeta);
    if (w.folderMeta && !w.folderMeta->empty()) {
        auto& fm = o["folder_meta"] = ordered_json::object();
        for (const auto& [folder, meta] : *w.folderMeta)
            fm[folder] = metaValue(meta);
    }
    // A list of pairs that each start with a string becomes an object. The casts drop any
    // fraction: 10.7 is written as 10.
    o["bounds"] = {{"X", int64_t(w.bounds.x)},
                   {"Y", int64_t(w.bounds.y)},
                   {"Width", int64_t(w.bounds.w)},
                   {"Height", int64_t(w.bounds.h)}};
    o["side_bar"] = w.sideBar;
    return o;
}

// --- decoding ---

// Whether any array or object lies deeper than kMaxDepth; iterative, so the
// check itself never recurses as deep as the input.
bool tooDeep(const json& root) {
    // The root counts as level 1. Scalars do not count, so a number inside an array at level
    // kMaxDepth is still accepted.
    std::vector<std::pair<const json*, int>> stack{{&root, 1}};
    while (!stack.empty()) {
        auto [v, depth] = stack.back();
        stack.pop_back();
        if (!v->is_structured()) continue;
        if (depth > kMaxDepth) return true;
        for (const auto& child : *v)
            stack.push_back({&child, depth + 1});
    }
    return false;
}

// The value of `key` in object `o`: exact, else the last key equal to it
// ignoring ASCII case; none when absent or null.
const json* field(const json& o, std::string_view key) {
    // An exact match settles the lookup even when it is null: {"text":null,"Text":"t"} gives no
    // text.
    if (auto it = o.find(key); it != o.end()) return it->is_null() ? nullptr : &*it;
    const json* found = nullptr;
    // json keeps its keys sorted by bytes, so "last" is in that order and not the file's: of
    // "TEXT" and "Text", the second wins.
    for (auto it = o.begin(); it != o.end(); ++it) {
        const auto& k = it.key();
        if (k.size() != key.size()) continue;
        bool same = true;
        for (size_t i = 0; i < k.size() && same; ++i) {
            auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; };
            same = lower(k[i]) == lower(key[i]);
        }
        if (same) found = &*it;
    }
    return found && !found->is_null() ? found : nullptr;
}

// Builds messages such as "session: focus is not a whole number". The unexpected value converts to
// whichever Result the calling reader returns.
std::unexpected<Error> typeError(std::string_view key, std::string_view want) {
    return fail(fmt::format("session: {} is not {}", key, want));
}

Result<void> readString(const json& o, std::string_view key, std::string& out) {
    const json* v = field(o, key);
    if (!v) return {};
    if (!v->is_string()) return typeError(key, "a string");
    out = v->get_ref<const std::string&>();
    return {};
}

// Accepts only JSON integers between lo and hi. 1.5 is refused, and so is 1.0, because the parser
// stores both as floating point.
Result<int64_t> wholeNumber(const json& v, std::string_view key, int64_t lo, int64_t hi) {
    // The parser stores non-negative integers as unsigned, so they are compared with hi before the
    // cast, which could otherwise turn a huge value negative. lo is not checked on this path:
    // callers pass a negative one.
    if (v.is_number_unsigned()) {
        auto u = v.get<uint64_t>();
        if (u > uint64_t(hi)) return typeError(key, "in range");
        return int64_t(u);
    }
    if (!v.is_number_integer()) return typeError(key, "a whole number");
    auto i = v.get<int64_t>();
    if (i < lo || i > hi) return typeError(key, "in range");
    return i;
}

// When the key is absent `out` is left untouched, so the caller's initial value is the default; a
// group's active stays -1, for example.
Result<void> readInt(const json& o, std::string_view key, int& out) {
    const json* v = field(o, key);
    if (!v) return {};
    auto n = wholeNumber(*v, key, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    if (!n) return std::unexpected(n.error());
    out = int(*n);
    return {};
}

Result<void> readStrings(const json& o, std::string_view key, std::vector<std::string>& out) {
    const json* v = field(o, key);
    if (!v) return {};
    if (!v->is_array()) return typeError(key, "a list");
    out.clear();
    for (const auto& e : *v) {
        if (!e.is_string()) return typeError(key, "a list of strings");
        out.push_back(e.get<std::string>());
    }
    return {};
}

Result<void> readFloats(const json& o, std::string_view key, std::vector<float>& out) {
    const json* v = field(o, key);
    if (!v) return {};
    if (!v->is_array()) return typeError(key, "a list");
    out.clear();
    for (const auto& e : *v) {
        if (!e.is_number()) return typeError(key, "a list of numbers");
        // Through the double's shortest text, so a float written shortest reads
        // back as itself rather than through a second rounding.
        char buf[64];
        auto end = std::to_chars(buf, buf + sizeof buf, e.get<double>()).ptr;
        float f = 0;
        // from_chars leaves f as it was when the number does not fit a float, so 1e39 is stored as
        // 0.
        std::from_chars(buf, end, f);
        out.push_back(f);
    }
    return {};
}

// Dumps each value back to compact JSON text, the form metaValue parses: the string x is kept as
// "x" with its quotes. dump recurses into nested values, which is why decodeSession checks the
// depth first.
Result<std::optional<RawMeta>> readMeta(const json& v, std::string_view key) {
    if (!v.is_object()) return typeError(key, "an object");
    RawMeta meta;
    for (auto it = v.begin(); it != v.end(); ++it)
        meta[it.key()] = it->dump(-1, ' ', false, json::error_handler_t::replace);
    return meta;
}

// Returns the error of a failed Result from the enclosing function. The do/while wrapper makes it
// a single statement, so it needs its semicolon and works inside an unbraced if.
#define TRY(expr)                                                      \
    do {                                                               \
        if (auto r_ = (expr); !r_) return std::unexpected(r_.error()); \
    } while (false)

Result<SessionDoc> readDoc(const json& o) {
    if (!o.is_object()) return typeError("a document", "an object");
    SessionDoc d;
    TRY(readString(o, "path", d.path));
    if (const json* t = field(o, "text")) {
        if (!t->is_string()) return typeError("text", "a string");
        d.text = t->get<std::string>();
    }
    TRY(readString(o, "syntax", d.syntax));
    if (const json* s = field(o, "sels")) {
        if (!s->is_array()) return typeError("sels", "a list");
        for (const auto& pair : *s) {
            if (!pair.is_array()) return typeError("sels", "a list of pairs");
            int64_t ends[2] = {0, 0};
            // A short pair keeps 0 for what is missing and extra elements are ignored: [5] gives
            // (5, 0) and [1,2,3] gives (1, 2).
            for (size_t i = 0; i < 2 && i < pair.size(); ++i) {
                auto n = wholeNumber(pair[i], "sels", std::numeric_limits<int64_t>::min(),
                                     std::numeric_limits<int64_t>::max());
                if (!n) return std::unexpected(n.error());
                ends[i] = *n;
            }
            d.sels.emplace_back(ends[0], ends[1]);
        }
    }
    if (const json* r = field(o, "raw")) {
        if (!r->is_string()) return typeError("raw", "a string");
        auto bytes = base64Decode(r->get_ref<const std::string&>());
        if (!bytes) return std::unexpected(bytes.error());
        d.raw = std::move(*bytes);
    }
    TRY(readInt(o, "tab_size", d.tabSize));
    if (const json* t = field(o, "translate_tabs_to_spaces")) {
        if (!t->is_boolean()) return typeError("translate_tabs_to_spaces", "true or false");
        d.translateTabsToSpaces = t->get<bool>();
    }
    TRY(readString(o, "line_ending", d.lineEnding));
    TRY(readString(o, "encoding", d.encoding));
    return d;
}

Result<SessionGroup> readGroup(const json& o) {
    if (!o.is_object()) return typeError("a group", "an object");
    SessionGroup g;
    TRY(readInt(o, "active", g.active));
    if (const json* docs = field(o, "docs")) {
        if (!docs->is_array()) return typeError("docs", "a list");
        for (const auto& e : *docs) {
            auto d = readDoc(e);
            if (!d) return std::unexpected(d.error());
            g.docs.push_back(std::move(*d));
        }
    }
    return g;
}

// Reads an entry of "windows" and also the root object itself, where the older form keeps the same
// keys.
Result<SessionWindow> readWindow(const json& o) {
    if (!o.is_object()) return typeError("a window", "an object");
    SessionWindow w;
    TRY(readString(o, "layout", w.layout));
    TRY(readFloats(o, "cols", w.cols));
    TRY(readFloats(o, "rows", w.rows));
    TRY(readInt(o, "focus", w.focus));
    if (const json* groups = field(o, "groups")) {
        if (!groups->is_array()) return typeError("groups", "a list");
        for (const auto& e : *groups) {
            auto g = readGroup(e);
            if (!g) return std::unexpected(g.error());
            w.groups.push_back(std::move(*g));
        }
    }
    TRY(readStrings(o, "folders", w.folders));
    TRY(readString(o, "project", w.project));
    if (const json* m = field(o, "project_meta")) {
        auto meta = readMeta(*m, "project_meta");
        if (!meta) return std::unexpected(meta.error());
        // Set whenever the key holds an object, even an empty one, which keeps "empty" apart from
        // "absent" in the decoded record.
        w.projectMeta = std::move(*meta);
    }
    if (const json* fm = field(o, "folder_meta")) {
        if (!fm->is_object()) return typeError("folder_meta", "an object");
        std::map<std::string, RawMeta> all;
        for (auto it = fm->begin(); it != fm->end(); ++it) {
            auto meta = readMeta(*it, "folder_meta");
            if (!meta) return std::unexpected(meta.error());
            // The first * unwraps the Result, already checked above, and the second the optional,
            // which readMeta always fills on success.
            all[it.key()] = std::move(**meta);
        }
        w.folderMeta = std::move(all);
    }
    if (const json* b = field(o, "bounds")) {
        if (!b->is_object()) return typeError("bounds", "an object");
        int x = 0, y = 0, width = 0, height = 0;
        TRY(readInt(*b, "X", x));
        TRY(readInt(*b, "Y", y));
        TRY(readInt(*b, "Width", width));
        TRY(readInt(*b, "Height", height));
        w.bounds = {float(x), float(y), float(width), float(height)};
    }
    TRY(readString(o, "side_bar", w.sideBar));
    return w;
}

}  // namespace

std::string encodeSession(const Session& s) {
    ordered_json o = ordered_json::object();
    // Must be filled before "recent" is added below, since a new key may move the stored values
    // and leave this reference dangling.
    auto& windows = o["windows"] = ordered_json::array();
    for (const auto& w : s.windows)
        windows.push_back(windowValue(w));
    auto& recent = o["recent"] = ordered_json::object();
    if (!s.recent.Files.empty()) recent["files"] = s.recent.Files;
    if (!s.recent.Folders.empty()) recent["folders"] = s.recent.Folders;
    // With the default handler dump would throw on a string that is not UTF-8, such as a path with
    // odd bytes; this one substitutes the replacement character.
    std::string out = o.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
    out.push_back('\n');
    return out;
}

Result<SessionFile> decodeSession(std::string_view bytes) {
    if (auto nul = nulByteError(bytes)) return fail(fmt::format("session: {}", *nul));
    json root = json::parse(bytes, nullptr, false);
    if (root.is_discarded()) return fail("session: not valid JSON");
    if (!root.is_object()) return fail("session: not a JSON object");
    // Has to come before any reader runs, because readMeta's dump recurses as deep as the value it
    // is given.
    if (tooDeep(root)) return fail("session: nested too deeply");
    SessionFile file;
    if (const json* windows = field(root, "windows")) {
        if (!windows->is_array()) return typeError("windows", "a list");
        for (const auto& e : *windows) {
            auto w = readWindow(e);
            if (!w) return std::unexpected(w.error());
            file.session.windows.push_back(std::move(*w));
        }
    }
    if (const json* recent = field(root, "recent")) {
        if (!recent->is_object()) return typeError("recent", "an object");
        TRY(readStrings(*recent, "files", file.session.recent.Files));
        TRY(readStrings(*recent, "folders", file.session.recent.Folders));
    }
    // Runs for current files as well. readWindow does not look at "windows" or "recent", but a
    // wrongly typed window key at the top level still refuses the whole file.
    auto top = readWindow(root);
    if (!top) return std::unexpected(top.error());
    file.top = std::move(*top);
    return file;
}

}  // namespace tolva::app::session
