/*
 * Runs one window's frame: calls the builder for a tree of nodes, gives the nodes ids, places
 * overlays, settles focus, lays out, starts motions and paints. Nodes live in an arena that each
 * build resets, while scroll offsets, bounds, motions and the like persist in entries found by id;
 * an entry belongs to the current tree when its builtFrame equals frameNo_, which counts builds
 * rather than painted frames. The steps depend on their order: ids before overlay order, that
 * before the modal overlay and focus, and dropping unseen entries after the last build pass.
 * Context reads and writes the same state on the builder's behalf.
 */
#include "platform/ui/window.h"

#include <algorithm>

#include "platform/ui/building.h"
#include "platform/ui/layout.h"
#include "platform/ui/paint.h"

namespace tolva::platform::ui {

namespace {

// Elements nested deeper than this are dropped, so that no pass over the
// tree recurses without bound however deep a builder nests its input.
constexpr std::uint16_t kMaxDepth = 200;

const std::uint64_t kRootId = Key("tolva.ui.root").hash();

using Steady = std::chrono::steady_clock;

std::chrono::microseconds elapsedBetween(Steady::time_point from, Steady::time_point to) {
    return std::chrono::duration_cast<std::chrono::microseconds>(to - from);
}

std::chrono::microseconds elapsedSince(Steady::time_point from) {
    return elapsedBetween(from, Steady::now());
}

// Whether the tooltip of the element at `hit` (its own or its nearest
// ancestor's within its overlay) is `tip`.
bool tipOver(const Node* hit, std::string_view tip) {
    // An overlay's own tooltip still counts, but the search ends there: the element that hosts the
    // overlay does not lend it a tooltip.
    for (const Node* n = hit; n; n = n->parent) {
        if (!n->tooltip.empty()) return n->tooltip == tip;
        if (n->kind == Kind::Overlay) break;
    }
    return false;
}

// Nodes outside these cases get an id but no entry, so nothing about them survives the next build.
bool needsEntry(const Node* n) {
    return n->hasKey || n->kind == Kind::Scroll || n->kind == Kind::Split || n->behavior ||
           n->transition || n->selectable || n->rebuildOnResize;
}

}  // namespace

Window::Window(Builder build, const Clock& clock, text::TextSystem& text)
    : builder_(std::move(build)),
      clock_(clock),
      text_(text),
      ctx_(*this),
      painter_(list_, 1, Time{}) {}

Window::~Window() = default;

void Window::setTheme(Theme t) {
    theme_ = std::move(t);
    wantBuild_ = true;
}

void Window::setLocale(std::string locale) {
    if (locale == locale_) return;
    locale_ = std::move(locale);
    wantBuild_ = true;
}

// seq records creation order, which later breaks ties between overlays. Overlays are also listed
// here because walk passes over them and finish places them from this list.
Node* Window::newNode(Kind k) {
    Node* n = arena_.create<Node>();
    n->kind = k;
    n->seq = seq_++;
    if (k == Kind::Overlay) created_.push_back(n);
    return n;
}

// An entry can outlive its node, for instance while an exit motion runs, so one not built in the
// current pass counts as absent. Callers may therefore use the entry's node without checking that
// it belongs to this tree.
Entry* Window::entryFor(std::uint64_t id) const {
    if (!id) return nullptr;
    auto it = entries_.find(id);
    if (it == entries_.end() || it->second.builtFrame != frameNo_) return nullptr;
    return const_cast<Entry*>(&it->second);
}

Node* Window::find(Key k) const {
    Entry* e = entryFor(k.hash());
    return e ? e->node : nullptr;
}

Node* Window::focusedNode() const {
    Entry* e = entryFor(focused_);
    return e ? e->node : nullptr;
}

Rect Window::boundsOf(Key k) const {
    Entry* e = entryFor(k.hash());
    return e ? e->rect : Rect{};
}

// The earliest wish wins; a later one is dropped, so whoever still needs it asks again in the
// build that the earlier one causes.
void Window::requestFrameAt(Time t) {
    if (!wakeAt_ || t < *wakeAt_) wakeAt_ = t;
}

Time Window::spare() const {
    return std::max(spareUntil_ - Clock::system().now(), Time::zero());
}

// Builds only when something asked for it, the size or scale changed, or there is no tree yet;
// otherwise the last tree is painted again. A wake-up that has come due counts as a request to
// build, not just to paint.
void Window::frame(Size size, float scale) {
    now_ = clock_.now();
    spareUntil_ = Clock::system().now() + kSpareWork;
    bool resized = !(size == size_) || scale != scale_;
    size_ = size;
    scale_ = scale;
    // Cleared before building and painting, so that a request made during either is kept for the
    // next frame.
    wantFrame_ = false;
    if (wakeAt_ && *wakeAt_ <= now_) {
        wakeAt_.reset();
        wantBuild_ = true;
    }
    if (invalidation_->takeRebuild()) wantBuild_ = true;
    // This frame paints in any case, which answers a pending repaint.
    invalidation_->takeRepaint();
    if (wantBuild_ || resized || !root_) refresh();
    auto painting = Steady::now();
    paint();
    pending_.paint = elapsedSince(painting);
    times_ = pending_;
    pending_ = {};
    // Cleared last, because animate and dropUnseen read it during the frame.
    instant_ = false;
}

// Brings the tree up to date without painting it. A pass is build, finish and layout; at most two
// are run, and only then are motions retargeted and unseen entries dropped, so an element that
// only the first pass left out keeps its state.
void Window::refresh() {
    invalidation_->takeRebuild();
    auto pass = [this] {
        auto start = Steady::now();
        build();
        finish();
        auto built = Steady::now();
        layoutAll();
        // A modal overlay that opened under a resting pointer (a key opened
        // it) covers the element whose tooltip was built: the tooltip goes,
        // and the frame is built again without it before it is shown.
        if (modal_ && !tip_.empty() && !tipOver(hitTest(pointerPos_), tip_)) {
            tip_.clear();
            tipShown_ = false;
            hoverChain_.clear();
            wantBuild_ = true;
        }
        revealRequested();
        pending_.build += elapsedBetween(start, built);
        pending_.layout += elapsedSince(built);
    };
    pass();
    // build clears wantBuild_ before calling the builder, so finding it set here means that
    // something in the pass just run asked for another.
    if (wantBuild_ || sizesChangedUnderBuilders()) {
        // Once: a builder that asked to be built again (it acted on the model:
        // a pick that closed the tab whose editor it had built) or that keeps
        // changing its own size shows its second try.
        repeating_ = true;
        // Context::pointer reports a release when releasedAfter + 1 equals the build number. With
        // a release after build 7, the first pass is 8; moving the mark to 8 lets the repeat,
        // build 9, see the release too.
        for (auto& [id, e] : entries_)
            if (e.releasedAfter + 1 == frameNo_) ++e.releasedAfter;
        pass();
        repeating_ = false;
    }
    animate();
    dropUnseen();
    accessBuilt_ = false;
    ++layouts_;
}

// builtFor is the size from the layout before the build. An element new to the tree had 0 by 0, so
// if it is laid out at 300 by 200 the sizes differ and the pass is repeated.
bool Window::sizesChangedUnderBuilders() const {
    return std::any_of(resizeNodes_.begin(), resizeNodes_.end(), [](const Node* n) {
        return n->entry && !(n->entry->rect.size() == n->entry->builtFor);
    });
}

void Window::build() {
    // This ends the life of the previous tree's nodes, so the lists and pointers into it are
    // emptied before the builder runs.
    arena_.reset();
    root_ = nullptr;
    overlays_.clear();
    created_.clear();
    entryNodes_.clear();
    behaviorNodes_.clear();
    resizeNodes_.clear();
    seq_ = 0;
    shortcuts_.clear();
    aheadCount_ = 0;
    press_.node = nullptr;
    hovered_ = nullptr;
    // From here on the entries all count as not built, until adopt stamps them one by one with the
    // new number.
    ++frameNo_;
    wantBuild_ = false;

    // The previous value is put back at the end, so a build started inside another window's build
    // leaves that one current again.
    Window* outer = detail::Building::current;
    detail::Building::current = this;
    El r = builder_(ctx_);
    altTapped_ = false;
    // A builder that returns no element gets an empty box, so the later steps can rely on a root.
    root_ = r.node() ? r.node() : newNode(Kind::Box);
    root_->parent = nullptr;
    buildTooltip();
    detail::Building::current = outer;
}

// The tooltip of the element the pointer rests on, above everything, once
// the pointer has rested there for the theme's delay.
void Window::buildTooltip() {
    if (tip_.empty() || !pointerIn_ || press_.id) return;
    Time due = restAt_ + std::chrono::milliseconds(theme_.tooltipDelayMs);
    // With the pointer at rest since 1000 ms and a delay of 500, a build at 1200 only sets the
    // wake-up to 1500, and the frame then builds the tooltip. Once shown, it no longer waits for
    // the delay.
    if (now_ < due && !tipShown_) {
        if (!wakeAt_ || due < *wakeAt_) wakeAt_ = due;
        return;
    }
    tipShown_ = true;
    El label = text(tip_).color(theme_.tooltipText).maxLines(4).passThrough();
    // The result needs no parent: overlays are collected as they are created, and finish hangs one
    // without a parent on the root.
    overlay()
        .key("tolva.ui.tooltip")
        .layer(Layer::Tooltip)
        .at(pointerPos_ + Point{0, 20})
        .maxWidth(320)
        .padding(theme_.spacing, theme_.spacing * 2)
        .radius(theme_.radius)
        .background(theme_.tooltipBackground)
        .passThrough()
        .role(Role::Tooltip)
        .label(tip_)
        .child(label);
}

// Gives a node its id and ties it to the entry kept under that id. The parent must have been
// adopted first, since its id goes into those of unkeyed children and of repeated keys.
void Window::adopt(Node* n, Node* parent, std::uint32_t index) {
    std::uint64_t parentId = parent ? parent->id : 0;
    std::uint64_t id;
    if (n->hasKey) {
        id = n->key.hash();
        // The first node with a key in this pass takes the key's own id; a later one gets an id
        // mixed with its parent's, so lookups by key find the first.
        auto it = entries_.find(id);
        if (it != entries_.end() && it->second.builtFrame == frameNo_)
            id = detail::duplicateId(id, parentId);
    } else {
        // An unkeyed node is known by its place: if a sibling is inserted before it, its id
        // changes and it loses the state kept under the old one.
        id = parent ? detail::childId(parentId, index) : kRootId;
    }
    n->id = id;
    if (needsEntry(n)) {
        auto [it, inserted] = entries_.try_emplace(id);
        Entry& e = it->second;
        // When the id is already taken in this pass, the first node keeps the entry and this one
        // is left without, which is why later steps check for a null entry.
        if (inserted || e.builtFrame != frameNo_) {
            // Built again while leaving: it comes back as new.
            bool back = e.motion && e.motion->exiting;
            if (back) {
                e.motion = nullptr;
                std::erase(exiting_, id);
            }
            // New in the pass this one repeats: still new to the frame.
            bool again = repeating_ && e.builtFrame + 1 == frameNo_ && e.fresh;
            // With an element first built in pass 8 and repeated in pass 9, its entry already
            // exists, but 8 + 1 equals 9 and it was fresh, so focusOnOpen and entrance motions
            // still treat it as new.
            e.fresh = inserted || back || again;
            e.builtFrame = frameNo_;
            e.node = n;
            n->entry = &e;
            entryNodes_.push_back(n);
            // The fresh node starts from the kept offset; recordLayout stores it back after
            // layout.
            if (n->kind == Kind::Scroll) n->scroll = e.scroll;
            if (n->kind == Kind::Split && isSet(e.pendingSplit) && n->split->bound) {
                *n->split->bound = e.pendingSplit;
                e.pendingSplit = kUnset;
            }
        }
    }
    if (n->behavior) behaviorNodes_.push_back(n);
    if (n->rebuildOnResize && n->entry && n->entry->node == n) {
        // Layout has not run yet in this pass, so the rect is still the one the builder could see.
        n->entry->builtFor = n->entry->rect.size();
        resizeNodes_.push_back(n);
    }
}

// Adopts everything below top, which must itself have an id and a depth already. An explicit stack
// replaces recursion, and a node at depth kMaxDepth stays but loses its children.
void Window::walk(Node* top) {
    stack_.clear();
    stack_.push_back(top);
    while (!stack_.empty()) {
        Node* n = stack_.back();
        stack_.pop_back();
        if (n->depth >= kMaxDepth) {
            n->first = n->last = nullptr;
            n->childCount = 0;
            continue;
        }
        std::uint32_t index = 0;
        std::size_t mark = stack_.size();
        for (Node* c = n->first; c; c = c->next, ++index) {
            // A skipped overlay still uses up an index: in box, overlay, box the boxes get 0 and
            // 2, so an overlay that comes and goes changes the ids of unkeyed siblings after it.
            if (c->kind == Kind::Overlay) continue;  // placed with the overlays
            c->depth = std::uint16_t(n->depth + 1);
            adopt(c, n, index);
            stack_.push_back(c);
        }
        // Visit children in order: ids do not depend on it, focus requests do.
        std::reverse(stack_.begin() + std::ptrdiff_t(mark), stack_.end());
    }
}

// Links the built nodes into one identified tree, first the root's and then each overlay's, and
// settles order, modality and focus on it.
void Window::finish() {
    root_->depth = 0;
    adopt(root_, nullptr, 0);
    walk(root_);

    // Overlays in build order; one nested in another may come first, so
    // repeat until nothing more can be placed.
    std::uint32_t ordinal = 0;
    bool progress = true;
    std::vector<Node*>& pending = pendingOverlays_;
    pending.assign(created_.begin(), created_.end());
    while (progress && !pending.empty()) {
        progress = false;
        for (auto it = pending.begin(); it != pending.end();) {
            Node* o = *it;
            Node* parent = o->parent;
            // A parent with id 0 has not been reached by any walk yet. Walking another overlay may
            // reach it, so this one waits for the next round; a round that places nothing ends the
            // loop.
            if (parent && parent->id == 0) {
                ++it;
                continue;
            }
            if (!parent) o->parent = root_;
            o->depth = std::uint16_t(std::min<int>(o->parent->depth + 1, kMaxDepth));
            // The large offset keeps overlay ordinals apart from the child indexes used by walk,
            // so an unkeyed overlay and an unkeyed child of the same parent are numbered
            // differently.
            adopt(o, o->parent, 0x40000000u + ordinal++);
            walk(o);
            overlays_.push_back(o);
            it = pending.erase(it);
            progress = true;
        }
    }
    // Overlays inside elements that were never attached are not shown.
    orderOverlays();
    // Needs the sorted overlays, and resolveFocus in turn needs modal_ and the final ranks for
    // inScope.
    findModal();
    resolveFocus();
}

// An overlay built inside another or anchored to an element of another lies
// above that one, and in a band at least as high: a popup of a dialog's
// select opens above the dialog however the builder ordered the calls.
void Window::orderOverlays() {
    // The host is the overlay that contains this one, or failing that the one that contains its
    // anchor. A host that was never placed, or the overlay itself, does not count.
    auto hostOf = [&](const Node* o) -> Node* {
        Node* h = o->parent && o->parent != root_ ? overlayOf(o->parent) : nullptr;
        if (!h && o->overlay->anchorTo) h = overlayOf(o->overlay->anchorTo);
        return h && h != o && h->id != 0 ? h : nullptr;
    };
    constexpr std::uint16_t kUnresolved = 0xFFFF;
    for (Node* o : overlays_)
        o->overlay->nesting = kUnresolved;
    std::vector<Node*>& chain = stack_;
    for (Node* o : overlays_) {
        // The hosts not yet resolved, innermost first; bounded, so a cycle of
        // anchors ends.
        chain.clear();
        for (Node* h = o;
             h && h->overlay->nesting == kUnresolved && chain.size() <= overlays_.size();
             h = hostOf(h))
            chain.push_back(h);
        // Outermost host first, so each overlay finds its host's band, rank and nesting settled.
        // For example, a popup with seq 5 whose host has seq 9 in the same band gets rank 9 and
        // nesting 1, and sorts just after the host with rank 9 and nesting 0.
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            OverlayInfo& oi = *(*it)->overlay;
            oi.band = oi.layer;
            oi.rank = (*it)->seq;
            oi.nesting = 0;
            Node* h = hostOf(*it);
            if (h && h->overlay->nesting != kUnresolved) {
                const OverlayInfo& hi = *h->overlay;
                oi.band = std::max(oi.band, hi.band);
                if (oi.band == hi.band) {
                    oi.rank = std::max(oi.rank, hi.rank);
                    // Kept below kUnresolved, so a very deep nesting is not mistaken for one still
                    // to be resolved.
                    oi.nesting = std::uint16_t(std::min(hi.nesting + 1, int(kUnresolved) - 1));
                }
            }
        }
    }
    std::sort(overlays_.begin(), overlays_.end(), [](const Node* a, const Node* b) {
        const OverlayInfo &x = *a->overlay, &y = *b->overlay;
        if (x.band != y.band) return x.band < y.band;
        if (x.rank != y.rank) return x.rank < y.rank;
        if (x.nesting != y.nesting) return x.nesting < y.nesting;
        return a->seq < b->seq;
    });
    // From here on the rank is the place in the order.
    for (std::size_t i = 0; i < overlays_.size(); ++i)
        overlays_[i]->overlay->rank = std::uint32_t(i);
}

void Window::findModal() {
    modal_ = nullptr;
    for (auto it = overlays_.rbegin(); it != overlays_.rend() && !modal_; ++it)
        if ((*it)->overlay->modal) modal_ = *it;
}

// Content outside overlays is out of scope while a modal overlay shows. Ranks must be final;
// dropping overlays after the sort leaves gaps but keeps their order.
bool Window::inScope(const Node* n) const {
    if (!modal_) return true;
    const Node* o = overlayOf(const_cast<Node*>(n));
    return o && o->overlay->rank >= modal_->overlay->rank;
}

// Chooses one request among the behaviors in scope: 3 for a handle or takeFocus, 2 for focusOnOpen
// on a new element, 1 for autoFocus. The highest wins, and among equals the last in walk order,
// since ask accepts a tie.
void Window::resolveFocus() {
    if (!focusedNode()) focused_ = 0;
    std::uint64_t request = 0;
    // The second pass keeps what the first chose when it is still there
    // (a box's default button, focused once): only a request taken anew
    // moves the focus, not an element still opening or a place.
    int rank = repeating_ && focused_ != 0 ? 3 : 0;
    bool selectAll = false;
    for (Node* n : behaviorNodes_) {
        Behavior& b = *n->behavior;
        Entry* e = n->entry;
        if (!e) continue;
        if (!inScope(n)) {
            // Held back behind a modal overlay; asked again once it closes.
            if (b.handle) b.handle->wantFocus_ = false;
            // autoFocusPrev is left as it was, so an autoFocus that turned on behind the overlay
            // still counts as new once the overlay closes.
            continue;
        }
        auto ask = [&](int r, bool all) {
            if (r >= rank) {
                rank = r;
                request = n->id;
                selectAll = all;
            }
        };
        if (b.handle && b.handle->wantFocus_) {
            ask(3, b.handle->selectAll_);
            b.handle->wantFocus_ = false;
        }
        if (b.takeFocus) ask(3, false);
        if (b.focusOnOpen && e->fresh) ask(2, false);
        if (b.autoFocusSet) {
            // Asks when the flag turns on, not while it stays on, so the user can move away; with
            // nothing focused it asks again.
            if (b.autoFocus && (!e->autoFocusPrev || focused_ == 0)) ask(1, false);
            e->autoFocusPrev = b.autoFocus;
        }
    }
    if (request) {
        focused_ = request;
        // The mark waits in the entry until Context::takeSelectAll takes it.
        if (selectAll) entries_[request].selectAll = true;
    }
    if (Node* f = focusedNode(); f && !inScope(f)) {
        // A modal overlay opened: the focus moves into it.
        tabStops_.clear();
        tabAt_ = -1;
        collectTabStops(modal_);
        // A modal overlay without tab stops leaves nothing focused, rather than an element behind
        // it.
        focused_ = tabStops_.empty() ? 0 : tabStops_.front()->id;
    }
    updateFocusChain();
    // A first pass its builder asked to redo shows a model the builder has
    // changed since (a pick opened a tab): its focus writes nothing back.
    if (wantBuild_ && !repeating_) return;
    // Bindings write their place outermost first, so the innermost wins.
    for (auto it = focusChain_.rbegin(); it != focusChain_.rend(); ++it) {
        Entry* e = entryFor(*it);
        if (e && e->node->behavior && e->node->behavior->focusBind) e->node->behavior->focusBind();
    }
}

// Innermost first, ending at the root. An overlay's parent is part of the chain, so focus in a
// popup counts as focus within the element that hosts it.
void Window::updateFocusChain() {
    focusChain_.clear();
    for (Node* n = focusedNode(); n; n = n->parent)
        focusChain_.push_back(n->id);
}

void Window::layoutAll() {
    detail::LayoutEnv env{text_, theme_, arena_, shapeStyle_};
    detail::place(root_, {0, 0, size_.w, size_.h}, env);
    // Overlays that cannot be placed are dropped only now, and one of them may have been the modal
    // one, so it is looked up again.
    std::erase_if(overlays_, [&](Node* o) { return !detail::placeOverlay(o, size_, env); });
    findModal();
    recordLayout();
}

// Copies the results of layout into entries and handles, which outlive the nodes; the next build
// reads them as the last known bounds.
void Window::recordLayout() {
    for (Node* n : entryNodes_) {
        Entry& e = *n->entry;
        e.rect = n->laidOut ? n->rect : Rect{};
        if (n->kind == Kind::Scroll) {
            e.scroll = n->scroll;
            e.content = n->content;
            Insets f{n->padding.top + n->borderWidth.top, n->padding.right + n->borderWidth.right,
                     n->padding.bottom + n->borderWidth.bottom,
                     n->padding.left + n->borderWidth.left};
            // A box 100 wide with padding 8 and border 1 on each side has a viewport 82 wide; one
            // narrower than its padding and borders gets 0, not a negative size.
            e.viewport = {std::max(0.f, n->rect.w - f.horizontal()),
                          std::max(0.f, n->rect.h - f.vertical())};
        }
    }
    for (Node* n : behaviorNodes_) {
        Handle* h = n->behavior->handle;
        if (!h) continue;
        h->bounds_ = n->laidOut ? n->rect : Rect{};
        h->focused_ = n->id == focused_;
        h->focusWithin_ =
            std::find(focusChain_.begin(), focusChain_.end(), n->id) != focusChain_.end();
    }
}

// Works on finished bounds, from the innermost scroll container outwards, and lays out once more
// if any offset changed. A request for an element that was not laid out is dropped.
void Window::revealRequested() {
    bool moved = false;
    for (Node* n : behaviorNodes_) {
        Handle* h = n->behavior->handle;
        if (!h || !h->wantReveal_) continue;
        h->wantReveal_ = false;
        if (!n->laidOut) continue;
        Rect r = n->rect;
        for (Node* s = n->parent; s; s = s->parent) {
            if (s->kind != Kind::Scroll || !s->entry) continue;
            Rect vp{s->rect.x + s->padding.left + s->borderWidth.left,
                    s->rect.y + s->padding.top + s->borderWidth.top, s->entry->viewport.w,
                    s->entry->viewport.h};
            Point d;
            // Returns how far to scroll. In a view from 0 to 100, an element from 120 to 180 gives
            // 80, which brings its end to the edge; one from 50 to 300 does not fit and gives 50,
            // which shows its start.
            auto nearest = [](float lo, float hi, float vlo, float vhi) {
                if (lo < vlo) return lo - vlo;
                if (hi > vhi) return std::min(hi - vhi, lo - vlo);
                return 0.f;
            };
            bool h2 = s->scrollBoth || s->axis == Axis::Horizontal;
            bool v2 = s->scrollBoth || s->axis == Axis::Vertical;
            if (v2) d.y = nearest(r.y, r.bottom(), vp.y, vp.bottom());
            if (h2) d.x = nearest(r.x, r.right(), vp.x, vp.right());
            if (d.x == 0 && d.y == 0) continue;
            s->scroll = s->scroll + d;
            // The outer containers must judge the element by where it will be after this scroll,
            // not by its bounds from the layout.
            r = r.translated({-d.x, -d.y});
            moved = true;
        }
    }
    if (moved) layoutAll();
}

void Window::animate() {
    motionNodes_.clear();
    bool mayEnter = frameNo_ > 1;  // a window's first frame shows everything at once
    for (Node* n : entryNodes_) {
        Entry& e = *n->entry;
        if (!n->transition) {
            e.motion = nullptr;
            continue;
        }
        if (!e.motion) e.motion = std::make_unique<detail::MotionState>();
        detail::retarget(*e.motion, n, theme_, now_, instant_, e.fresh, mayEnter);
        motionNodes_.push_back(n);
    }
}

// Ends the life of entries and slots the last pass did not use, then repairs what refers to nodes:
// the press and the hovered element are looked up again, since each build makes new nodes.
void Window::dropUnseen() {
    // An element that leaves with an exit motion keeps its state (unseen by
    // lookups) until the motion ends; it is drawn from its last drawing.
    for (auto it = entries_.begin(); it != entries_.end();) {
        Entry& e = it->second;
        detail::MotionState* m = e.motion.get();
        bool keep = e.builtFrame == frameNo_;
        if (!keep && m && !instant_) {
            keep = m->exiting;
            // Only an element that was drawn and has an exit transition can leave gradually. This
            // must run before paint clears list_, because startExit is given the last drawing.
            if (!keep && m->painted && m->transition.exit.any()) {
                m->ghostParent = m->parentId;
                detail::startExit(*m, list_, now_);
                exiting_.push_back(it->first);
                keep = true;
            }
        }
        it = keep ? std::next(it) : entries_.erase(it);
    }
    std::erase_if(exiting_, [&](std::uint64_t id) { return !entries_.contains(id); });
    // A slot stays if its state was asked for in this pass or an entry with the same id is still
    // kept, even one that is only fading out.
    std::erase_if(slots_, [&](const auto& kv) {
        if (kv.second.touched == frameNo_) return false;
        auto it = entries_.find(kv.first);
        return it == entries_.end();
    });
    if (press_.id && !entryFor(press_.id)) press_ = Press{};
    if (selection_.region && !entryFor(selection_.region)) selection_ = TextSelection{};
    if (press_.id) press_.node = entryFor(press_.id)->node;
    hovered_ = nullptr;
    for (std::uint64_t id : hoverChain_) {
        if (Entry* e = entryFor(id)) {
            hovered_ = e->node;
            break;
        }
    }
}

// Rewrites the display list from the tree and from the elements that are leaving. Layout is not
// touched, so a frame without a build needs only this step.
void Window::paint() {
    exitStates_.clear();
    for (std::uint64_t id : exiting_) {
        auto it = entries_.find(id);
        if (it != entries_.end() && it->second.motion)
            exitStates_.push_back(it->second.motion.get());
    }
    // Removes the marks of the previous paint, so that dropUnseen does not act on an old one.
    for (Node* n : motionNodes_)
        n->entry->motion->painted = false;
    coverSelection();
    list_.clear();
    list_.setScale(scale_);
    painter_.restart(scale_, now_, {0, 0, size_.w, size_.h});
    detail::PaintEnv env{*this, text_,  theme_,      focusVisible_ ? focused_ : 0,
                         now_,  scale_, exitStates_, selected_};
    detail::paintTree(root_, overlays_, painter_, env);
    // Runs after painting because exitStates_ points into the entries it may erase, and before the
    // test below so that finished exits ask for no more frames.
    endExits();
    // Transitions move on in the frames they ask for.
    if (env.running || !exiting_.empty()) wantFrame_ = true;
}

void Window::endExits() {
    std::erase_if(exiting_, [&](std::uint64_t id) {
        auto it = entries_.find(id);
        if (it == entries_.end()) return true;
        const detail::MotionState* m = it->second.motion.get();
        // An exit started at 100 ms that lasts 150 is kept through paints before 250 and erased
        // after the first one at or past it.
        if (m && m->exiting && now_ < m->exitStart + m->duration) return false;
        entries_.erase(it);
        auto s = slots_.find(id);
        if (s != slots_.end() && s->second.touched != frameNo_) slots_.erase(s);
        return true;
    });
}

Cursor Window::cursor() const {
    if (dividerCursor_ != Cursor::Inherit) return dividerCursor_;
    // The pressed element comes first, so the cursor stays the same while a drag leads the pointer
    // over other elements.
    Node* from = press_.node ? press_.node : hovered_;
    for (Node* n = from; n; n = n->parent) {
        if (n->cursor != Cursor::Inherit) return n->cursor;
        if (n->selectable) return Cursor::Text;
    }
    return Cursor::Arrow;
}

bool Window::wantsTextInput() const {
    Node* n = focusedNode();
    return n && n->behavior && n->behavior->textInput;
}

// The caret is relative to the element, so it is moved by the element's origin. The null check on
// the node lies in wantsTextInput, which must come before n is used.
Rect Window::textInputRect() const {
    Node* n = focusedNode();
    if (!wantsTextInput()) return {};
    return n->behavior->caret.translated(n->rect.origin());
}

bool Window::inputMethodEnabled() const {
    Node* n = focusedNode();
    return wantsTextInput() && n->behavior->inputMethod;
}

// Context.

Time Context::now() const {
    return w_.now_;
}
float Context::scale() const {
    return w_.scale_;
}
Size Context::size() const {
    return w_.size_;
}
const Theme& Context::theme() const {
    return w_.theme_;
}
const std::string& Context::locale() const {
    return w_.locale_;
}
text::TextSystem& Context::textSystem() const {
    return w_.text_;
}
Arena& Context::arena() const {
    return w_.arena_;
}
Clipboard& Context::clipboard() const {
    return w_.clipboard();
}
Invalidator Context::invalidator() const {
    return w_.invalidator();
}

void Context::addShortcut(Mods mods, KeyCode key, ActionFn action, bool ahead, bool global) {
    FrameShortcut s{mods, key, action, global};
    if (ahead) {
        // The ahead ones form a block at the front in their own order: registering ahead A, plain
        // B and ahead C gives A, C, B.
        w_.shortcuts_.insert(w_.shortcuts_.begin() + std::ptrdiff_t(w_.aheadCount_), s);
        ++w_.aheadCount_;
    } else {
        w_.shortcuts_.push_back(s);
    }
}

bool Context::altTapped() const {
    return w_.altTapped_ && !w_.modal_;
}

bool Context::keyHeld(KeyCode k) const {
    return std::find(w_.held_.begin(), w_.held_.end(), k) != w_.held_.end();
}
std::span<const KeyCode> Context::keysHeld() const {
    return w_.held_;
}
Mods Context::modsHeld() const {
    return w_.mods_;
}
bool Context::windowFocused() const {
    return w_.windowFocused_;
}
bool Context::anyFocus() const {
    return w_.focused_ != 0;
}
bool Context::hasFocus(Key k) const {
    // focused_ is 0 when nothing has the focus, so a key with hash 0 must not be compared with it.
    return k.hash() != 0 && w_.focused_ == k.hash();
}
bool Context::focusWithin(Key k) const {
    return std::find(w_.focusChain_.begin(), w_.focusChain_.end(), k.hash()) !=
           w_.focusChain_.end();
}
Rect Context::boundsOf(Key k) const {
    // Reads the entries directly: while the builder runs, entryFor would reject them, since none
    // carries the new build number yet. The bounds are those of the last layout.
    auto it = w_.entries_.find(k.hash());
    return it == w_.entries_.end() ? Rect{} : it->second.rect;
}

PointerInfo Context::pointer(Key k) const {
    PointerInfo p;
    std::uint64_t id = k.hash();
    p.hovered = std::find(w_.hoverChain_.begin(), w_.hoverChain_.end(), id) != w_.hoverChain_.end();
    p.window = w_.pointerPos_;
    auto it = w_.entries_.find(id);
    if (it != w_.entries_.end()) {
        p.local = w_.pointerPos_ - it->second.rect.origin();
        p.released = it->second.releasedAfter + 1 == w_.frameNo_;
    }
    if (w_.press_.id == id) {
        p.pressed = true;
        p.button = w_.press_.button;
        p.clicks = w_.press_.clicks;
        p.dragging = w_.press_.dragging;
        p.pressAt = w_.press_.at;
    }
    return p;
}

std::optional<Payload> Context::dragging() const {
    // A press can also drag something without a payload, which leaves dragType_ empty.
    if (!w_.press_.dragging || w_.dragType_.empty()) return std::nullopt;
    return Payload{w_.dragType_, w_.dragValue_};
}

// Answers true once per request, so a text input does not select everything again in each build.
bool Context::takeSelectAll(Key k) {
    auto it = w_.entries_.find(k.hash());
    if (it == w_.entries_.end() || !it->second.selectAll) return false;
    it->second.selectAll = false;
    return true;
}

void Context::requestFrame() {
    w_.requestFrame();
}
void Context::requestFrameAt(Time t) {
    w_.requestFrameAt(t);
}
void Context::rebuild() {
    w_.wantBuild_ = true;
}
void Context::instantFrame() {
    w_.instant_ = true;
}
bool Context::instant() const {
    return w_.instant_;
}

// What custom painters ask of the window painting them.

void PaintArgs::requestFrame() const {
    if (window) window->requestFrame();
}
void PaintArgs::requestFrameAt(Time t) const {
    if (window) window->requestFrameAt(t);
}
void PaintArgs::rebuild() const {
    if (window) window->rebuild();
}
Rect PaintArgs::boundsOf(Key k) const {
    return window ? window->boundsOf(k) : Rect{};
}
Time PaintArgs::spare() const {
    // A painter run without a window has no frame to share the time with and gets the full
    // allowance.
    return window ? window->spare() : Window::kSpareWork;
}

}  // namespace tolva::platform::ui
