/*
 * Renders one hand-made commit through commitTab in five settings and writes each frame to a PNG
 * of its own. No repository is read: shotFiles supplies the texts and hunks, and the test puts
 * them in a CommitView, hangs that on a document and shows the document in a fake workspace. Each
 * shot makes all of this anew, so view state cannot pass from one picture to the next; the locale
 * hook would, and is cleared after each shot.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/model/theme/derive.h"
#include "app/model/workspace/group.h"
#include "app/model/workspace/workspace_testing.h"
#include "app/services/git/commit_read.h"
#include "app/ui/git_views/commit_tab.h"
#include "base/build_paths_testing.h"
#include "base/clock.h"
#include "platform/gfx/gl_readback.h"
#include "platform/gfx/gl_renderer.h"
#include "platform/gfx/image.h"
#include "platform/msgfmt/registry.h"
#include "platform/text/glyph_atlas.h"
#include "platform/text/harfbuzz_text_system.h"
#include "platform/ui/palette.h"

// A commit view of a Go file with one gap expanded, a binary file and a new
// file, side by side and unified, under a dark and a light scheme, and in
// Chinese: pictures in the build folder for the developer to judge. The GL
// context is the screenshot executable's (900 × 640).
namespace tolva::app::git {
namespace {

namespace ui = platform::ui;
namespace gfx = platform::gfx;

constexpr int kShotWidth = 900, kShotHeight = 640;

std::string chineseShotLocale() {
    return "zh-Hans";
}

std::vector<CommitFile> shotFiles() {
    CommitFile go;
    go.status = 'M';
    go.path = "src/parse/parser.go";
    const std::string old =
        "package parse\n\n// Parser reads tokens.\ntype Parser struct {\n\ttoks []Token\n\tpos  "
        "int\n}\n\nfunc (p *Parser) next() Token {\n\tt := p.toks[p.pos]\n\tp.pos++\n\treturn "
        "t\n}\n\nfunc (p *Parser) done() bool {\n\treturn p.pos >= len(p.toks)\n}\n";
    const std::string now =
        "package parse\n\n// Parser reads tokens.\ntype Parser struct {\n\ttoks []Token\n\tpos  "
        "int\n}\n\nfunc (p *Parser) next() (Token, bool) {\n\tif p.done() {\n\t\treturn Token{}, "
        "false\n\t}\n\tt := p.toks[p.pos]\n\tp.pos++\n\treturn t, true\n}\n\nfunc (p *Parser) "
        "done() bool {\n\treturn p.pos >= len(p.toks)\n}\n";
    go.oldText = splitText(old, go.path);
    go.newText = splitText(now, go.path);
    go.hunks = {{9,
                 5,
                 9,
                 8,
                 "type Parser struct {",
                 {"-func (p *Parser) next() Token {", "+func (p *Parser) next() (Token, bool) {",
                  "+\tif p.done() {", "+\t\treturn Token{}, false", "+\t}", " \tt := p.toks[p.pos]",
                  " \tp.pos++", "-\treturn t", "+\treturn t, true", " }"}}};
    go.added = 5;
    go.deleted = 2;
    go.shown = {0};
    CommitFile bin;
    bin.status = 'A';
    bin.path = "assets/logo.png";
    bin.binary = true;
    CommitFile note;
    note.status = 'A';
    note.path = "NOTES.md";
    note.newText = splitText("# Notes\n\nThe parser now reports the end.\n", note.path);
    // A new file has no old side, so its old range is 0, 0 and oldText stays as constructed. The
    // lone plus sign is the blank second line.
    note.hunks = {{0, 0, 1, 3, "", {"+# Notes", "+", "+The parser now reports the end."}}};
    note.added = 3;
    return {go, bin, note};
}

void writePng(const gfx::Image& image, const std::string& name) {
    const std::vector<std::uint8_t> png = gfx::encodePng(image);
    const std::string path = std::string(TOLVA_ARTIFACT_DIR) + "/" + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    // ASSERT_NE returns from this function only: the failure is recorded, and the test goes on to
    // the next shot.
    ASSERT_NE(f, nullptr) << path;
    std::fwrite(png.data(), 1, png.size(), f);
    std::fclose(f);
}

struct Shot {
    bool dark;
    bool unified;
    bool chinese;
    const char* name;
};

TEST(CommitViewShot, LayoutsInBothThemesAndChinese) {
    platform::text::HarfBuzzTextSystem text;
    platform::text::GlyphAtlas atlas{text};
    auto renderer =
        gfx::GlRenderer::create(atlas, [](std::uint64_t) -> const gfx::Image* { return nullptr; });
    ASSERT_TRUE(renderer.has_value()) << renderer.error().message;
    // Slot 1 holds the first dark scheme and slot 0 the first light one, in step with the lookup
    // by shot.dark in the loop.
    const theme::Scheme* picked[2] = {nullptr, nullptr};
    for (const theme::Scheme& s : theme::schemes())
        if (!picked[s.dark ? 1 : 0]) picked[s.dark ? 1 : 0] = &s;
    ASSERT_TRUE(picked[0] && picked[1]);

    const Shot shots[] = {{true, false, false, "commit-view-dark-split.png"},
                          {true, true, false, "commit-view-dark-unified.png"},
                          {false, false, false, "commit-view-light-split.png"},
                          {false, true, false, "commit-view-light-unified.png"},
                          {false, false, true, "commit-view-chinese.png"}};
    for (const Shot& shot : shots) {
        SCOPED_TRACE(shot.name);
        const theme::Scheme& s = *picked[shot.dark ? 1 : 0];
        if (shot.chinese) platform::msgfmt::setLocaleHook(chineseShotLocale);
        fake::Workspace ws;
        auto view = std::make_shared<CommitView>();
        view->commit = {"9f3c2a1b7e6d5c4b3a2f1e0d9c8b7a6f5e4d3c2b",
                        "9f3c2a1",
                        shot.chinese ? "解析器报告结束" : "Report the end of the token stream",
                        "Ada Lovelace",
                        "ada@example.invalid",
                        1704164645};
        view->body = view->commit.subject + "\n\nnext() now says whether it read a token.";
        view->github = "https://github.example/ada/parse";
        view->files = shotFiles();
        // Both flags are set by hand because no read runs here that would fill the view.
        view->loaded = view->dirty = true;
        view->unified = shot.unified;
        // The document's own text is empty; its kind and the view it holds make it a commit
        // document.
        auto doc = newDoc("", "");
        doc->kind = DocKind::commit;
        doc->commit = view;
        ws.w->groups[0]->docs.push_back(doc);
        ws.w->show(doc);
        CommitTabEnv env;
        env.scheme = &s;
        ManualClock clock;
        ui::Window w([&](ui::Context& c) { return commitTab(c, *ws.w, *doc, env); }, clock, text);
        const ui::Theme theme = theme::uiTheme(s, ui::defaultTheme(s.dark));
        w.setTheme(theme);
        w.frame({float(kShotWidth), float(kShotHeight)});
        // The picture is taken after a second frame, so what the first one left in the view and
        // the window is already in effect.
        w.frame({float(kShotWidth), float(kShotHeight)});
        (*renderer)->draw(w.displayList(), kShotWidth, kShotHeight, theme.background);
        writePng(gfx::readFramebuffer(kShotWidth, kShotHeight), shot.name);
        platform::msgfmt::setLocaleHook(nullptr);
    }
}

}  // namespace
}  // namespace tolva::app::git
