/*
 * Draws Markdown through view() inside a UI harness and checks what comes out: the texts in the
 * display list, the image nodes and the calls made to the hooks in Options. The options and the
 * vectors that record hook calls are captured by reference, so they are declared before the
 * harness that uses them. The tests allow for the build function running more than once.
 */
#include "platform/markdown/view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/ui/harness.h"

namespace tolva::platform::markdown {
namespace {

// Matches a whole drawn text, not a part of one. "Some bold text." is therefore found only if the
// bold run shares one text with its neighbours.
bool drawn(ui::Harness& h, std::string_view text) {
    auto texts = h.displayList().texts();
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

TEST(MarkdownView, EveryBlockKindIsDrawn) {
    const std::string text =
        "# Title\n\nSome **bold** text.\n\n- one\n- [x] done\n\n> [!WARNING]\n> careful\n\n"
        "```\ncode here\n```\n\n| h1 | h2 |\n|----|----|\n| c1 | c2 |\n\n---\n\n"
        "<div>raw</div>\n\nx[^1]\n\n[^1]: the note\n\n$$\nE=mc^2\n$$\n\n![alt text](missing.png)\n";
    Options o;
    ui::Harness h([&](ui::Context& c) { return ui::column().child(view(c, "md", text, o)); });
    // The last two are the bullet of the plain list item and the check mark of the done one;
    // "x[1]" and "1." are the footnote's reference and its number.
    for (const char* s :
         {"Title", "Some bold text.", "one", "done", "Warning", "careful", "code here", "h1", "c2",
          "<div>raw</div>", "x[1]", "1.", "the note", "E=mc^2", "alt text", "\u2022", "\u2713"})
        EXPECT_TRUE(drawn(h, s)) << s;
}

TEST(MarkdownView, LinksGoToTheHookAndImagesToTheLoader) {
    std::vector<std::string> followed, asked;
    Options o;
    o.link = [&](std::string_view t) { followed.emplace_back(t); };
    o.image = [&](std::string_view src) {
        asked.emplace_back(src);
        // Image number 7 identifies the node below, and 40 by 30 is the size it must be drawn at.
        return Image{Image::State::ready, 7, {40, 30}};
    };
    ui::Harness h([&](ui::Context& c) {
        return ui::column().child(view(c, "md", "[go](https://example.com) ![i](a.png)", o));
    });
    // all_of holds for an empty range, so the loader must first be shown to have been asked at
    // all.
    ASSERT_FALSE(asked.empty());
    EXPECT_TRUE(
        std::all_of(asked.begin(), asked.end(), [](const std::string& s) { return s == "a.png"; }));
    ui::Node* img = nullptr;
    // Walks siblings by loop and children by recursion. The lambda takes itself as an argument
    // because it has no name to call itself by.
    auto visit = [&](auto& self, ui::Node* n) -> void {
        for (; n; n = n->next) {
            if (n->kind == ui::Kind::Image && n->image == 7) img = n;
            self(self, n->first);
        }
    };
    visit(visit, h.find("md"));
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->rect.w, 40);
    EXPECT_EQ(img->rect.h, 30);
    // "go" starts the paragraph.
    ui::Rect p = h.rect("md");
    // The point is just inside the paragraph's left edge and 4 above the image's bottom, where the
    // text of the line is expected to sit.
    h.click(ui::Point{p.x + 2, img->rect.y + img->rect.h - 4});
    EXPECT_EQ(followed, (std::vector<std::string>{"https://example.com"}));
}

TEST(MarkdownView, TheBlockHookSeesEachTopLevelBlock) {
    std::vector<std::size_t> seen;
    Options o;
    o.block = [&](ui::Context&, const Document& d, std::size_t i, std::vector<ui::El>& before) {
        seen.push_back(i);
        if (d.isHeading(i)) before.push_back(ui::box().key("mark"));
        return i == 3;  // the hook builds the third block itself: nothing is drawn for it
    };
    ui::Harness h([&](ui::Context& c) {
        // Each build calls the hook for all blocks again; clearing here leaves the numbers of the
        // last build only.
        seen.clear();
        return ui::column().child(view(c, "md", "# A\n\npara\n\nskipped\n", o));
    });
    // Block numbers start at 1, and the block the hook took over is still reported.
    EXPECT_EQ(seen, (std::vector<std::size_t>{1, 2, 3}));
    EXPECT_NE(h.find("mark"), nullptr);
    EXPECT_FALSE(drawn(h, "skipped"));
    EXPECT_TRUE(drawn(h, "para"));
}

// A million nested quotes or list markers neither overflow the stack nor
// lay out a million boxes.
TEST(MarkdownView, DeepNestingDrawsFlatAtTheCap) {
    for (const char* marker : {">", "- ", "* "}) {
        std::string text;
        for (int i = 0; i < 1000000; ++i)
            text += marker;
        text += " deep";
        Options o;
        ui::Harness h([&](ui::Context& c) { return ui::column().child(view(c, "md", text, o)); });
        // An exact match also shows that no leftover markers are drawn as part of the innermost
        // text.
        EXPECT_TRUE(drawn(h, "deep")) << marker;
    }
}

}  // namespace
}  // namespace tolva::platform::markdown
