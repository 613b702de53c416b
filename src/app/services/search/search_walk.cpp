/*
 * Turns a search scope into a stream of sources, handed one at a time to the caller's `send`. A
 * `Walker` lives for one call: it takes the scope's roots in order, and open documents, single
 * files and folder trees all end in `sendKeyed`, where the shared set of real paths drops repeats.
 * A false result means stop and is passed up through each level to `run`, while a root that can't
 * be read or doesn't qualify returns true, so the next root still gets its turn.
 */
#include "app/services/search/search_walk.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "app/services/project/exclude.h"
#include "app/services/project/index.h"
#include "app/services/project/project.h"
#include "app/services/search/read_searched.h"

namespace tolva::app::search {
namespace {

namespace project = app::project;

enum class EntryType : uint8_t { file, dir, link, other };

struct Entry {
    std::string name;
    EntryType type = EntryType::other;
};

// Some file systems leave `d_type` as DT_UNKNOWN, and only then is the path looked up. `lstat`
// keeps a link a link, as DT_LNK would; `stat` would report its target and let the walk enter
// linked folders. An entry that can't be looked up becomes `other`, which the walk skips.
EntryType typeOf(unsigned char d, const std::string& path) {
    switch (d) {
        case DT_REG:
            return EntryType::file;
        case DT_DIR:
            return EntryType::dir;
        case DT_LNK:
            return EntryType::link;
        case DT_UNKNOWN:
            break;
        default:
            return EntryType::other;
    }
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) return EntryType::other;
    if (S_ISREG(st.st_mode)) return EntryType::file;
    if (S_ISDIR(st.st_mode)) return EntryType::dir;
    if (S_ISLNK(st.st_mode)) return EntryType::link;
    return EntryType::other;
}

// The entries of `dir` in byte order; an unreadable folder has none.
std::vector<Entry> listFolder(const std::string& dir) {
    std::vector<Entry> out;
    struct Close {
        void operator()(DIR* d) const { ::closedir(d); }
    };
    std::unique_ptr<DIR, Close> d(::opendir(dir.c_str()));
    if (!d) return out;
    while (const dirent* e = ::readdir(d.get())) {
        const std::string_view name = e->d_name;
        if (name == "." || name == "..") continue;
        out.push_back({std::string(name), typeOf(e->d_type, project::joinPath(dir, name))});
    }
    // `readdir` promises no order, so sorting is what makes the walk repeatable. Bytes compare
    // without regard to locale: "Z.txt" comes before "a.txt".
    std::sort(out.begin(), out.end(),
              [](const Entry& a, const Entry& b) { return a.name < b.name; });
    return out;
}

// The result is a view into `path`, so it must not outlive it. "/a/b.txt" gives "b.txt"; a path
// without a slash is returned whole.
std::string_view baseName(std::string_view path) {
    const size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

class Walker {
public:
    // The scope's own folder patterns replace the defaults rather than add to them. The token,
    // scope, sources and `send` are kept by reference, so they must outlive the walker.
    Walker(const CancelToken& token, const std::vector<Source>& sources,
           const project::Scope& scope, const SendFn& send)
        : token_(token),
          scope_(scope),
          send_(send),
          folders_(scope.folderExcl.empty()
                       ? std::vector<std::string>(project::defaultFolderExcludes().begin(),
                                                  project::defaultFolderExcludes().end())
                       : scope.folderExcl),
          files_(filePatterns(scope)),
          sources_(sources) {
        // `emplace` keeps the first entry, so of two documents with one real path the earlier in
        // `sources` is used. Untitled documents have no path to be found by.
        for (const Source& s : sources)
            if (!s.path.empty()) byReal_.emplace(realPath(s.path), &s);
    }

    void run() {
        for (const std::string& root : scope_.paths) {
            if (token_.ended()) return;
            if (!(root == project::kOpenFiles ? openFiles() : pathRoot(root))) return;
        }
    }

private:
    static project::NamePatterns filePatterns(const project::Scope& scope) {
        std::vector<std::string> all = scope.fileExcl;
        if (all.empty())
            all.assign(project::defaultSearchExcludes().begin(),
                       project::defaultSearchExcludes().end());
        // Binary patterns are added whether the list came from the scope or the defaults, so a
        // scope's own file patterns never bring those files back.
        all.insert(all.end(), project::binaryExcludes().begin(), project::binaryExcludes().end());
        return project::NamePatterns(all);
    }

    // Sends a source under `key` (none for an untitled document) unless that
    // key was sent before; false when the walk must stop.
    bool sendKeyed(const Source& s, const std::string* key) {
        // The insert both tests and marks the key. A repeat returns true because skipping a file
        // is no reason to stop the walk.
        if (key && !sent_.insert(*key).second) return true;
        return send_(s);
    }

    // The open document of a real path, else a new source for `path`.
    bool sendFile(const std::string& path, const std::string& key) {
        if (const auto it = byReal_.find(key); it != byReal_.end())
            return sendKeyed(*it->second, &key);
        Source s;
        s.name = path;
        s.path = path;
        return sendKeyed(s, &key);
    }

    bool openFiles() {
        for (const Source& s : sources_) {
            if (token_.ended()) return false;
            if (!scope_.wantsOpen(s.name, s.path)) continue;
            if (s.path.empty()) {
                if (!sendKeyed(s, nullptr)) return false;
                continue;
            }
            // Marks the real path as sent, so a folder root later in the scope that reaches the
            // same file skips it.
            const std::string key = realPath(s.path);
            if (!sendKeyed(s, &key)) return false;
        }
        return true;
    }

    // `stat` follows links, so a root that is itself a link to a folder is walked, unlike a link
    // met further down.
    bool pathRoot(const std::string& root) {
        struct stat st;
        if (::stat(root.c_str(), &st) != 0) return true;
        if (S_ISDIR(st.st_mode)) return walk(root);
        if (!S_ISREG(st.st_mode)) return true;
        const std::string_view name = baseName(root);
        // A file root has no path below a root, hence the empty relative part. Ignore files aren't
        // consulted for it.
        if (!scope_.wants(name, "") || files_.matches(name)) return true;
        return sendFile(root, realPath(root));
    }

    // Depth first on an explicit stack, so a deep tree never deepens the calls.
    bool walk(const std::string& root) {
        project::IgnoreStack ignores = project::parentIgnores(root, false);
        // Taken before `enter` pushes any .gitignore of this walk, so it counts only the rules
        // that came from `parentIgnores`.
        const size_t base = ignores.depth();
        const std::string rootReal = realPath(root);
        struct Frame {
            std::string dir;
            std::vector<Entry> entries;
            size_t next = 0;
        };
        std::vector<Frame> frames;
        // `dir` is moved into the frame last, after the ignore file and the listing have used it.
        // Growing `frames` can move its elements, so a `Frame&` held by the loop is invalid after
        // this call.
        auto enter = [&](std::string dir) {
            ignores.pushFile(dir, project::joinPath(dir, ".gitignore"), false);
            std::vector<Entry> entries = listFolder(dir);
            frames.push_back({std::move(dir), std::move(entries)});
        };
        // The part of a walked path below the root ("/" ends in its slash).
        const size_t relFrom = root.size() + (root.ends_with('/') ? 0 : 1);
        ignores.prune(root, base);
        enter(root);
        while (!frames.empty()) {
            if (token_.ended()) return false;
            Frame& top = frames.back();
            if (top.next == top.entries.size()) {
                frames.pop_back();
                continue;
            }
            // `next` moves on before a subfolder is entered, so the parent resumes at the
            // following entry once the child's frame is popped.
            const Entry entry = top.entries[top.next++];
            std::string path = project::joinPath(top.dir, entry.name);
            ignores.prune(path, base);
            const std::string_view rel = std::string_view(path).substr(relFrom);
            if (entry.type == EntryType::dir) {
                // An excluded folder is never listed, so no pattern for files can bring back
                // anything beneath it.
                if (folders_.matches(entry.name) ||
                    project::fifMatchWhere(entry.name, rel, scope_.exclude) ||
                    ignores.ignored(path, true))
                    continue;
                enter(std::move(path));
                continue;
            }
            if (entry.type == EntryType::other) continue;
            // The entry's own type spares a lookup for plain files.
            const bool link = entry.type == EntryType::link;
            // A link never reaches `enter`, whatever it points to, so a cycle of links can't keep
            // the walk going.
            if (link && !project::isRegular(path)) continue;
            if (!scope_.wants(entry.name, rel) || files_.matches(entry.name) ||
                ignores.ignored(path, false))
                continue;
            // Below the root only real folders are entered, so a plain file's real path is the
            // root's real path plus `rel`, with no lookup per file. If "/w" links to "/data/w",
            // "/w/src/a.c" gets the key "/data/w/src/a.c". A link's target can be anywhere and has
            // to be resolved.
            const std::string key =
                link ? realPath(path) : project::joinPath(rootReal, std::string(rel));
            if (!sendFile(path, key)) return false;
        }
        return true;
    }

    const CancelToken& token_;
    const project::Scope& scope_;
    const SendFn& send_;
    project::NamePatterns folders_;
    project::NamePatterns files_;
    const std::vector<Source>& sources_;
    // Real path to open document; the pointers lead into the caller's `sources`, which must not
    // change during the walk.
    std::unordered_map<std::string, const Source*> byReal_;
    // Real paths already sent, shared by all roots of the scope.
    std::unordered_set<std::string> sent_;
};

}  // namespace

void walkSources(const CancelToken& token, const std::vector<Source>& sources,
                 const project::Scope& scope, const SendFn& send) {
    Walker(token, sources, scope, send).run();
}

}  // namespace tolva::app::search
