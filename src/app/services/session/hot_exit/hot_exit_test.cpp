// Hot exit: a child keeping a session is killed with SIGKILL, and every
// unsaved text it held comes back byte for byte.

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "app/services/session/session.h"
#include "app/services/slots/services.h"
#include "base/build_paths_testing.h"
#include "base/random_testing.h"
#include "editor/document/buffer.h"

namespace tolva::app::session {
namespace hot_exit_test {

struct Child {
    pid_t pid = -1;
    int to = -1;
    int from = -1;

    Child(const std::string& dir) {
        const std::string program = tolva::testing::besideExecutable("tolva_session_child");
        int in[2], out[2];
        if (::pipe(in) != 0 || ::pipe(out) != 0) return;
        pid = ::fork();
        if (pid == 0) {
            ::dup2(in[0], 0);
            ::dup2(out[1], 1);
            ::close(in[1]);
            ::close(out[0]);
            ::execl(program.c_str(), program.c_str(), dir.c_str(), nullptr);
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        to = in[1];
        from = out[0];
    }
    ~Child() {
        kill();
        ::close(to);
        ::close(from);
    }
    // Sends a text and waits until the child has it in its document.
    bool type(const std::string& text) {
        uint32_t len = uint32_t(text.size());
        std::string msg(reinterpret_cast<const char*>(&len), sizeof len);
        msg += text;
        std::string_view left = msg;
        while (!left.empty()) {
            ssize_t n = ::write(to, left.data(), left.size());
            if (n <= 0) return false;
            left.remove_prefix(size_t(n));
        }
        char ack = 0;
        return ::read(from, &ack, 1) == 1;
    }
    void kill() {
        if (pid <= 0) return;
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        pid = -1;
    }
};

// The unsaved text of the session in `dir`, restored in this process.
std::optional<std::string> restoredText(const std::string& dir) {
    auto t = newTolva(dir, Settings{});
    auto k = SessionKeeper::make(t);
    k->restoreSession();
    if (k->takeNotice() || t->wins.empty()) return std::nullopt;
    auto d = t->wins.front()->current();
    if (!d) return std::nullopt;
    return d->state.Document->String();
}

// A fresh folder in memory where the system has one: the test is about what a
// kill leaves behind, and a shared disk's sync times are not the write's own.
struct DataFolder {
    std::string path;
    DataFolder() {
        std::string base = std::filesystem::is_directory("/dev/shm")
                               ? std::string("/dev/shm")
                               : std::filesystem::temp_directory_path().string();
        std::string tmpl = base + "/tolva-hot-exit-XXXXXX";
        path = ::mkdtemp(tmpl.data());
    }
    ~DataFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

std::string loaded(const std::string& text) {
    return editor::NewBuffer(text)->String();
}

// Waits until the session file in `dir` holds `want` as its unsaved text;
// false after a minute. The child's writer follows its 600 ms tick, much
// later on a loaded machine. The live folder is the child's (its lock keeps
// others from restoring it), so each look restores a copy in `probe`.
bool waitUntilWritten(const std::string& dir, const std::string& probe, const std::string& want) {
    using namespace std::chrono_literals;
    namespace fs = std::filesystem;
    const auto until = std::chrono::steady_clock::now() + 60s;
    fs::create_directories(probe);
    for (;;) {
        std::error_code copied;
        fs::copy_file(dir + "/session.json", probe + "/session.json",
                      fs::copy_options::overwrite_existing, copied);
        if (!copied && restoredText(probe) == want) return true;
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(50ms);
    }
}

TEST(HotExit, EveryUnsavedTextSurvivesAKill) {
    for (uint64_t seed : tolva::testing::seeds(1, 1)) {
        TOLVA_SEED_TRACE(seed);
        tolva::testing::TestRng rng(seed);
        DataFolder data;
        const std::string dir = data.path + "/data";
        const std::string probe = data.path + "/probe";
        const std::string texts[] = {
            "line one\r\nline two\r\n",
            std::string("bytes \xff\xfe\x80 that are not UTF-8\n", 30),
            std::string(1 << 20, 'x') + "\n" + rng.text(1000, "ab\r\n\xe4\xbd\xa0"),
            "\xe4\xbd\xa0\xe5\xa5\xbd\rcr only\r",
        };
        std::string last;
        for (const auto& text : texts) {
            // Killed once the session file holds it.
            {
                Child c(dir);
                ASSERT_GT(c.pid, 0);
                ASSERT_TRUE(c.type(text));
                ASSERT_TRUE(waitUntilWritten(dir, probe, loaded(text)));
                c.kill();
            }
            auto got = restoredText(dir);
            ASSERT_TRUE(got);
            EXPECT_TRUE(*got == loaded(text)) << "text of " << text.size() << " bytes";
            last = loaded(text);
            // Killed at any moment, perhaps in the middle of a write: the file
            // is whole, with the old text or the new one.
            {
                Child c(dir);
                ASSERT_GT(c.pid, 0);
                ASSERT_TRUE(c.type(std::string(1 << 20, 'y') + text));
                std::this_thread::sleep_for(std::chrono::milliseconds(rng.between(500, 700)));
                c.kill();
            }
            got = restoredText(dir);
            ASSERT_TRUE(got);
            EXPECT_TRUE(*got == last || *got == loaded(std::string(1 << 20, 'y') + text));
            // The next round starts from this text again.
            Child c(dir);
            ASSERT_TRUE(c.type(text));
            ASSERT_TRUE(waitUntilWritten(dir, probe, loaded(text)));
            c.kill();
        }
    }
}

}  // namespace hot_exit_test
}  // namespace tolva::app::session
