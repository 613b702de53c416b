// Soft wrap over real fonts through HarfBuzz.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/random_testing.h"
#include "base/utf8.h"
#include "editor/editor.h"
#include "editor/view/measure/line_view.h"
#include "editor/view/measure/rows.h"
#include "platform/text/harfbuzz_text_system.h"

namespace tolva::editor {
namespace {

namespace text = platform::text;

// A view of `s` in `family` at 13 px, wrapped at `width`.
struct RealRows {
    RealRows(const char* family, const std::string& s, float width) {
        setTextSystem(v, &sys);
        text::TextStyle font;
        font.family = family;
        setStyle(v, font, 4, 1.5, 1);
        v.text = rope::Text().Replace(0, 0, s);
        setWrap(v, true, width);
    }

    LineLayout& line(int64_t i) { return lineViewOf(v)->line(i); }

    // Members are destroyed in reverse order, so the text system outlives the view that was handed
    // its address in the constructor.
    text::HarfBuzzTextSystem sys;
    ViewState v;
};

// The text has no blanks and consists of wide characters, so the rows here depend on the
// wide-character rules of `canBreak` and on its list of closing marks.
TEST(RealRows, IdeographsWrapBetweenThemButNotBeforeAFullStop) {
    const std::string s = "编辑器把长行折成几行。每一行都在宽度以内，标点不会出现在行首。";
    for (const float width : {60.0F, 75.0F, 90.0F, 130.0F}) {
        RealRows t("WenQuanYi Micro Hei", s, width);
        const LineLayout& l = t.line(0);
        // Without a second row the loop below would check nothing and the test would pass for the
        // wrong reason.
        ASSERT_GT(l.rows.size(), 1U) << width;
        for (size_t k = 1; k < l.rows.size(); k++) {
            const std::string_view start =
                std::string_view(l.disp).substr(static_cast<size_t>(l.rows[k].from));
            EXPECT_FALSE(start.starts_with("。")) << width << " row " << k;
            EXPECT_FALSE(start.starts_with("，")) << width << " row " << k;
            // Rows end on character starts: no row is cut inside an ideograph.
            EXPECT_TRUE(utf8::decode(start).size > 0) << width;
        }
        // The indent counts towards the limit, since `fitRow` compares indent plus shaped width
        // with the wrap width. The 0.01 leaves room for float rounding.
        for (const RowLayout& r : l.rows)
            EXPECT_LE(r.indent + r.width, width + 0.01F) << width;
    }
}

// Lays out random mixtures of words, blanks and non-ASCII text and checks two properties: the rows
// cover the display text without gap or overlap, and a row of two or more characters fits the
// width.
TEST(RealRows, ProportionalRowsStayWithinTheWrapWidth) {
    const std::vector<std::string> words = {"the",    "wrap", "Width", "iiii", "WWW", "mm",   "é",
                                            "(call)", "x,",   "—",     "ffi",  "\t",  "     "};
    for (uint64_t seed : tolva::testing::seeds(1, 30)) {
        TOLVA_SEED_TRACE(seed);
        tolva::testing::TestRng rng(seed);
        std::string s;
        const int64_t count = rng.between(1, 80);
        for (int64_t i = 0; i < count; i++)
            s += words[static_cast<size_t>(rng.below(static_cast<int64_t>(words.size())))] + " ";
        const auto width = static_cast<float>(rng.between(40, 400));
        RealRows t("DejaVu Sans", s, width);
        LineLayout& l = t.line(0);
        // Carries the end of the previous row, which must be the start of the next.
        int64_t at = 0;
        for (RowLayout& r : l.rows) {
            EXPECT_EQ(r.from, at);
            at = r.to;
            // One character that is wider than the width alone may pass it.
            const bool single =
                utf8::count(std::string_view(l.disp).substr(static_cast<size_t>(r.from),
                                                            static_cast<size_t>(r.to - r.from)))
                    .runes <= 1;
            // `rowEnd` and `fitRow` leave at least one character on a row, so a lone wide
            // character is exempt from the limit.
            if (!single) {
                EXPECT_LE(r.indent + r.width, width + 0.01F) << "row at " << r.from;
            }
        }
        // Compared with the display text, not with `s`, because row offsets count display bytes.
        EXPECT_EQ(at, static_cast<int64_t>(l.disp.size()));
    }
}

}  // namespace
}  // namespace tolva::editor
