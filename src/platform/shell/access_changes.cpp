/*
 * Turns two accessibility trees of one window into the ordered list of events that leads a reader
 * from one to the other. Both trees are first indexed by node id, because a node's position in the
 * array may shift between layouts. One pass over the new tree compares child lists, a second
 * compares names, values, states and texts of the nodes found in both. Events of different kinds
 * are gathered in separate lists and joined at the end, which is what fixes their order. Nothing
 * is kept between calls.
 */
#include "platform/shell/access_changes.h"

#include <unordered_map>

#include "platform/shell/access_text.h"

namespace tolva::platform::shell::atspi {
namespace {

using Kind = AccessEvent::Kind;
using Index = std::unordered_map<std::uint64_t, int>;

// Starts at 1, so the root is never found by id; callers match it by position instead. Should an
// id occur twice, emplace keeps the first node.
Index indexOf(const ui::AccessTree& t) {
    Index at;
    at.reserve(t.nodes.size());
    for (int i = 1; i < int(t.nodes.size()); i++)
        at.emplace(t.nodes[std::size_t(i)].id, i);
    return at;
}

// The node of `id` in the tree, when it is the same node: same role, under
// the same parent.
const ui::AccessNode* same(const ui::AccessTree& t, const Index& at, const ui::AccessTree& other,
                           const ui::AccessNode& n) {
    auto it = at.find(n.id);
    if (it == at.end()) return nullptr;
    const ui::AccessNode& m = t.nodes[std::size_t(it->second)];
    if (m.role != n.role) return nullptr;
    // Parents are compared by id, since an insertion earlier in the tree shifts indexes. A node
    // moved to another parent therefore counts as gone from one place and new in the other.
    if (nodeId(t, m.parent) != nodeId(other, n.parent)) return nullptr;
    return &m;
}

std::vector<std::uint64_t> childIds(const ui::AccessTree& t, const ui::AccessNode& n) {
    std::vector<std::uint64_t> ids;
    ids.reserve(n.children.size());
    for (int c : n.children)
        ids.push_back(t.nodes[std::size_t(c)].id);
    return ids;
}

// The text a node is announced with: its label, or its value when it has none. The pointer leads
// into the node's own string, so it holds only as long as the tree does.
const char* spoken(const ui::AccessNode& n) {
    return n.label.empty() ? n.value.c_str() : n.label.c_str();
}

// Tells a text node's changes in the order deletion, insertion, caret, selection. A replacement is
// a deletion and an insertion at the same offset, so the insertion's offset is right only once the
// deletion has been applied.
void textEvents(std::uint64_t id, const ui::AccessNode& was, const ui::AccessNode& is,
                std::vector<AccessEvent>& out) {
    if (was.value != is.value) {
        const TextChange c = textChange(was.value, is.value);
        if (c.removed > 0)
            out.push_back({.kind = Kind::textDeleted,
                           .node = id,
                           .at = c.at,
                           .length = c.removed,
                           .text = std::string(c.removedText)});
        if (c.inserted > 0)
            out.push_back({.kind = Kind::textInserted,
                           .node = id,
                           .at = c.at,
                           .length = c.inserted,
                           .text = std::string(c.insertedText)});
    }
    // A negative caret means none was given, and the selection's end stands in: caret -1 with a
    // selection of 4 to 4 gives 4.
    const std::int64_t caretWas = was.caret >= 0 ? was.caret : was.selectionEnd;
    const std::int64_t caretIs = is.caret >= 0 ? is.caret : is.selectionEnd;
    if (caretIs >= 0 && caretIs != caretWas)
        out.push_back({.kind = Kind::caret, .node = id, .at = caretIs});
    // A selection counts only when it spans something. A bare caret going from 3..3 to 4..4 gives
    // a caret event and no selection event, while collapsing 0..4 to 0..0 still gives one because
    // text was selected before.
    const bool selectedWas = was.selectionStart >= 0 && was.selectionStart < was.selectionEnd;
    const bool selectedIs = is.selectionStart >= 0 && is.selectionStart < is.selectionEnd;
    if ((selectedWas || selectedIs) &&
        (was.selectionStart != is.selectionStart || was.selectionEnd != is.selectionEnd))
        out.push_back({.kind = Kind::selection, .node = id});
}

// States compared node by node, told in this order. Focus is left out because it is told once per
// window, after all other state changes.
constexpr State kWatched[] = {State::checked,  State::selected,     State::expanded,
                              State::enabled,  State::sensitive,    State::readOnly,
                              State::editable, State::invalidEntry, State::pressed};

}  // namespace

std::vector<AccessEvent> changesBetween(const ui::AccessTree& before, const ui::AccessTree& after) {
    std::vector<AccessEvent> out;
    if (after.nodes.empty()) return out;
    const Index was = indexOf(before), is = indexOf(after);

    // Children: a parent present in both whose children differ. Removals
    // go last to first and additions first to last, so a reader that keeps
    // the children list applies them in order; survivors out of order are
    // told as all children gone and come again.
    std::vector<AccessEvent> added;
    // The index must belong to the first tree, the one searched; `other` is the tree `n` comes
    // from and is needed to resolve its parent's id.
    auto survivesIn = [](const ui::AccessTree& t, const Index& at, const ui::AccessTree& other,
                         const ui::AccessNode& n) { return same(t, at, other, n) != nullptr; };
    for (int i = 0; i < int(after.nodes.size()); i++) {
        const ui::AccessNode& n = after.nodes[std::size_t(i)];
        // The roots are paired by position, whatever their id or role. With an empty `before` no
        // node has a counterpart, so no additions are told, only a focus and any Status text.
        const ui::AccessNode* old = i == 0 ? (before.nodes.empty() ? nullptr : &before.nodes[0])
                                           : same(before, was, after, n);
        // A new parent's children are not listed: the addition of the parent stands for its whole
        // subtree.
        if (!old) continue;
        const std::vector<std::uint64_t> oldIds = childIds(before, *old),
                                         newIds = childIds(after, n);
        if (oldIds == newIds) continue;
        const std::uint64_t id = nodeId(after, i);
        // The survivors in old and in new order. Going from [1, 2, 3] to [1, 3, 4] both lists are
        // [1, 3], so only 2 is removed and 4 added; going from [1, 2] to [2, 1] they differ and
        // everything is told anew.
        std::vector<std::uint64_t> keptOld, keptNew;
        for (int c : old->children)
            if (survivesIn(after, is, before, before.nodes[std::size_t(c)]))
                keptOld.push_back(before.nodes[std::size_t(c)].id);
        for (int c : n.children)
            if (survivesIn(before, was, after, after.nodes[std::size_t(c)]))
                keptNew.push_back(after.nodes[std::size_t(c)].id);
        const bool reordered = keptOld != keptNew;
        // Indexes are those of the old list. Going backwards keeps them valid: losing 1 and 3 from
        // [1, 2, 3] tells index 2, then index 0.
        for (int k = int(old->children.size()) - 1; k >= 0; k--) {
            const ui::AccessNode& c = before.nodes[std::size_t(old->children[std::size_t(k)])];
            if (reordered || !survivesIn(after, is, before, c))
                out.push_back({.kind = Kind::childRemoved, .node = id, .child = c.id, .index = k});
        }
        // Indexes are those of the new list; going forwards, whatever precedes a child is already
        // in place when it is added.
        for (int k = 0; k < int(n.children.size()); k++) {
            const ui::AccessNode& c = after.nodes[std::size_t(n.children[std::size_t(k)])];
            if (reordered || !survivesIn(before, was, after, c)) {
                added.push_back({.kind = Kind::childAdded, .node = id, .child = c.id, .index = k});
                // These roles pop up over the rest, so their addition is followed at once by a
                // showing event.
                if (c.role == ui::Role::Dialog || c.role == ui::Role::Menu ||
                    c.role == ui::Role::Tooltip)
                    added.push_back(
                        {.kind = Kind::state, .node = c.id, .state = State::showing, .on = true});
            }
        }
    }
    // Additions wait until every parent's removals are out, so a node that changed parents leaves
    // the old one before it joins the new.
    out.insert(out.end(), std::make_move_iterator(added.begin()),
               std::make_move_iterator(added.end()));

    // 0 means no focus. If several nodes carry the flag, the last one in the tree counts.
    std::uint64_t focusWas = 0, focusIs = 0;
    std::vector<AccessEvent> notices;
    for (const ui::AccessNode& n : before.nodes)
        if (n.states & ui::states::Focused) focusWas = n.id;
    for (int i = 1; i < int(after.nodes.size()); i++) {
        const ui::AccessNode& n = after.nodes[std::size_t(i)];
        if (n.states & ui::states::Focused) focusIs = n.id;
        const ui::AccessNode* old = same(before, was, after, n);
        // A node without a counterpart has nothing to compare; its name and states are not told.
        // Only a Status that arrives with text is announced.
        if (!old) {
            if (n.role == ui::Role::Status && *spoken(n))
                notices.push_back({.kind = Kind::announcement, .node = n.id, .text = spoken(n)});
            continue;
        }
        if (old->label != n.label)
            out.push_back({.kind = Kind::name, .node = n.id, .text = n.label});
        // Text roles are left out because their value is their content, told as insertions and
        // deletions by textEvents.
        if (!hasText(n.role) && old->value != n.value)
            out.push_back({.kind = Kind::description, .node = n.id, .text = n.value});
        const StateSet s0 = statesOf(*old), s1 = statesOf(n);
        for (State s : kWatched)
            if (s0.has(s) != s1.has(s))
                out.push_back({.kind = Kind::state, .node = n.id, .state = s, .on = s1.has(s)});
        if (hasText(n.role)) textEvents(n.id, *old, n, out);
        // The string_view makes this compare characters rather than addresses. A Status that
        // became empty is not announced.
        if (n.role == ui::Role::Status && std::string_view(spoken(*old)) != spoken(n) && *spoken(n))
            notices.push_back({.kind = Kind::announcement, .node = n.id, .text = spoken(n)});
    }
    // The loss of focus comes before the gain, and is told only if the old node's id is still in
    // the tree.
    if (focusWas != focusIs) {
        if (focusWas && is.contains(focusWas))
            out.push_back({.kind = Kind::state, .node = focusWas, .state = State::focused});
        if (focusIs)
            out.push_back(
                {.kind = Kind::state, .node = focusIs, .state = State::focused, .on = true});
    }
    out.insert(out.end(), std::make_move_iterator(notices.begin()),
               std::make_move_iterator(notices.end()));
    return out;
}

}  // namespace tolva::platform::shell::atspi
