/*
 * Builds the tree of element records for a frame. The kind functions at the end get a Node from
 * Building::make, and the El modifiers write into that node and return the same handle, so calls
 * chain. Rarer data (behaviour, accessibility, text, grid, split, overlay) lives in side records
 * in the frame's arena. Some of these are created by the first modifier that needs them, but split
 * and overlay records come only from their kind functions, and modifiers for them do nothing on
 * other elements. Texts and arrays passed by callers are mostly copied into the arena, while
 * handles and split values are kept by address.
 */
#include "platform/ui/element.h"

#include <algorithm>

#include "platform/ui/building.h"

namespace tolva::platform::ui {

namespace detail {
// Each thread has its own pointer, null at first, so a window set on one thread is not seen from
// another.
thread_local Window* Building::current = nullptr;
}  // namespace detail

using detail::Building;

Arena& frameArena() {
    return Building::arena();
}

Arena& El::arena() const {
    return Building::arena();
}

// Later calls get the same record back, so modifiers add to each other's settings. The same holds
// for accessInfo() and textInfo().
Behavior& El::behavior() {
    if (!n_->behavior) n_->behavior = arena().create<Behavior>();
    return *n_->behavior;
}

AccessInfo& El::accessInfo() {
    if (!n_->access) n_->access = arena().create<AccessInfo>();
    return *n_->access;
}

TextInfo& El::textInfo() {
    if (!n_->text) n_->text = arena().create<TextInfo>();
    return *n_->text;
}

// An empty key clears hasKey, so it also undoes a key given earlier.
El El::key(Key k) {
    n_->key = k;
    n_->hasKey = !k.empty();
    return *this;
}

// Appends to a linked list of siblings through `last`, without walking it: adding A then B leaves
// first = A, A.next = B, last = B and a count of 2. Null elements, the element itself and elements
// that already have a parent are ignored without notice; since a node has only one `next`, a
// second place would break the first list.
El El::child(El c) {
    Node* ch = c.node();
    if (!ch || ch == n_ || ch->parent) return *this;  // an element has one place
    ch->parent = n_;
    if (n_->last)
        n_->last->next = ch;
    else
        n_->first = ch;
    n_->last = ch;
    ++n_->childCount;
    return *this;
}

El El::children(std::span<const El> cs) {
    for (El c : cs)
        child(c);
    return *this;
}

// Only the address is kept, so the handle must stay alive and in place for as long as the record
// is read.
El El::handle(Handle& h) {
    behavior().handle = &h;
    return *this;
}

El El::padding(float all) {
    return padding(all, all, all, all);
}
El El::padding(float v, float h) {
    return padding(v, h, v, h);
}
El El::padding(float t, float r, float b, float l) {
    n_->padding = {t, r, b, l};
    return *this;
}
El El::margin(float t, float r, float b, float l) {
    n_->margin = {t, r, b, l};
    return *this;
}
// Changes one side only. The four-value margin() overwrites all sides, so it has to come before
// the single-side calls.
El El::marginTop(float v) {
    n_->margin.top = v;
    return *this;
}
El El::marginRight(float v) {
    n_->margin.right = v;
    return *this;
}
El El::marginBottom(float v) {
    n_->margin.bottom = v;
    return *this;
}
El El::marginLeft(float v) {
    n_->margin.left = v;
    return *this;
}
El El::gap(float g) {
    n_->gap = g;
    return *this;
}
El El::wrap(float lineGap) {
    n_->wrap = true;
    n_->lineGap = lineGap;
    return *this;
}
El El::width(float w) {
    n_->width = w;
    return *this;
}
El El::height(float h) {
    n_->height = h;
    return *this;
}
El El::size(float w, float h) {
    n_->width = w;
    n_->height = h;
    return *this;
}
El El::minWidth(float w) {
    n_->minWidth = w;
    return *this;
}
El El::minHeight(float h) {
    n_->minHeight = h;
    return *this;
}
El El::maxWidth(float w) {
    n_->maxWidth = w;
    return *this;
}
El El::maxHeight(float h) {
    n_->maxHeight = h;
    return *this;
}
// Negative factors become 0. With 0 as the first argument of std::max, a NaN such as kUnset
// becomes 0 as well.
El El::grow(float g) {
    n_->grow = std::max(0.f, g);
    return *this;
}
El El::shrink(float s) {
    n_->shrink = std::max(0.f, s);
    return *this;
}
El El::basis(float b) {
    n_->basis = b;
    return *this;
}
El El::fillWidth() {
    n_->fillWidth = true;
    return *this;
}
El El::fillHeight() {
    n_->fillHeight = true;
    return *this;
}
El El::justify(Justify j) {
    n_->justify = j;
    return *this;
}
El El::align(Align a) {
    // Auto means "take the parent's" and makes sense only in alignSelf; for a container it becomes
    // the default, Stretch.
    n_->align = a == Align::Auto ? Align::Stretch : a;
    return *this;
}
El El::alignSelf(Align a) {
    n_->alignSelf = a;
    return *this;
}

El El::absolute() {
    n_->absolute = true;
    return *this;
}
// Giving any edge also makes the element absolute, so a separate absolute() is needed only when no
// edge is set. The sticky modifiers leave that flag alone.
El El::top(float v) {
    n_->absolute = true;
    n_->top = v;
    return *this;
}
El El::left(float v) {
    n_->absolute = true;
    n_->left = v;
    return *this;
}
El El::right(float v) {
    n_->absolute = true;
    n_->right = v;
    return *this;
}
El El::bottom(float v) {
    n_->absolute = true;
    n_->bottom = v;
    return *this;
}
El El::inset(float all) {
    return top(all).right(all).bottom(all).left(all);
}
El El::translate(float x, float y) {
    n_->translate = {x, y};
    return *this;
}
El El::stickyTop(float v) {
    n_->stickyTop = v;
    return *this;
}
El El::stickyBottom(float v) {
    n_->stickyBottom = v;
    return *this;
}
El El::stickyLeft(float v) {
    n_->stickyLeft = v;
    return *this;
}
El El::stickyRight(float v) {
    n_->stickyRight = v;
    return *this;
}
// The fields hold 16 bits, so values are clamped before the cast: a row of 65536 would otherwise
// wrap to 0. A span below 1 becomes 1. cellSet tells an explicit cell 0, 0 from the defaults,
// which are the same numbers.
El El::cell(int row, int column, int columnSpan) {
    n_->row = std::uint16_t(std::clamp(row, 0, 0xFFFF));
    n_->column = std::uint16_t(std::clamp(column, 0, 0xFFFF));
    n_->columnSpan = std::uint16_t(std::clamp(columnSpan, 1, 0xFFFF));
    n_->cellSet = true;
    return *this;
}

El El::columns(std::initializer_list<Track> tracks) {
    return columns(std::span<const Track>(tracks.begin(), tracks.size()));
}
// The tracks are copied because an initializer list's storage ends with the caller's expression. A
// second call replaces the columns but keeps the gaps, as the grid record is reused.
El El::columns(std::span<const Track> tracks) {
    if (!n_->grid) n_->grid = arena().create<GridInfo>();
    n_->grid->columns = arena().array<Track>(tracks.size());
    std::copy(tracks.begin(), tracks.end(), n_->grid->columns);
    n_->grid->count = std::uint32_t(tracks.size());
    return *this;
}
// Takes effect only once a grid record exists, so columns() or grid() must come first; the same
// goes for rowGap().
El El::columnGap(float g) {
    if (n_->grid) n_->grid->columnGap = g;
    return *this;
}
El El::rowGap(float g) {
    if (n_->grid) n_->grid->rowGap = g;
    return *this;
}

El El::background(Color c) {
    n_->background = c;
    return *this;
}
// Sets all four sides, so a single-side border must be called after it to survive. The colour
// indexes used below are 0 top, 1 right, 2 bottom and 3 left.
El El::border(float w, Color c) {
    n_->borderWidth = {w, w, w, w};
    for (auto& bc : n_->borderColor)
        bc = c;
    return *this;
}
El El::borderTop(float w, Color c) {
    n_->borderWidth.top = w;
    n_->borderColor[0] = c;
    return *this;
}
El El::borderRight(float w, Color c) {
    n_->borderWidth.right = w;
    n_->borderColor[1] = c;
    return *this;
}
El El::borderBottom(float w, Color c) {
    n_->borderWidth.bottom = w;
    n_->borderColor[2] = c;
    return *this;
}
El El::borderLeft(float w, Color c) {
    n_->borderWidth.left = w;
    n_->borderColor[3] = c;
    return *this;
}
El El::radius(float r) {
    n_->radius = {r, r, r, r};
    return *this;
}
El El::radius(float tl, float tr, float br, float bl) {
    n_->radius = {tl, tr, br, bl};
    return *this;
}
El El::rebuildOnResize() {
    n_->rebuildOnResize = true;
    return *this;
}
El El::clip() {
    n_->clip = true;
    return *this;
}
El El::clipHorizontal() {
    n_->clip = true;
    n_->clipX = true;
    return *this;
}
// Adds to the earlier shadows, in call order, by copying them into an array one longer: the third
// call allocates 3, copies 2 and writes index 2. The old array is simply left in the arena.
El El::shadow(const Shadow& s) {
    auto* arr = arena().array<Shadow>(n_->shadowCount + 1);
    std::copy(n_->shadows, n_->shadows + n_->shadowCount, arr);
    arr[n_->shadowCount++] = s;
    n_->shadows = arr;
    return *this;
}
El El::opacity(float o) {
    n_->opacity = std::clamp(o, 0.f, 1.f);
    return *this;
}
// Replaces any earlier mask, unlike shadow(), which adds.
El El::fadeMask(std::initializer_list<MaskStop> stops) {
    n_->mask = arena().array<MaskStop>(stops.size());
    std::copy(stops.begin(), stops.end(), n_->mask);
    n_->maskCount = std::uint32_t(stops.size());
    return *this;
}
El El::cursor(Cursor c) {
    n_->cursor = c;
    return *this;
}
El El::tooltip(std::string_view t) {
    n_->tooltip = arena().copy(t);
    return *this;
}

El El::transition() {
    return transition(Transition{});
}
El El::transition(const Transition& t) {
    n_->transition = arena().create<Transition>(t);
    return *this;
}

// Replaces the whole font, so fontSize() and weight() must follow it or their values are lost. The
// family is a view, so its characters are copied into the arena.
El El::font(const Font& f) {
    auto& t = textInfo();
    t.font = f;
    t.font.family = arena().copy(f.family);
    return *this;
}
El El::fontSize(float size) {
    textInfo().font.size = size;
    return *this;
}
El El::weight(int w) {
    textInfo().font.weight = w;
    return *this;
}
El El::color(Color c) {
    textInfo().color = c;
    return *this;
}
El El::maxLines(int n) {
    textInfo().maxLines = std::max(0, n);
    return *this;
}
El El::selectable(bool on) {
    n_->selectable = on;
    return *this;
}

// Copies the struct only. The array behind `objects` and the texts it views are not copied, so
// they must outlive the uses of this record.
El El::paintedText(const PaintedText& t) {
    n_->painted = arena().create<PaintedText>(t);
    return *this;
}

El El::role(Role r) {
    accessInfo().role = r;
    return *this;
}
El El::label(std::string_view t) {
    accessInfo().label = arena().copy(t);
    return *this;
}
El El::value(std::string_view t) {
    accessInfo().value = arena().copy(t);
    return *this;
}
El El::states(AccessStates s) {
    accessInfo().states = s;
    return *this;
}
El El::accessibility(AccessFn fill) {
    accessInfo().fill = fill;
    return *this;
}

El El::focusable(bool on) {
    behavior().focusable = on;
    return *this;
}
El El::noFocusRing() {
    behavior().noFocusRing = true;
    return *this;
}
El El::skipTab() {
    behavior().tabStop = false;
    return *this;
}
El El::keepFocus() {
    behavior().keepFocus = true;
    return *this;
}
// False changes nothing, so it does not cancel an earlier takeFocus().
El El::takeFocus(bool now) {
    if (now) behavior().takeFocus = true;
    return *this;
}
El El::focusOnOpen() {
    behavior().focusOnOpen = true;
    return *this;
}
El El::autoFocus(bool when) {
    auto& b = behavior();
    // Keeps an explicit false apart from autoFocus() never having been called.
    b.autoFocusSet = true;
    b.autoFocus = when;
    return *this;
}
El El::textInput(bool inputMethod, Rect caret) {
    auto& b = behavior();
    b.textInput = true;
    b.inputMethod = inputMethod;
    b.caret = caret;
    return *this;
}

El El::passThrough() {
    n_->passThrough = true;
    return *this;
}
El El::onInput(InputFn f) {
    behavior().input = f;
    return *this;
}
El El::observe(ObserveFn f) {
    behavior().observe = f;
    return *this;
}
El El::dragSource(std::string_view type, std::uint64_t value) {
    auto& b = behavior();
    b.dragSource = true;
    b.dragPayload = {arena().copy(type), value};
    return *this;
}

El El::minPanes(float first, float second) {
    if (n_->split) {
        n_->split->minFirst = first;
        n_->split->minSecond = second;
    }
    return *this;
}
El El::splitGap(float g) {
    if (n_->split) n_->split->gap = g;
    return *this;
}

// The last of anchorTo() and at() wins, since at() clears the target. A null target leaves the
// overlay placed at its `at` point.
El El::anchorTo(El target, Anchor point, Anchor corner) {
    if (n_->overlay) {
        n_->overlay->anchorTo = target.node();
        n_->overlay->anchorPoint = point;
        n_->overlay->corner = corner;
    }
    return *this;
}
El El::at(Point p, Anchor corner) {
    if (n_->overlay) {
        n_->overlay->anchorTo = nullptr;
        n_->overlay->at = p;
        n_->overlay->corner = corner;
    }
    return *this;
}
El El::offset(float dx, float dy) {
    if (n_->overlay) n_->overlay->offset = {dx, dy};
    return *this;
}
El El::noFlip() {
    if (n_->overlay) n_->overlay->flip = false;
    return *this;
}
El El::layer(Layer l) {
    if (n_->overlay) n_->overlay->layer = l;
    return *this;
}
El El::modal() {
    if (n_->overlay) n_->overlay->modal = true;
    return *this;
}
// Written to the node itself, so unlike the overlay modifiers above it needs no side record.
El El::contentHeight(float h) {
    n_->contentHeight = h;
    return *this;
}

El box() {
    return El(Building::make(Kind::Box));
}
El row() {
    Node* n = Building::make(Kind::Row);
    return El(n);
}
El column() {
    return El(Building::make(Kind::Column));
}
El grid(std::initializer_list<Track> cols) {
    return El(Building::make(Kind::Grid)).columns(cols);
}
// Creates the text record at once; later font or colour modifiers find it through textInfo() and
// leave the text in place. The characters are copied, so `s` may be a temporary.
El text(std::string_view s) {
    Node* n = Building::make(Kind::Text);
    n->text = Building::arena().create<TextInfo>();
    n->text->text = Building::arena().copy(s);
    return El(n);
}
El image(std::uint64_t imageId, Size natural) {
    Node* n = Building::make(Kind::Image);
    n->image = imageId;
    n->imageSize = natural;
    return El(n);
}
El painter(PaintFn paint) {
    Node* n = Building::make(Kind::Painter);
    n->paint = paint;
    return El(n);
}
El scroll(Axis axis) {
    Node* n = Building::make(Kind::Scroll);
    n->axis = axis;
    n->clip = true;
    return El(n);
}
El scrollBoth() {
    Node* n = Building::make(Kind::Scroll);
    n->scrollBoth = true;
    n->clip = true;
    return El(n);
}

namespace {

// Keeps the address of `bound`, so the caller's float must outlive the uses of the record. The
// panes are added in order, which makes `first` the first child; child() drops a pane that is null
// or already placed, leaving the split with fewer than two.
El makeSplit(Axis axis, float& bound, bool pixels, El first, El second) {
    Node* n = Building::make(Kind::Split);
    n->split = Building::arena().create<SplitInfo>();
    n->split->bound = &bound;
    n->split->pixels = pixels;
    // A split lays its panes out along its axis.
    n->axis = axis;
    return El(n).child(first).child(second);
}

}  // namespace

// The flag decides how the bound is read: 40 is 40 percent here and 40 pixels in splitPixels().
El split(Axis axis, float& percent, El first, El second) {
    return makeSplit(axis, percent, false, first, second);
}
El splitPixels(Axis axis, float& firstSize, El first, El second) {
    return makeSplit(axis, firstSize, true, first, second);
}

El overlay() {
    Node* n = Building::make(Kind::Overlay);
    // This record is what lets anchorTo(), at(), offset(), noFlip(), layer() and modal() take
    // effect.
    n->overlay = Building::arena().create<OverlayInfo>();
    return El(n);
}

}  // namespace tolva::platform::ui
