/*
 * Runs reopenWith on small files written byte for byte into a temporary directory and checks which
 * alternative of the returned variant comes back. A Reopened result is examined for its decoded
 * text, line ending, encoding and size; the refusals are compared with an expected notice, dialog
 * or empty outcome. The fixture makes a new directory for each test and removes it afterwards, so
 * file names can repeat between tests.
 */
#include "app/services/files/reopen.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

namespace tolva::app {
namespace {
namespace fs = std::filesystem;

class Reopen : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the generated name over the six X's in place, so the template has to be a
        // mutable string, and dir_ is taken from it only after the call has succeeded.
        std::string tmpl = (fs::temp_directory_path() / "tolva-reopen-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string file(const char* name, const std::string& bytes) {
        std::string p = (dir_ / name).string();
        // Binary mode keeps "\r\n" and lone "\r" as given. The stream is a temporary, so it is
        // flushed and closed at the end of this statement, before a test opens the path.
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }

    fs::path dir_;
    Messages en;
};

TEST_F(Reopen, AFileThatFitsIsLoadedWithItsEnding) {
    std::string p = file("a.txt", "\xD6\xD0\r\nb\r\n");
    auto out = reopenWith({true, p, false}, *encodingNamed("GBK"), en);
    auto* r = std::get_if<Reopened>(&out);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->text.text, "\u4E2D\r\nb\r\n");
    EXPECT_EQ(r->text.ending, "\r\n");
    EXPECT_EQ(r->encoding->name, "GBK");
    // The size is that of the file, not of the decoded text: two GBK bytes, CR LF, "b" and CR LF
    // make 7, while the text takes 8 bytes in UTF-8.
    EXPECT_EQ(r->stamp.size, 7);

    // No validity test for UTF-8: the bytes come back unchanged, and CR-only
    // text is given the CR ending.
    p = file("b.txt", "\xD6\xD0\ra");
    out = reopenWith({true, p, false}, utf8Encoding(), en);
    r = std::get_if<Reopened>(&out);
    ASSERT_NE(r, nullptr);
    // The lone CR arrives as "\n" in the text, so the ending field is what still records it; the
    // CR LF text above keeps its bytes.
    EXPECT_EQ(r->text.text, "\xD6\xD0\na");
    EXPECT_EQ(r->text.ending, "\r");

    // Only the row's own mark is stripped.
    p = file("c.txt", "\xEF\xBB\xBFx");
    out = reopenWith({true, p, false}, *encodingNamed("UTF-8 with BOM"), en);
    ASSERT_TRUE(std::holds_alternative<Reopened>(out));
    EXPECT_EQ(std::get<Reopened>(out).text.text, "x");
}

// A file without the mark reopens in a marked encoding: the mark is what
// saving then adds.
TEST_F(Reopen, AnUnmarkedFileReopensInAMarkedEncoding) {
    using namespace std::string_literals;
    const struct {
        const char* encoding;
        // The UTF-16 rows need the s suffix, since a plain literal would be cut at its first zero
        // byte.
        std::string bytes;
        std::string text;
    } cases[] = {
        {"UTF-8 with BOM", "a\n\xE4\xB8\xAD", "a\n\u4E2D"},
        {"UTF-16 LE with BOM", "a\0\n\0\x2D\x4E"s, "a\n\u4E2D"},
        {"UTF-16 BE with BOM", "\0a\0\n\x4E\x2D"s, "a\n\u4E2D"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.encoding);
        auto out =
            reopenWith({true, file("u.txt", c.bytes), false}, *encodingNamed(c.encoding), en);
        auto* r = std::get_if<Reopened>(&out);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->text.text, c.text);
        EXPECT_EQ(r->encoding->name, c.encoding);
    }
}

TEST_F(Reopen, RefusalsChangeNothing) {
    std::string gbk = file("gbk.txt", "\x80");
    struct Case {
        const char* name;
        ReopenSubject doc;
        const char* encoding;
        ReopenOutcome outcome;
    };
    // This path is never created, so opening it fails with the system's own message, which the
    // dialog detail must carry.
    const std::string missing = (dir_ / "gone.txt").string();
    const Case cases[] = {
        {"misfit",
         {true, gbk, false},
         "Shift JIS",
         ReopenNotice{"Not reopened: the file has bytes that aren't Shift JIS"}},
        {"dirty",
         {true, gbk, true},
         "Big5",
         ReopenNotice{"Save the changes before reopening the file"}},
        {"untitled", {true, "", false}, "GBK", std::monostate{}},
        {"untitled and dirty", {true, "", true}, "GBK", std::monostate{}},
        {"not a text document", {false, gbk, false}, "GBK", std::monostate{}},
        {"unreadable",
         {true, missing, false},
         "GBK",
         ReopenDialog{"Unable to open gone.txt",
                      "cannot open " + missing + ": No such file or directory"}},
        {"a directory",
         {true, dir_.string(), false},
         "GBK",
         ReopenDialog{"Unable to open " + dir_.filename().string(),
                      "cannot open " + dir_.string() + ": not a regular file"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto got = reopenWith(c.doc, *encodingNamed(c.encoding), en);
        // Stops at a different alternative, so the std::get calls below cannot throw. For the
        // monostate rows this comparison is the whole check, and "untitled and dirty" shows that
        // an empty path wins over the notice about unsaved changes.
        ASSERT_EQ(got.index(), c.outcome.index());
        if (auto* n = std::get_if<ReopenNotice>(&got)) {
            EXPECT_EQ(n->text, std::get<ReopenNotice>(c.outcome).text);
        }
        if (auto* d = std::get_if<ReopenDialog>(&got)) {
            EXPECT_EQ(d->title, std::get<ReopenDialog>(c.outcome).title);
            EXPECT_EQ(d->detail, std::get<ReopenDialog>(c.outcome).detail);
        }
    }
}

}  // namespace
}  // namespace tolva::app
