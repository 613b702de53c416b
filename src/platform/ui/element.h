#pragma once

// Elements: what a frame's builder writes. Sections, and where each is implemented:
//   Value types (Font, Kind, Justify … GridInfo)   used by the modifiers below
//   Node: the record a modifier writes             read by layout.cpp, paint.cpp, access.cpp
//   El, modifiers by concern:                      all written in element.cpp; carried out in
//     Identity and structure                       window.cpp (keys, handles, adoption)
//     Size and flex, Placement, Grid, Splits       layout.cpp (splits dragged in input.cpp)
//     Look                                         paint.cpp; transitions in motion.cpp
//     Text                                         layout.cpp (shaping), paint.cpp;
//                                                  selectable in window_selection.cpp
//     Accessibility                                access.cpp
//     Focus, Input                                 input.cpp, window.cpp (focus chain)
//     Overlays                                     layout.cpp (placeOverlay), input.cpp
//   Element kinds (box, row, text, split …)        element.cpp
//   Template definitions                           at the end of this header

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <span>
#include <string>
#include <string_view>

#include "platform/text/layout.h"
#include "platform/ui/access.h"
#include "platform/ui/arena.h"
#include "platform/ui/color.h"
#include "platform/ui/event.h"
#include "platform/ui/geometry.h"
#include "platform/ui/key.h"
#include "platform/ui/transition.h"

namespace tolva::platform::ui {

class Painter;
class Handle;
struct Node;
struct Entry;

// How an element's text is set.
struct Font {
    std::string_view family;  // empty: the theme's
    float size = 0;           // 0: the theme's
    int weight = 0;           // 0: regular
    bool italic = false;

    friend bool operator==(const Font&, const Font&) = default;
};

inline constexpr float kUnset = std::numeric_limits<float>::quiet_NaN();
inline bool isSet(float v) {
    return !std::isnan(v);
}

enum class Kind : std::uint8_t {
    Box,  // a column
    Row,
    Column,
    Grid,
    Text,
    Image,
    Painter,
    Scroll,
    Split,
    Overlay,
};

// Placement of children along the main axis.
enum class Justify : std::uint8_t { Start, Center, End, SpaceBetween };
// Placement across it; Auto on a child takes its parent's.
enum class Align : std::uint8_t { Auto, Start, Center, End, Stretch };

enum class Axis : std::uint8_t { Horizontal, Vertical };

enum class Cursor : std::uint8_t {
    Inherit,
    Arrow,
    Text,
    Hand,
    ResizeColumn,
    ResizeRow,
    Grab,
    Grabbing,
    Move,
    NotAllowed,
};

// One of nine points of a box.
enum class Anchor : std::uint8_t {
    TopLeft,
    Top,
    TopRight,
    Left,
    Center,
    Right,
    BottomLeft,
    Bottom,
    BottomRight,
};

struct Insets {
    float top = 0;
    float right = 0;
    float bottom = 0;
    float left = 0;

    float horizontal() const { return left + right; }
    float vertical() const { return top + bottom; }
    friend bool operator==(const Insets&, const Insets&) = default;
};

struct Radii {
    float topLeft = 0;
    float topRight = 0;
    float bottomRight = 0;
    float bottomLeft = 0;

    bool any() const { return topLeft > 0 || topRight > 0 || bottomRight > 0 || bottomLeft > 0; }
    friend bool operator==(const Radii&, const Radii&) = default;
};

struct Shadow {
    Point offset;
    float blur = 0;
    float spread = 0;
    Color color;
};

// A stop of a horizontal alpha mask: at `at` (0 left edge … 1 right edge)
// content keeps `alpha` (0 … 1) of its opacity.
struct MaskStop {
    float at = 0;
    float alpha = 1;
    friend bool operator==(MaskStop, MaskStop) = default;
};

// A column of a grid.
struct Track {
    enum class Type : std::uint8_t { Fixed, Fraction, Content };
    Type type = Type::Fraction;
    float value = 1;

    static Track px(float w) { return {Type::Fixed, w}; }
    static Track fr(float f = 1) { return {Type::Fraction, f}; }
    static Track content() { return {Type::Content, 0}; }
};

// What a drag carries: a type name and a number (usually a key number the
// receiver maps back to its object).
struct Payload {
    std::string_view type;
    std::uint64_t value = 0;
};

// A drag over an element that accepts its payload: it came in, moved over
// it (at a point in window coordinates), or went out (or ended).
enum class DragPhase : std::uint8_t { Enter, Over, Leave };
struct DragOver {
    DragPhase phase = DragPhase::Enter;
    Payload payload;
    Point at;
};

class Window;

// What a custom painter is handed.
struct PaintArgs {
    Rect box;      // laid-out box, window coordinates
    Rect visible;  // the part of it on screen (inside every clip)
    Time now{};    // frame time
    float scale = 1;
    Window* window = nullptr;  // the window painting; none: the requests do nothing

    // Another frame after this one; a frame at `t` at the latest; the next
    // frame built anew.
    void requestFrame() const;
    void requestFrameAt(Time t) const;
    void rebuild() const;
    // The box of a keyed element as laid out for this frame; empty when it
    // was not built.
    Rect boundsOf(Key k) const;
    // What is left of this frame's share for work that can wait for a later
    // frame (see Window::kSpareWork); the whole share without a window.
    Time spare() const;
};

using InputFn = Fn<bool(const Event&, const Rect&)>;
using ObserveFn = Fn<void(const Event&)>;
using ActionFn = Fn<void()>;
using ClickFn = Fn<void(int clicks)>;
using PointFn = Fn<void(Point)>;
using FilesFn = Fn<void(std::span<const std::string>, Point)>;
using DropFn = Fn<void(const Payload&, Point)>;
using DragOverFn = Fn<void(const DragOver&)>;
using PaintFn = Fn<void(Painter&, const PaintArgs&)>;
using AccessFn = Fn<void(AccessNode&)>;
using AccessChildrenFn = Fn<void(AccessChildren&)>;

struct ShortcutEntry {
    Mods mods = 0;
    KeyCode key = 0;
    ActionFn action;
    ShortcutEntry* next = nullptr;
};

// Behaviour that few elements have, allocated when first asked for.
struct Behavior {
    InputFn input;
    ObserveFn observe;
    ClickFn click;
    ActionFn middleClick;
    PointFn contextMenu;
    PointFn pressOutside;
    ActionFn escape;
    FilesFn dropFiles;
    DropFn drop;
    DragOverFn dragOver;
    std::string_view dropTypes;  // accepted payload types, separated by spaces
    Payload dragPayload;
    bool dragSource = false;
    ShortcutEntry* shortcuts = nullptr;
    ShortcutEntry* lastShortcut = nullptr;
    ActionFn focusBind;
    Handle* handle = nullptr;
    bool focusable = false;
    bool tabStop = true;  // Tab and Shift+Tab stop at it when it is focusable
    bool noFocusRing = false;
    bool keepFocus = false;
    bool takeFocus = false;
    bool focusOnOpen = false;
    bool autoFocusSet = false;
    bool autoFocus = false;
    bool textInput = false;
    bool inputMethod = false;
    Rect caret;  // relative to the element's box, for the input method's window
};

struct AccessInfo {
    Role role = Role::None;
    std::string_view label;
    std::string_view value;
    AccessStates states = 0;
    AccessFn fill;
    AccessChildrenFn children;
};

// The band an overlay is drawn in; a higher band lies above every overlay of
// a lower one, whatever the build order.
enum class Layer : std::uint8_t { Base, Panel, Dialog, Popup, Tooltip };

struct OverlayInfo {
    Node* anchorTo = nullptr;  // none: placed at `at` in window coordinates
    Anchor anchorPoint = Anchor::BottomLeft;
    Anchor corner = Anchor::TopLeft;
    Point at;
    Point offset;
    bool flip = true;
    Layer layer = Layer::Panel;
    // While shown, only it and what lies above it take input (see Window).
    bool modal = false;
    // Set when the frame is finished: the band and place it sorts in, raised
    // to those of the overlay it was built in or anchored to.
    Layer band = Layer::Panel;
    std::uint32_t rank = 0;
    std::uint16_t nesting = 0;
};

struct TextInfo {
    std::string_view text;
    Font font;
    Color color;
    int maxLines = 1;
    text::LayoutRef layout;  // set by layout
};

// What stands in copied text for an object character of a painted text: an
// inline code's own text, or nothing for an image.
struct ObjectText {
    std::uint32_t byte = 0;
    std::string_view text;
};

// A text its element's painter draws that pointer selection still reaches:
// the selection is drawn under the painter's output and copied as plain text.
struct PaintedText {
    text::LayoutRef layout;
    Point origin;                         // of the lines, from the element's top left
    std::span<const ObjectText> objects;  // by byte, ascending
};

struct SplitInfo {
    float* bound = nullptr;  // percent of the first pane, or its width in pixels
    bool pixels = false;
    float gap = kUnset;
    float minFirst = kUnset;
    float minSecond = kUnset;
    // Set by layout: the divider, and what dragging it is measured against.
    Rect divider;
    float start = 0;  // where the first pane begins along the axis
    float avail = 0;  // both panes together
    float minA = 0, minB = 0;
};

struct GridInfo {
    Track* columns = nullptr;
    std::uint32_t count = 0;
    float columnGap = 0;
    float rowGap = 0;
};

// One element: a record of fields that modifiers write, in the frame's arena.
struct Node {
    Kind kind = Kind::Box;
    Axis axis = Axis::Vertical;  // of a scroll view or a split
    bool scrollBoth = false;
    bool hasKey = false;
    bool passThrough = false;
    bool clip = false;
    bool clipX = false;
    bool absolute = false;
    bool fillWidth = false;
    bool fillHeight = false;
    bool selectable = false;  // its texts are selected with the pointer as one
    bool rebuildOnResize = false;

    Node* parent = nullptr;
    Node* first = nullptr;
    Node* last = nullptr;
    Node* next = nullptr;
    std::uint32_t childCount = 0;
    std::uint32_t seq = 0;    // creation order in the frame
    std::uint16_t depth = 0;  // set when the frame is finished
    Key key;
    std::uint64_t id = 0;
    Entry* entry = nullptr;

    // Layout.
    float width = kUnset, height = kUnset;
    float minWidth = kUnset, minHeight = kUnset;
    float maxWidth = kUnset, maxHeight = kUnset;
    float basis = kUnset;
    float grow = 0, shrink = 1;
    Insets padding, margin;
    float gap = 0;
    bool wrap = false;       // children break onto further lines
    float lineGap = kUnset;  // between wrapped lines; unset: `gap`
    Justify justify = Justify::Start;
    Align align = Align::Stretch;
    Align alignSelf = Align::Auto;
    float top = kUnset, left = kUnset, right = kUnset, bottom = kUnset;
    Point translate;
    float stickyTop = kUnset, stickyBottom = kUnset, stickyLeft = kUnset, stickyRight = kUnset;
    std::uint16_t row = 0, column = 0, columnSpan = 1;
    bool cellSet = false;
    float contentHeight = kUnset;  // a scroll view's content height given by its builder

    // Look.
    Color background;
    Insets borderWidth;
    Color borderColor[4];  // top, right, bottom, left
    Radii radius;
    Shadow* shadows = nullptr;
    std::uint32_t shadowCount = 0;
    float opacity = 1;
    MaskStop* mask = nullptr;
    std::uint32_t maskCount = 0;
    Cursor cursor = Cursor::Inherit;
    std::string_view tooltip;
    std::uint64_t image = 0;
    Size imageSize;
    PaintFn paint;
    Transition* transition = nullptr;

    Behavior* behavior = nullptr;
    AccessInfo* access = nullptr;
    OverlayInfo* overlay = nullptr;
    TextInfo* text = nullptr;
    PaintedText* painted = nullptr;
    SplitInfo* split = nullptr;
    GridInfo* grid = nullptr;

    // Results of layout, window coordinates.
    bool laidOut = false;
    Rect rect;
    Size content;  // a scroll view's content size
    Point scroll;  // its offset
    float measuredFor[2] = {-1, -1};
    Size measured;
};

// An element under construction: a handle to its record. Copying it copies the
// handle; modifiers write the record and return the handle for chaining.
class El {
public:
    El() = default;
    explicit El(Node* n) : n_(n) {}
    Node* node() const { return n_; }
    explicit operator bool() const { return n_ != nullptr; }

    // Identity and structure.
    El key(Key k);
    El child(El c);
    El children(std::span<const El> cs);
    El handle(Handle& h);

    // Size and flex.
    El padding(float all);
    El padding(float vertical, float horizontal);
    El padding(float top, float right, float bottom, float left);
    El margin(float top, float right, float bottom, float left);
    El marginTop(float v);
    El marginRight(float v);
    El marginBottom(float v);
    El marginLeft(float v);
    El gap(float g);
    // Children that do not fit on the main axis continue on a further line
    // (each line sized by its tallest child, `lineGap` apart; unset: `gap`).
    El wrap(float lineGap = kUnset);
    El width(float w);
    El height(float h);
    El size(float w, float h);
    El minWidth(float w);
    El minHeight(float h);
    El maxWidth(float w);
    El maxHeight(float h);
    El grow(float g = 1);
    El shrink(float s);
    El basis(float b);
    El fillWidth();
    El fillHeight();
    El justify(Justify j);
    El align(Align a);
    El alignSelf(Align a);

    // Placement.
    El absolute();
    El top(float v);
    El left(float v);
    El right(float v);
    El bottom(float v);
    El inset(float all);
    El translate(float x, float y);
    El stickyTop(float v);
    El stickyBottom(float v);
    El stickyLeft(float v);
    El stickyRight(float v);
    El cell(int row, int column, int columnSpan = 1);

    // Grid.
    El columns(std::initializer_list<Track> tracks);
    El columns(std::span<const Track> tracks);
    El columnGap(float g);
    El rowGap(float g);

    // Look.
    El background(Color c);
    El border(float w, Color c);
    El borderTop(float w, Color c);
    El borderRight(float w, Color c);
    El borderBottom(float w, Color c);
    El borderLeft(float w, Color c);
    El radius(float r);
    El radius(float topLeft, float topRight, float bottomRight, float bottomLeft);
    El clip();
    El clipHorizontal();
    El shadow(const Shadow& s);
    El opacity(float o);
    El fadeMask(std::initializer_list<MaskStop> stops);
    El cursor(Cursor c);
    El tooltip(std::string_view text);
    // Changes animate with the theme's duration and easing: the standard
    // transition animates the look; `t` says what else and how it enters
    // and leaves. Keyed elements keep their animation when they move.
    El transition();
    El transition(const Transition& t);

    // Text.
    El font(const Font& f);
    El fontSize(float size);
    El weight(int w);
    El color(Color c);
    El maxLines(int n);
    // Its text, or the texts inside it, can be selected with the pointer
    // (press and drag, double-click for a word) and copied.
    El selectable(bool on = true);
    // The text its painter draws, for pointer selection to reach.
    El paintedText(const PaintedText& t);

    // Accessibility.
    El role(Role r);
    El label(std::string_view text);
    El value(std::string_view text);
    El states(AccessStates s);
    El accessibility(AccessFn fill);
    template <class F>
    El accessibility(F&& fill);
    // Nodes below its own that are no elements, added after its node is filled.
    template <class F>
    El accessChildren(F&& add);

    // Focus.
    El focusable(bool on = true);
    El noFocusRing();
    // Tab and Shift+Tab pass it by (it still takes focus from a press).
    El skipTab();
    El keepFocus();
    El takeFocus(bool now = true);
    El focusOnOpen();
    El autoFocus(bool when);
    template <class T, class U>
    El bindFocus(T& place, U value);
    // The element takes typed text while focused; with `inputMethod` the
    // platform's input method composes for it, its candidate window placed
    // at `caret` (relative to the element's box).
    El textInput(bool inputMethod = true, Rect caret = {});

    // Input.
    El passThrough();
    El onInput(InputFn fn);
    template <class F>
    El onInput(F&& fn);
    El observe(ObserveFn fn);
    template <class F>
    El observe(F&& fn);
    template <class F>
    El onClick(F&& fn);
    template <class F>
    El onMiddleClick(F&& fn);
    template <class F>
    El onContextMenu(F&& fn);
    template <class F>
    El onPressOutside(F&& fn);
    template <class F>
    El onEscape(F&& fn);
    template <class F>
    El onFileDrop(F&& fn);
    template <class F>
    El onDrop(std::string_view types, F&& fn);
    // While a payload its onDrop accepts is dragged: enter, over with the
    // pointer's position, and leave (also when the drag ends, after the drop).
    template <class F>
    El onDragOver(F&& fn);
    El dragSource(std::string_view type, std::uint64_t value);
    template <class F>
    El shortcut(Mods mods, KeyCode key, F&& action);

    // Splits.
    El minPanes(float first, float second);
    El splitGap(float g);

    // Overlays.
    El anchorTo(El target, Anchor point = Anchor::BottomLeft, Anchor corner = Anchor::TopLeft);
    El at(Point windowPos, Anchor corner = Anchor::TopLeft);
    El offset(float dx, float dy);
    El noFlip();
    // The band it is drawn in (default Panel).
    El layer(Layer l);
    // While it is shown, shortcuts of the frame (but global ones), observers,
    // focus requests and Tab outside it and the overlays above it are held
    // back, and the pointer reaches nothing below it.
    El modal();

    // Content-sized scroll content given by the builder.
    El contentHeight(float h);
    // What it builds depends on its own laid-out size (read with
    // `Context::boundsOf` of its key while building): when layout gives it a
    // size other than the one its builder saw, the frame is built once more
    // before it is painted, so a resize never shows a frame built for the old
    // size.
    El rebuildOnResize();

private:
    Behavior& behavior();
    AccessInfo& accessInfo();
    TextInfo& textInfo();
    Arena& arena() const;
    template <class Sig, class F>
    Fn<Sig> fn(F&& f) const {
        return Fn<Sig>::make(arena(), std::forward<F>(f));
    }

    Node* n_ = nullptr;
};

// Element kinds. They build into the frame being built (see Context).
El box();
El row();
El column();
El grid(std::initializer_list<Track> columns);
El text(std::string_view s);
El image(std::uint64_t imageId, Size natural);
El painter(PaintFn paint);
template <class F>
El painter(F&& paint);
El scroll(Axis axis = Axis::Vertical);
El scrollBoth();
// Two panes side by side (Horizontal) or stacked; the first pane takes
// `percent` of the space. Dragging the divider writes the value while the
// next frame is built.
El split(Axis axis, float& percent, El first, El second);
// The same with the first pane's size in pixels.
El splitPixels(Axis axis, float& firstSize, El first, El second);
// Built after the main tree, above it: by band (El::layer), then an overlay
// built inside another or anchored to an element of another above that one,
// then in build order.
El overlay();

// Arena of the frame being built, for callers that keep closures or texts.
Arena& frameArena();

// Template definitions.
template <class F>
El El::accessibility(F&& fill) {
    return accessibility(fn<void(AccessNode&)>(std::forward<F>(fill)));
}
template <class F>
El El::accessChildren(F&& add) {
    accessInfo().children = fn<void(AccessChildren&)>(std::forward<F>(add));
    return *this;
}
template <class F>
El El::onInput(F&& f) {
    return onInput(fn<bool(const Event&, const Rect&)>(std::forward<F>(f)));
}
template <class F>
El El::observe(F&& f) {
    return observe(fn<void(const Event&)>(std::forward<F>(f)));
}
template <class F>
El El::onClick(F&& f) {
    behavior().click = fn<void(int)>(std::forward<F>(f));
    return *this;
}
template <class F>
El El::onMiddleClick(F&& f) {
    behavior().middleClick = fn<void()>(std::forward<F>(f));
    return *this;
}
template <class F>
El El::onContextMenu(F&& f) {
    behavior().contextMenu = fn<void(Point)>(std::forward<F>(f));
    return *this;
}
template <class F>
El El::onPressOutside(F&& f) {
    behavior().pressOutside = fn<void(Point)>(std::forward<F>(f));
    return *this;
}
template <class F>
El El::onEscape(F&& f) {
    behavior().escape = fn<void()>(std::forward<F>(f));
    return *this;
}
template <class F>
El El::onFileDrop(F&& f) {
    behavior().dropFiles = fn<void(std::span<const std::string>, Point)>(std::forward<F>(f));
    return *this;
}
template <class F>
El El::onDragOver(F&& f) {
    behavior().dragOver = fn<void(const DragOver&)>(std::forward<F>(f));
    return *this;
}
template <class F>
El El::onDrop(std::string_view types, F&& f) {
    auto& b = behavior();
    b.dropTypes = arena().copy(types);
    b.drop = fn<void(const Payload&, Point)>(std::forward<F>(f));
    return *this;
}
template <class F>
El El::shortcut(Mods mods, KeyCode key, F&& action) {
    auto& b = behavior();
    auto* s = arena().create<ShortcutEntry>();
    s->mods = mods;
    s->key = key;
    s->action = fn<void()>(std::forward<F>(action));
    if (b.lastShortcut)
        b.lastShortcut->next = s;
    else
        b.shortcuts = s;
    b.lastShortcut = s;
    return *this;
}
template <class T, class U>
El El::bindFocus(T& place, U value) {
    behavior().focusBind = fn<void()>([&place, value] { place = value; });
    return *this;
}
template <class F>
El painter(F&& paint) {
    return painter(PaintFn::make(frameArena(), std::forward<F>(paint)));
}

}  // namespace tolva::platform::ui
