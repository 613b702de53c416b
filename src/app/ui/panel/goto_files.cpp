/*
 * Turns project files and recent documents into entries, scores them against a query, splits a
 * location off the query and moves the caret there. Each entry carries character masks computed
 * once, so most of the cost of a hopeless match is avoided by a bit test and a length bound.
 * Entries are cached twice, in the project and in the open panel, and both caches compare the file
 * list's generation, length and data pointer. The panel's list copies from the project's and puts
 * the recent documents in front.
 */
#include "app/ui/panel/goto_files.h"

#include <algorithm>
#include <charconv>
#include <unordered_set>

#include "app/messages.h"
#include "app/services/fuzzy/item_scorers.h"
#include "app/services/project/project_slots.h"
#include "base/utf8.h"
#include "platform/msgfmt/registry.h"

namespace tolva::app::panel {
namespace {

// The best score a query of `n` bytes can reach in `text` (the fuzzy
// scorer's points bound).
int64_t bound(std::size_t n, std::string_view text) {
    // For 3 query bytes and a text of 10 bytes this gives 500 * 3 - 100 - 10 = 1390.
    return (n > 0 ? 500 * int64_t(n) - 100 : 0) - int64_t(text.size());
}

bool holds(uint64_t mask, uint64_t bits) {
    return (mask & bits) == bits;
}

std::string detailOf(const project::Project* p, const std::string& path) {
    if (path.empty()) return {};
    return p != nullptr ? p->rel(path) : project::tildePath(path);
}

}  // namespace

std::string_view fastBase(std::string_view path) {
    if (path.empty()) return ".";
    // Stops at one byte, so "///" ends as "/", while "/a/b/" becomes "/a/b" and yields "b".
    while (path.size() > 1 && path.back() == '/')
        path.remove_suffix(1);
    if (path == "/") return path;
    const auto slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

GotoFile gotoFileOf(std::string path, std::string label, std::string detail) {
    // The masks must be taken before the strings are moved into the entry.
    const fuzzy::MaskInfo l = fuzzy::asciiMaskInfo(label);
    const fuzzy::MaskInfo d = fuzzy::asciiMaskInfo(detail);
    GotoFile e;
    e.path = std::move(path);
    e.label = std::move(label);
    e.detail = std::move(detail);
    e.labelMask = l.mask;
    e.labelASCII = l.ascii;
    e.detailMask = d.mask;
    e.detailASCII = d.ascii;
    return e;
}

const std::vector<GotoFile>& cachedGotoFiles(project::Project& p) {
    // The pointer and length notice a replaced list even under an unchanged generation. The
    // folders count too, because the details come from p.rel.
    if (p.gotoGen == p.filesGen && p.gotoFilesLen == p.files.size() &&
        p.gotoFilesPtr == p.files.data() && p.gotoFolders == p.folders)
        return p.gotoEntries;
    std::vector<GotoFile> entries;
    entries.reserve(p.files.size());
    for (const std::string& path : p.files)
        entries.push_back(gotoFileOf(path, std::string(fastBase(path)), p.rel(path)));
    p.gotoEntries = std::move(entries);
    p.gotoGen = p.filesGen;
    p.gotoFilesLen = p.files.size();
    p.gotoFilesPtr = p.files.data();
    p.gotoFolders = p.folders;
    return p.gotoEntries;
}

fuzzy::Score scoreGotoFile(const fuzzy::FuzzyQuery& q, const GotoFile& e, int64_t threshold) {
    if (q.query.empty()) return 0;
    // A non-ASCII query uses neither masks nor threshold: the label is matched first, then the
    // detail.
    if (!q.ascii) {
        if (const fuzzy::Score s = q.match(e.label)) return *s + fuzzy::kNameBonus;
        return q.match(e.detail);
    }
    const std::size_t n = q.lower.size();
    // A non-ASCII label always goes to the matcher. An ASCII one needs all the query's mask bits
    // and a reachable threshold: 2 query bytes and an 8-byte label are bounded by 892 plus the
    // name bonus.
    if (!e.labelASCII ||
        (holds(e.labelMask, q.mask) && threshold < bound(n, e.label) + fuzzy::kNameBonus)) {
        if (const fuzzy::Score s = q.match(e.label)) return *s + fuzzy::kNameBonus;
    }
    // Also reached when the label was tried and did not match. This bound has no name bonus, so a
    // high threshold set by label matches can rule the detail out unmatched.
    if (e.detailASCII && !(holds(e.detailMask, q.mask) && threshold < bound(n, e.detail)))
        return std::nullopt;
    return q.match(e.detail);
}

project::Project* projectOf(App& a) {
    const auto host = project::hostOf(a);
    return host ? &host->project() : nullptr;
}

const std::vector<GotoFile>& GotoCache::list(App& a) {
    project::Project* p = projectOf(a);
    const uint64_t g = p != nullptr ? p->filesGen : 0;
    const size_t len = p != nullptr ? p->files.size() : 0;
    const void* ptr = p != nullptr ? p->files.data() : nullptr;
    // The recent documents are not part of the check, so a change in their order alone keeps the
    // list as it was.
    if (valid && g == gen && len == filesLen && ptr == filesPtr) return entries;
    static const std::vector<GotoFile> none;
    const std::vector<GotoFile>& files = p != nullptr ? cachedGotoFiles(*p) : none;
    ++rev;
    entries.clear();
    if (!a.mru.empty()) {
        const Messages m(platform::msgfmt::currentLocale());
        // The views point into the documents' own path strings and are used only within this call.
        // Untitled documents add none.
        std::unordered_set<std::string_view> openPaths;
        for (const auto& d : a.mru) {
            GotoFile e = gotoFileOf(d->path, d->name(m), detailOf(p, d->path));
            e.tab = d;
            entries.push_back(std::move(e));
            if (!d->path.empty()) openPaths.insert(d->path);
        }
        for (const GotoFile& f : files)
            if (!openPaths.contains(f.path)) entries.push_back(f);
    } else {
        entries = files;
    }
    valid = true;
    gen = g;
    filesLen = len;
    filesPtr = ptr;
    return entries;
}

std::optional<int64_t> parseGotoInt(std::string_view text) {
    if (text.empty()) return std::nullopt;
    // Refuses the leading minus that std::from_chars would accept; a number too large for 64 bits
    // is refused by its error code below.
    for (const char ch : text)
        if (ch < '0' || ch > '9') return std::nullopt;
    int64_t value = 0;
    const auto [end, err] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (err != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

GotoLoc parseGotoLoc(std::string_view query) {
    const auto last = query.rfind(':');
    if (last == std::string_view::npos) return {query};
    // The number between an earlier ":" and the last one, with that colon.
    const auto middle = [&]() -> std::optional<std::pair<std::size_t, int64_t>> {
        // With the only colon at 0, last - 1 would wrap round and search the whole query again.
        if (last == 0) return std::nullopt;
        const auto prev = query.rfind(':', last - 1);
        if (prev == std::string_view::npos) return std::nullopt;
        const auto n = parseGotoInt(query.substr(prev + 1, last - prev - 1));
        if (!n) return std::nullopt;
        return std::pair(prev, *n);
    };
    if (last + 1 == query.size()) {
        if (const auto m = middle()) return {query.substr(0, m->first), m->second, 0, true};
        return {query.substr(0, last), 0, 0, true};
    }
    const auto n = parseGotoInt(query.substr(last + 1));
    if (!n) return {query};
    if (const auto m = middle()) return {query.substr(0, m->first), m->second, *n, true};
    return {query.substr(0, last), *n, 0, true};
}

void goToLine(Doc& d, int64_t line, int64_t col) {
    if (line < 1) return;
    if (!d.state.Document) return;
    editor::Buffer& buf = *d.state.Document;
    const int64_t l = std::min(line, std::max<int64_t>(buf.LineCount(), 1)) - 1;
    const std::string text = buf.Line(l);
    std::string_view rest = text;
    int64_t at = 0;
    // Walks col - 1 runes and adds up their bytes: column 3 of "h\xc3\xa9llo" is byte 3. A step is
    // at least one byte, so the loop advances on undecodable input too.
    for (int64_t skip = col - 1; skip > 0 && !rest.empty(); --skip) {
        if (rest.front() == '\n' || rest.front() == '\r') break;
        const int size = std::max(utf8::decode(rest).size, 1);
        at += size;
        rest.remove_prefix(std::size_t(size));
    }
    d.state.GoTo({l, at});
}

}  // namespace tolva::app::panel
