/*
 * Checks the file reader against real files in a temporary folder made anew for each test. The
 * tests cover whole reads with their stamps, reads by range, the refusal of anything but regular
 * files, and the choice to stop after the head. Refusals go through readGuarded, which runs the
 * reader on a thread of its own, because a reader that wrongly opened a FIFO could block for good.
 */
#include "platform/sys/read_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace tolva::platform::sys {
namespace {
namespace fs = std::filesystem;
using namespace std::string_literals;

class ReadRegularFile : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "tolva-read-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so tmpl holds the real name afterwards.
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string path(const char* name) const { return (dir_ / name).string(); }

    // The reader's answer, or a failure when it has not come within seconds:
    // a reader that blocks must fail the test, not hang it. `release` runs
    // then, to unblock the reader where that is possible.
    static std::optional<Result<FileContent>> readGuarded(const std::string& p,
                                                          const std::function<void()>& release) {
        // Shared with the thread, which is detached and may outlive this call after a timeout. A
        // future from std::async would not do: its destructor waits for the reader.
        auto done = std::make_shared<std::promise<Result<FileContent>>>();
        auto answer = done->get_future();
        std::thread([p, done] { done->set_value(readRegularFile(p)); }).detach();
        if (answer.wait_for(std::chrono::seconds(10)) == std::future_status::ready)
            return answer.get();
        if (release) release();
        return std::nullopt;
    }

    fs::path dir_;
};

TEST_F(ReadRegularFile, ReadsTheWholeFileWithItsStamp) {
    const std::string p = path("a.txt");
    std::string content(100000, 'x');
    // The s suffix keeps the zero byte inside the string; a plain literal would end at it and
    // append nothing.
    content += "\0tail"s;
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before it is examined.
    std::ofstream(p, std::ios::binary) << content;
    struct stat st {};
    ASSERT_EQ(::stat(p.c_str(), &st), 0);
    auto got = readRegularFile(p);
    ASSERT_TRUE(got) << got.error().message;
    EXPECT_EQ(got->bytes, content);
    EXPECT_EQ(got->stamp.size, static_cast<int64_t>(content.size()));
    EXPECT_EQ(got->stamp.modNanos, st.st_mtim.tv_sec * 1'000'000'000LL + st.st_mtim.tv_nsec);
    EXPECT_EQ(got->stamp.inode, st.st_ino);

    // Creates a file of zero bytes, whose first read already reports the end.
    std::ofstream(path("empty"));
    auto empty = readRegularFile(path("empty"));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->bytes, "");
    fs::create_symlink(p, path("link"));
    auto linked = readRegularFile(path("link"));
    ASSERT_TRUE(linked);
    // Links are followed, so the stamp, inode included, is that of the target.
    EXPECT_EQ(linked->stamp, got->stamp);
}

// Ranges of one open file, as several readers at once read them: each from its
// own offset, the last one up to where the file ends.
TEST_F(ReadRegularFile, HandsARangeOverInPiecesUntilTheVisitorStops) {
    const std::string bytes = "0123456789abcdefghij";
    std::ofstream(path("f"), std::ios::binary) << bytes;
    auto file = RegularFile::open(path("f"));
    ASSERT_TRUE(file) << file.error().message;
    EXPECT_EQ(file->stamp().size, int64_t(bytes.size()));
    struct Case {
        int64_t from, to;
        size_t piece;
        // The visitor returns false on this piece; 99 is more than any case here produces, so
        // those run to the end of their range.
        size_t stopAfter;
        std::vector<std::string> seen;
    };
    // The cases cover a short last piece, a range inside the file, an open-ended one that stops at
    // the file's end, an empty one, one that starts past the end, and a visitor that stops. In the
    // last, pieces of 3 from offset 2 give "234" and "567", and the second call returns false.
    const Case cases[] = {
        {0, 20, 7, 99, {"0123456", "789abcd", "efghij"}},
        {3, 9, 4, 99, {"3456", "78"}},
        {15, INT64_MAX, 4, 99, {"fghi", "j"}},
        {5, 5, 4, 99, {}},
        {25, 30, 4, 99, {}},
        {2, 20, 3, 2, {"234", "567"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from);
        std::vector<std::string> seen;
        auto read = file->readRange(c.from, c.to, c.piece, [&](std::string_view p) {
            seen.emplace_back(p);
            return seen.size() < c.stopAfter;
        });
        // Stopping early, or starting past the end, is not an error; only a failed read is.
        ASSERT_TRUE(read) << read.error().message;
        EXPECT_EQ(seen, c.seen);
    }
    // A device that can be opened and never runs out of bytes, so it has to be refused by its
    // type.
    auto fifo = RegularFile::open("/dev/zero");
    ASSERT_FALSE(fifo);
    EXPECT_EQ(fifo.error().message, "cannot open /dev/zero: not a regular file");
}

TEST_F(ReadRegularFile, RefusesWhatIsNotARegularFile) {
    ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
    fs::create_directory(path("dir"));
    const std::string fifo = path("fifo");
    struct Case {
        std::string path;
        std::string error;
    };
    const Case cases[] = {
        {fifo, "cannot open " + fifo + ": not a regular file"},
        {"/dev/zero", "cannot open /dev/zero: not a regular file"},
        {path("dir"), "cannot open " + path("dir") + ": not a regular file"},
        {path("missing"), "cannot open " + path("missing") + ": No such file or directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        auto got = readGuarded(c.path, [&] {
            // A reader blocked opening the FIFO goes on once a writer comes.
            int w = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
            // Opening for writing without blocking succeeds only while a reader has the FIFO open,
            // so this cannot hang. Closing at once then gives that reader an end of file.
            if (w >= 0) ::close(w);
        });
        // An empty optional means the time ran out, which is a different failure from a reader
        // that answered with a file.
        ASSERT_TRUE(got) << "the reader blocked";
        ASSERT_FALSE(*got);
        EXPECT_EQ(got->error().message, c.error);
    }
}

TEST_F(ReadRegularFile, ReadsTheRestOnlyWhenTheHeadAsksForIt) {
    struct Case {
        size_t size;
        bool wantRest;
        size_t got;
    };
    // With a head of 8000, a 10000-byte file stops at 8000 bytes or is read whole, as the callback
    // says. The sizes 8000 and 7999 lie on either side of the point where the callback is asked,
    // and 0 never reaches it.
    const Case cases[] = {
        {10000, false, 8000}, {10000, true, 10000}, {8000, false, 8000},
        {7999, false, 7999},  {0, true, 0},         {20000, true, 20000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        const std::string p = path("f");
        std::string content(c.size, 'x');
        // Varies every seventh byte, so that a rest joined at the wrong offset would differ from
        // the expected content.
        for (size_t i = 0; i < c.size; i += 7)
            content[i] = char('a' + i % 26);
        std::ofstream(p, std::ios::binary | std::ios::trunc) << content;
        // Counts the calls, since the bytes alone cannot show whether the callback was consulted
        // for a file that ends within the head.
        int asked = 0;
        auto got = readRegularFile(p, 8000, [&](std::string_view head) {
            ++asked;
            EXPECT_EQ(head, std::string_view(content).substr(0, 8000));
            return c.wantRest;
        });
        ASSERT_TRUE(got) << got.error().message;
        EXPECT_EQ(got->bytes, content.substr(0, c.got));
        EXPECT_EQ(asked, c.size >= 8000 ? 1 : 0) << "a file shorter than the head is whole";
        // The stamp gives the size of the whole file, even when only the head was returned.
        EXPECT_EQ(got->stamp.size, int64_t(c.size));
    }
}

}  // namespace
}  // namespace tolva::platform::sys
