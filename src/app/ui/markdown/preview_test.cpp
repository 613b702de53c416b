/*
 * Tests previews without a real window: opening and reusing tabs, the pause after edits, cut mode,
 * the release of images, and where links and images lead. The workspace tests drive a fake
 * workspace and pass frame times by hand, so nothing sleeps. The link and image tests need real
 * files, because the code under test asks the file system what a path is, and put them in a
 * temporary folder named after the process so that parallel runs do not collide.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "app/model/workspace/group.h"
#include "app/model/workspace/layout.h"
#include "app/model/workspace/workspace_testing.h"
#include "app/ui/markdown/links.h"
#include "app/ui/markdown/preview_tab.h"
#include "app/ui/window/images.h"
#include "platform/gfx/image.h"
#include "platform/ui/harness.h"

namespace tolva::app::markdown {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Every test starts with one open Markdown document in a fake workspace.
struct PreviewFixture : ::testing::Test {
    fake::Workspace ws;
    std::shared_ptr<Doc> src = ws.open("/notes/readme.md", "# Hello\n");

    // Gives the group's first preview tab, or null when it has none.
    std::shared_ptr<Doc> previewIn(const Group& g) {
        for (const auto& d : g.docs)
            if (previewOf(*d)) return d;
        return nullptr;
    }
};

TEST_F(PreviewFixture, OpeningTwiceReusesTheTab) {
    ASSERT_TRUE(isMarkdown(*src));
    openPreview(*ws.w, *src, false);
    openPreview(*ws.w, *src, false);
    Group& g = *ws.w->groups[0];
    // The source and one preview: the second call found the first one's tab through its source.
    ASSERT_EQ(g.docs.size(), 2u);
    auto p = previewIn(g);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->kind, DocKind::preview);
    EXPECT_TRUE(p->path.empty());
    EXPECT_EQ(ws.w->current(), p);
    EXPECT_EQ(p->preview->title(), "Preview: readme.md");
    EXPECT_TRUE(p->preview->shows(*src));
    EXPECT_EQ(previewOf(*p)->parts().size(), 1u);
    // A short text stays in one part, with no definitions in front.
    EXPECT_EQ(previewOf(*p)->parts()[0].text, "# Hello\n");
}

TEST_F(PreviewFixture, ToTheSideMakesTwoColumnsAndKeepsTheSourceFocused) {
    openPreview(*ws.w, *src, true);
    ASSERT_EQ(ws.w->groups.size(), 2u);
    EXPECT_EQ(ws.w->layout->cols, 2);
    EXPECT_EQ(ws.w->layout->rows, 1);
    auto p = previewIn(*ws.w->groups[1]);
    ASSERT_TRUE(p);
    // The preview is visible in its own group while the source stays the window's current
    // document.
    EXPECT_EQ(ws.w->groups[1]->activeDoc(), p);
    EXPECT_EQ(ws.w->current(), src);

    // From the last group it goes to the first.
    auto other = ws.w->groups[1]->docs.front();
    // Showing the preview makes the second group current, so the next file opens there, as the
    // assertion below confirms.
    ws.w->show(p);
    auto second = ws.open("/notes/b.md", "b");
    ASSERT_EQ(ws.w->groupOf(second.get()), ws.w->groups[1]);
    openPreview(*ws.w, *second, true);
    auto q = ws.w->groups[0]->docs.back();
    ASSERT_TRUE(previewOf(*q));
    EXPECT_EQ(previewOf(*q)->source(), second);
    EXPECT_EQ(ws.w->current(), second);
    (void)other;
}

// The two refusals differ: the text file is in the window but is not Markdown, while the loose
// document belongs to no group at all.
TEST_F(PreviewFixture, NotMarkdownOrNotInTheWindowDoesNothing) {
    auto text = ws.open("/notes/a.txt", "x");
    openPreview(*ws.w, *text, true);
    EXPECT_EQ(ws.w->groups.size(), 1u);
    auto loose = newDoc("/elsewhere/x.md", "x");
    openPreview(*ws.w, *loose, false);
    // Just the readme and the text file; neither call added a tab.
    EXPECT_EQ(ws.w->groups[0]->docs.size(), 2u);
}

TEST_F(PreviewFixture, ShowsAPauseAfterTheLastNoticedEdit) {
    MdPreview p(src);
    p.show(src->state.Document->String(), src->state.Document->Version());
    std::vector<Clock::Duration> asked;
    auto frameAt = [&](Clock::Duration t) { asked.push_back(t); };
    // The version is the one already shown, so refresh returns before asking for a frame.
    p.refresh(0ms, frameAt);
    EXPECT_TRUE(asked.empty());  // nothing new

    src->state.Document->Set("# Changed\n");
    // The edit is noticed at 1000 ms, so it is due at 1200 ms; at 1199 ms only 199 of the 200 ms
    // have passed.
    p.refresh(1000ms, frameAt);
    EXPECT_EQ(p.parts()[0].text, "# Hello\n");
    EXPECT_EQ(asked.back(), 1200ms);
    p.refresh(1199ms, frameAt);
    EXPECT_EQ(p.parts()[0].text, "# Hello\n");
    // Typing again postpones it.
    src->state.Document->Set("# Changed again\n");
    // Times are compared with the moment of the last noticed edit alone, so it does not matter
    // that 1150 lies before the previous call. The new due time is 1350 ms.
    p.refresh(1150ms, frameAt);
    p.refresh(1349ms, frameAt);
    EXPECT_EQ(p.parts()[0].text, "# Hello\n");
    EXPECT_EQ(asked.back(), 1350ms);
    p.refresh(1350ms, frameAt);
    EXPECT_EQ(p.parts()[0].text, "# Changed again\n");
    EXPECT_EQ(p.version(), src->state.Document->Version());
}

TEST_F(PreviewFixture, CutModeStaysOnceEntered) {
    MdPreview p(src);
    std::string big;
    // The text repeated is 24 bytes long, so the loop stops after 683 rounds at 16392 bytes, just
    // past the limit of 16384 and far below the size that would go to a thread.
    while (big.size() <= kSinglePartBytes)
        big += "# Part\n\nsome text here\n\n";
    p.show(big, 1);
    EXPECT_TRUE(p.cutMode());
    EXPECT_GT(p.parts().size(), 1u);
    // This text would fit in a single part, but the mode stays.
    p.show("# Small\n", 2);
    EXPECT_TRUE(p.cutMode());
    ASSERT_EQ(p.parts().size(), 1u);
    EXPECT_EQ(p.parts()[0].key.text, "# Small\n");
    // Index 0 of the parse is the document, so its first heading is 1. In single-part mode this
    // would be 0.
    EXPECT_EQ(p.parts()[0].head, 1);
}

// A preview's images stay in the window's image store while it is open and
// go with it: closing its tab lets go of them.
TEST_F(PreviewFixture, ClosingThePreviewLetsGoOfItsImages) {
    const fs::path dir = fs::temp_directory_path() / ("md_images_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const platform::gfx::Image pixel{2, 2, std::vector<std::uint8_t>(2 * 2 * 4, 90)};
    const std::vector<std::uint8_t> png = platform::gfx::encodePng(pixel);
    // The stream is a temporary and closes at the end of the statement, so the file is complete
    // before the preview reads it.
    std::ofstream(dir / "pic.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    const auto source = ws.open((dir / "notes.md").string(), "# Notes\n\n![a pixel](pic.png)\n");
    openPreview(*ws.w, *source, false);
    std::shared_ptr<Doc> preview = previewIn(*ws.w->groups[0]);
    ASSERT_TRUE(preview);

    window::ImageStore store;
    // No poster and no view are set, so images load during the frame itself and colours come from
    // the toolkit's theme.
    auto env = std::make_shared<PreviewEnv>();
    env->app = ws.w;
    env->storeImage = [&](std::shared_ptr<const platform::gfx::Image> im) {
        return store.add(std::move(im));
    };
    env->releaseImage = [&](std::uint64_t id) { store.remove(id); };
    // A strong reference held by the drawing function would keep the preview, and with it its
    // images, alive after closing.
    const std::weak_ptr<Doc> shown = preview;
    ui::Harness h([&](ui::Context& c) {
        const auto d = shown.lock();
        return d ? previewTab(c, d, *env) : ui::box();
    });
    h.frame();
    EXPECT_EQ(store.size(), 1u) << "loaded on the caller: no window posts";

    ASSERT_TRUE(ws.w->take(preview));
    // Drops the test's own reference; the tab's went with take. The preview's destruction is what
    // releases the image.
    preview.reset();
    h.window().rebuild();
    h.frame();
    EXPECT_TRUE(shown.expired());
    EXPECT_EQ(store.size(), 0u);
    fs::remove_all(dir);
}

// Lays out a folder with two regular files, a subfolder and a FIFO, so that existing paths of the
// wrong kind can be told from missing ones.
class LinkFixture : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = (fs::temp_directory_path() / ("md_links_" + std::to_string(::getpid()))).string();
        fs::create_directories(dir_ + "/sub");
        std::ofstream(dir_ + "/other.md") << "x";
        std::ofstream(dir_ + "/pic.png") << "x";
        ::mkfifo((dir_ + "/fifo").c_str(), 0600);
    }
    void TearDown() override { fs::remove_all(dir_); }

    struct Followed {
        std::vector<std::string> anchors, browsed, opened;
    };
    // Records which action a link triggers and with what argument; a refused link leaves all three
    // lists empty.
    Followed follow(std::string_view folder, std::string_view target) {
        Followed f;
        LinkActions act;
        act.anchor = [&](std::string_view a) { f.anchors.emplace_back(a); };
        act.browse = [&](std::string_view u) { f.browsed.emplace_back(u); };
        act.open = [&](const std::string& p) { f.opened.push_back(p); };
        followLink(folder, target, act);
        return f;
    }

    std::string dir_;
};

TEST_F(LinkFixture, LinksGoWhereTheirKindSays) {
    using V = std::vector<std::string>;
    struct Case {
        std::string folder, target;
        V anchors, browsed, opened;
    };
    // Schemes match in either case, but the browser gets the target as written. File targets lose
    // their fragment and escapes while "sub/.." stays in the path. Without a folder just absolute
    // paths and fragments still work.
    const Case cases[] = {
        {dir_, "https://example.com/a?b=1#c", {}, {"https://example.com/a?b=1#c"}, {}},
        {dir_, "HTTP://example.com", {}, {"HTTP://example.com"}, {}},
        {dir_, "mailto:a@b.c", {}, {}, {}},
        {dir_, "javascript:alert(1)", {}, {}, {}},
        {dir_, "ftp://example.com/x", {}, {}, {}},
        {dir_, "other.md", {}, {}, {dir_ + "/other.md"}},
        {dir_, "other.md#part", {}, {}, {dir_ + "/other.md"}},
        {dir_, "sub/../other%2Emd", {}, {}, {dir_ + "/sub/../other.md"}},
        {dir_, "sub", {}, {}, {}},
        {dir_, "fifo", {}, {}, {}},
        {dir_, "missing.md", {}, {}, {}},
        {"", "other.md", {}, {}, {}},
        {"", dir_ + "/other.md", {}, {}, {dir_ + "/other.md"}},
        {dir_, "#Some%20Heading", {"Some Heading"}, {}, {}},
        {"", "#top", {"top"}, {}, {}},
    };
    for (const Case& c : cases) {
        Followed f = follow(c.folder, c.target);
        EXPECT_EQ(f.anchors, c.anchors) << c.target;
        EXPECT_EQ(f.browsed, c.browsed) << c.target;
        EXPECT_EQ(f.opened, c.opened) << c.target;
    }
}

TEST_F(LinkFixture, ImagesOnlyFromLocalRegularFilesBesideASavedSource) {
    EXPECT_EQ(imageFile(dir_, "pic.png"), dir_ + "/pic.png");
    EXPECT_EQ(imageFile(dir_, "file:pic.png"), dir_ + "/pic.png");
    EXPECT_EQ(imageFile("", "pic.png"), std::nullopt);  // an untitled source
    EXPECT_EQ(imageFile("", "file:" + dir_ + "/pic.png"), dir_ + "/pic.png");
    // None of these is fetched. The https address is joined to the folder as if it were a file
    // name, and the one starting with "//" is taken as an absolute path; neither file exists. The
    // others are missing or not regular files.
    for (const char* bad : {"https://example.com/pic.png", "//example.com/pic.png", "fifo", "sub",
                            "missing.png", "/dev/zero"})
        EXPECT_EQ(imageFile(dir_, bad), std::nullopt) << bad;
}

TEST(MarkdownAnchors, HeadingsMatchByTheirSlug) {
    md::Document doc(false);
    doc.setText("# Hello World\n\ntext\n\n## What's *new*?\n");
    // Block 0 is the document, so the headings are 1 and 3, the paragraph is 2, and 9 lies past
    // the end. The slug drops punctuation and emphasis marks, and the anchor is lower-cased before
    // comparing.
    EXPECT_TRUE(isHeading(doc, 1, "hello-world"));
    EXPECT_TRUE(isHeading(doc, 1, "Hello-World"));
    EXPECT_FALSE(isHeading(doc, 2, "text"));
    EXPECT_TRUE(isHeading(doc, 3, "whats-new"));
    EXPECT_FALSE(isHeading(doc, 9, "x"));
}

}  // namespace
}  // namespace tolva::app::markdown
