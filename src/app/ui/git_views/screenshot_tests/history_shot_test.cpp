/*
 * Runs three rounds, dark, light and dark again in Chinese, and shoots two pictures in each,
 * stacked from top to bottom on one sheet. The first sets the history list beside a comparison of
 * a document with its saved text, the second shows an editor with its blame gutter. History and
 * blame are filled by hand against a fixed present time, so ages do not depend on the day of the
 * run. The shots of a round share its workspace and documents, while each has its own window and
 * clock.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/model/theme/derive.h"
#include "app/model/workspace/workspace_testing.h"
#include "app/ui/git_views/blame_view.h"
#include "app/ui/git_views/compare.h"
#include "app/ui/git_views/compare_view.h"
#include "app/ui/git_views/history_view.h"
#include "base/build_paths_testing.h"
#include "base/clock.h"
#include "editor/view/widget.h"
#include "platform/gfx/gl_readback.h"
#include "platform/gfx/gl_renderer.h"
#include "platform/gfx/image.h"
#include "platform/msgfmt/registry.h"
#include "platform/text/glyph_atlas.h"
#include "platform/text/harfbuzz_text_system.h"
#include "platform/ui/palette.h"

// The History tab of a file history, an unsaved-changes comparison with its
// Revert bar, and an editor with its blame gutter, under a dark and a light
// scheme and the History tab once more in Chinese, in one picture in the
// build folder for the developer to judge.
namespace tolva::app::git {
namespace {

namespace ui = platform::ui;
namespace gfx = platform::gfx;

constexpr int kWidth = 900, kHeight = 420, kPanel = 300;
// Three days after the base time, in seconds; the ages below are counted back from here.
constexpr int64_t kNow = 1704164645 + 3 * 86400;

void fillHistory(History& h) {
    h.root = "/repo";
    h.file = "src/app/window_view.cpp";
    const char* subjects[] = {"窗口：比较标签页关闭后焦点回到编辑器",
                              "Split the group content from the window view",
                              "Rename window.cpp to window_view.cpp",
                              "A very long subject line that goes on and on so that it has to be "
                              "cut at the end of the row",
                              "First window"};
    // Newest first, in seconds: half a minute, three hours, two days, 40 days and 800 days.
    const int64_t ages[] = {30, 3 * 3600, 2 * 86400, 40 * 86400, 800 * 86400};
    for (int i = 0; i < 5; ++i) {
        Commit c;
        // A letter repeated 40 times gives each commit a hash of full length that stays distinct
        // when cut: the third is all c, short ccccccc.
        c.hash = std::string(40, char('a' + i));
        c.shortHash = c.hash.substr(0, 7);
        c.subject = subjects[i];
        c.author = i % 2 ? "Ann Example" : "Bob Builder";
        c.email = "dev@example.com";
        c.when = kNow - ages[i];
        h.commits.push_back(c);
        // Runs parallel to commits, one path for each. The first two entries have the file's
        // present name, and those from the rename on have the older one.
        h.paths.push_back(i < 2 ? h.file : "src/app/window.cpp");
    }
}

// Two runs of commits over six lines, the fifth not committed yet.
void fillBlame(Blaming& b, Doc& d) {
    auto one = std::make_shared<Blamed>();
    one->hash = std::string(40, '1');
    one->shortHash = "1111111";
    one->author = "Ann Example";
    one->when = kNow - 86400;
    auto two = std::make_shared<Blamed>(*one);
    two->hash = std::string(40, '2');
    two->shortHash = "2222222";
    two->author = "Bartholomew Longname";
    auto open = std::make_shared<Blamed>();
    open->hash = std::string(40, '0');
    // One entry per line of the document; lines of one commit share one object. The first commit
    // comes back on line six, after the line not committed yet, so its lines are not all in one
    // run.
    b.lines = {one, one, two, two, open, one};
    b.read = true;
    b.shown = true;
    // Ties the lines to the version of the saved text. mapLines comes last, when the lines and the
    // version are in place.
    b.saved = d.saved.Version();
    b.mapLines(d);
}

std::string chineseLocale() {
    return "zh-Hans";
}

ChangesEnv envOf(const theme::Scheme& s) {
    ChangesEnv env;
    env.chrome = theme::chrome(s);
    env.dark = s.dark;
    env.accent = s.accent;
    return env;
}

TEST(HistoryShot, HistoryComparisonAndBlame) {
    platform::text::HarfBuzzTextSystem text;
    platform::text::GlyphAtlas atlas{text};
    auto renderer =
        gfx::GlRenderer::create(atlas, [](std::uint64_t) -> const gfx::Image* { return nullptr; });
    ASSERT_TRUE(renderer.has_value()) << renderer.error().message;
    const theme::Scheme* picked[2] = {nullptr, nullptr};
    for (const theme::Scheme& s : theme::schemes())
        if (!picked[s.dark ? 0 : 1]) picked[s.dark ? 0 : 1] = &s;
    ASSERT_TRUE(picked[0] && picked[1]);

    // Two shots per scheme (the History tab beside the comparison, then the
    // blame gutter), then both once more in Chinese.
    gfx::Image sheet{kWidth, 6 * kHeight, {}};
    sheet.rgba.assign(std::size_t(sheet.width * sheet.height * 4), 128);
    int shots = 0;
    for (int k = 0; k < 3; k++) {
        const theme::Scheme& s = *picked[k == 1 ? 1 : 0];
        SCOPED_TRACE(s.name);
        platform::msgfmt::setLocaleHook(k == 2 ? chineseLocale : nullptr);
        fake::Workspace ws;
        auto src = ws.open("/repo/src/app/window_view.cpp",
                           "int main() {\n    return 0;\n}\n\nvoid helper();\nint x;\n");
        // The document now has one line more than its saved text, the call of run(), and that is
        // the difference the comparison shows.
        src->state.Document->Set(
            "int main() {\n    run();\n    return 0;\n}\n\nvoid helper();\nint x;\n");
        const auto cmp = unsavedComparison(*src);
        const auto tab = compare(*ws.w, cmp);
        ASSERT_TRUE(tab);
        auto blamed =
            ws.open("/repo/src/app/blamed.cpp",
                    "#include <a>\n#include <b>\nint f();\nint g();\nint h();\nint i();\n");
        blamed->state.Colors = theme::editorTheme(s);
        auto blame = std::make_shared<Blaming>();
        fillBlame(*blame, *blamed);
        // The caret rests on the third line: its note shows at the line's end.
        blamed->state.Select(30, 30);
        // Offset 30 lies in the third line, which starts at 13 + 13 = 26. The two calls are given
        // times one second apart, so the caret counts as resting there without a real wait.
        for (const auto at : {ui::Time{}, ui::Time{std::chrono::seconds(1)}})
            restBlame(*blame, *blamed, true, at, kNow, nullptr);
        History h;
        fillHistory(h);
        const ChangesEnv env = envOf(s);
        HistoryActions act;
        act.selected = h.commits[1].hash;
        CompareFrame f;
        f.scheme = &s;
        f.chrome = theme::chrome(s);
        const ui::Theme theme = theme::uiTheme(s, ui::defaultTheme(s.dark));
        const auto shoot = [&](auto build) {
            ManualClock clock;
            ui::Window w(build, clock, text);
            w.setTheme(theme);
            for (int i = 0; i < 3; i++)
                w.frame({float(kWidth), float(kHeight)});
            // The jump to the hunk comes after three frames have laid the diff out, and two more
            // follow the pointer's move so that both show in the picture.
            cmp->diff.GoToHunk(0);
            // The pointer over the changed line shows the Revert bar there.
            w.dispatch(ui::PointerMove{{kPanel + 300.f, 64}});
            for (int i = 0; i < 2; i++)
                w.frame({float(kWidth), float(kHeight)});
            (*renderer)->draw(w.displayList(), kWidth, kHeight, theme.background);
            const gfx::Image shot = gfx::readFramebuffer(kWidth, kHeight);
            // The shot is as wide as the sheet, so one copy moves all its 420 rows. The count goes
            // up once per shot: shot 2, the first light one, starts at row 840.
            std::memcpy(&sheet.rgba[std::size_t(shots++ * kHeight * kWidth * 4)], shot.rgba.data(),
                        std::size_t(kWidth * kHeight * 4));
        };
        shoot([&](ui::Context& c) {
            cmp->diff.Colors = theme::editorTheme(s);
            return ui::row()
                .grow()
                .child(ui::column()
                           .width(kPanel)
                           .fillHeight()
                           .background(env.chrome.bg)
                           .borderRight(1, env.chrome.line)
                           .child(historyList(c, h, env, act, kNow)))
                .child(ui::column().grow().fillHeight().child(diffView(c, *ws.w, tab, f)));
        });
        // The jump and the pointer's move in shoot run for this window too; the jump acts on the
        // comparison, which is not shown here.
        shoot([&](ui::Context& c) {
            return ui::column().grow().child(withBlame(
                c, blame, *blamed, editor::View(c, blamed->state).grow().fillWidth(), {}));
        });
    }
    // After the last round the Chinese hook is still in place; without this it would stay for
    // later tests.
    platform::msgfmt::setLocaleHook(nullptr);
    const std::vector<std::uint8_t> png = gfx::encodePng(sheet);
    const std::string path = std::string(TOLVA_ARTIFACT_DIR) + "/history-views.png";
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    std::fwrite(png.data(), 1, png.size(), f);
    std::fclose(f);
}

}  // namespace
}  // namespace tolva::app::git
