/*
 * Turns the status lists of a repository into display rows and answers which changes a selection
 * covers. A background read replaces `files` and raises `dataGen`; the rows are not touched then,
 * but laid out again by the next `ensureRows`, which compares generations. File rows point into
 * `files` by index, while selection and collapsed folders are kept by path, so they survive a new
 * layout. For the tree form, paths are sorted so that each folder's contents are adjacent, and one
 * pass then emits a folder row wherever the path leaves the previous one.
 */
#include "app/services/git/changes.h"

#include <algorithm>

namespace tolva::app::git {
namespace {

// The part of `path` before its last "/"; empty for a top-level name.
std::string_view changeFolder(std::string_view path) {
    const size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash);
}

// The "/"-separated components of `folder` (none for an empty one) into
// `out`, whose storage is reused.
void folderParts(std::string_view folder, std::vector<std::string_view>& out) {
    out.clear();
    for (size_t at = 0; !folder.empty();) {
        const size_t slash = folder.find('/', at);
        // With no further slash the length is `npos` minus `at`, which `substr` clamps to the rest
        // of the string.
        out.push_back(folder.substr(at, slash - at));
        if (slash == std::string_view::npos) break;
        at = slash + 1;
    }
}

// Appends to `out` a key whose bytewise order is `treeCompare`'s: each
// folder as 0x01, its name, 0x00; the file as 0x02 and its name. Git paths
// hold no NUL, so a name ends before any longer one it begins.
void appendTreeKey(std::string_view path, std::string& out) {
    // Example: "a/c" becomes 01 a 00 02 c and "a/z/y" becomes 01 a 00 01 z 00 02 y. They first
    // differ at the fourth byte, where 01 puts the folder before the file.
    for (size_t at = 0;;) {
        const size_t slash = path.find('/', at);
        if (slash == std::string_view::npos) {
            out += '\x02';
            out += path.substr(at);
            return;
        }
        out += '\x01';
        out += path.substr(at, slash - at);
        out += '\0';
        at = slash + 1;
    }
}

// The indexes of `list` in tree order, equal paths in list order. Comparing
// prepared keys with memcmp is an order of magnitude faster than walking
// components in every comparison.
std::vector<int32_t> treeOrder(const std::vector<GitChange>& list) {
    std::string keys;
    // All keys share one string, which may move as it grows, so offsets are kept instead of views:
    // key i runs from the end of key i - 1 to `ends[i]`.
    std::vector<size_t> ends(list.size());
    for (size_t i = 0; i < list.size(); i++) {
        appendTreeKey(list[i].path, keys);
        ends[i] = keys.size();
    }
    const auto keyOf = [&](int32_t i) {
        const size_t start = i == 0 ? 0 : ends[static_cast<size_t>(i) - 1];
        return std::string_view(keys).substr(start, ends[static_cast<size_t>(i)] - start);
    };
    std::vector<int32_t> order(list.size());
    for (size_t i = 0; i < list.size(); i++)
        order[i] = static_cast<int32_t>(i);
    std::stable_sort(order.begin(), order.end(),
                     [&](int32_t a, int32_t b) { return keyOf(a) < keyOf(b); });
    return order;
}

// Needs the sorted order twice over: comparing with only the previous path finds the folders
// already shown, and skipping by prefix works because a collapsed folder's files follow one
// another. `prev` and `parts` are views into the paths of `list`, which must not change during the
// loop.
void layTree(Changes& c, Section sec, const std::vector<GitChange>& list) {
    const std::vector<int32_t> sorted = treeOrder(list);
    std::vector<std::string_view> prev, parts;
    std::optional<std::string> collapsed;
    for (const int32_t index : sorted) {
        const std::string_view path = list[index].path;
        if (collapsed && path.starts_with(*collapsed)) continue;
        const std::string_view folder = changeFolder(path);
        folderParts(folder, parts);
        size_t depth = 0;
        // Counts the leading folders shared with the previous path; their rows exist already.
        // After "a/b/x", the path "a/c" shares one, so it adds no folder row and sits at depth 1.
        while (depth < parts.size() && depth < prev.size() && parts[depth] == prev[depth])
            depth++;
        bool hidden = false;
        for (size_t i = depth; i < parts.size(); i++) {
            // The folder's text runs from the path's start to this component's end.
            const size_t end =
                static_cast<size_t>(parts[i].data() - folder.data()) + parts[i].size();
            // The final "/" makes this a folder key and also keeps the later prefix test to whole
            // components: "a/" does not match "ab/x".
            ChangeKey key{sec, std::string(folder.substr(0, end)) + "/"};
            const bool shut = c.isClosed(key);
            c.rows.push_back(
                {sec, -1, std::string(folder.substr(0, end)), static_cast<int>(depth)});
            depth++;
            // The collapsed folder's own row is already pushed. Cutting `parts` after it leaves in
            // `prev` only folders that have rows, so the next path does not count a hidden one as
            // shown.
            if (shut) {
                collapsed = std::move(key.path);
                parts.resize(i + 1);
                hidden = true;
                break;
            }
        }
        std::swap(prev, parts);
        if (hidden) continue;
        c.rows.push_back({sec, index, {}, static_cast<int>(depth)});
        collapsed.reset();
    }
}

}  // namespace

// Example: for "src/a/x" and "src/ab" the first components are equal; then "a" is a folder and
// "ab" the last component, so the result is -1 before the names are compared. `appendTreeKey` must
// keep encoding the same order.
int treeCompare(std::string_view a, std::string_view b) {
    for (size_t i = 0, j = 0;;) {
        const size_t endA = a.find('/', i), endB = b.find('/', j);
        const std::string_view partA = a.substr(i, endA - i), partB = b.substr(j, endB - j);
        const bool lastA = endA == std::string_view::npos, lastB = endB == std::string_view::npos;
        // Folders first even against a file of the same name: ordering that
        // file before its namesake folder would make the order cyclic (b < d,
        // d < d/d, d/d < b), which no sort can follow.
        if (lastA != lastB) return lastA ? 1 : -1;
        if (partA != partB) return partA < partB ? -1 : 1;
        if (lastA) return 0;
        i = endA + 1;
        j = endB + 1;
    }
}

void Changes::layRows(bool tree) {
    rows.clear();
    size_t count = 0;
    // Room for a header and the files of each section; folder rows of the tree form come on top,
    // so this is a starting size and not a limit.
    for (const std::vector<GitChange>& list : files)
        count += list.size() + 1;
    rows.reserve(count);
    for (size_t s = 0; s < kSections; s++) {
        const Section sec = static_cast<Section>(s);
        const std::vector<GitChange>& list = files[s];
        if (list.empty()) continue;
        rows.push_back({sec, -1, {}, 0});
        if (tree) {
            layTree(*this, sec, list);
            continue;
        }
        for (size_t i = 0; i < list.size(); i++)
            rows.push_back({sec, static_cast<int32_t>(i), {}, 0});
    }
    // 0 in `rowsGen` means never laid out, so a first layout must be stamped with at least 1, or
    // `ensureRows` would repeat it on each call.
    if (dataGen == 0) dataGen = 1;
    rowsGen = dataGen;
    rowsTree = tree;
}

void Changes::ensureRows(bool tree) {
    if (rowsGen == 0 || rowsGen != dataGen || rowsTree != tree) layRows(tree);
}

std::vector<GitChange> Changes::chosen(Section sec) const {
    if (sec == Section::Conflicts) return {};
    return covered(sec);
}

std::vector<GitChange> Changes::covered(Section sec) const {
    std::vector<GitChange> out;
    // Works from `files` and not from `rows`, so files hidden in collapsed folders count. For
    // "a/b/x" the keys tried are "a/b/x", "a/b/" and "a/"; each change is added at most once,
    // however many of them are selected.
    for (const GitChange& change : listOf(files, sec)) {
        bool picked = sel.contains({sec, change.path});
        for (std::string_view folder = changeFolder(change.path); !picked && !folder.empty();
             folder = changeFolder(folder))
            picked = sel.contains({sec, std::string(folder) + "/"});
        if (picked) out.push_back(change);
    }
    return out;
}

ChangeKey Changes::keyOf(const ChangeRow& row) const {
    // A file row whose index is past the end of its list has no `dir` either, and falls through to
    // the empty path.
    if (const GitChange* change = changeOf(row)) return {row.sec, change->path};
    if (!row.dir.empty()) return {row.sec, row.dir + "/"};
    return {row.sec, {}};
}

const GitChange* Changes::changeOf(const ChangeRow& row) const {
    const std::vector<GitChange>& list = listOf(files, row.sec);
    // Rows may be older than `files`, so the index is checked before use.
    if (row.change < 0 || static_cast<size_t>(row.change) >= list.size()) return nullptr;
    return &list[static_cast<size_t>(row.change)];
}

bool Changes::isClosed(const ChangeKey& key) const {
    const auto it = closed.find(key);
    return it != closed.end() && it->second;
}

void Changes::setClosed(const ChangeKey& key, bool value) {
    closed[key] = value;
    // Makes `rowsGen` differ, so the next `ensureRows` lays the rows out with the new state.
    dataGen++;
}

void Changes::reset(std::string newRoot) {
    Changes fresh;
    fresh.root = std::move(newRoot);
    // Carrying the count on keeps a later read from getting a number that an earlier read already
    // holds.
    fresh.gen = gen;
    fresh.amendGen = amendGen + 1;
    *this = std::move(fresh);
}

void readChanges(const std::shared_ptr<Changes>& changes, const std::string& root,
                 const platform::shell::Poster& poster, StatusRead read) {
    if (root != changes->root) changes->reset(root);
    if (root.empty()) return;
    if (!read) read = [](const std::string& dir) { return readStatus(dir); };
    const uint64_t g = ++changes->gen;
    // The worker holds only a weak pointer and its own copy of the root, so a running read does
    // not keep the panel alive.
    std::weak_ptr<Changes> weak = changes;
    background(poster, [root, g, weak, read = std::move(read)]() mutable {
        StatusLists lists = read(root);
        return platform::shell::Continuation([lists = std::move(lists), g, weak]() mutable {
            const std::shared_ptr<Changes> c = weak.lock();
            // With reads 5 and 6 started, the result of 5 finds `gen` at 6 and is dropped,
            // whichever finishes first.
            if (!c || c->gen != g) return;
            c->files = std::move(lists);
            c->dataGen++;
        });
    });
}

void readWorktree(const std::shared_ptr<Changes>& changes, const std::string& root, bool panelShows,
                  const platform::shell::Poster& poster,
                  const std::function<void(const std::string& root)>& reloadViews,
                  StatusRead read) {
    // Also called with an empty root, since `readChanges` then still resets a panel that showed a
    // repository. The open views are reloaded whether or not the panel shows.
    if (panelShows) readChanges(changes, root, poster, std::move(read));
    if (reloadViews && !root.empty()) reloadViews(root);
}

}  // namespace tolva::app::git
