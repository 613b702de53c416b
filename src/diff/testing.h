/*
 * Gives tests readable failure output, checks on hunk lists, a temporary folder and a way to run
 * the real git. The hunk helpers complement each other: one checks the shape of a list against the
 * two lengths, the other rebuilds the new side from the old so that a test can compare it. The git
 * runner exchanges data through two files in the folder it is given, which a temporary folder can
 * provide.
 */
#pragma once

// Helpers shared by this library's tests.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "diff/hunk.h"
#include "diff/patch.h"

extern char** environ;

namespace tolva::diff {

// GoogleTest finds these printers by argument-dependent lookup, so they must stay in the namespace
// of the types they print.
inline void PrintTo(const Range& r, std::ostream* os) {
    *os << "[" << r.Start << ", " << r.End << ")";
}
inline void PrintTo(const Hunk& h, std::ostream* os) {
    *os << "{" << h.A0 << ", " << h.A1 << ", " << h.B0 << ", " << h.B1 << "}";
}

inline void PrintTo(const PatchHunk& h, std::ostream* os) {
    *os << "@@ -" << h.OldStart << "," << h.OldLines << " +" << h.NewStart << "," << h.NewLines
        << " @@ " << h.Section;
    // PrintToString quotes each line, which makes trailing blanks and control characters visible.
    for (const std::string& line : h.Lines)
        *os << " | " << ::testing::PrintToString(line);
}

}  // namespace tolva::diff

namespace tolva::diff::testing {

// Hunks are in order, never empty on both sides, inside both sequences and
// separated by at least one unchanged element on each side.
inline void checkHunkList(const std::vector<Hunk>& hunks, size_t lenA, size_t lenB) {
    // Starting at -1 lets the first hunk begin at 0 under the same strict comparison that demands
    // a gap between later ones.
    int64_t lastA = -1, lastB = -1;
    for (const Hunk& h : hunks) {
        EXPECT_TRUE(h.A0 < h.A1 || h.B0 < h.B1);
        EXPECT_LE(h.A0, h.A1);
        EXPECT_LE(h.B0, h.B1);
        EXPECT_GT(h.A0, lastA);
        EXPECT_GT(h.B0, lastB);
        // Unchanged elements pair up one to one, so the run before a hunk must be equally long on
        // both sides.
        EXPECT_EQ(h.A0 - lastA, h.B0 - lastB) << "unchanged runs differ in length";
        lastA = h.A1;
        lastB = h.B1;
    }
    EXPECT_LE(lastA, static_cast<int64_t>(lenA));
    EXPECT_LE(lastB, static_cast<int64_t>(lenB));
    if (!hunks.empty()) {
        // The same holds after the last hunk: lengths 3 and 4 with the hunk {1, 2, 1, 3} leave one
        // element on each side.
        EXPECT_EQ(static_cast<int64_t>(lenA) - lastA, static_cast<int64_t>(lenB) - lastB);
    }
}

// Old side with each hunk's old elements replaced by its new ones.
template <typename T>
std::vector<T> applyHunks(const std::vector<T>& a, const std::vector<T>& b,
                          const std::vector<Hunk>& hunks) {
    // With a = 1 2 3, b = 1 9 3 and the hunk {1, 2, 1, 2}, this copies 1, takes 9 from b, jumps to
    // index 2 and copies 3.
    std::vector<T> out;
    size_t i = 0;
    for (const Hunk& h : hunks) {
        while (i < static_cast<size_t>(h.A0) && i < a.size())
            out.push_back(a[i++]);
        for (int64_t j = h.B0; j < h.B1 && j < static_cast<int64_t>(b.size()); ++j) {
            out.push_back(b[j]);
        }
        // Jumping to A1 skips the replaced elements; for a pure insertion A1 equals A0 and nothing
        // is skipped.
        i = static_cast<size_t>(h.A1);
    }
    while (i < a.size())
        out.push_back(a[i++]);
    return out;
}

// A temporary folder, removed with everything in it.
class TempDir {
public:
    TempDir() {
        // mkdtemp writes the final name over the X's, so it needs a writable array. If it fails
        // the path stays empty and the destructor removes nothing.
        char pattern[] = "/tmp/tolva-diff-XXXXXX";
        if (mkdtemp(pattern)) path_ = pattern;
    }
    ~TempDir() {
        // The error code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    // Two copies would both remove the same folder.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }

    void write(const std::string& name, const std::string& bytes) const {
        std::filesystem::create_directories((path_ / name).parent_path());
        // The temporary stream closes at the end of this statement, so the bytes are written out
        // before the method returns.
        std::ofstream(path_ / name, std::ios::binary) << bytes;
    }

private:
    std::filesystem::path path_;
};

struct RunResult {
    // Stays -1 when git cannot be started or does not exit normally.
    int status = -1;
    std::string out;  // standard output and error together
};

// Runs git in `dir` with `input` on its standard input and without the
// user's configuration.
inline RunResult git(const std::filesystem::path& dir, std::vector<std::string> args,
                     const std::string& input = "") {
    RunResult result;
    const std::filesystem::path in = dir / ".git-input", out = dir / ".git-output";
    std::ofstream(in, std::ios::binary) << input;

    // These settings fix what would otherwise depend on git's defaults: names are quoted with
    // octal escapes, hunks are placed by the indent heuristic, and commits have an identity.
    std::vector<std::string> argv{"git",
                                  "-C",
                                  dir.string(),
                                  "-c",
                                  "core.quotepath=on",
                                  "-c",
                                  "diff.indentHeuristic=true",
                                  "-c",
                                  "user.name=T",
                                  "-c",
                                  "user.email=t@example.com"};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> cargv;
    // The pointers refer to the strings in `argv`, which must not change from here until the
    // spawn.
    for (std::string& s : argv)
        cargv.push_back(s.data());
    cargv.push_back(nullptr);

    // The child gets only these variables and PATH; LC_ALL=C keeps its messages untranslated.
    std::vector<std::string> env{"GIT_CONFIG_NOSYSTEM=1", "GIT_CONFIG_GLOBAL=/dev/null",
                                 "HOME=" + dir.string(), "LC_ALL=C"};
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        if (entry.starts_with("PATH=")) env.push_back(entry);
    }
    std::vector<char*> cenv;
    for (std::string& s : env)
        cenv.push_back(s.data());
    cenv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // This must follow the opening of descriptor 1: both streams then share one file offset and do
    // not overwrite each other.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    if (posix_spawnp(&pid, "git", &actions, nullptr, cargv.data(), cenv.data()) == 0) {
        int status = 0;
        // The output file is complete only once git has ended, so the wait comes before the read.
        waitpid(pid, &status, 0);
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    std::ifstream file(out, std::ios::binary);
    result.out.assign(std::istreambuf_iterator<char>(file), {});
    std::filesystem::remove(in);
    std::filesystem::remove(out);
    return result;
}

}  // namespace tolva::diff::testing
