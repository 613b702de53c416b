#pragma once

#include <array>
#include <span>
#include <string_view>

#include "app/ui/effects/carets.h"

// The rampage typing effect: particles burst out of the carets at every
// edit (harder, in fire colours, when deleting) and carets that jump leave
// a short fading trail. Painted under the caret effect. UI thread.
namespace tolva::app::effects {

inline constexpr std::size_t kMaxParticles = 600;
inline constexpr float kTrailLife = 0.22f;

// The colours of deletion particles.
std::span<const ui::Color, 3> deleteColors();

// What a burst takes its colours from.
struct BurstColors {
    ui::Color caret, accent;
};

// One burst from the centre of each caret (content coordinates), then the
// oldest particles dropped above the cap.
void burst(RampageFx& fx, std::span<const ui::Rect> carets, bool deleting, BurstColors colors,
           const Unit& unit);
// Moves and ages particles and ages trails by dt seconds.
void advance(RampageFx& fx, float dt);
void drawBits(const RampageFx& fx, ui::Painter& p, ui::Point origin);
void drawTrails(const RampageFx& fx, ui::Painter& p, ui::Point origin, ui::Color c);

// `a` mixed towards `b` by r, each channel rounded.
ui::Color mixToward(ui::Color a, ui::Color b, float r);
// The gradient angle of a trail from tail to head, in degrees (0 up, 90 right).
float trailAngle(ui::Point tail, ui::Point head);

// The effect over the editor painted in `args.box`: only in mode "rampage"
// with keyboard focus and a buffer; otherwise the state is reset. Returns
// whether it asked for another frame.
bool drawRampage(RampageFx& fx, ui::Painter& p, const ui::PaintArgs& args, editor::State& st,
                 std::string_view mode, BurstColors colors, const Unit& unit);

}  // namespace tolva::app::effects
