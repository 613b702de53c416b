#pragma once

// The view's font and its ways of measuring text. Sections, all in measure.cpp
// but the last:
//   faces and runs (Face, FaceRun, setRun)
//   shaping (shapeFunc, ShapeCache)
//   advance tables (CharWidths)
//   the view's measures (textSystemOf, widthsOf, runsWidth, spansIn)
//   configuring the view (setTextSystem, setStyle, dropLayouts): view_style.cpp

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/text/layout.h"
#include "platform/text/style.h"
#include "platform/text/text_system.h"

namespace tolva::editor {

struct ViewState;

// A font face of the editor, by two bits: bold and italic.
enum class Face : uint8_t { base = 0, bold = 1, italic = 2, boldItalic = 3 };

inline constexpr size_t kFaceCount = 4;

inline bool isBold(Face f) {
    return (static_cast<uint8_t>(f) & 1) != 0;
}
inline bool isItalic(Face f) {
    return (static_cast<uint8_t>(f) & 2) != 0;
}
// The face with both faces' bits.
inline Face faceOf(bool bold, bool italic) {
    return static_cast<Face>((bold ? 1 : 0) | (italic ? 2 : 0));
}

// One run of a line's display text in one face. A run starts where the one
// before it ends (the first at 0) and ends at `end`, a byte offset; text past
// the last run is in the base face. With `obj` above 0 the run shows widget
// objects: each of its characters counts `obj` instead of a glyph.
struct FaceRun {
    int64_t end = 0;
    Face face = Face::base;
    float obj = 0;

    bool operator==(const FaceRun&) const = default;
};

// A copy of `runs` in which [from, to) has `face` and `obj`: runs keep their
// own outside the range, a gap between the last run and `from` takes the base
// face, and equal neighbours merge. An empty range gives `runs` unchanged.
std::vector<FaceRun> setRun(std::span<const FaceRun> runs, int64_t from, int64_t to, Face face,
                            float obj);

// Shapes one line of text in a style with encoded spans: spaces kept, no
// wrapping, no width or line limit.
using ShapeFunc = platform::text::LayoutRef (*)(platform::text::TextSystem& sys,
                                                std::string_view text,
                                                const platform::text::TextStyle& style,
                                                std::string_view spans);

// The text system's uncached shaping.
platform::text::LayoutRef shapeLine(platform::text::TextSystem& sys, std::string_view text,
                                    const platform::text::TextStyle& style, std::string_view spans);

// Every shape the view asks for goes through here; tests replace it.
inline ShapeFunc shapeFunc = &shapeLine;

// The view's shaped texts of the last two frames, in one style at a time.
// The text system's own cache is not used: the rows of a scrolled long file
// would flood it and push out the interface's labels (see view/README.md).
class ShapeCache {
public:
    // What to shape with; null is the process-wide system.
    platform::text::TextSystem* sys = nullptr;

    // The layout of `text` with `spans` in `style`: from this frame, moved up
    // from the last one, or shaped now. Another style drops both frames'
    // entries first. A hit allocates nothing. The reference lives until the
    // next `getSpans`, `endFrame` or `clear`.
    const platform::text::LayoutRef& getSpans(std::string_view text, std::string_view spans,
                                              const platform::text::TextStyle& style);
    // Files a layout shaped earlier in the cache's style as asked for this
    // frame, so that it survives the next rotations while it is used.
    void keep(std::string_view text, std::string_view spans, const platform::text::LayoutRef& l);
    // Ends a frame: what this frame did not ask for is dropped at the end of
    // the next one. Keeps the maps' buckets.
    void endFrame();
    // Drops both frames' entries.
    void clear();

    const platform::text::TextStyle& style() const { return style_; }
    // Entries of this frame and of the last.
    size_t currentSize() const { return cur_.size(); }
    size_t previousSize() const { return prev_.size(); }

private:
    // Keys carry their hash, worked out once per look-up: a hit is found in
    // two maps and its node moved from one to the other without hashing the
    // text again.
    struct Key {
        std::string text;
        std::string spans;
        size_t hash = 0;
    };
    struct KeyView {
        std::string_view text;
        std::string_view spans;
        size_t hash = 0;
    };
    struct KeyHash {
        using is_transparent = void;
        size_t operator()(const Key& k) const { return k.hash; }
        size_t operator()(const KeyView& k) const { return k.hash; }
    };
    struct KeyEqual {
        using is_transparent = void;
        static KeyView view(const Key& k) { return {k.text, k.spans, k.hash}; }
        static KeyView view(const KeyView& k) { return k; }
        bool operator()(const auto& a, const auto& b) const {
            const KeyView x = view(a), y = view(b);
            return x.hash == y.hash && x.text == y.text && x.spans == y.spans;
        }
    };
    static size_t hashOf(std::string_view text, std::string_view spans);

    using Map = std::unordered_map<Key, platform::text::LayoutRef, KeyHash, KeyEqual>;

    platform::text::TextStyle style_;
    Map prev_, cur_;
};

// Advance widths of one face. The printable ASCII characters are measured in
// one shape; others one by one when first asked for.
class CharWidths {
public:
    // Characters other than ASCII kept, at most; beyond it each is shaped.
    static constexpr size_t kMaxOther = 4096;

    // Makes the table measure `style` with `sys`; nothing happens when it
    // already does and is filled. A sample that does not shape as one line
    // leaves the table empty, and every character is shaped alone.
    void reset(const platform::text::TextStyle& style, platform::text::TextSystem& sys);
    // Forgets everything measured: the next `reset` measures again.
    void drop();

    // The advance of one character; 0 for a control character below 32.
    float of(char32_t r);
    // The advance sum of a text (invalid bytes one character each): a
    // monospaced face gives an ASCII text its byte count times the advance.
    float width(std::string_view s);

    const platform::text::TextStyle& style() const { return style_; }
    const platform::text::TextSystem* sys() const { return sys_; }
    // The common advance of printable ASCII in a monospaced face, else 0.
    float mono() const { return mono_; }
    // Whether `reset` filled the table.
    bool filled() const { return filled_; }
    size_t otherCount() const { return other_.size(); }

private:
    // Every entry unmeasured (-1).
    static constexpr std::array<float, 128> unmeasured() {
        std::array<float, 128> a{};
        a.fill(-1);
        return a;
    }

    platform::text::TextStyle style_;
    platform::text::TextSystem* sys_ = nullptr;
    std::array<float, 128> ascii_ = unmeasured();
    std::unordered_map<char32_t, float> other_;
    float mono_ = 0;
    bool filled_ = false;
};

// The text system the view measures with: its own, else the process-wide one.
platform::text::TextSystem& textSystemOf(const ViewState& v);

// The weight of the bold face over a base style: 700, or 900 over a base
// that is already 700 or heavier.
int boldWeight(const platform::text::TextStyle& base);

// The advance table of a face, measured in the base style with the face's
// weight and slant.
CharWidths& widthsOf(ViewState& v, Face face);

// The width of disp[from, to) (clamped to the text) over its face runs: an
// object run counts its width per character, other runs their face's
// advances; past the last run the base face.
float runsWidth(ViewState& v, std::string_view disp, std::span<const FaceRun> runs, int64_t from,
                int64_t to);

// The encoded spans for shaping disp[from, to) (clamped) over its runs: ends
// in characters counted from `from`, objects as tall as the view's ascent and
// descent. Empty when the range is all base face.
std::string spansIn(ViewState& v, std::string_view disp, std::span<const FaceRun> runs,
                    int64_t from, int64_t to);

// The view measures with `sys` from now on (null: the process-wide one);
// another system drops every table and shaped text. The first call makes
// the view's layout its laid-out rows (`LineView`) instead of the fixed
// one. The build sets it before `init`.
void setTextSystem(ViewState& v, platform::text::TextSystem* sys);

// Gives the view its font: `font`'s family ("monospace" when empty), size
// (13 when not above 0, at most 1,000), weight, italic and features make the
// base style; rows are round(factor × size × scale) device pixels (factor 1.5
// when not above 0, at most 10; scale 1 when not above 0, at most 16); tab
// stops every `tabSize` columns, 1 to 16. Returns at once when nothing changed
// and the fonts did not move; otherwise measures again and drops the layouts.
void setStyle(ViewState& v, const platform::text::TextStyle& font, int tabSize, float factor,
              float scale);

// Drops the line layouts and the measured line widths.
void dropLayouts(ViewState& v);

}  // namespace tolva::editor
