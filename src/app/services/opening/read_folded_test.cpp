#include "app/services/opening/read_folded.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "base/random_testing.h"
#include "editor/document/line_ends.h"
#include "platform/encoding/codec.h"

namespace tolva::app {
namespace {
namespace fs = std::filesystem;

class ReadFolded : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "tolva-folded-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
        saved_ = foldRangeSize();
        // As many ranges as there are threads to read them, cut anywhere.
        foldRangeSize() = 1;
    }
    void TearDown() override {
        foldRangeSize() = saved_;
        fs::remove_all(dir_);
    }
    std::string file(const std::string& bytes) const {
        const std::string p = (dir_ / "f.txt").string();
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }
    fs::path dir_;
    int64_t saved_ = 0;
};

// Texts whose planned cuts fall inside runes, between "\r" and "\n", in runs
// of "\r" with no place to cut, after a UTF-8 mark: each read in ranges folds
// as the whole text folds, and one that is not UTF-8 is left to the whole
// file's road.
TEST_F(ReadFolded, FoldsRangesAsTheWholeTextFolds) {
    const std::string_view parts[] = {
        "a", "xyz ", "\n", "\r", "\r\n", "\r\n", "\xe4\xb8\x96", "\xf0\x9f\x98\x80", "\xc3\xa9"};
    const std::string crRun(100, '\r');
    const std::string runeRun = [] {
        std::string s;
        for (int i = 0; i < 40; ++i)
            s += "\xe4\xb8\x96";
        return s;
    }();
    for (uint64_t seed : tolva::testing::seeds(1, 60)) {
        TOLVA_SEED_TRACE(seed);
        tolva::testing::TestRng rng(seed);
        std::string body;
        const int64_t count = rng.below(1500);
        for (int64_t i = 0; i < count; ++i) {
            if (rng.chance(0.01)) {
                body += rng.chance(0.5) ? crRun : runeRun;
            } else {
                body += rng.pick(std::span<const std::string_view>(parts));
            }
        }
        if (rng.chance(0.2)) {
            const auto at = size_t(rng.below(int64_t(body.size()) + 1));
            body.insert(at, rng.pick<std::string>({"\xff", "\xe4\xb8"}));
        }
        const bool marked = rng.chance(0.2);
        auto got = readFolded(file((marked ? "\xEF\xBB\xBF" : "") + body));
        ASSERT_TRUE(got) << got.error().message;
        if (!platform::encoding::isUtf8(body)) {
            EXPECT_FALSE(*got);
            continue;
        }
        ASSERT_TRUE(*got);
        ASSERT_TRUE((*got)->folded);
        const FoldedFile& folded = *(*got)->folded;
        const editor::EndedText whole = editor::newLineEnds(body);
        EXPECT_EQ(folded.text.String(), whole.text);
        EXPECT_EQ(folded.ends.codes.String(), whole.ends.codes.String());
        EXPECT_EQ(folded.ends.crlf, whole.ends.crlf);
        EXPECT_EQ(folded.ends.cr, whole.ends.cr);
        EXPECT_EQ(folded.encoding->name, marked ? "UTF-8 with BOM" : "UTF-8");
    }
}

}  // namespace
}  // namespace tolva::app
