#include "app/services/reload/docwatch.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/model/workspace/workspace_testing.h"
#include "app/services/closing/close.h"
#include "app/services/reload/reload.h"
#include "app/services/saving/save.h"

namespace tolva::app {
namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A watcher that answers from a script, then ends.
class ScriptedWatcher : public DocDirWatcher {
public:
    explicit ScriptedWatcher(std::vector<int> counts) : counts_(std::move(counts)) {}
    Result<platform::sys::FolderEvents> Next(const CancelToken& cancel) override {
        if (cancel.ended() || at_ >= counts_.size()) return fail("ended");
        return platform::sys::FolderEvents{counts_[at_++]};
    }
    Result<void> Close() override { return {}; }

private:
    std::vector<int> counts_;
    size_t at_ = 0;
};

// The fake workspace in a temporary folder with watch slots the test drives:
// tasks and posted steps wait in queues (the real watches run on threads
// and post into a locked queue the test drains as the UI thread).
class Watching : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "tolva-docwatch-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = fs::canonical(tmpl);
        ws.tolva->slots.syncDocWatches = [](Tolva& t) { syncDocWatches(t); };
        DocWatchSlots& h = ws.services->docWatch;
        h.docWatchEnabled = [this](const App&) { return enabled; };
        h.newDocWatcher = [this](
                              const CancelToken& token,
                              const std::string& folder) -> Result<std::unique_ptr<DocDirWatcher>> {
            std::lock_guard lock(mu_);
            started.push_back(folder);
            tokens[folder] = token;
            if (failing.contains(folder)) return fail("no watch");
            return std::make_unique<ScriptedWatcher>(script);
        };
        h.newTask = [this](std::function<void()> task) { tasks.push_back(std::move(task)); };
        h.postToUI = [this](platform::shell::Task step) {
            std::lock_guard lock(mu_);
            posted.push_back(std::move(step));
            cv_.notify_all();
        };
        ws.services->reload.settle = [] {};
        ws.services->save.messageBox = [this](App&, platform::ui::widgets::MessageBox,
                                              std::function<void(Result<int>)>) { ++boxes; };
    }
    void TearDown() override {
        for (auto& [folder, cancel] : ws.tolva->docWatches)
            cancel();
        threads.clear();  // joins the real watches, woken by their cancel
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    std::string file(const std::string& rel, const std::string& bytes) {
        fs::create_directories((dir_ / rel).parent_path());
        std::ofstream(dir_ / rel, std::ios::binary | std::ios::trunc) << bytes;
        return (dir_ / rel).string();
    }
    std::shared_ptr<Doc> openDoc(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        return ws.w->addDoc(newDocWithStamp(path, bytes, stampOf(path)));
    }
    void runTasks() {
        while (!tasks.empty()) {
            auto task = std::move(tasks.front());
            tasks.pop_front();
            task();
        }
    }
    // Runs the steps posted so far; how many.
    int drain() {
        std::deque<platform::shell::Task> now;
        {
            std::lock_guard lock(mu_);
            now.swap(posted);
        }
        for (auto& step : now)
            step();
        return int(now.size());
    }
    // Drains posted steps as the UI thread until `done` holds or `wait` passed.
    bool drainUntil(const std::function<bool()>& done,
                    std::chrono::milliseconds wait = std::chrono::milliseconds(10s)) {
        auto until = std::chrono::steady_clock::now() + wait;
        while (!done()) {
            {
                std::unique_lock lock(mu_);
                if (!cv_.wait_until(lock, until, [&] { return !posted.empty(); })) return false;
            }
            drain();
        }
        return true;
    }
    // Real watches on threads of their own, joined at the end.
    void useRealWatches() {
        ws.services->docWatch.newDocWatcher = [this](const CancelToken& token,
                                                     const std::string& folder) {
            auto w = DocWatchSlots().newDocWatcher(token, folder);
            std::lock_guard lock(mu_);
            ++realStarted;
            cv_.notify_all();
            return w;
        };
        ws.services->docWatch.newTask = [this](std::function<void()> task) {
            threads.emplace_back(std::move(task));
        };
    }
    // Waits until `n` real watches were set up.
    bool waitStarted(int n) {
        std::unique_lock lock(mu_);
        return cv_.wait_for(lock, 10s, [&] { return realStarted >= n; });
    }
    std::set<std::string> watched() const {
        std::set<std::string> out;
        for (const auto& [folder, cancel] : ws.tolva->docWatches)
            out.insert(folder);
        return out;
    }

    fs::path dir_;
    fake::Workspace ws;
    bool enabled = true;
    std::set<std::string> failing;
    std::vector<int> script;  // what each scripted watcher answers
    std::vector<std::string> started;
    std::map<std::string, CancelToken> tokens;
    std::deque<std::function<void()>> tasks;
    std::deque<platform::shell::Task> posted;
    std::vector<std::jthread> threads;
    int boxes = 0;
    int realStarted = 0;

private:
    std::mutex mu_;
    std::condition_variable cv_;
};

TEST_F(Watching, TheFolderToWatchIsTheCanonicalOnesAndOnlyForTextWithAPath) {
    auto target = file("real/a.txt", "a");
    fs::create_directory_symlink(dir_ / "real", dir_ / "link");
    auto d = newDoc((dir_ / "link" / "a.txt").string(), "a");
    EXPECT_EQ(watchTargetDir(*d), (dir_ / "real").string());
    EXPECT_EQ(d->watchPath, d->path);
    d->path = (dir_ / "a.txt").string();
    EXPECT_EQ(watchTargetDir(*d), dir_.string());

    EXPECT_EQ(docWatchDir(""), "");
    auto untitled = newDoc("", "x");
    EXPECT_EQ(watchTargetDir(*untitled), "");
    auto image = newDoc(target, "");
    image->kind = DocKind::image;
    EXPECT_EQ(watchTargetDir(*image), "");
}

TEST_F(Watching, OneWatchPerWantedFolderWhileTheGateIsOn) {
    enabled = false;
    auto a1 = openDoc(file("a/1.txt", "1"));
    auto a2 = openDoc(file("a/2.txt", "2"));
    auto b = openDoc(file("b/1.txt", "b"));
    EXPECT_TRUE(watched().empty());
    EXPECT_TRUE(tasks.empty());

    enabled = true;
    failing = {(dir_ / "b").string()};
    syncDocWatches(*ws.tolva);
    const std::set<std::string> both{(dir_ / "a").string(), (dir_ / "b").string()};
    EXPECT_EQ(watched(), both);
    script = {0, 0};  // empty batches, then the watcher ends: its end step waits
    runTasks();
    EXPECT_EQ(started.size(), 2u);
    syncDocWatches(*ws.tolva);
    EXPECT_TRUE(tasks.empty());  // nothing started twice, the failed one neither

    remove(*ws.w, a1);
    EXPECT_EQ(watched(), both);
    EXPECT_FALSE(tokens[(dir_ / "a").string()].ended());
    remove(*ws.w, a2);
    EXPECT_EQ(watched(), std::set<std::string>{(dir_ / "b").string()});
    EXPECT_TRUE(tokens[(dir_ / "a").string()].ended());
    remove(*ws.w, b);
    EXPECT_TRUE(watched().empty());
    // The folder is wanted again: a new watch. What the cancelled one posted
    // meanwhile (its end) leaves the new one alone.
    auto again = openDoc((dir_ / "a" / "2.txt").string());
    EXPECT_EQ(watched(), std::set<std::string>{(dir_ / "a").string()});
    ASSERT_EQ(tasks.size(), 1u);
    script = {};
    EXPECT_EQ(drain(), 1);
    EXPECT_EQ(watched(), std::set<std::string>{(dir_ / "a").string()});
    runTasks();
    EXPECT_FALSE(tokens[(dir_ / "a").string()].ended());
}

TEST_F(Watching, AWatcherThatEndsByItselfIsForgottenAndItsDocumentsRechecked) {
    auto path = file("a/1.txt", "old");
    auto d = openDoc(path);
    std::ofstream(path, std::ios::trunc) << "new text";
    script = {3};  // one batch, then the watcher ends
    runTasks();
    EXPECT_EQ(drain(), 2);
    EXPECT_EQ(d->state.Document->String(), "new text");
    EXPECT_TRUE(watched().empty());
    syncDocWatches(*ws.tolva);
    EXPECT_EQ(watched(), std::set<std::string>{(dir_ / "a").string()});
    EXPECT_EQ(tasks.size(), 1u);
}

TEST_F(Watching, RealWatchesFollowOtherProgramsButNotOurOwnSaves) {
    useRealWatches();
    auto path = file("a/1.txt", "one\n");
    auto d = openDoc(path);
    ASSERT_EQ(watched().size(), 1u);
    // Another program rewrites the file: reloaded with no focus change.
    ASSERT_TRUE(waitStarted(1));
    { std::ofstream(path, std::ios::trunc) << "two\n"; }
    ASSERT_TRUE(drainUntil([&] { return d->state.Document->String() == "two\n"; }));
    EXPECT_FALSE(d->dirty());

    // Our own save: the events arrive, the stamp is ours, nothing is read.
    const uint64_t sets = d->state.Document->setCount();
    d->state.Document->Set("three\n");
    ASSERT_TRUE(writeIn(*ws.w, d, path, utf8Encoding()));
    const uint64_t saved = d->state.Document->setCount();
    EXPECT_EQ(saved, sets + 1);
    drainUntil([] { return false; }, 1s);  // whatever the save raised
    EXPECT_EQ(d->state.Document->setCount(), saved);
    EXPECT_EQ(boxes, 0);

    // The folder goes: its watch ends and is forgotten; the next
    // synchronisation watches the folder afresh once it is back.
    fs::remove_all(dir_ / "a");
    ASSERT_TRUE(drainUntil([&] { return watched().empty(); }));
    file("a/1.txt", "four\n");
    syncDocWatches(*ws.tolva);
    EXPECT_EQ(watched().size(), 1u);
    ASSERT_TRUE(waitStarted(2));
    { std::ofstream(path, std::ios::trunc) << "five\n"; }
    ASSERT_TRUE(drainUntil([&] { return d->state.Document->String() == "five\n"; }));
}

}  // namespace
}  // namespace tolva::app
