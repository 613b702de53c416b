/*
 * Turns SVG text into an SvgIcon: flat polygons with resolved paint, ready to draw. parseSvg scans
 * the text tag by tag and keeps a stack of Contexts, so an element starts from a copy of its
 * parent's state and overlays its own attributes, then its style. Drawable elements go to
 * addShape, which feeds their geometry through an Outline; path data gets there by way of
 * parsePath. Outline applies the accumulated transform as it stores points, so the resulting
 * contours share the root's coordinate system. Unreadable numbers and paints fall back or end the
 * shape early, while broken tags, a root other than svg and excessive nesting fail the whole
 * parse.
 */
#include "platform/gfx/svg.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>
#include <optional>

namespace tolva::platform::gfx {
namespace {

// Bounds the stack of open elements in parseSvg: 256 may be open at once and opening one more
// fails. Self-closing tags don't count.
constexpr size_t kMaxDepth = 256;
// Segments per Bézier curve; arcs use four times this number for a full turn. Raising it smooths
// curves at the cost of more points in each contour.
constexpr int kCurveSteps = 16;

struct Matrix {
    float a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;

    SvgPoint apply(SvgPoint p) const { return {a * p.x + c * p.y + e, b * p.x + d * p.y + f}; }
    // The product this × m: m applies first.
    Matrix then(const Matrix& m) const {
        // Order matters: with this as translate(10, 0) and m as scale(2), the point (1, 0) is
        // first doubled to 2 and then moved to 12. Swapping the operands would give 22.
        return {a * m.a + c * m.b, b * m.a + d * m.b,     a * m.c + c * m.d,
                b * m.c + d * m.d, a * m.e + c * m.f + e, b * m.e + d * m.f + f};
    }
    float scale() const { return std::sqrt(std::abs(a * d - b * c)); }
};

// What an element inherits from its ancestors.
struct Context {
    SvgPaint fill{SvgPaint::Kind::Color, kBlack};
    SvgPaint stroke;
    float strokeWidth = 1;
    // Accumulates by multiplication down the tree, unlike the fill and stroke opacities below,
    // where a nearer value replaces the inherited one.
    float opacity = 1;
    float fillOpacity = 1;
    float strokeOpacity = 1;
    bool evenOdd = false;
    bool roundCaps = false;
    bool roundJoins = false;
    std::string className;
    // Maps the element's own coordinates to those of the root; the transforms of its ancestors are
    // already multiplied in.
    Matrix transform;
    // Once set it is passed on to every descendant, because nothing resets it to false.
    bool hidden = false;
};

bool isSpace(char c) {
    // The comma counts as blank so that "1,2", "1 2" and "1 , 2" read alike. The tag and style
    // readers use this test too.
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ',';
}

// Reads numbers off a list such as path data or a points attribute.
class Numbers {
public:
    explicit Numbers(std::string_view s) : s_(s) {}

    void skipSpace() {
        while (i_ < s_.size() && isSpace(s_[i_]))
            ++i_;
    }
    // Only looks at the first character and consumes nothing but blanks, so number() can still
    // fail afterwards, for example on a lone "-".
    bool atNumber() {
        skipSpace();
        if (i_ >= s_.size()) return false;
        char c = s_[i_];
        return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.';
    }
    // Numbers need no separator between them: reading stops at the first character that can't
    // continue the number, so "10-5" gives 10 and -5, and "1.5.5" gives 1.5 and .5.
    std::optional<float> number() {
        skipSpace();
        if (i_ >= s_.size()) return std::nullopt;
        size_t start = i_;
        // from_chars accepts a leading minus but not a plus, so the plus is stepped over by hand.
        if (s_[i_] == '+') ++start, ++i_;
        float v = 0;
        auto [end, ec] = std::from_chars(s_.data() + start, s_.data() + s_.size(), v);
        if (ec != std::errc() || end == s_.data() + start) return std::nullopt;
        i_ = static_cast<size_t>(end - s_.data());
        // from_chars also accepts "inf" and "nan"; rejecting them here keeps non-finite input out
        // of the geometry.
        return std::isfinite(v) ? std::optional<float>(v) : std::nullopt;
    }
    // An arc flag: one digit, which may run straight into what follows.
    std::optional<bool> flag() {
        skipSpace();
        // Taking exactly one character is the point: in "0110" the two flags are 0 and 1, and the
        // number after them is 10. number() would swallow all four digits.
        if (i_ < s_.size() && (s_[i_] == '0' || s_[i_] == '1')) return s_[i_++] == '1';
        return std::nullopt;
    }
    std::optional<char> command() {
        skipSpace();
        if (i_ >= s_.size()) return std::nullopt;
        char c = s_[i_];
        // Letters outside this set are left unread, so the caller sees neither a command nor a
        // number and stops.
        if (std::string_view("MmLlHhVvCcSsQqTtAaZz").find(c) == std::string_view::npos) {
            return std::nullopt;
        }
        ++i_;
        return c;
    }
    bool done() {
        skipSpace();
        return i_ >= s_.size();
    }

private:
    std::string_view s_;
    size_t i_ = 0;
};

// Builds the contours of one shape, in view-box units.
class Outline {
public:
    // The matrix is copied and applied when a point is stored. The pen and start point stay
    // untransformed, because relative commands and curve formulas work in the element's own
    // coordinates.
    explicit Outline(const Matrix& m) : m_(m) {}

    void moveTo(SvgPoint p) {
        // Ends the previous subpath as open. One that holds only its starting point is dropped, so
        // consecutive moves leave nothing behind.
        finish(false);
        current_.push_back(m_.apply(p));
        pen_ = start_ = p;
    }
    void lineTo(SvgPoint p) {
        // After a close there is no current contour, yet drawing may go on without a move. The new
        // contour then has to begin at the pen, which close() put back at the subpath's start.
        if (current_.empty()) current_.push_back(m_.apply(pen_));
        current_.push_back(m_.apply(p));
        pen_ = p;
    }
    void cubicTo(SvgPoint c1, SvgPoint c2, SvgPoint p) {
        // Saved up front because each lineTo below moves the pen, while the formula needs the
        // curve's original start throughout.
        SvgPoint p0 = pen_;
        // Starts at 1 because the start point is already in the contour or added by lineTo. At the
        // last step t is exactly 1 and u is 0, so the curve ends on p.
        for (int i = 1; i <= kCurveSteps; ++i) {
            float t = static_cast<float>(i) / kCurveSteps, u = 1 - t;
            lineTo(
                {u * u * u * p0.x + 3 * u * u * t * c1.x + 3 * u * t * t * c2.x + t * t * t * p.x,
                 u * u * u * p0.y + 3 * u * u * t * c1.y + 3 * u * t * t * c2.y + t * t * t * p.y});
        }
    }
    void quadTo(SvgPoint c, SvgPoint p) {
        SvgPoint p0 = pen_;
        for (int i = 1; i <= kCurveSteps; ++i) {
            float t = static_cast<float>(i) / kCurveSteps, u = 1 - t;
            lineTo({u * u * p0.x + 2 * u * t * c.x + t * t * p.x,
                    u * u * p0.y + 2 * u * t * c.y + t * t * p.y});
        }
    }
    // An elliptical arc from the pen to p, by the endpoint parameterisation of SVG.
    void arcTo(float rx, float ry, float rotation, bool large, bool sweep, SvgPoint p) {
        SvgPoint p0 = pen_;
        rx = std::abs(rx);
        ry = std::abs(ry);
        // An arc between identical points draws nothing, which is why a full circle has to be
        // given as two arcs.
        if ((p0.x == p.x && p0.y == p.y)) return;
        if (rx == 0 || ry == 0) {
            lineTo(p);
            return;
        }
        float phi = rotation * std::numbers::pi_v<float> / 180;
        float cs = std::cos(phi), sn = std::sin(phi);
        float dx = (p0.x - p.x) / 2, dy = (p0.y - p.y) / 2;
        // Half the chord, rotated into the ellipse's own axes. The centre is worked out in this
        // frame and rotated back below.
        float x1 = cs * dx + sn * dy, y1 = -sn * dx + cs * dy;
        float lambda = (x1 * x1) / (rx * rx) + (y1 * y1) / (ry * ry);
        // The radii are too small to span the endpoints, so both grow by the same factor until
        // they just reach. From (0, 0) to (10, 0) with radius 3, lambda is 25/9 and the radius
        // becomes 5.
        if (lambda > 1) {
            rx *= std::sqrt(lambda);
            ry *= std::sqrt(lambda);
        }
        float num = rx * rx * ry * ry - rx * rx * y1 * y1 - ry * ry * x1 * x1;
        float den = rx * rx * y1 * y1 + ry * ry * x1 * x1;
        // Two ellipses of this size pass through both endpoints; the sign picks the centre that
        // suits the flags. When the radii only just reach, rounding can push the quotient slightly
        // below zero, hence the floor before the root.
        float k = std::sqrt(std::max(0.f, num / den)) * (large == sweep ? -1 : 1);
        float cx1 = k * rx * y1 / ry, cy1 = -k * ry * x1 / rx;
        float cx = cs * cx1 - sn * cy1 + (p0.x + p.x) / 2;
        float cy = sn * cx1 + cs * cy1 + (p0.y + p.y) / 2;
        // Signed angle from u to v, taken from their cross and dot products, in the range -pi to
        // pi.
        auto angle = [](float ux, float uy, float vx, float vy) {
            return std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
        };
        float t1 = angle(1, 0, (x1 - cx1) / rx, (y1 - cy1) / ry);
        float dt = angle((x1 - cx1) / rx, (y1 - cy1) / ry, (-x1 - cx1) / rx, (-y1 - cy1) / ry);
        // Endpoints a subnormal distance apart, or radii whose squares overflow,
        // leave no centre to go round: the arc is then the straight line.
        if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(t1) || !std::isfinite(dt) ||
            !std::isfinite(rx) || !std::isfinite(ry)) {
            lineTo(p);
            return;
        }
        float tau = 2 * std::numbers::pi_v<float>;
        // The sign of dt must agree with the sweep flag; if not, the arc goes the other way round.
        // A dt of -90 degrees with sweep set becomes 270.
        if (!sweep && dt > 0) dt -= tau;
        if (sweep && dt < 0) dt += tau;
        // A full turn takes about 64 segments and a quarter about 16; very short arcs still get 4.
        int steps = std::max(4, static_cast<int>(std::ceil(std::abs(dt) / tau * 4 * kCurveSteps)));
        for (int i = 1; i < steps; ++i) {
            float t = t1 + dt * static_cast<float>(i) / static_cast<float>(steps);
            float ex = rx * std::cos(t), ey = ry * std::sin(t);
            lineTo({cs * ex - sn * ey + cx, sn * ex + cs * ey + cy});
        }
        // The loop stops one step short so that the arc ends on p itself rather than on a point
        // with trigonometric rounding, and the next command starts from the exact position.
        lineTo(p);
    }
    void close() {
        // The pen returns to the start of the subpath, so in "M0 0 L5 0 L5 5 Z l2 0" the last line
        // runs from (0, 0) to (2, 0).
        if (!current_.empty()) pen_ = start_;
        finish(true);
    }
    SvgPoint pen() const { return pen_; }

    // Moves the current points into the results. An open contour needs two points, but a closed
    // one is kept even with a single point. Callers that don't end with close() must call this
    // last, or the final contour is lost.
    void finish(bool closed) {
        if (current_.size() >= 2 || (closed && !current_.empty())) {
            contours_.push_back(std::move(current_));
            closed_.push_back(closed);
        }
        // Needed after the move as well, since a moved-from vector has no guaranteed contents, and
        // it discards a contour that was too short.
        current_.clear();
    }
    std::vector<std::vector<SvgPoint>> contours_;
    // Runs parallel to contours_: finish() appends to both together, so equal indexes belong to
    // the same contour.
    std::vector<bool> closed_;

private:
    Matrix m_;
    std::vector<SvgPoint> current_;
    SvgPoint pen_, start_;
};

// Reads commands until the data ends or stops making sense. Each pass consumes a command letter or
// the operands of a repeated one, or returns, so the loop can't stall. What was drawn before an
// error stays in out, and the caller must still call finish() for the last subpath.
void parsePath(std::string_view d, Outline& out) {
    Numbers n(d);
    char cmd = 0;
    SvgPoint lastControl{};
    char lastCmd = 0;
    while (!n.done()) {
        // Without a new letter the previous command repeats: "L1 2 3 4" draws two lines.
        if (auto c = n.command()) {
            cmd = *c;
        } else if (!cmd || cmd == 'Z' || cmd == 'z' || !n.atNumber()) {
            // Malformed, or numbers after a close, which takes none: keep what was read.
            return;
        }
        bool rel = cmd >= 'a' && cmd <= 'z';
        char up = static_cast<char>(rel ? cmd - 32 : cmd);
        // Base for all points of one command, fixed before any is drawn, so the control points and
        // the end point of a relative curve are offset from the same pen position. A relative
        // first move starts from (0, 0) and so acts as an absolute one.
        SvgPoint o = rel ? out.pen() : SvgPoint{0, 0};
        // Both numbers are read before either is checked. Separate declarators in one declaration
        // are evaluated left to right, so the lines below that call this several times consume
        // points in the written order.
        auto pt = [&]() -> std::optional<SvgPoint> {
            auto x = n.number();
            auto y = n.number();
            if (!x || !y) return std::nullopt;
            return SvgPoint{o.x + *x, o.y + *y};
        };
        SvgPoint pen = out.pen();
        switch (up) {
            case 'Z':
                out.close();
                break;
            case 'M': {
                auto p = pt();
                if (!p) return;
                out.moveTo(*p);
                cmd = rel ? 'l' : 'L';  // further pairs are line segments
                break;
            }
            case 'L': {
                auto p = pt();
                if (!p) return;
                out.lineTo(*p);
                break;
            }
            case 'H': {
                auto x = n.number();
                if (!x) return;
                out.lineTo({(rel ? pen.x : 0) + *x, pen.y});
                break;
            }
            case 'V': {
                auto y = n.number();
                if (!y) return;
                out.lineTo({pen.x, (rel ? pen.y : 0) + *y});
                break;
            }
            case 'C': {
                auto c1 = pt(), c2 = pt(), p = pt();
                if (!c1 || !c2 || !p) return;
                out.cubicTo(*c1, *c2, *p);
                lastControl = *c2;
                break;
            }
            case 'S': {
                auto c2 = pt(), p = pt();
                if (!c2 || !p) return;
                // The first control point mirrors the previous curve's last one around the pen,
                // which keeps the join smooth: pen (10, 0) and control (5, 5) give (15, -5). After
                // any other kind of command there is nothing to mirror, and the pen itself serves.
                SvgPoint c1 = (lastCmd == 'C' || lastCmd == 'S')
                                  ? SvgPoint{2 * pen.x - lastControl.x, 2 * pen.y - lastControl.y}
                                  : pen;
                out.cubicTo(c1, *c2, *p);
                lastControl = *c2;
                break;
            }
            case 'Q': {
                auto c = pt(), p = pt();
                if (!c || !p) return;
                out.quadTo(*c, *p);
                lastControl = *c;
                break;
            }
            case 'T': {
                auto p = pt();
                if (!p) return;
                SvgPoint c = (lastCmd == 'Q' || lastCmd == 'T')
                                 ? SvgPoint{2 * pen.x - lastControl.x, 2 * pen.y - lastControl.y}
                                 : pen;
                out.quadTo(c, *p);
                // The mirrored point is stored, not the pen, so a run of T commands keeps
                // reflecting from one curve to the next.
                lastControl = c;
                break;
            }
            case 'A': {
                auto rx = n.number(), ry = n.number(), rot = n.number();
                auto large = n.flag(), sweep = n.flag();
                auto p = pt();
                if (!rx || !ry || !rot || !large || !sweep || !p) return;
                out.arcTo(*rx, *ry, *rot, *large, *sweep, *p);
                break;
            }
            default:
                return;
        }
        lastCmd = up == 'M' ? 'L' : up;
    }
}

// An empty result means the value was not understood and the caller should keep the inherited
// paint. That differs from "none", which returns a real paint of kind None and switches the
// inherited one off.
std::optional<SvgPaint> parsePaint(std::string_view v) {
    while (!v.empty() && v.front() == ' ')
        v.remove_prefix(1);
    while (!v.empty() && v.back() == ' ')
        v.remove_suffix(1);
    if (v == "none" || v == "transparent") return SvgPaint{};
    if (v == "currentColor") return SvgPaint{SvgPaint::Kind::Current, {}};
    if (v.size() == 4 && v[0] == '#') {
        // Short form: each digit is doubled, so #1af becomes #11aaff.
        std::string six = {'#', v[1], v[1], v[2], v[2], v[3], v[3]};
        if (auto c = parseHex(six)) return SvgPaint{SvgPaint::Kind::Color, *c};
    }
    if (auto c = parseHex(v)) return SvgPaint{SvgPaint::Kind::Color, *c};
    if (v == "black") return SvgPaint{SvgPaint::Kind::Color, kBlack};
    if (v == "white") return SvgPaint{SvgPaint::Kind::Color, kWhite};
    return std::nullopt;  // unknown: inherit
}

// Only the leading number is read and the rest ignored, so "24px" gives 24.
float parseFloat(std::string_view v, float fallback) {
    Numbers n(v);
    auto x = n.number();
    return x ? *x : fallback;
}

// Takes one "name(numbers)" group at a time and multiplies from left to right, which makes the
// rightmost transform act on points first. An unknown name, or one with too few numbers,
// contributes the identity, and a missing parenthesis ends the list with what was read so far.
Matrix parseTransform(std::string_view v) {
    Matrix m;
    while (true) {
        size_t open = v.find('(');
        size_t close = v.find(')');
        if (open == std::string_view::npos || close == std::string_view::npos || close < open)
            break;
        std::string_view name = v.substr(0, open);
        while (!name.empty() && isSpace(name.front()))
            name.remove_prefix(1);
        while (!name.empty() && name.back() == ' ')
            name.remove_suffix(1);
        Numbers n(v.substr(open + 1, close - open - 1));
        float a[6];
        int count = 0;
        while (count < 6) {
            auto x = n.number();
            if (!x) break;
            a[count++] = *x;
        }
        Matrix t;
        if (name == "matrix" && count == 6) {
            t = {a[0], a[1], a[2], a[3], a[4], a[5]};
        } else if (name == "translate" && count >= 1) {
            t.e = a[0];
            t.f = count >= 2 ? a[1] : 0;
        } else if (name == "scale" && count >= 1) {
            t.a = a[0];
            // A single number scales both axes, whereas translate above leaves y at 0.
            t.d = count >= 2 ? a[1] : a[0];
        } else if (name == "rotate" && count >= 1) {
            float r = a[0] * std::numbers::pi_v<float> / 180;
            Matrix rot{std::cos(r), std::sin(r), -std::sin(r), std::cos(r), 0, 0};
            if (count >= 3) {
                // Moves the centre to the origin, rotates, and moves back, read from right to
                // left. With rotate(90 5 5), the point (5, 0) becomes (0, -5), then (5, 0), and
                // finally (10, 5).
                t = Matrix{1, 0, 0, 1, a[1], a[2]}.then(rot).then(Matrix{1, 0, 0, 1, -a[1], -a[2]});
            } else {
                t = rot;
            }
        }
        m = m.then(t);
        v.remove_prefix(close + 1);
    }
    return m;
}

// Overlays one property on the inherited state. Names it doesn't know are ignored, so parseSvg can
// pass geometry attributes such as "d" or "width" through here as well.
void applyProperty(Context& ctx, std::string_view name, std::string_view value) {
    if (name == "fill") {
        if (auto p = parsePaint(value)) ctx.fill = *p;
    } else if (name == "stroke") {
        if (auto p = parsePaint(value)) ctx.stroke = *p;
    } else if (name == "stroke-width") {
        ctx.strokeWidth = std::max(0.f, parseFloat(value, ctx.strokeWidth));
    } else if (name == "opacity") {
        // Multiplied rather than replaced: 0.5 on a group and 0.5 on its child give the child
        // 0.25.
        ctx.opacity *= std::clamp(parseFloat(value, 1), 0.f, 1.f);
    } else if (name == "fill-opacity") {
        ctx.fillOpacity = std::clamp(parseFloat(value, 1), 0.f, 1.f);
    } else if (name == "stroke-opacity") {
        ctx.strokeOpacity = std::clamp(parseFloat(value, 1), 0.f, 1.f);
    } else if (name == "fill-rule") {
        ctx.evenOdd = value == "evenodd";
    } else if (name == "stroke-linecap") {
        ctx.roundCaps = value == "round";
    } else if (name == "stroke-linejoin") {
        ctx.roundJoins = value == "round";
    } else if (name == "class") {
        ctx.className = std::string(value);
    } else if (name == "transform") {
        // The element's own transform goes on the right, so it acts on points before those of the
        // ancestors.
        ctx.transform = ctx.transform.then(parseTransform(value));
    }
}

void applyStyle(Context& ctx, std::string_view style) {
    while (!style.empty()) {
        size_t semi = style.find(';');
        // With no semicolon left, semi is npos and substr yields the whole remainder, so the last
        // declaration needs no terminator.
        std::string_view item = style.substr(0, semi);
        style = semi == std::string_view::npos ? std::string_view{} : style.substr(semi + 1);
        size_t colon = item.find(':');
        if (colon == std::string_view::npos) continue;
        std::string_view name = item.substr(0, colon);
        std::string_view value = item.substr(colon + 1);
        while (!name.empty() && isSpace(name.front()))
            name.remove_prefix(1);
        while (!name.empty() && isSpace(name.back()))
            name.remove_suffix(1);
        while (!value.empty() && isSpace(value.front()))
            value.remove_prefix(1);
        applyProperty(ctx, name, value);
    }
}

// The name and attributes are views into the SVG text, so a Tag must not outlive that text.
struct Tag {
    std::string_view name;
    std::vector<std::pair<std::string_view, std::string_view>> attrs;
    bool closing = false;
    bool selfClosing = false;

    // The first of several attributes with the same name wins, and a missing attribute can't be
    // told from an empty one.
    std::string_view attr(std::string_view n) const {
        for (const auto& [k, v] : attrs) {
            if (k == n) return v;
        }
        return {};
    }
    float number(std::string_view n, float fallback = 0) const {
        auto v = attr(n);
        return v.empty() ? fallback : parseFloat(v, fallback);
    }
};

// Reads the tag that starts at text[i] (just after '<'); none when it is malformed.
std::optional<Tag> readTag(std::string_view text, size_t& i) {
    Tag tag;
    if (i < text.size() && text[i] == '/') {
        tag.closing = true;
        ++i;
    }
    size_t start = i;
    while (i < text.size() && !isSpace(text[i]) && text[i] != '>' && text[i] != '/')
        ++i;
    tag.name = text.substr(start, i - start);
    while (i < text.size()) {
        while (i < text.size() && isSpace(text[i]))
            ++i;
        if (i >= text.size()) return std::nullopt;
        if (text[i] == '>') {
            ++i;
            return tag;
        }
        if (text[i] == '/') {
            // Only a slash between attributes gets here; slashes inside quoted values are skipped
            // along with the value.
            tag.selfClosing = true;
            ++i;
            continue;
        }
        size_t ns = i;
        while (i < text.size() && text[i] != '=' && !isSpace(text[i]) && text[i] != '>')
            ++i;
        std::string_view name = text.substr(ns, i - ns);
        while (i < text.size() && isSpace(text[i]))
            ++i;
        if (i >= text.size() || text[i] != '=') {
            if (name.empty()) ++i;
            continue;
        }
        ++i;
        while (i < text.size() && isSpace(text[i]))
            ++i;
        if (i >= text.size() || (text[i] != '"' && text[i] != '\'')) return std::nullopt;
        char quote = text[i++];
        size_t vs = i;
        // Runs to the matching quote, so a '>' or the other kind of quote inside a value doesn't
        // end the tag.
        while (i < text.size() && text[i] != quote)
            ++i;
        if (i >= text.size()) return std::nullopt;
        tag.attrs.emplace_back(name, text.substr(vs, i - vs));
        ++i;
    }
    return std::nullopt;
}

// Converts one element to contours and appends it to icon with its paint. Unknown elements, and
// boxes or ellipses without a positive size, add nothing.
void addShape(const Tag& tag, const Context& ctx, SvgIcon& icon) {
    Outline out(ctx.transform);
    std::string_view n = tag.name;
    if (n == "path") {
        parsePath(tag.attr("d"), out);
        out.finish(false);
    } else if (n == "rect") {
        float x = tag.number("x"), y = tag.number("y");
        float w = tag.number("width"), h = tag.number("height");
        if (w <= 0 || h <= 0) return;
        // -1 marks a radius that wasn't given; it then takes the other one's value, and if both
        // are missing the clamp makes them 0. For a 10 by 4 rect with only rx="3", ry becomes 3
        // and is then limited to 2.
        float rx = tag.number("rx", -1), ry = tag.number("ry", -1);
        if (rx < 0) rx = ry;
        if (ry < 0) ry = rx;
        rx = std::clamp(rx, 0.f, w / 2);
        ry = std::clamp(ry, 0.f, h / 2);
        // Starts after the top left corner and goes round by the top, right, bottom and left
        // sides, so each corner arc has the same sweep.
        out.moveTo({x + rx, y});
        out.lineTo({x + w - rx, y});
        if (rx > 0) out.arcTo(rx, ry, 0, false, true, {x + w, y + ry});
        out.lineTo({x + w, y + h - ry});
        if (rx > 0) out.arcTo(rx, ry, 0, false, true, {x + w - rx, y + h});
        out.lineTo({x + rx, y + h});
        if (rx > 0) out.arcTo(rx, ry, 0, false, true, {x, y + h - ry});
        out.lineTo({x, y + ry});
        if (rx > 0) out.arcTo(rx, ry, 0, false, true, {x + rx, y});
        out.close();
    } else if (n == "circle" || n == "ellipse") {
        float cx = tag.number("cx"), cy = tag.number("cy");
        float rx = n == "circle" ? tag.number("r") : tag.number("rx");
        float ry = n == "circle" ? rx : tag.number("ry");
        if (rx <= 0 || ry <= 0) return;
        out.moveTo({cx + rx, cy});
        // Two half turns, since arcTo draws nothing when start and end coincide.
        out.arcTo(rx, ry, 0, false, true, {cx - rx, cy});
        out.arcTo(rx, ry, 0, false, true, {cx + rx, cy});
        out.close();
    } else if (n == "line") {
        out.moveTo({tag.number("x1"), tag.number("y1")});
        out.lineTo({tag.number("x2"), tag.number("y2")});
        out.finish(false);
    } else if (n == "polyline" || n == "polygon") {
        Numbers nums(tag.attr("points"));
        bool first = true;
        while (true) {
            auto x = nums.number();
            auto y = nums.number();
            // Stops at the first incomplete pair, so a leftover x coordinate is dropped.
            if (!x || !y) break;
            if (first) {
                out.moveTo({*x, *y});
            } else {
                out.lineTo({*x, *y});
            }
            first = false;
        }
        if (n == "polygon") {
            out.close();
        } else {
            out.finish(false);
        }
    } else {
        return;
    }
    if (out.contours_.empty()) return;
    SvgShape s;
    s.contours = std::move(out.contours_);
    s.closed = std::move(out.closed_);
    s.fill = ctx.fill;
    s.stroke = ctx.stroke;
    // The contours are already transformed, so the width has to be scaled to match: a width of 2
    // under scale(2, 8) becomes 8.
    s.strokeWidth = ctx.strokeWidth * ctx.transform.scale();
    // Folds the accumulated opacity into fill and stroke separately, because SvgShape has no
    // overall opacity of its own.
    s.fillOpacity = ctx.opacity * ctx.fillOpacity;
    s.strokeOpacity = ctx.opacity * ctx.strokeOpacity;
    s.evenOdd = ctx.evenOdd;
    s.roundCaps = ctx.roundCaps;
    s.roundJoins = ctx.roundJoins;
    s.className = ctx.className;
    icon.shapes.push_back(std::move(s));
}

}  // namespace

Result<SvgIcon> parseSvg(std::string_view text) {
    SvgIcon icon;
    std::vector<Context> stack;
    bool seenRoot = false;
    size_t i = 0;
    while (true) {
        size_t lt = text.find('<', i);
        if (lt == std::string_view::npos) break;
        i = lt + 1;
        // Tested before the general '!' case below, because a comment may contain '>' and ends
        // only at its own marker.
        if (text.substr(i).starts_with("!--")) {
            size_t end = text.find("-->", i);
            if (end == std::string_view::npos) break;
            i = end + 3;
            continue;
        }
        if (i < text.size() && (text[i] == '?' || text[i] == '!')) {
            size_t end = text.find('>', i);
            if (end == std::string_view::npos) break;
            i = end + 1;
            continue;
        }
        auto tag = readTag(text, i);
        if (!tag) return fail("The SVG text is not well formed");
        if (tag->closing) {
            // Pops without comparing names, and a surplus closing tag is ignored.
            if (!stack.empty()) stack.pop_back();
            continue;
        }
        // Only the first opening tag sets the view box. A nested svg is handled like a group.
        if (!seenRoot) {
            if (tag->name != "svg") return fail("The text is not an SVG image");
            seenRoot = true;
            Numbers vb(tag->attr("viewBox"));
            auto x = vb.number(), y = vb.number(), w = vb.number(), h = vb.number();
            if (x && y && w && h && *w > 0 && *h > 0) {
                icon = {*x, *y, *w, *h, {}};
            } else {
                // Without a usable view box the origin stays at (0, 0) and the size comes from
                // width and height, 16 each when absent.
                icon.viewWidth = tag->number("width", 16);
                icon.viewHeight = tag->number("height", 16);
            }
        }
        // A copy, so changes made by this element reach its children but not its siblings.
        Context ctx = stack.empty() ? Context{} : stack.back();
        // Classes name layers: an element without its own keeps its group's.
        for (const auto& [k, v] : tag->attrs) {
            if (k != "style") applyProperty(ctx, k, v);
        }
        // Applied after the attributes so that a fill in style overrides a fill attribute on the
        // same element.
        applyStyle(ctx, tag->attr("style"));
        bool container = tag->name == "svg" || tag->name == "g";
        if (!container && !ctx.hidden) addShape(*tag, ctx, icon);
        if (!tag->selfClosing) {
            // Definitions, masks, titles and the like are not drawn.
            if (!container) ctx.hidden = true;
            if (stack.size() >= kMaxDepth) return fail("The SVG image is nested too deeply");
            stack.push_back(std::move(ctx));
        }
    }
    if (!seenRoot) return fail("The text is not an SVG image");
    // One unusable dimension resets both, so the icon ends up square: width 0 with height 24 gives
    // 16 by 16. Callers can therefore divide by either size.
    if (!(icon.viewWidth > 0) || !(icon.viewHeight > 0)) {
        icon.viewWidth = icon.viewHeight = 16;
    }
    return icon;
}

}  // namespace tolva::platform::gfx
