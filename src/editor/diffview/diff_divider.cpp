/*
 * Builds the divider between the two sides of a split comparison, and lays each side's find and
 * go-to bars over its editor. buildDivider measures the room, applies the move saved by the arrow
 * keys and then the pointer's drag, and leaves the result in SplitPercent and split.grow.
 * buildBars places the bars by split.grow, so the weights must be up to date when it runs.
 */
#include <algorithm>
#include <string>

#include "editor/diffview/diff_view.h"
#include "platform/ui/access.h"
#include "platform/ui/window.h"

namespace tolva::editor {

namespace ui = platform::ui;

namespace {

const ui::Key kHandle = kDiffViewKey / "diff divider handle";

float unitOf(const ui::Theme& t) {
    return t.spacing > 0 ? t.spacing : 4;
}

// Where the divider may go: at least `least` from either edge of the usable
// width, and only once the row was measured wide enough for both.
struct SplitRoom {
    float least = 0, usable = 0, pos = 0;
    bool measured = false, fits = false;

    bool movable() const { return measured && fits; }
    // Call only when `fits` holds: std::clamp needs a lower bound that is not above the upper one.
    float clamp(float x) const { return std::clamp(x, least, usable - least); }
};

SplitRoom roomOf(const DiffState& d, const ui::Theme& ui) {
    SplitRoom r;
    const float unit = unitOf(ui);
    r.least = 10 * unit;
    for (const auto& e : d.eds) {
        if (!e) continue;
        const float track = d.FitContent || d.NoScrollbars ? 0 : e->barStyle.trackWidth;
        // Both sides share the larger demand. With a track of 10, characters 8 wide and textX at
        // 40, an editor asks for 10 + 96 + 40 + 4 = 150 pixels, which beats the 40 of ten units of
        // 4.
        r.least = std::max(r.least, track + 12 * e->view.charWidth + e->frame.textX + 4);
    }
    r.usable = std::max(d.split.width - 1, 0.0F);
    r.measured = d.split.width > 0;
    r.fits = 2 * r.least <= r.usable;
    r.pos = r.usable / 2;
    // A stored share is clamped for this build only and not written back, so a split squeezed by a
    // narrow row returns once the row widens. Without a share the divider stands in the middle.
    if (d.SplitPercent > 0 && r.movable())
        r.pos = r.clamp(std::min(d.SplitPercent, 100.0F) / 100 * r.usable);
    return r;
}

// Moves the split by `delta` pixels; whether it moved.
bool moveBy(DiffState& d, SplitRoom& r, float delta) {
    if (!r.movable() || delta == 0) return false;
    const float next = r.clamp(r.pos + delta);
    if (next == r.pos) return false;
    // Kept as a percentage, so the split holds its proportion when the row changes width: 300 of
    // 1200 usable pixels is 25.
    d.SplitPercent = next * 100 / r.usable;
    r.pos = next;
    return true;
}

std::array<float, 2> weightsOf(const DiffState& d, const SplitRoom& r) {
    if (d.SplitPercent > 0 && r.movable()) return {r.pos, r.usable - r.pos};
    // Before the first measurement there are no pixels to clamp, so the raw share is used. A
    // measured row too narrow for both sides falls through to even halves.
    if (d.SplitPercent > 0 && !r.measured) {
        const float p = std::min(d.SplitPercent, 100.0F) / 100;
        return {p, 1 - p};
    }
    return {1, 1};
}

}  // namespace

bool buildDivider(DiffState& d, ui::Context& ctx, ui::El divider, ui::El row) {
    const ui::Theme& uiTheme = ctx.theme();
    const float unit = unitOf(uiTheme);
    SplitRoom room = roomOf(d, uiTheme);
    // Arrow keys only add to pendingMove, and the sum is applied here, where the room is known. It
    // is cleared even when the divider could not move, so presses do not pile up.
    bool moved = moveBy(d, room, d.split.pendingMove);
    d.split.pendingMove = 0;

    const ui::PointerInfo handle = ctx.pointer(kHandle);
    if (handle.pressed && handle.dragging) {
        // moveBy stands before `|| moved`, as the other order would skip the drag after a key
        // move. The build that first sees a press has no earlier dragX to measure from, hence the
        // test of `moving`.
        if (d.split.moving) moved = moveBy(d, room, handle.window.x - d.split.dragX) || moved;
        d.split.dragX = handle.window.x;
    }
    if (handle.pressed && !d.split.moving) {
        d.split.dragX = handle.window.x;
        divider.takeFocus();
    }
    // Set after the steps above, which still need to know whether the press was already held at
    // the previous build.
    d.split.moving = handle.pressed;

    DiffState* dp = &d;
    const float step = 2.5F * unit;
    const std::string label = d.eds[1] ? d.eds[1]->texts.Divider() : Texts{}.Divider();
    divider.focusable()
        .role(ui::Role::Splitter)
        .label(ctx.arena().copy(label))
        .onInput([dp, step](const ui::Event& ev, const ui::Rect&) {
            const auto* k = std::get_if<ui::KeyDown>(&ev);
            if (!k || k->mods != ui::mods::None) return false;
            if (k->code() != ui::keys::Left && k->code() != ui::keys::Right) return false;
            dp->split.pendingMove += k->code() == ui::keys::Left ? -step : step;
            return true;
        });
    const SplitRoom r = room;
    divider.accessibility([r, step](ui::AccessNode& n) {
        // A divider that cannot move reports its position as both ends of the range.
        n.rangeMin = r.movable() ? r.least : r.pos;
        n.rangeMax = r.movable() ? std::max(r.usable - r.least, r.least) : r.pos;
        n.rangeValue = r.pos;
        n.rangeStep = step;
    });
    const bool lit = handle.hovered || handle.pressed;
    divider.background(lit ? uiTheme.accent
                           : mixLab(d.eds[1] ? d.eds[1]->theme.Background : uiTheme.background,
                                    uiTheme.border, 0.6F));

    // Wider than the divider's single pixel and centred on it: a unit of 4 makes the handle 6
    // wide, starting 2.5 to the left.
    const float width = 1.5F * unit;
    ui::El grip = ui::box()
                      .key(kHandle)
                      .absolute()
                      .top(0)
                      .bottom(0)
                      .left(room.pos - (width - 1) / 2)
                      .width(width)
                      .cursor(ui::Cursor::ResizeColumn);
    // The handle takes presses, so that dragging it is followed; wheel
    // turns scroll the comparison.
    Editor* ne = d.eds[1].get();
    grip.onInput([ne](const ui::Event& ev, const ui::Rect&) {
        if (const auto* p = std::get_if<ui::PointerDown>(&ev))
            return p->button == ui::buttons::Primary;
        return ne && wheelOnly(*ne, ev);
    });
    row.child(grip);
    d.split.grow = weightsOf(d, room);
    return moved;
}

void buildBars(DiffState& d, ui::Context& ctx, ui::El parent, std::span<const int> sides) {
    const float usable = std::max(d.split.width - 1, 0.0F);
    const float sum = d.split.grow[0] + d.split.grow[1];
    for (const int s : sides) {
        Editor* e = d.eds[size_t(s)].get();
        if (!e || !(e->find.open || e->goTo.open)) continue;
        ui::El bars = ui::box()
                          .key(kDiffViewKey / ("diff bars " + std::to_string(s)))
                          .absolute()
                          .top(0)
                          .bottom(0)
                          .passThrough();
        if (d.unified()) {
            bars.left(0).right(0);
        } else {
            // Turns the weights back into pixels: 1 and 1 over 800 usable pixels give 400 each. A
            // sum of 0 gives no width instead of a division by zero.
            const float w = sum > 0 ? d.split.grow[size_t(s)] * usable / sum : 0;
            (s == 0 ? bars.left(0) : bars.right(0)).width(w);
        }
        parent.child(bars);
        diffEditorBars(ctx, *e, bars);
    }
}

}  // namespace tolva::editor
