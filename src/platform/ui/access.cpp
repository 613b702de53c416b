/*
 * Flattens a window's element tree into a list of accessibility nodes linked by index, built on
 * request and reused while accessBuilt_ stays set. The walk goes depth first through the root's
 * content and then the overlays; an element with nothing to expose gets no node, and its children
 * attach to the nearest exposed ancestor. A running count marks the slots in use, so nodes of the
 * last build are overwritten in place and the surplus is cut off at the end.
 */
#include "platform/ui/access.h"

#include "platform/ui/window.h"

namespace tolva::platform::ui {

const char* roleName(Role r) {
    switch (r) {
        case Role::None:
            return "none";
        case Role::Button:
            return "button";
        case Role::Toggle:
            return "toggle";
        case Role::Checkbox:
            return "checkbox";
        case Role::TextInput:
            return "text input";
        case Role::Select:
            return "select";
        case Role::ComboBox:
            return "combo box";
        case Role::Switch:
            return "switch";
        case Role::SegmentedControl:
            return "segmented control";
        case Role::SideList:
            return "side list";
        case Role::List:
            return "list";
        case Role::ListItem:
            return "list item";
        case Role::Tree:
            return "tree";
        case Role::TreeItem:
            return "tree item";
        case Role::TabList:
            return "tab list";
        case Role::Tab:
            return "tab";
        case Role::Toolbar:
            return "toolbar";
        case Role::Pane:
            return "pane";
        case Role::Dialog:
            return "dialog";
        case Role::Menu:
            return "menu";
        case Role::MenuItem:
            return "menu item";
        case Role::Tooltip:
            return "tooltip";
        case Role::Status:
            return "status";
        case Role::Document:
            return "document";
        case Role::Image:
            return "image";
        case Role::Group:
            return "group";
        case Role::Text:
            return "text";
        case Role::Link:
            return "link";
        case Role::Heading:
            return "heading";
        case Role::Separator:
            return "separator";
        case Role::ScrollView:
            return "scroll view";
        case Role::Insertion:
            return "insertion";
        case Role::Deletion:
            return "deletion";
        case Role::Splitter:
            return "splitter";
        case Role::MenuBar:
            return "menu bar";
    }
    // Reached only by a value outside the enumerators, as the switch handles each of them.
    return "none";
}

// Gives the first exact match in tree order. The pointer refers into `nodes`, so it must not be
// kept across a rebuild, which reuses or moves that storage.
const AccessNode* AccessTree::findByLabel(std::string_view label) const {
    for (const auto& n : nodes)
        if (n.label == label) return &n;
    return nullptr;
}

std::vector<const AccessNode*> AccessTree::findByRole(Role r) const {
    std::vector<const AccessNode*> out;
    for (const auto& n : nodes)
        if (n.role == r) out.push_back(&n);
    return out;
}

// The caller's parent and children are overwritten: an added node is a leaf directly below the
// element's node.
void AccessChildren::add(AccessNode n) {
    n.parent = parent_;
    n.children.clear();
    const int self = int(used_);
    if (used_ == nodes_.size()) {
        nodes_.push_back(std::move(n));
    } else {
        nodes_[used_] = std::move(n);
    }
    ++used_;
    // The parent is looked up by index only now, because push_back may have moved the nodes. The
    // shared count has advanced too, so the walk goes on behind this node.
    nodes_[std::size_t(parent_)].children.push_back(self);
}

namespace {

// A value, states or a children callback alone do not expose an element, and the callback of an
// unexposed element is not run.
bool exposed(const Node* n) {
    if (n->access &&
        (n->access->role != Role::None || !n->access->label.empty() || n->access->fill))
        return true;
    return n->kind == Kind::Text && n->text && !n->text->text.empty();
}

// The next node of the tree, its storage kept from the last build so that a
// tree like the last one is built without allocating.
AccessNode& nextNode(AccessTree& tree, std::size_t& used) {
    if (used == tree.nodes.size()) tree.nodes.emplace_back();
    AccessNode& a = tree.nodes[used++];
    // The slot may hold a node of the last build, so each field is reset; a field added to
    // AccessNode needs its reset here, or old data shows through.
    a.role = Role::None;
    a.label.clear();
    a.value.clear();
    a.placeholder.clear();
    a.states = states::None;
    a.bounds = {};
    a.id = 0;
    a.lineBoxes.clear();
    a.lineSpans.clear();
    a.selectionStart = a.selectionEnd = a.caret = -1;
    a.rangeMin = a.rangeMax = a.rangeValue = a.rangeStep = 0;
    a.parent = -1;
    a.children.clear();
    return a;
}

void collect(const Node* n, int parent, AccessTree& tree, std::size_t& used,
             std::uint64_t focused) {
    // An unexposed element passes its parent on: two buttons in a plain row under node 3 both get
    // parent 3.
    int self = parent;
    if (exposed(n)) {
        self = int(used);
        AccessNode& a = nextNode(tree, used);
        a.id = n->id;
        a.bounds = n->rect;
        a.parent = parent;
        if (n->access) {
            a.role = n->access->role;
            a.label.assign(n->access->label);
            a.value.assign(n->access->value);
            a.states = n->access->states;
        }
        if (n->kind == Kind::Text && a.role == Role::None) a.role = Role::Text;
        if (n->kind == Kind::Text && a.label.empty()) a.label.assign(n->text->text);
        if (n->id == focused) a.states |= states::Focused;
        // Runs after the defaults are set, so it can override them, and before the children
        // callback, whose added nodes may move the storage and leave `a` dangling.
        if (n->access && n->access->fill) n->access->fill(a);
        if (parent >= 0) tree.nodes[std::size_t(parent)].children.push_back(self);
        if (n->access && n->access->children) {
            AccessChildren add(tree.nodes, used, self);
            n->access->children(add);
        }
    }
    // Overlays are skipped here because buildAccess walks them from overlays_; an element not laid
    // out is left out with all below it.
    for (const Node* c = n->first; c; c = c->next)
        if (c->kind != Kind::Overlay && c->laidOut) collect(c, self, tree, used, focused);
}

}  // namespace

const AccessTree& Window::accessibility() {
    if (!accessBuilt_) buildAccess();
    return access_;
}

void Window::buildAccess() {
    accessBuilt_ = true;
    std::size_t used = 0;
    if (root_) {
        // The root takes index 0 even with nothing to expose, which lets the walks below pass 0 as
        // the parent.
        AccessNode& top = nextNode(access_, used);
        top.id = root_->id;
        top.bounds = root_->rect;
        top.role = root_->access ? root_->access->role : Role::Pane;
        if (root_->access) top.label.assign(root_->access->label);
        for (const Node* c = root_->first; c; c = c->next)
            if (c->kind != Kind::Overlay && c->laidOut) collect(c, 0, access_, used, focused_);
        for (const Node* o : overlays_)
            collect(o, 0, access_, used, focused_);
    }
    // If the last build had 10 nodes and this one 7, slots 7 to 9 go; without a root the tree ends
    // up empty.
    access_.nodes.resize(used);
}

}  // namespace tolva::platform::ui
