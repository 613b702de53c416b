/*
 * Measures and shapes text whose parts may differ in face. CharWidths adds up advances per
 * character, which is quick, while ShapeCache keeps whole shaped layouts for as long as frames go
 * on asking for them. Runs store only their end, each starting where the one before it ended, and
 * setRun and walkRuns rely on that order. runsWidth measures a range of such runs, and spansIn
 * encodes the same range for the shaper; both take the bold weight from boldWeight, so that they
 * agree.
 */
#include "editor/view/measure/measure.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "base/utf8.h"
#include "editor/editor.h"
#include "platform/text/harfbuzz_text_system.h"

namespace tolva::editor {

namespace text = platform::text;

namespace {

// Space to tilde, in code order.
constexpr int kFirstPrintable = 32;
// 32 + 95 - 1 is 126, the tilde.
constexpr int kPrintableCount = 95;
// Advances this close to the first one count as the same.
constexpr float kMonoTolerance = 0.01F;

// Appends a run, merged into the last one when it looks the same; empty runs
// are left out.
void pushRun(std::vector<FaceRun>& out, int64_t start, int64_t end, Face face, float obj) {
    // `start` serves only this test; a stored run has just its end.
    if (end <= start) return;
    if (!out.empty() && out.back().face == face && out.back().obj == obj) {
        out.back().end = end;
        return;
    }
    out.push_back({end, face, obj});
}

std::string printableAscii() {
    std::string s;
    for (int c = kFirstPrintable; c < kFirstPrintable + kPrintableCount; ++c)
        s += static_cast<char>(c);
    return s;
}

// disp[from, to) with both ends clamped to the text.
std::string_view clampedPart(std::string_view disp, int64_t& from, int64_t& to) {
    const auto n = static_cast<int64_t>(disp.size());
    from = std::clamp<int64_t>(from, 0, n);
    // The lower bound is the clamped `from`, so a reversed range becomes empty. Both ends are
    // changed in place for the caller.
    to = std::clamp<int64_t>(to, from, n);
    return disp.substr(static_cast<size_t>(from), static_cast<size_t>(to - from));
}

// Calls `part(start, end, run)` for each piece of [from, to) inside a run, and
// `part(start, end, nullptr)` for the piece past the last run.
template <class F>
void walkRuns(std::span<const FaceRun> runs, int64_t from, int64_t to, F&& part) {
    int64_t start = 0;
    for (const FaceRun& r : runs) {
        if (start >= to) return;
        const int64_t a = std::max(start, from);
        const int64_t b = std::min(r.end, to);
        if (a < b) part(a, b, &r);
        // The start does not move back, even if a run ends before the one ahead of it.
        start = std::max(start, r.end);
    }
    const int64_t a = std::max(start, from);
    if (a < to) part(a, to, static_cast<const FaceRun*>(nullptr));
}

}  // namespace

std::vector<FaceRun> setRun(std::span<const FaceRun> runs, int64_t from, int64_t to, Face face,
                            float obj) {
    if (from >= to) return {runs.begin(), runs.end()};
    std::vector<FaceRun> out;
    out.reserve(runs.size() + 3);
    int64_t start = 0;
    for (const FaceRun& r : runs) {
        // Each old run is cut into its parts before, inside and after the range, and pushRun drops
        // the empty ones. Setting [3, 5) in a run ending at 10 gives ends 3, 5 and 10.
        const int64_t end = std::max(start, r.end);
        pushRun(out, start, std::min(end, from), r.face, r.obj);
        pushRun(out, std::max(start, from), std::min(end, to), face, obj);
        pushRun(out, std::max(start, to), end, r.face, r.obj);
        start = end;
    }
    // The range reaches past the last run. With runs ending at 4 and a range of [6, 8), the gap up
    // to 6 becomes base and the new face ends at 8. If the range began earlier, the gap is empty
    // and dropped.
    if (to > start) {
        pushRun(out, start, from, Face::base, 0);
        pushRun(out, std::max(start, from), to, face, obj);
    }
    return out;
}

text::LayoutRef shapeLine(text::TextSystem& sys, std::string_view s, const text::TextStyle& style,
                          std::string_view spans) {
    return sys.shapeUncached(s, style, spans);
}

size_t ShapeCache::hashOf(std::string_view s, std::string_view spans) {
    const size_t h = std::hash<std::string_view>{}(s);
    if (spans.empty()) return h;
    return h ^ (std::hash<std::string_view>{}(spans) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2));
}

// The reference points into the cache. It ends with its entry: on a change of style, on clear, or
// when endFrame finds it was not asked for again in the frame after.
const text::LayoutRef& ShapeCache::getSpans(std::string_view s, std::string_view spans,
                                            const text::TextStyle& style) {
    // The style is not part of the key, so layouts of another style must all go.
    if (!(style == style_)) {
        style_ = style;
        clear();
    }
    const KeyView key{s, spans, hashOf(s, spans)};
    // A key is in one generation at most. A warm frame asks for each of its
    // texts once, found in the last frame's: look there first.
    if (auto it = prev_.find(key); it != prev_.end()) {
        // The node moves over whole: its key is not copied.
        return cur_.insert(prev_.extract(it)).position->second;
    }
    // Reached when a text is asked for again within one frame.
    if (auto it = cur_.find(key); it != cur_.end()) return it->second;
    text::TextSystem& system = sys ? *sys : text::systemTextSystem();
    text::LayoutRef layout = shapeFunc(system, s, style_, spans);
    return cur_.try_emplace(Key{std::string(s), std::string(spans), key.hash}, std::move(layout))
        .first->second;
}

// Enters a layout the caller already has, without shaping. One cached under the same key wins and
// `l` is ignored. The style is not compared, so `l` must be shaped in the cache's current one.
void ShapeCache::keep(std::string_view s, std::string_view spans, const text::LayoutRef& l) {
    const KeyView key{s, spans, hashOf(s, spans)};
    if (auto it = prev_.find(key); it != prev_.end()) {
        cur_.insert(prev_.extract(it));
        return;
    }
    if (cur_.find(key) != cur_.end()) return;
    cur_.try_emplace(Key{std::string(s), std::string(spans), key.hash}, l);
}

void ShapeCache::endFrame() {
    // After the swap `cur_` holds the older generation, which is then dropped. A text used in
    // frame 1 but not in frame 2 is gone when frame 2 ends.
    std::swap(prev_, cur_);
    cur_.clear();
}

void ShapeCache::clear() {
    prev_.clear();
    cur_.clear();
}

void CharWidths::reset(const text::TextStyle& style, text::TextSystem& sys) {
    if (filled_ && style == style_ && sys_ == &sys) return;
    style_ = style;
    sys_ = &sys;
    other_.clear();
    // -1 marks a character as not measured; `of` then measures it alone.
    ascii_.fill(-1);
    mono_ = 0;
    // Set before shaping, so that a sample that fails to shape is not tried again on each call.
    filled_ = true;
    static const std::string sample = printableAscii();
    const text::LayoutRef layout = shapeFunc(sys, sample, style_, {});
    if (!layout || layout->lines().size() != 1) return;
    const std::vector<text::Glyph>& glyphs = layout->lines()[0].glyphs;
    for (const text::Glyph& g : glyphs) {
        // The sample has one byte per character from code 32 on, so cluster 33 is code 65, "A".
        if (g.cluster >= 0 && g.cluster < kPrintableCount) {
            ascii_[static_cast<size_t>(kFirstPrintable + g.cluster)] = g.advance;
        }
    }
    // Fewer or more glyphs than characters, as with ligatures, rule out one shared advance.
    if (glyphs.size() != kPrintableCount) return;
    const float first = glyphs.front().advance;
    const bool same = std::ranges::all_of(glyphs, [first](const text::Glyph& g) {
        return std::abs(g.advance - first) <= kMonoTolerance;
    });
    if (same) mono_ = first;
}

// A new table also forgets that it was filled, so the next reset measures even for the same style.
void CharWidths::drop() {
    *this = CharWidths();
}

float CharWidths::of(char32_t r) {
    if (r < 128) {
        const float w = ascii_[r];
        if (w >= 0) return w;
        // Control characters without a measured advance take no width.
        if (r < kFirstPrintable) return 0;
    }
    if (auto it = other_.find(r); it != other_.end()) return it->second;
    if (!sys_) return 0;
    const text::LayoutRef layout = shapeFunc(*sys_, utf8::encode(r), style_, {});
    const float w = layout ? layout->width() : 0;
    // Once the table is full, further characters are still measured, just not remembered.
    if (other_.size() < kMaxOther) other_.emplace(r, w);
    return w;
}

float CharWidths::width(std::string_view s) {
    // In ASCII a byte is a character, so the length times the shared advance is enough.
    if (mono_ > 0 && utf8::isAscii(s)) return mono_ * static_cast<float>(s.size());
    float sum = 0;
    for (size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        if (b < 0x80) {
            sum += of(b);
            ++i;
            continue;
        }
        const utf8::Decoded d = utf8::decode(s.substr(i));
        sum += of(d.rune);
        i += static_cast<size_t>(d.size);
    }
    return sum;
}

text::TextSystem& textSystemOf(const ViewState& v) {
    return v.sys ? *v.sys : text::systemTextSystem();
}

int boldWeight(const text::TextStyle& base) {
    // A base that is already bold goes to 900, since at the same weight bold parts would not stand
    // out.
    return base.weight >= text::kBoldWeight ? 900 : text::kBoldWeight;
}

CharWidths& widthsOf(ViewState& v, Face face) {
    if (face == Face::base) return v.widths;
    text::TextStyle style = v.style;
    if (isBold(face)) style.weight = boldWeight(v.style);
    if (isItalic(face)) style.italic = true;
    CharWidths& table = v.faceWidths[static_cast<size_t>(face)];
    // Face tables are filled on first use and checked on each call; reset returns at once while
    // style and text system are the same.
    table.reset(style, textSystemOf(v));
    return table;
}

float runsWidth(ViewState& v, std::string_view disp, std::span<const FaceRun> runs, int64_t from,
                int64_t to) {
    const std::string_view whole = clampedPart(disp, from, to);
    if (runs.empty()) return v.widths.width(whole);
    float sum = 0;
    walkRuns(runs, from, to, [&](int64_t a, int64_t b, const FaceRun* r) {
        const std::string_view part =
            disp.substr(static_cast<size_t>(a), static_cast<size_t>(b - a));
        if (r && r->obj > 0) {
            // An object run has its width for each character, not once for the run: two characters
            // at 10 add 20.
            sum += r->obj * static_cast<float>(utf8::count(part).runes);
        } else {
            sum += widthsOf(v, r ? r->face : Face::base).width(part);
        }
    });
    return sum;
}

std::string spansIn(ViewState& v, std::string_view disp, std::span<const FaceRun> runs,
                    int64_t from, int64_t to) {
    // Called only to clamp `from` and `to`; the text it returns is not needed.
    clampedPart(disp, from, to);
    // One buffer in the view is reused, so that not every call allocates.
    std::vector<text::Span>& spans = v.spanScratch;
    spans.clear();
    int64_t chars = 0;
    bool styled = false;
    walkRuns(runs, from, to, [&](int64_t a, int64_t b, const FaceRun* r) {
        if (!r) return;
        // Span ends are counted in characters from `from`, not in bytes: a two-byte "é" adds 1.
        chars += utf8::count(disp.substr(static_cast<size_t>(a), static_cast<size_t>(b - a))).runes;
        text::Span s;
        s.end = static_cast<int32_t>(std::min<int64_t>(chars, std::numeric_limits<int32_t>::max()));
        if (isBold(r->face)) s.weight = boldWeight(v.style);
        s.italic = isItalic(r->face);
        if (r->obj > 0) {
            s.objectWidth = r->obj;
            s.objectAscent = v.ascent;
            s.objectDescent = v.descent;
        }
        styled = styled || r->face != Face::base || r->obj > 0;
        spans.push_back(s);
    });
    // Runs that are all plain give the same empty string as no runs, so such a text shares its
    // ShapeCache key with unstyled text.
    if (!styled) return {};
    return text::encodeSpans(spans);
}

}  // namespace tolva::editor
