#pragma once

namespace tolva::platform::ui::widgets {

// The default width of a scroll-bar track.
inline constexpr float kTrackWidth = 10;

// Where the thumb lies along a track: its start from the track's start and
// its length.
struct ThumbSpan {
    float start = 0;
    float length = 0;

    friend bool operator==(ThumbSpan, ThumbSpan) = default;
};

// The thumb of a track `track` long for a view `view` long over content
// `content` long scrolled by `offset`. The thumb is as long as the view's
// share of the content, at least `minThumb` (never longer than the track);
// with nothing to scroll it fills the track.
ThumbSpan thumbSpan(float track, float view, float content, float offset, float minThumb = 20);

// The scroll offset that puts the thumb's start at `thumbStart`, clamped to
// the scrollable range: the inverse of `thumbSpan`.
float offsetForThumb(float track, float view, float content, float thumbStart, float minThumb = 20);

}  // namespace tolva::platform::ui::widgets
