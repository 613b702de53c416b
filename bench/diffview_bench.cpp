// The comparison widget on a 100,000-line Go file with 1,000 changed lines:
// its layout when nothing changed and after one keystroke (beside the diff
// model's own update for that keystroke), and a side-by-side frame (both
// editors laid out and painted into a 1920 × 1080 display list) beside a
// plain editor's frame of the same text.

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "editor/diffview/diff_decor.h"
#include "editor/diffview/diff_state.h"
#include "editor/view/measure/line_view.h"
#include "go_source.h"
#include "platform/text/harfbuzz_text_system.h"
#include "platform/ui/display_list.h"
#include "platform/ui/element.h"
#include "platform/ui/palette.h"

namespace {

using namespace tolva;
using namespace tolva::editor;
namespace ui = tolva::platform::ui;

constexpr int kLines = 100000;
constexpr int kEvery = 100;  // one changed line in every hundred

std::string changed(const std::string& text) {
    std::string out;
    // Four bytes are set aside for each changed line and three are used, so the string needn't
    // grow while it is filled.
    out.reserve(text.size() + kLines / kEvery * 4);
    int line = 0;
    for (size_t i = 0; i < text.size(); i++) {
        out += text[i];
        if (text[i] == '\n' && ++line % kEvery == 50) out += "// ";
    }
    return out;
}

// A prepared comparison of the generated source and its changed copy. The constructor already runs
// prepare() once, so a benchmark starts with the first full diff behind it.
struct Comparison {
    Comparison() {
        const std::string old = bench::goSource(kLines);
        d.Old = NewBuffer(old);
        d.New = NewBuffer(changed(old));
        d.Editable = true;
        d.prepare();
    }

    // Types one character into a changed line halfway down.
    void keystroke() {
        const int64_t at = d.New->Offset({kLines / 2 + 50, 0});
        d.New->Edit(std::vector<Edit>{{at, at, "x"}});
    }

    DiffState d;
};

void BM_DiffPrepareIdle(benchmark::State& state) {
    Comparison c;
    for (auto _ : state)
        c.d.prepare();
    state.counters["hunks"] = double(c.d.model->hunks.size());
}
BENCHMARK(BM_DiffPrepareIdle);

// The edit is timed here and in the model benchmark below alike, so the gap between them is what
// prepare() costs beyond the model's update.
void BM_DiffPrepareAfterKeystroke(benchmark::State& state) {
    Comparison c;
    for (auto _ : state) {
        c.keystroke();
        c.d.prepare();
    }
}
BENCHMARK(BM_DiffPrepareAfterKeystroke)->Unit(benchmark::kMicrosecond);

void BM_DiffModelAfterKeystroke(benchmark::State& state) {
    Comparison c;
    for (auto _ : state) {
        c.keystroke();
        c.d.model->update();
    }
}
BENCHMARK(BM_DiffModelAfterKeystroke)->Unit(benchmark::kMicrosecond);

constexpr ui::Rect kBox{0, 0, 1920, 1080};

// The editor's buffer must be set beforehand, because init is given e.view.buf. The text system is
// passed by address; both callers declare their Frames first, so it is destroyed after the
// editors.
void useLines(Editor& e, platform::text::TextSystem& sys, const ui::Theme& theme, Options o) {
    setTextSystem(e.view, &sys);
    o.font.family = "DejaVu Sans Mono";
    e.init(e.view.buf, theme, o);
    auto lines = std::make_shared<LineView>(e.view);
    lines->lineHeights().setLineHeight(e.view.lineHeight);
    e.view.layout = lines;
}

// The member order matters: `painter` is constructed from `list`, which therefore has to come
// first.
struct Frames {
    platform::text::HarfBuzzTextSystem sys;
    ui::DisplayList list;
    ui::Painter painter{list, 1, {}};

    void paintInto(Editor& e, ui::Rect box, Clock::Duration now) {
        ui::PaintArgs args{box, box, now, 1, nullptr};
        paint(e, painter, args);
    }
};

void BM_DiffSideBySideFrame(benchmark::State& state) {
    Frames f;
    Comparison c;
    const ui::Theme theme = ui::defaultTheme(true);
    c.d.Font.family = "DejaVu Sans Mono";
    for (size_t i = 0; i < 2; i++) {
        Editor& e = c.d.editorOf(i == 0 ? DiffSide::oldSide : DiffSide::newSide);
        Options o = c.d.sideOptions(i == 0);
        o.decor = c.d.sides[i];
        o.sharedScroll = c.d.scroll;
        useLines(e, f.sys, theme, o);
    }
    Editor& oe = *c.d.eds[0];
    Editor& ne = *c.d.eds[1];
    // Both editors hang on one shared scroll, so the single set() below is made for the pair.
    c.d.scroll->members = {&oe, &ne};
    // The left side is 959 wide and the right starts at 960, leaving one column between them: 959
    // + 1 + 960 = 1920.
    const ui::Rect left{0, 0, 959, 1080}, right{960, 0, 960, 1080};
    layoutEditor(oe, left.w, left.h, 1);
    layoutEditor(ne, right.w, right.h, 1);
    c.d.prepare();
    c.d.scroll->set(ne.lineHeights().top(kLines / 2));
    int64_t n = 0;
    for (auto _ : state) {
        // Emptied for each frame, so the list doesn't grow over the run and "ops" counts the last
        // frame alone.
        f.list.clear();
        f.painter.restart(1, std::chrono::milliseconds(n++), kBox);
        c.d.prepare();
        f.paintInto(oe, left, std::chrono::milliseconds(n));
        f.paintInto(ne, right, std::chrono::milliseconds(n));
    }
    state.counters["ops"] = double(f.list.ops().size());
}
BENCHMARK(BM_DiffSideBySideFrame)->Unit(benchmark::kMicrosecond);

// Shows the same new text from the same line as the comparison, but in one editor over the full
// width and with default options.
void BM_PlainEditorFrameOfTheNewText(benchmark::State& state) {
    Frames f;
    Comparison c;
    Editor e;
    e.view.buf = c.d.New;
    Options o;
    useLines(e, f.sys, ui::defaultTheme(true), o);
    // Takes the buffer's text, as a comparison does for its sides.
    e.sync();
    layoutEditor(e, kBox.w, kBox.h, 1);
    e.setScroll(e.lineHeights().top(kLines / 2));
    int64_t n = 0;
    for (auto _ : state) {
        f.list.clear();
        f.painter.restart(1, std::chrono::milliseconds(n++), kBox);
        f.paintInto(e, kBox, std::chrono::milliseconds(n));
    }
    state.counters["ops"] = double(f.list.ops().size());
}
BENCHMARK(BM_PlainEditorFrameOfTheNewText)->Unit(benchmark::kMicrosecond);

}  // namespace
