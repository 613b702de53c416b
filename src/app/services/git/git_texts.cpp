#include "app/services/git/git_texts.h"

#include <atomic>
#include <filesystem>
#include <map>
#include <thread>

namespace tolva::app::git {
namespace {

namespace fs = std::filesystem;

// The requests of one folder: the path's index and its object request.
struct Folder {
    std::string dir;
    std::vector<size_t> index;
    std::vector<std::string> requests;
};

// Writes only the slots of the folder's own paths; `unchanged` is one byte
// per path, as a bit vector's slots would share words between threads.
void readFolder(const Folder& f, const std::vector<std::string>& known,
                std::vector<GitObject>& objects, std::vector<char>& unchanged) {
    bool anyKnown = false;
    for (size_t i : f.index)
        anyKnown = anyKnown || (i < known.size() && !known[i].empty());
    if (!anyKnown) {
        std::vector<GitObject> read = catObjects(f.dir, f.requests);
        for (size_t k = 0; k < f.index.size() && k < read.size(); k++)
            objects[f.index[k]] = std::move(read[k]);
        return;
    }
    const std::vector<std::string> ids = catObjectIDs(f.dir, f.requests);
    std::vector<std::string> queued;
    std::vector<size_t> queuedAt;
    for (size_t k = 0; k < f.index.size() && k < ids.size(); k++) {
        const size_t i = f.index[k];
        if (ids[k].empty()) continue;
        if (i < known.size() && ids[k] == known[i]) {
            objects[i] = GitObject{ids[k], {}};
            unchanged[i] = 1;
            continue;
        }
        queued.push_back(f.requests[k]);
        queuedAt.push_back(i);
    }
    if (queued.empty()) return;
    std::vector<GitObject> read = catObjects(f.dir, queued);
    for (size_t k = 0; k < queuedAt.size() && k < read.size(); k++)
        objects[queuedAt[k]] = std::move(read[k]);
}

}  // namespace

GitTexts gitTexts(const std::vector<std::string>& paths, std::string_view revision,
                  const std::vector<std::string>& known) {
    GitTexts out;
    out.objects.resize(paths.size());
    std::vector<char> unchanged(paths.size(), 0);
    std::map<std::string, Folder> byDir;
    for (size_t i = 0; i < paths.size(); i++) {
        std::error_code ec;
        fs::path target = fs::canonical(paths[i], ec);
        if (ec) target = paths[i];
        Folder& f = byDir[target.parent_path().string()];
        f.dir = target.parent_path().string();
        f.index.push_back(i);
        // "./" reads the name relative to the folder git runs in.
        f.requests.push_back(std::string(revision) + ":./" + target.filename().string());
    }
    std::vector<const Folder*> folders;
    for (const auto& [dir, f] : byDir)
        folders.push_back(&f);
    // A few workers take the folders in turn: never more than
    // kGitTextsFolders git processes at once.
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t k; (k = next.fetch_add(1)) < folders.size();)
            readFolder(*folders[k], known, out.objects, unchanged);
    };
    std::vector<std::jthread> workers;
    const size_t count = std::min(folders.size(), kGitTextsFolders);
    for (size_t w = 1; w < count; w++)
        workers.emplace_back(work);
    work();
    workers.clear();  // joins
    out.unchanged.assign(unchanged.begin(), unchanged.end());
    return out;
}

}  // namespace tolva::app::git
