/*
 * Builds throwaway git work trees on disk by writing and committing a base set of files, then
 * changing the tree so that status has work to report. The first request for a kind does all of
 * this inside its own temporary folder, and later ones get the stored path. An empty path means
 * that the folder or a git step failed.
 */
#include "generated_repo.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "app/services/git/git.h"

namespace tolva::bench {

namespace {

namespace fs = std::filesystem;
using app::git::runGit;

// A temporary folder removed at exit.
struct TempFolder {
    std::string path;
    TempFolder() {
        std::string tmpl = (fs::temp_directory_path() / "tolva-repo-bench-XXXXXX").string();
        if (mkdtemp(tmpl.data())) path = tmpl;
    }
    ~TempFolder() {
        std::error_code ec;
        if (!path.empty()) fs::remove_all(path, ec);
    }
};

std::string generate(const std::string& root, bool ignored) {
    // An empty global config and no system config keep the machine's git settings out; the
    // variables stay set for the whole process, so later git runs inherit them.
    std::ofstream(root + "/gitconfig").flush();
    setenv("GIT_CONFIG_GLOBAL", (root + "/gitconfig").c_str(), 1);
    setenv("GIT_CONFIG_NOSYSTEM", "1", 1);
    const std::string repo = root + "/r";
    fs::create_directories(repo);
    for (int d = 0; d < kRepoFolders; d++) {
        const std::string first = repoFileName(d, 0);
        fs::create_directories(repo + "/" + first.substr(0, first.rfind('/')));
        for (int f = 0; f < kRepoFilesPerFolder; f++)
            std::ofstream(repo + "/" + repoFileName(d, f)) << "line " << d << " " << f << "\n";
    }
    // Written before the add, so it is committed and does not count as untracked.
    if (ignored) std::ofstream(repo + "/.gitignore") << "build/\n*.o\n";
    const std::vector<std::vector<std::string>> steps = {
        {"init", "-q", "-b", "main"},
        {"add", "-A"},
        {"-c", "user.name=b", "-c", "user.email=b@b.invalid", "commit", "-q", "-m", "base"}};
    for (const auto& args : steps)
        if (!runGit(repo, args)) return std::string();
    // Each k picks a different file: k = 4321 appends to file 2 of folder 321.
    for (int k = 0; k < 5000; k++)
        std::ofstream(repo + "/" + repoFileName(k % kRepoFolders, k / kRepoFolders), std::ios::app)
            << "changed\n";
    for (int k = 0; k < 2000; k++)
        std::ofstream(repo + "/" + repoFileName(k, 0) + ".new") << "new\n";
    if (ignored) {
        fs::create_directories(repo + "/build/out");
        for (int k = 0; k < 2000; k++)
            std::ofstream(repo + "/build/out/o" + std::to_string(k) + ".o") << "o\n";
        for (int k = 0; k < 500; k++)
            std::ofstream(repo + "/" + repoFileName(k, 1) + ".o") << "o\n";
    }
    // Refreshes the index's stat data, so every timed run sees the same work.
    (void)runGit(repo, {"status", "--porcelain=v2"});
    return repo;
}

}  // namespace

std::string repoFileName(int folder, int file) {
    // Folder 52, file 3 gives d1/s52/f3.txt, as 50 folders share each top directory.
    return "d" + std::to_string(folder / 50) + "/s" + std::to_string(folder) + "/f" +
           std::to_string(file) + ".txt";
}

const std::string& generatedRepository(bool ignored) {
    // Each kind is made only when first asked for.
    if (ignored) {
        // Declared before the path because generate needs the folder to exist.
        static TempFolder folder;
        static const std::string repo = folder.path.empty() ? "" : generate(folder.path, true);
        return repo;
    }
    static TempFolder folder;
    static const std::string repo = folder.path.empty() ? "" : generate(folder.path, false);
    return repo;
}

}  // namespace tolva::bench
