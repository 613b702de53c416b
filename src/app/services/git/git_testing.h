#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/services/git/git.h"
#include "app/services/git/git_host.h"
#include "app/services/git/hosting.h"
#include "platform/shell/background.h"
#include "platform/shell/post_queue.h"
#include "platform/shell/post_queue_testing.h"

namespace tolva::app::git::testing {

// The ground of every test that runs real git: a fresh folder, git configured
// from nothing (an empty global file, no system file), one fixed identity and
// fixed dates, so hashes repeat run after run. Removes the folder and restores
// the environment afterwards.
class GitFixture : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (std::filesystem::temp_directory_path() / "tolva-git-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        root_ = tmpl;
        std::ofstream(root_ + "/gitconfig").flush();
        setVariable("GIT_CONFIG_GLOBAL", root_ + "/gitconfig");
        setVariable("GIT_CONFIG_NOSYSTEM", "1");
        for (const char* who : {"AUTHOR", "COMMITTER"}) {
            setVariable(std::string("GIT_") + who + "_NAME", "Tolva Test");
            setVariable(std::string("GIT_") + who + "_EMAIL", "test@tolva.invalid");
            setVariable(std::string("GIT_") + who + "_DATE", "2024-01-02T03:04:05Z");
        }
        for (const char* name : {"GIT_DIR", "GIT_WORK_TREE", "GIT_INDEX_FILE"})
            setVariable(name, std::nullopt);
    }

    void TearDown() override {
        for (const auto& [name, value] : saved_) {
            if (value) {
                setenv(name.c_str(), value->c_str(), 1);
            } else {
                unsetenv(name.c_str());
            }
        }
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }

    // The fixture's folder.
    const std::string& root() const { return root_; }
    // `name` inside the fixture's folder.
    std::string path(std::string_view name) const { return root_ + "/" + std::string(name); }

    // A new repository with branch "main"; returns its folder.
    std::string initRepo(std::string_view name) {
        git(root_, {"init", "-q", "-b", "main", "--", std::string(name)});
        return path(name);
    }

    // A new bare repository, added to `repo` as the remote `remote`.
    std::string bareRemote(const std::string& repo, std::string_view name,
                           std::string_view remote = "origin") {
        git(root_, {"init", "-q", "--bare", "-b", "main", "--", std::string(name)});
        git(repo, {"remote", "add", "--", std::string(remote), path(name)});
        return path(name);
    }

    // Writes `text` to `file` (relative to the fixture's folder), making folders.
    void write(std::string_view file, std::string_view text) {
        std::filesystem::path p = path(file);
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
    }

    // Runs git in `dir`; a failure fails the test. Returns the output.
    std::string git(const std::string& dir, std::vector<std::string> args,
                    std::string_view input = {}) {
        auto r = gitWith(dir, input, args);
        if (!r) {
            ADD_FAILURE() << "git failed: " << r.error().message;
            return {};
        }
        return *r;
    }

    // Stages everything in `repo` and commits it; returns the commit's name.
    std::string commitAll(const std::string& repo, std::string_view message) {
        git(repo, {"add", "-A"});
        git(repo, {"commit", "-q", "-m", std::string(message)});
        std::string head = git(repo, {"rev-parse", "HEAD"});
        return head.substr(0, head.find('\n'));
    }

    // Sets or (with none) unsets an environment variable until the test ends.
    void setVariable(const std::string& name, const std::optional<std::string>& value) {
        if (!saved_.contains(name)) {
            const char* old = getenv(name.c_str());
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value) {
            setenv(name.c_str(), value->c_str(), 1);
        } else {
            unsetenv(name.c_str());
        }
    }

private:
    std::string root_;
    std::map<std::string, std::optional<std::string>> saved_;
};

// A `GitFixture` with the hosting service at "code.test" until the test ends.
class HostedFixture : public GitFixture {
protected:
    void SetUp() override {
        GitFixture::SetUp();
        saved_ = hosting();
        Hosting h;
        h.webHost = "code.test";
        setHosting(h);
    }
    void TearDown() override {
        setHosting(saved_);
        GitFixture::TearDown();
    }

private:
    Hosting saved_;
};

// The bytes of a file under /proc, empty once its process has gone: a
// process that ends while it is read fails the read with ESRCH, which a
// stream iterator would throw.
inline std::string readProcFile(const std::filesystem::path& path) {
    std::string text;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<size_t>(n));
    ::close(fd);
    return text;
}

// Whether a process whose command line is exactly `argv` still runs.
inline bool running(const std::vector<std::string>& argv) {
    std::string wanted;
    for (const auto& a : argv)
        wanted += a + '\0';
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        if (readProcFile(entry.path() / "cmdline") != wanted) continue;
        const std::string stat = readProcFile(entry.path() / "stat");
        const std::string line = stat.substr(0, stat.find('\n'));
        auto close = line.rfind(')');
        if (close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z')
            return true;
    }
    return false;
}

// What a test host was asked, in order: a confirmation (its button in
// `okLabel`) or a failure.
struct Asked {
    bool failure = false;
    std::string title;
    std::string message;
    std::string detail;
    std::string okLabel;
};

// The questions of a test host and their answers, which take the pressed
// button as the window's box would: 0 the command's, 1 Cancel, -1 none.
struct AskRecorder {
    void recordConfirm(Confirmation q, std::move_only_function<void(bool)> answer) {
        boxes.push_back({.failure = false,
                         .title = {},
                         .message = std::move(q.message),
                         .detail = std::move(q.detail),
                         .okLabel = std::move(q.okLabel)});
        answers.push_back(
            [answer = std::move(answer)](int pressed) mutable { answer(pressed == 0); });
    }
    void recordFailure(Failure f) {
        boxes.push_back({.failure = true,
                         .title = std::move(f.title),
                         .message = std::move(f.message),
                         .detail = std::move(f.detail),
                         .okLabel = {}});
        answers.push_back([](int) {});
    }

    std::vector<Asked> boxes;
    std::vector<std::move_only_function<void(int)>> answers;
};

// Records what the git commands ask of the window. Without a poster of its
// own, background work runs at once, so a run's whole sequence is in the log
// when the call returns.
class RecordingHost : public GitHost, public AskRecorder {
public:
    platform::shell::Poster poster() const override { return poster_; }
    std::string root() const override { return root_; }
    void confirm(Confirmation question, std::move_only_function<void(bool)> answer) override {
        recordConfirm(std::move(question), std::move(answer));
    }
    void showFailure(Failure failure) override { recordFailure(std::move(failure)); }
    void notifyError(std::string_view text) override {
        log.push_back("notify " + std::string(text));
    }
    void refreshFolders() override { log.push_back("refreshFolders"); }
    void reloadChangedAll() override { log.push_back("reloadChangedAll"); }
    void readGit() override {
        log.push_back("readGit");
        if (rootAfterReadGit) root_ = *rootAfterReadGit;
    }
    void reloadWorktreeViews(const std::string& dir) override {
        log.push_back("reloadWorktreeViews " + dir);
    }

    platform::shell::Poster poster_;
    std::string root_;
    std::optional<std::string> rootAfterReadGit;
    std::vector<std::string> log;
};

// A window's queue the test drains itself, so background work can overlap
// what the test does meanwhile.
struct TestQueue {
    platform::shell::testing::WaitingQueue loop;
    std::shared_ptr<platform::shell::PostQueue> queue = loop.queue;
    TestQueue() { queue->windowOpened(1); }
    platform::shell::Poster poster() const { return platform::shell::Poster(queue, 1); }
    // Waits until something is queued (at most 30 seconds), running nothing.
    void waitPosted() { loop.waitPosted(std::chrono::seconds(30)); }
    // Waits until `count` continuations have run (at most 30 seconds).
    void finish(int count) {
        const int before = loop.ran;
        loop.drainUntil([&] { return loop.ran - before >= count; }, std::chrono::seconds(30));
    }
};

}  // namespace tolva::app::git::testing
