/*
 * Runs `readOpenWithStamp` on real files in a temporary folder and checks the kind, the bytes or
 * folded tree, and the stamp it returns. Process-wide limits are lowered so that small files take
 * the roads of large ones, and are put back afterwards. One test goes on through `newDocFolded`
 * and `fileBytes`, to show that a folded text saves as a text read whole does. The last covers
 * paths that must be refused without blocking.
 */
#include "app/services/opening/read_open.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "app/model/workspace/document.h"
#include "app/services/saving/save.h"

namespace tolva::app {
namespace {
namespace fs = std::filesystem;
using namespace std::string_literals;

class ReadOpen : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "tolva-open-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override { fs::remove_all(dir_); }
    // Builds a name only; nothing is created, which the tests of missing files and special files
    // rely on.
    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    std::string file(const std::string& name, const std::string& bytes) const {
        std::ofstream(path(name), std::ios::binary) << bytes;
        return path(name);
    }
    fs::path dir_;
};

TEST_F(ReadOpen, ClassifiesByNameAndByTheFirst8000Bytes) {
    std::string late(10000, 'a');
    // Offset 9000 lies past the 8,000 bytes looked at, so this stays text; the zero at 100 below
    // makes its file binary.
    late[9000] = '\0';
    std::string early(10000, 'a');
    early[100] = '\0';
    struct Case {
        std::string name;
        std::string bytes;
        DocKind kind;
        bool read;  // the bytes come back
    };
    // The `s` suffix keeps zero bytes inside a literal, where a plain C string would end at the
    // first. "exact" is as long as the head itself, and "photo.png.txt" shows that only the last
    // extension counts.
    const Case cases[] = {
        {"late.txt", late, DocKind::text, true},
        {"early.txt", early, DocKind::binary, false},
        {"le.txt", "\xFF\xFE"s + std::string(9000, '\0'), DocKind::text, true},
        {"be", "\xFE\xFF\0a"s, DocKind::text, true},
        {"PHOTO.PNG", "plain text", DocKind::image, false},
        {"a.JpEg", "", DocKind::image, false},
        {"photo.png.txt", "plain text", DocKind::text, true},
        {"empty", "", DocKind::text, true},
        {"exact", std::string(kClassifyHead, 'z'), DocKind::text, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string p = file(c.name, c.bytes);
        // The zero stamp makes the image cases examine the file, so their stamp can be compared
        // too.
        auto got = readOpenWithStamp(p, Stamp{});
        ASSERT_TRUE(got) << got.error().message;
        EXPECT_EQ(got->kind, c.kind);
        EXPECT_EQ(got->bytes, c.read ? c.bytes : "");
        EXPECT_EQ(got->disk, stampOf(p));
    }
}

TEST_F(ReadOpen, ATextFileAboveTheMemoryLimitIsRefusedSayingWhy) {
    auto saved = openTextLimit();
    // The comparison is strict: 20,000 bytes are refused, while a file of exactly 10,000 still
    // opens.
    openTextLimit() = [] { return std::optional<int64_t>(10000); };
    std::string binary(20000, 'b');
    binary[5] = '\0';
    const std::string big = file("big.txt", std::string(20000, 't'));
    auto refused = readOpenWithStamp(big, Stamp{});
    auto fits = readOpenWithStamp(file("fits.txt", std::string(10000, 't')), Stamp{});
    auto bin = readOpenWithStamp(file("big.bin", binary), Stamp{});
    // All three reads are done before the limit is put back and the assertions follow it, so a
    // failed one cannot leave the low limit to later tests.
    openTextLimit() = saved;
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message,
              "cannot open " + big + ": it needs 1 MiB, more than the memory available");
    ASSERT_TRUE(fits);
    EXPECT_EQ(fits->bytes.size(), 10000u);
    ASSERT_TRUE(bin) << "a binary file is not read whole";
    EXPECT_EQ(bin->kind, DocKind::binary);
}

// From the large-file size on, UTF-8 text is folded in pieces into its tree;
// anything else takes the whole-file road as before.
TEST_F(ReadOpen, LargeUtf8TextIsFoldedInPiecesAndOtherTextReadWhole) {
    const int64_t saved = largeTextSize();
    // With a size of 1 every file that is not empty counts as large.
    largeTextSize() = 1;
    // A break, then a character, cut by the boundary of the 1 MiB pieces.
    const std::string piece(size_t(1 << 20) - 1, 'x');
    // `piece` is one byte short of 1 MiB, so "\r" is the last byte of the first piece and "\n" the
    // first of the second; they must still count as one break.
    const std::string pieces = piece + "\r\n\xE4\xB8\x96\r";
    // Here the first byte of the three-byte character ends one piece and the other two begin the
    // next.
    const std::string cutRune = piece + "\xE4\xB8\x96\n";
    struct Case {
        std::string name;
        std::string bytes;
        DocKind kind;
        bool folded;
        std::string text;   // folded text
        std::string codes;  // its break codes
        std::string encoding;
    };
    // Break codes hold one letter per break: c for "\r\n", r for a lone "\r", n for "\n", so
    // "a\r\nb\rc\n" gives "crn". The Latin-1 byte, the UTF-16 mark and the character cut off at
    // the end are not valid UTF-8, so these files come back whole.
    const Case cases[] = {
        {"mixed", "a\r\nb\rc\n", DocKind::text, true, "a\nb\nc\n", "crn", "UTF-8"},
        {"marked", "\xEF\xBB\xBFx\n", DocKind::text, true, "x\n", "n", "UTF-8 with BOM"},
        {"pieces", pieces, DocKind::text, true, piece + "\n\xE4\xB8\x96\n", "cr", "UTF-8"},
        {"cut rune", cutRune, DocKind::text, true, cutRune, "n", "UTF-8"},
        {"latin1", "caf\xE9\n", DocKind::text, false, "", "", ""},
        {"utf16", "\xFF\xFEx\0"s, DocKind::text, false, "", "", ""},
        {"cut", "ab\xE4\xB8", DocKind::text, false, "", "", ""},
        {"binary", "ab\0cd"s, DocKind::binary, false, "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string p = file(c.name, c.bytes);
        auto got = readOpenWithStamp(p, Stamp{});
        ASSERT_TRUE(got) << got.error().message;
        EXPECT_EQ(got->kind, c.kind);
        EXPECT_EQ(got->disk, stampOf(p));
        // Must stop the test on failure, since the lines below dereference `folded`.
        ASSERT_EQ(got->folded.has_value(), c.folded);
        if (c.folded) {
            EXPECT_TRUE(got->bytes.empty());
            EXPECT_EQ(got->folded->text.String(), c.text);
            EXPECT_EQ(got->folded->ends.codes.String(), c.codes);
            EXPECT_EQ(got->folded->encoding->name, c.encoding);
        } else if (c.kind == DocKind::text) {
            EXPECT_EQ(got->bytes, c.bytes);
        }
    }
    largeTextSize() = saved;
}

// A file read in pieces into its tree saves as the same file read whole
// saves: byte for byte what was read while it has one kind of ending, and its
// breaks given the one ending its document writes when they are mixed.
TEST_F(ReadOpen, AFoldedTextSavesAsTheWholeTextSaves) {
    const int64_t saved = largeTextSize();
    largeTextSize() = 1;
    const std::string piece(size_t(1 << 20) - 1, 'x');
    struct Case {
        std::string name;
        std::string bytes;
        std::string saves;  // empty: the bytes read
    };
    // Mixed breaks all take one ending: two "\r\n" and one "\n" save as "\r\n", one "\r" and one
    // "\n" save as "\n". The marked literal is split because a hex escape takes every hex digit
    // that follows, so the "a" would become part of "\xBF".
    const Case cases[] = {
        {"LF", "a\n\xE4\xB8\x96\nb\n", ""},
        {"CRLF", "a\r\n\r\nb\r\n", ""},
        {"CR", "a\rb\r", ""},
        {"no final break", "a\r\nb", ""},
        {"no break", "\xF0\x9F\x98\x80", ""},
        {"marked",
         "\xEF\xBB\xBF"
         "a\r\nb\r\n",
         ""},
        {"CRLF cut by the pieces", piece + "\r\nz\r\n", ""},
        {"CRLF and LF", "a\r\nb\nc\r\n", "a\r\nb\r\nc\r\n"},
        {"CR and LF", "a\rb\nc", "a\nb\nc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string p = file("f.txt", c.bytes);
        auto got = readOpenWithStamp(p, Stamp{});
        ASSERT_TRUE(got) << got.error().message;
        ASSERT_TRUE(got->folded);
        // Text and break codes are moved out here; only the encoding pointer of `folded` is used
        // after this.
        auto doc =
            newDocFolded(p, std::move(got->folded->text), std::move(got->folded->ends), got->disk);
        auto bytes =
            fileBytes(doc->state.Document->Snapshot(), doc->crEnding, *got->folded->encoding);
        ASSERT_TRUE(bytes);
        EXPECT_EQ(bytes->bytes, c.saves.empty() ? c.bytes : c.saves);
        // These bytes still begin with the mark, which the folded text has dropped, so the two
        // documents would not start from the same text.
        if (c.bytes.starts_with("\xEF\xBB\xBF")) continue;
        auto whole = newDocWithStamp(p, c.bytes, got->disk);
        EXPECT_EQ(
            fileBytes(whole->state.Document->Snapshot(), whole->crEnding, utf8Encoding())->bytes,
            bytes->bytes);
    }
    largeTextSize() = saved;
}

// Both separators end a folder name on every platform, and a name without a dot, such as "png",
// has no extension.
TEST(ImagePaths, TakeTheExtensionOfTheLastElement) {
    EXPECT_TRUE(isImagePath("a\\b.GIF"));
    EXPECT_TRUE(isImagePath("/x.y/z.webp"));
    EXPECT_FALSE(isImagePath("/x.png/readme"));
    EXPECT_FALSE(isImagePath("dir\\x.png\\readme"));
    EXPECT_FALSE(isImagePath("png"));
}

TEST_F(ReadOpen, RefusesMissingFilesAndWhatIsNotARegularFileWithoutBlocking) {
    const std::string fifo = path("fifo");
    // Opening a pipe for reading normally waits for a writer, and none ever comes here, so a
    // reader that opened it first would hang.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string sock = path("sock");
    int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(s, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // `addr` starts zeroed, so the copied path is followed by a terminating zero.
    std::copy(sock.begin(), sock.end(), addr.sun_path);
    // Binding alone creates the socket's file; nothing needs to listen on it.
    ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    // "gone.png" takes the image branch, which never opens the file and must notice by examining
    // it that it is missing.
    for (const std::string& p : {fifo, sock, "/dev/null"s, path("missing"), path("gone.png")}) {
        SCOPED_TRACE(p);
        // Shared with the thread, which is detached and could outlive this test if the reader
        // blocked. A future from `std::async` would wait in its destructor and hang the test
        // instead of failing it.
        auto done = std::make_shared<std::promise<bool>>();
        auto answer = done->get_future();
        std::thread([p, done] { done->set_value(bool(readOpenWithStamp(p, Stamp{}))); }).detach();
        // Has to end the test when time runs out, because `get` below would wait without limit.
        ASSERT_EQ(answer.wait_for(std::chrono::seconds(10)), std::future_status::ready)
            << "the reader blocked";
        EXPECT_FALSE(answer.get());
    }
    ::close(s);
}

}  // namespace
}  // namespace tolva::app
