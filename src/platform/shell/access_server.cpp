/*
 * Serves a tree of windows and their accessible nodes over D-Bus through sd-bus, and signals what
 * changes in it. No object is registered one by one: a fallback table per interface covers a path
 * prefix, and each call turns its path into a Target, which is the application root, a window's
 * frame or a node inside it. Handlers read the window map that update() and remove() keep. These
 * change the map first and then emit signals, so a question prompted by a signal meets the new
 * state. start() has to succeed before references carry the bus name.
 */
#include "platform/shell/access_server.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cstring>

#include "platform/shell/access_changes.h"
#include "platform/shell/access_map.h"

namespace tolva::platform::shell::detail {
namespace {

using atspi::Boundary;
using atspi::CharRange;
using atspi::Granularity;

// The prefix start() registers the fallback tables under. pathOf() builds on it and resolve()
// spells it out again with "/w" added, so the two must change together.
constexpr char kPrefix[] = "/org/a11y/atspi/accessible";
constexpr char kRootPath[] = "/org/a11y/atspi/accessible/root";
constexpr char kNullPath[] = "/org/a11y/atspi/null";
constexpr char kAccessible[] = "org.a11y.atspi.Accessible";
constexpr char kComponent[] = "org.a11y.atspi.Component";
constexpr char kText[] = "org.a11y.atspi.Text";
constexpr char kValue[] = "org.a11y.atspi.Value";
constexpr char kApplication[] = "org.a11y.atspi.Application";
constexpr char kEventObject[] = "org.a11y.atspi.Event.Object";
constexpr char kEventWindow[] = "org.a11y.atspi.Event.Window";
constexpr std::uint32_t kLayerWidget = 3, kLayerWindow = 7;
// Coordinate kinds as callers send them. Any other value falls through the tests in boxOf() and
// pointIn(), which leaves positions relative to the window.
constexpr std::uint32_t kCoordScreen = 0, kCoordParent = 2;

// Holds because start() passes `this` as userdata, find() hands the same pointer on, and the table
// entries have offset 0, so sd-bus adds nothing to it.
AccessServer& serverOf(void* userdata) {
    return *static_cast<AccessServer*>(userdata);
}

// For method handlers, which get the message and not the path. A message without a path gives no
// target, just like a path that resolves to nothing.
std::optional<AccessServer::Target> targetOf(sd_bus_message* m, void* userdata) {
    const char* path = sd_bus_message_get_path(m);
    return path ? serverOf(userdata).resolve(path) : std::nullopt;
}

// An object reference in AT-SPI is the pair of bus name and object path, so that a reader can
// follow it to another process, as the root's parent requires.
int appendRef(sd_bus_message* m, const std::string& name, const std::string& path) {
    return sd_bus_message_append(m, "(so)", name.c_str(), path.c_str());
}

// The reserved null path stands for "no object". The reply must still carry a full (so) pair, so a
// missing child or parent is answered this way and not by an error.
int appendNull(sd_bus_message* m) {
    return sd_bus_message_append(m, "(so)", "", kNullPath);
}

// Answers the call with what `fill` appends to the reply.
template <class Fill>
int answer(sd_bus_message* m, Fill&& fill) {
    // Each step runs only if the one before it succeeded. A negative result goes back to sd-bus,
    // which answers the caller with an error. The unref is reached on each path and accepts null,
    // as when making the reply failed.
    sd_bus_message* reply = nullptr;
    int r = sd_bus_message_new_method_return(m, &reply);
    if (r >= 0) r = fill(reply);
    // With a null bus, sd-bus sends on the bus the message belongs to, so `fill` and its callers
    // need no bus pointer.
    if (r >= 0) r = sd_bus_send(nullptr, reply, nullptr);
    sd_bus_message_unref(reply);
    return r;
}

// An array without elements still has to be written with its element type, or the body would not
// match the signature. Opening and closing the container does just that.
int emptyArray(sd_bus_message* m, const char* contents) {
    int r = sd_bus_message_open_container(m, 'a', contents);
    return r < 0 ? r : sd_bus_message_close_container(m);
}

// sd_bus_error_set() returns a negative errno for the error it fills in, so handlers can return
// this directly and the caller gets the named D-Bus error.
int noObject(sd_bus_error* error) {
    return sd_bus_error_set(error, "org.freedesktop.DBus.Error.UnknownObject", "no such object");
}

// A box of the node's, in the coordinates asked for.
struct Box {
    int x = 0, y = 0, w = 0, h = 0;
};

// Turns a rectangle in the toolkit's units, relative to the window, into pixels. Screen
// coordinates add the window's position. Parent coordinates subtract the parent's scaled corner,
// and for the frame, whose parent is the application, they add the window's position as well.
Box boxOf(const AccessServer::Target& t, ui::Rect r, std::uint32_t coords) {
    const float s = t.win->window.scale;
    double x = r.x * s, y = r.y * s;
    if (coords == kCoordScreen) {
        x += t.win->window.x;
        y += t.win->window.y;
    } else if (coords == kCoordParent && t.index > 0) {
        const ui::AccessNode& n = t.node();
        // A node directly under the frame (parent 0) has nothing subtracted: its position stays
        // relative to the window.
        if (n.parent > 0) {
            const ui::Rect& p = t.win->tree->nodes[std::size_t(n.parent)].bounds;
            x -= p.x * s;
            y -= p.y * s;
        }
    } else if (coords == kCoordParent) {
        x += t.win->window.x;
        y += t.win->window.y;
    }
    // The size is rounded to the nearest pixel while the position loses its fraction. At scale 1.5
    // a width of 33 is 49.5, plus 0.5 gives 50; an x of 10.5 is 15.75 and becomes 15.
    return {int(x), int(y), int(r.w * s + 0.5f), int(r.h * s + 0.5f)};
}

// The way back from pixels to toolkit units, to compare with node bounds. With the window at x 100
// and scale 2, screen x 150 becomes (150 - 100) / 2 = 25. A scale of zero or less counts as 1,
// which keeps the division defined.
ui::Point pointIn(const AccessServer::Target& t, int x, int y, std::uint32_t coords) {
    const float s = t.win->window.scale > 0 ? t.win->window.scale : 1;
    double px = x, py = y;
    if (coords == kCoordScreen) {
        px -= t.win->window.x;
        py -= t.win->window.y;
    }
    return {float(px / s), float(py / s)};
}

// The left and top edges belong to the box, the right and bottom do not. Two boxes that share an
// edge therefore never both claim a point on it, and a box of no width or height holds no point.
bool inside(ui::Rect r, ui::Point p) {
    return p.x >= r.x && p.y >= r.y && p.x < r.x + r.w && p.y < r.y + r.h;
}

// --- Accessible ---------------------------------------------------------

std::uint32_t roleOf(const AccessServer::Target& t) {
    // The three cases found throughout: no window means the application root, index 0 the window's
    // frame, and a higher index a node of its tree. The null test must come first, since node()
    // needs a window.
    if (t.win == nullptr) return atspi::role::application;
    if (t.index == 0) return atspi::role::frame;
    return atspi::roleOf(t.node().role);
}

// A text field without a label is named by its placeholder, so that it is not announced nameless.
// Other roles give their label even when it is empty.
std::string nameOf(const AccessServer& s, const AccessServer::Target& t) {
    if (t.win == nullptr) return s.appName();
    if (t.index == 0) return t.win->window.title;
    const ui::AccessNode& n = t.node();
    if (n.label.empty() && atspi::hasText(n.role)) return n.placeholder;
    return n.label;
}

// Property getters differ from method handlers: sd-bus passes them the path and a reply it has
// already begun. They therefore call resolve() themselves and append, and must not send anything.
int getName(sd_bus*, const char* path, const char*, const char*, sd_bus_message* reply,
            void* userdata, sd_bus_error* error) {
    auto t = serverOf(userdata).resolve(path);
    if (!t) return noObject(error);
    return sd_bus_message_append(reply, "s", nameOf(serverOf(userdata), *t).c_str());
}

int getDescription(sd_bus*, const char* path, const char*, const char*, sd_bus_message* reply,
                   void* userdata, sd_bus_error* error) {
    auto t = serverOf(userdata).resolve(path);
    if (!t) return noObject(error);
    const char* d = "";
    // The value of a node without text is given as its description. A text role's value is served
    // by the Text interface, so it is left out here and not read twice.
    if (t->index > 0 && !atspi::hasText(t->node().role)) d = t->node().value.c_str();
    return sd_bus_message_append(reply, "s", d);
}

// Walks one step up: node to parent node, frame to root, root to the registry's object. Until
// embedded() has stored the registry's reference, the root answers the null object.
int appendParent(AccessServer& s, const AccessServer::Target& t, sd_bus_message* m) {
    if (t.win == nullptr) {
        if (s.registryName.empty()) return appendNull(m);
        return appendRef(m, s.registryName, s.registryPath);
    }
    if (t.index == 0) return appendRef(m, s.uniqueName(), kRootPath);
    // A parent of -1 is raised to 0, and pathOf() turns 0 into the frame's path, so a node without
    // a parent still hangs under its window.
    return appendRef(m, s.uniqueName(), s.pathOf(t.id, *t.win, std::max(t.node().parent, 0)));
}

int getParent(sd_bus*, const char* path, const char*, const char*, sd_bus_message* reply,
              void* userdata, sd_bus_error* error) {
    auto t = serverOf(userdata).resolve(path);
    if (!t) return noObject(error);
    return appendParent(serverOf(userdata), *t, reply);
}

// Must agree with appendChild(), since getChildren() walks from 0 up to this count and asks for
// each child in turn.
int childCount(const AccessServer& s, const AccessServer::Target& t) {
    if (t.win == nullptr) return int(s.windows().size());
    return int(t.node().children.size());
}

int getChildCount(sd_bus*, const char* path, const char*, const char*, sd_bus_message* reply,
                  void* userdata, sd_bus_error* error) {
    auto t = serverOf(userdata).resolve(path);
    if (!t) return noObject(error);
    return sd_bus_message_append(reply, "i", childCount(serverOf(userdata), *t));
}

int getEmpty(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*,
             sd_bus_error*) {
    return sd_bus_message_append(reply, "s", "");
}

int getAccessibleId(sd_bus*, const char* path, const char*, const char*, sd_bus_message* reply,
                    void* userdata, sd_bus_error* error) {
    auto t = serverOf(userdata).resolve(path);
    if (!t) return noObject(error);
    // The node's id in hex, the same digits pathOf() puts after the underscore. It follows the
    // node's id and not its index, so a changed order in the tree does not alter it.
    std::string id = t->win && t->index > 0 ? fmt::format("{:x}", t->node().id) : "";
    return sd_bus_message_append(reply, "s", id.c_str());
}

// The child's reference; the root's children are the frames.
int appendChild(AccessServer& s, const AccessServer::Target& t, int k, sd_bus_message* m) {
    if (t.win == nullptr) {
        if (k < 0 || k >= int(s.windows().size())) return appendNull(m);
        // A frame's index is its place in the window map's iteration order. getIndexInParent() and
        // the ChildrenChanged signals count the same way, and must go on doing so.
        auto it = std::next(s.windows().begin(), k);
        return appendRef(m, s.uniqueName(), s.pathOf(it->first, it->second, 0));
    }
    const std::vector<int>& c = t.node().children;
    // The index comes from the caller, so it is checked on both sides before use; out of range
    // gives the null object.
    if (k < 0 || k >= int(c.size())) return appendNull(m);
    return appendRef(m, s.uniqueName(), s.pathOf(t.id, *t.win, c[std::size_t(k)]));
}

int getChildAtIndex(sd_bus_message* m, void* userdata, sd_bus_error* error) {
    int k = 0;
    // Arguments are read before the path is resolved. A badly typed call thus fails with the
    // read's own error and not with "no such object".
    if (int r = sd_bus_message_read(m, "i", &k); r < 0) return r;
    auto t = targetOf(m, userdata);
    if (!t) return noObject(error);
    return answer(
        m, [&](sd_bus_message* reply) { return appendChild(serverOf(userdata), *t, k, reply); });
}

int getChildren(sd_bus_message* m, void* userdata, sd_bus_error* error) {
    auto t = targetOf(m, userdata);
    if (!t) return noObject(error);
    AccessServer& s = serverOf(userdata);
    return answer(m, [&](sd_bus_message* reply) {
        // Once a step fails, the loop stops and the array is left open. That does no harm, as
        // answer() then drops the reply without sending it.
        int r = sd_bus_message_open_container(reply, 'a', "(so)");
        const int n = childCount(s, *t);
        for (int k = 0; k < n && r >= 0; k++)
            r = appendChild(s, *t, k, reply);
        if (r >= 0) r = sd_bus_message_close_container(reply);
        return r;
    });
}

int getIndexInParent(sd_bus_message* m, void* userdata, sd_bus_error* error) {
    auto t = targetOf(m, userdata);
    if (!t) return noObject(error);
    // Stays -1 for the application root, and for a node its parent does not list among its
    // children.
    int index = -1;
    if (t->win && t->index == 0) {
        const auto& ws = serverOf(userdata).windows();
        index = int(std::distance(ws.begin(), ws.find(t->id)));
    } else if (t->win) {
        const ui::AccessNode& n = t->node();
        const auto& siblings = t->win->tree->nodes[std::size_t(std::max(n.parent, 0))].children;
        auto it = std::find(siblings.begin(), siblings.end(), t->index);
        if (it != siblings.end()) index = int(it - siblings.begin());
    }
    return sd_bus_reply_method_return(m, "i", index);
}

// No relations are kept, so every object gets an empty array of the declared element type.
int getRelationSet(sd_bus_message* m, void*, sd_bus_error*) {
    return answer(m, [&](sd_bus_message* reply) { return emptyArray(reply, "(ua(so))"); });
}

int getRole(sd_bus_message* m, void* userdata, sd_bus_error* error) {
    auto t = targetOf(m, userdata);
    if (!t) return noObject(error);
    return sd_bus_reply_method_return(m, "u", roleOf(*t));
}

std::string roleName(const AccessServer::Target& t) {
    if (t.win == nullptr) return "application";
    if (t.index == 0) return "frame";
    return ui::roleName(t.node().role);
}

int getRoleName(sd_bus_message* m, void* userdata, sd_bus_error* error) {
    auto t = targetOf(m, userdata);
    if (!t) return noObject(error);
    return sd_bus_reply_method_return(m, "s", roleName(*t).c_str());
}

// The application has no states at all. A frame's are made here from the window, not from node 0.
// Inactive, it has states 8, 24, 25 and 30, which make the first word 0x43000100; being active
// adds bit 1, giving 0x43000102.
atspi::StateSet statesOf(const AccessServer::Target& t) {
    atspi::StateSet s;
    if (t.win == nullptr) return s;
    if (t.index == 0) {
        s.add(atspi::State::visible);
        s.add(atspi::State::showing);
        s.add(atspi::State::enabled);
        s.add(atspi::State::sensitive);
        if (t.win->window.active) s.add(atspi::State::active);
        return s;
    }
    return atspi::statesOf(t.node());
}

int getState(sd_bus_message* m, void* userdata, sd_bus_error* error) {
    auto t = targetOf(m, userdata);
    if (!t) return noObject(error);
    const atspi::StateSet s = statesOf(*t);
    // For "au", sd-bus takes the element count first and then the elements. State 36, for example,
    // travels in the second word as bit 36 - 32 = 4.
    return sd_bus_reply_method_return(m, "au", 2, s.words[0], s.words[1]);
}

int getAttributes(sd_bus_message* m, void* userdata, sd_bus_error* error) {
    auto t = targetOf(m, userdata);
    if (!t) return noObject(error);
    return answer(m, [&](sd_bus_message* reply) {
        int r = sd_bus_message_open_container(reply, 'a', "{ss}");
        if (t->win && t->index > 0) {
            const ui::AccessNode& n = t->node();
            // A status node is marked as a polite live region, so that a reader may speak its
            // changes without the focus being on it.
            if (r >= 0 && n.role == ui::Role::Status)
                r = sd_bus_message_append(reply, "{ss}{ss}", "live", "polite", "container-live",
                                          "polite");
            if (r >= 0 && atspi::hasText(n.role) && !n.placeholder.empty())
                r = sd_bus_message_append(reply, "{ss}", "placeholder-text", n.placeholder.c_str());
        }
        // Stands outside the test for a node, so the frame and the root carry this attribute too.
        if (r >= 0) r = sd_bus_message_append(reply, "{ss}", "toolkit", "tolva");
        if (r >= 0) r = sd_bus_message_close_container(reply);
        return r;
    });
}

int getApplication(sd_bus_message* m, void* userdata, sd_bus_error*) {
    return sd_bus_reply_method_return(m, "(so)", serverOf(userdata).uniqueName().c_str(),
                                      kRootPath);
}

// The list must match what the find() predicates any, shown, textual, ranged and root let through.
// An interface named here but refused there would make a reader's calls fail; one left out would
// not be looked for.
int getInterfaces(sd_bus_message* m, void* userdata, sd_bus_error* error) {
    auto t = targetOf(m, userdata);
    if (!t) return noObject(error);
    return answer(m, [&](sd_bus_message* reply) {
        int r = sd_bus_message_open_container(reply, 'a', "s");
        if (r >= 0) r = sd_bus_message_append(reply, "s", kAccessible);
        if (t->win == nullptr) {
            if (r >= 0) r = sd_bus_message_append(reply, "s", kApplication);
        } else {
            if (r >= 0) r = sd_bus_message_append(reply, "s", kComponent);
            if (r >= 0 && t->index > 0 && atspi::hasText(t->node().role))
                r = sd_bus_message_append(reply, "s", kText);
            if (r >= 0 && t->index > 0 && atspi::hasValue(t->node().role))
                r = sd_bus_message_append(reply, "s", kValue);
        }
        if (r >= 0) r = sd_bus_message_close_container(reply);
        return r;
    });
}

// The signature strings are a contract with the handlers: each handler must read and append
// exactly these types, which the compiler does not check. GetLocalizedRoleName shares its handler
// with GetRoleName, so both give the same string.
const sd_bus_vtable kAccessibleTable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_PROPERTY("Name", "s", getName, 0, 0),
    SD_BUS_PROPERTY("Description", "s", getDescription, 0, 0),
    SD_BUS_PROPERTY("Parent", "(so)", getParent, 0, 0),
    SD_BUS_PROPERTY("ChildCount", "i", getChildCount, 0, 0),
    SD_BUS_PROPERTY("Locale", "s", getEmpty, 0, 0),
    SD_BUS_PROPERTY("AccessibleId", "s", getAccessibleId, 0, 0),
    SD_BUS_PROPERTY("HelpText", "s", getEmpty, 0, 0),
    SD_BUS_METHOD("GetChildAtIndex", "i", "(so)", getChildAtIndex, 0),
    SD_BUS_METHOD("GetChildren", "", "a(so)", getChildren, 0),
    SD_BUS_METHOD("GetIndexInParent", "", "i", getIndexInParent, 0),
    SD_BUS_METHOD("GetRelationSet", "", "a(ua(so))", getRelationSet, 0),
    SD_BUS_METHOD("GetRole", "", "u", getRole, 0),
    SD_BUS_METHOD("GetRoleName", "", "s", getRoleName, 0),
    SD_BUS_METHOD("GetLocalizedRoleName", "", "s", getRoleName, 0),
    SD_BUS_METHOD("GetState", "", "au", getState, 0),
    SD_BUS_METHOD("GetAttributes", "", "a{ss}", getAttributes, 0),
    SD_BUS_METHOD("GetApplication", "", "(so)", getApplication, 0),
    SD_BUS_METHOD("GetInterfaces", "", "as", getInterfaces, 0),
    SD_BUS_VTABLE_END,
};

// --- Component ------------------------------------------------------------

ui::Rect boundsOf(const AccessServer::Target& t) {
    return t.node().bounds;
}

// Here and in the other Component handlers the application root is refused, because it has no
// window to measure against.
int contains(sd_bus_message* m, void* userdata, sd_bus_error* error) {
    int x = 0, y = 0;
    std::uint32_t coords = 0;
    if (int r = sd_bus_message_read(m, "iiu", &x, &y, &coords); r < 0) return r;
    auto t = targetOf(m, userdata);
    if (!t || !t->win) return noObject(error);
    return sd_bus_reply_method_return(m, "b", inside(boundsOf(*t), pointIn(*t, x, y, coords)));
}

int accessibleAtPoint(sd_bus_message* m, void* userdata, sd_bus_error* error) {
    int x = 0, y = 0;
    std::uint32_t coords = 0;
    if (int r = sd_bus_message_read(m, "iiu", &x, &y, &coords); r < 0) return r;
    auto t = targetOf(m, userdata);
    if (!t || !t->win) return noObject(error);
    // The point is converted once to the window's units. Node bounds are all kept relative to the
    // window, so it can be compared at any depth.
    const ui::Point p = pointIn(*t, x, y, coords);
    const auto& nodes = t->win->tree->nodes;
    // Stays -1 when no child holds the point, and the answer is then the null object, even if the
    // target itself holds it. The target's own bounds are not tested.
    int found = -1;
    // Overlays come last and lie on top: the last child that holds the point.
    for (int at = t->index, depth = 0; depth < int(nodes.size()); depth++) {
        // Goes one level down per round, looking at the children from last to first. With children
        // page and dialog both under the point, the dialog is taken, and the next round looks
        // inside it. The depth limit, the number of nodes, ends the walk even if child links
        // formed a loop.
        int next = -1;
        const auto& c = nodes[std::size_t(at)].children;
        for (auto it = c.rbegin(); it != c.rend() && next < 0; ++it)
            if (inside(nodes[std::size_t(*it)].bounds, p)) next = *it;
        if (next < 0) break;
        found = at = next;
    }
    AccessServer& s = serverOf(userdata);
    return answer(m, [&](sd_bus_message* reply) {
        return found < 0 ? appendNull(reply)
                         : appendRef(reply, s.uniqueName(), s.pathOf(t->id, *t->win, found));
    });
}

int getExtents(sd_bus_message* m, void* userdata, sd_bus_error* error) {
    std::uint32_t coords = 0;
    if (int r = sd_bus_message_read(m, "u", &coords); r < 0) return r;
    auto t = targetOf(m, userdata);
    if (!t || !t->win) return noObject(error);
    const Box b = boxOf(*t, boundsOf(*t), coords);
    return sd_bus_reply_method_return(m, "(iiii)", b.x, b.y, b.w, b.h);
}

int getPosition(sd_bus_message* m, void* userdata, sd_bus_error* error) {
    std::uint32_t coords = 0;
    if (int r = sd_bus_message_read(m, "u", &coords); r < 0) return r;
    auto t = targetOf(m, userdata);
    if (!t || !t->win) return noObject(error);
    const Box b = boxOf(*t, boundsOf(*t), coords);
    return sd_bus_reply_method_return(m, "ii", b.x, b.y);
}

int getSize(sd_bus_message* m, void* userdata, sd_bus_error* error) {
    auto t = targetOf(m, userdata);
    if (!t || !t->win) return noObject(error);
    // Width and height do not depend on the coordinate kind, so any kind would do here.
    const Box b = boxOf(*t, boundsOf(*t), kCoordScreen);
    return sd_bus_reply_method_return(m, "ii", b.w, b.h);
}

int getLayer(sd_bus_message* m, void* userdata, sd_bus_error* error) {
    auto t = targetOf(m, userdata);
    if (!t || !t->win) return noObject(error);
    return sd_bus_reply_method_return(m, "u", t->index == 0 ? kLayerWindow : kLayerWidget);
}

// The cast keeps the value in the 16 bits of type "n". Each object gives the same answer.
int getZOrder(sd_bus_message* m, void*, sd_bus_error*) {
    return sd_bus_reply_method_return(m, "n", std::int16_t(0));
}

int getAlpha(sd_bus_message* m, void*, sd_bus_error*) {
    return sd_bus_reply_method_return(m, "d", 1.0);
}

// What the bridge does not do (focus, move, scroll from outside): false.
int refuse(sd_bus_message* m, void*, sd_bus_error*) {
    return sd_bus_reply_method_return(m, "b", 0);
}

// Calls that would move, resize, scroll or focus something go to refuse(). They still get a
// well-formed false, so a client learns it was not done without having to handle an error.
const sd_bus_vtable kComponentTable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("Contains", "iiu", "b", contains, 0),
    SD_BUS_METHOD("GetAccessibleAtPoint", "iiu", "(so)", accessibleAtPoint, 0),
    SD_BUS_METHOD("GetExtents", "u", "(iiii)", getExtents, 0),
    SD_BUS_METHOD("GetPosition", "u", "ii", getPosition, 0),
    SD_BUS_METHOD("GetSize", "", "ii", getSize, 0),
    SD_BUS_METHOD("GetLayer", "", "u", getLayer, 0),
    SD_BUS_METHOD("GetMDIZOrder", "", "n", getZOrder, 0),
    SD_BUS_METHOD("GrabFocus", "", "b", refuse, 0),
    SD_BUS_METHOD("GetAlpha", "", "d", getAlpha, 0),
    SD_BUS_METHOD("SetExtents", "iiiiu", "b", refuse, 0),
    SD_BUS_METHOD("SetPosition", "iiu", "b", refuse, 0),
    SD_BUS_METHOD("SetSize", "ii", "b", refuse, 0),
    SD_BUS_METHOD("ScrollTo", "u", "b", refuse, 0),
    SD_BUS_METHOD("ScrollToPoint", "uii", "b", refuse, 0),
    SD_BUS_VTABLE_END,
};

// --- Text -------------------------------------------------------------------

struct TextTarget {
    AccessServer::Target t;
    // Points into the window's cache, which update() clears. A TextTarget is therefore made anew
    // in each call and must not be kept.
    const atspi::TextIndex* text;
};

// The common gate of the Text methods: frames, the application and nodes whose role has no text
// give no target. It also builds the text index if this is the first question about the node.
std::optional<TextTarget> textTargetOf(sd_bus_message* m, void* userdata) {
    auto t = targetOf(m, userdata);
    if (!t || !t->win || t->index <= 0 || !atspi::hasText(t->node().role)) return std::nullopt;
    return TextTarget{*t, &serverOf(userdata).textOf(*t)};
}

// Without a caret of its own, a node reports the end of its selection, and 0 if it has none. Caret
// -1 with selection 3 to 7 gives 7; caret -1 with end -1 gives 0.
std::int64_t caretOf(const ui::AccessNode& n) {
    if (n.caret >= 0) return n.caret;
    return std::max<std::int64_t>(n.selectionEnd, 0);
}

int getCharacterCount(sd_bus*, const char* path, const char*, const char*, sd_bus_message* reply,
                      void* userdata, sd_bus_error* error) {
    auto t = serverOf(userdata).resolve(path);
    if (!t || !t->win || t->index <= 0) return noObject(error);
    return sd_bus_message_append(reply, "i", int(serverOf(userdata).textOf(*t).chars()));
}

int getCaretOffset(sd_bus*, const char* path, const char*, const char*, sd_bus_message* reply,
                   void* userdata, sd_bus_error* error) {
    auto t = serverOf(userdata).resolve(path);
    if (!t || !t->win || t->index <= 0) return noObject(error);
    return sd_bus_message_append(reply, "i", int(caretOf(t->node())));
}

int replyRange(sd_bus_message* m, const atspi::TextIndex& text, CharRange r) {
    // Copied into a string of its own so that c_str() ends where the slice ends, since sd-bus
    // reads up to the terminating zero.
    const std::string s(text.slice(r));
    return sd_bus_reply_method_return(m, "sii", s.c_str(), int(r.from), int(r.to));
}

int stringAtOffset(sd_bus_message* m, void* userdata, sd_bus_error* error) {
    int offset = 0;
    std::uint32_t g = 0;
    if (int r = sd_bus_message_read(m, "iu", &offset, &g); r < 0) return r;
    auto tt = textTargetOf(m, userdata);
    if (!tt) return noObject(error);
    // An unknown granularity falls back to single characters. The test is made on the plain
    // number, before the cast, so that the enum never holds a value outside its list.
    if (g > std::uint32_t(Granularity::paragraph)) g = std::uint32_t(Granularity::character);
    return replyRange(m, *tt->text, tt->text->stringAt(offset, Granularity(g)));
}

int getText(sd_bus_message* m, void* userdata, sd_bus_error* error) {
    int from = 0, to = 0;
    if (int r = sd_bus_message_read(m, "ii", &from, &to); r < 0) return r;
    auto tt = textTargetOf(m, userdata);
    if (!tt) return noObject(error);
    // A negative end means "to the end of the text". For 12 characters, 4 and -1 give the range 4
    // to 12. Both ends are clamped, so offsets beyond the text cannot reach outside it.
    const std::int64_t end = to < 0 ? tt->text->chars() : to;
    const std::string s(tt->text->slice({tt->text->clamp(from), tt->text->clamp(end)}));
    return sd_bus_reply_method_return(m, "s", s.c_str());
}

template <CharRange (atspi::TextIndex::*Which)(std::int64_t, Boundary) const>
int textBy(sd_bus_message* m, void* userdata, sd_bus_error* error) {
    // One body for the before, at and after queries: the template argument picks the TextIndex
    // method, the rest is the same. As in stringAtOffset(), an unknown boundary is taken as
    // character.
    int offset = 0;
    std::uint32_t b = 0;
    if (int r = sd_bus_message_read(m, "iu", &offset, &b); r < 0) return r;
    auto tt = textTargetOf(m, userdata);
    if (!tt) return noObject(error);
    if (b > std::uint32_t(Boundary::lineEnd)) b = std::uint32_t(Boundary::character);
    return replyRange(m, *tt->text, (tt->text->*Which)(offset, Boundary(b)));
}

int characterAtOffset(sd_bus_message* m, void* userdata, sd_bus_error* error) {
    int offset = 0;
    if (int r = sd_bus_message_read(m, "i", &offset); r < 0) return r;
    auto tt = textTargetOf(m, userdata);
    if (!tt) return noObject(error);
    return sd_bus_reply_method_return(m, "i", std::int32_t(tt->text->at(offset)));
}

int attributeValue(sd_bus_message* m, void*, sd_bus_error*) {
    return sd_bus_reply_method_return(m, "s", "");
}

// The whole text counts as one run without attributes, from 0 to its length. The offset asked for
// makes no difference and is not read, which lets GetAttributes and GetAttributeRun share this
// handler despite their different arguments.
int attributesAt(sd_bus_message* m, void* userdata, sd_bus_error* error) {
    auto tt = textTargetOf(m, userdata);
    if (!tt) return noObject(error);
    return answer(m, [&](sd_bus_message* reply) {
        int r = emptyArray(reply, "{ss}");
        return r < 0 ? r : sd_bus_message_append(reply, "ii", 0, int(tt->text->chars()));
    });
}

int noAttributes(sd_bus_message* m, void*, sd_bus_error*) {
    return answer(m, [&](sd_bus_message* reply) { return emptyArray(reply, "{ss}"); });
}

// The box of the line that holds the character: the line boxes are all the
// geometry the toolkit keeps of a text, so a character's box is its line's.
std::optional<ui::Rect> lineBoxOf(const ui::AccessNode& n, std::int64_t line) {
    for (std::size_t k = 0; k < n.lineBoxes.size(); k++) {
        const std::int64_t first = k < n.lineSpans.size() ? n.lineSpans[k].first : std::int64_t(k);
        const std::int64_t count =
            k < n.lineSpans.size() ? std::max<std::int64_t>(n.lineSpans[k].second, 1) : 1;
        if (line >= first && line < first + count) return n.lineBoxes[k];
    }
    return std::nullopt;
}

int replyBox(sd_bus_message* m, const TextTarget& tt, std::optional<ui::Rect> r,
             std::uint32_t coords) {
    // Without a line box the reply is all zeros, not moved by the window's position. An empty box
    // at the origin thus means that no geometry is known.
    const Box b = r ? boxOf(tt.t, *r, coords) : Box{};
    return sd_bus_reply_method_return(m, "iiii", b.x, b.y, b.w, b.h);
}

int characterExtents(sd_bus_message* m, void* userdata, sd_bus_error* error) {
    int offset = 0;
    std::uint32_t coords = 0;
    if (int r = sd_bus_message_read(m, "iu", &offset, &coords); r < 0) return r;
    auto tt = textTargetOf(m, userdata);
    if (!tt) return noObject(error);
    return replyBox(m, *tt, lineBoxOf(tt->t.node(), tt->text->lineOf(offset)), coords);
}

int rangeExtents(sd_bus_message* m, void* userdata, sd_bus_error* error) {
    int from = 0, to = 0;
    std::uint32_t coords = 0;
    if (int r = sd_bus_message_read(m, "iiu", &from, &to, &coords); r < 0) return r;
    auto tt = textTargetOf(m, userdata);
    if (!tt) return noObject(error);
    // Joins the boxes of the lines touched, from that of the smaller offset to that of the larger,
    // so swapped offsets give the same result. Empty until the first box is found, since starting
    // from a zero box would stretch the union to the window's corner.
    std::optional<ui::Rect> all;
    const std::int64_t last = tt->text->lineOf(std::max(from, to));
    for (std::int64_t line = tt->text->lineOf(std::min(from, to)); line <= last; line++) {
        const std::optional<ui::Rect> b = lineBoxOf(tt->t.node(), line);
        if (!b) continue;
        if (!all) {
            all = *b;
            continue;
        }
        // The union is taken over edges and turned back into a size. Boxes (10, 0, 80, 20) and
        // (10, 20, 50, 20) have right edges 90 and 60 and bottoms 20 and 40, so the result is (10,
        // 0, 80, 40).
        const float x0 = std::min(all->x, b->x), y0 = std::min(all->y, b->y);
        const float x1 = std::max(all->x + all->w, b->x + b->w);
        const float y1 = std::max(all->y + all->h, b->y + b->h);
        all = ui::Rect{x0, y0, x1 - x0, y1 - y0};
    }
    return replyBox(m, *tt, all, coords);
}

// Can be no finer than a line: with no geometry per character, a point anywhere in a line box
// gives the offset where its first line starts. A point outside the boxes gives -1.
int offsetAtPoint(sd_bus_message* m, void* userdata, sd_bus_error* error) {
    int x = 0, y = 0;
    std::uint32_t coords = 0;
    if (int r = sd_bus_message_read(m, "iiu", &x, &y, &coords); r < 0) return r;
    auto tt = textTargetOf(m, userdata);
    if (!tt) return noObject(error);
    const ui::Point p = pointIn(tt->t, x, y, coords);
    const ui::AccessNode& n = tt->t.node();
    for (std::size_t k = 0; k < n.lineBoxes.size(); k++)
        if (inside(n.lineBoxes[k], p)) {
            const std::int64_t line =
                k < n.lineSpans.size() ? n.lineSpans[k].first : std::int64_t(k);
            return sd_bus_reply_method_return(m, "i", int(tt->text->lineStart(line)));
        }
    return sd_bus_reply_method_return(m, "i", -1);
}

// A selection that starts and ends at the same place is only a caret and counts as none. A
// negative start also means none.
bool hasSelection(const ui::AccessNode& n) {
    return n.selectionStart >= 0 && n.selectionStart < n.selectionEnd;
}

int nSelections(sd_bus_message* m, void* userdata, sd_bus_error* error) {
    auto tt = textTargetOf(m, userdata);
    if (!tt) return noObject(error);
    return sd_bus_reply_method_return(m, "i", hasSelection(tt->t.node()) ? 1 : 0);
}

int selection(sd_bus_message* m, void* userdata, sd_bus_error* error) {
    int k = 0;
    if (int r = sd_bus_message_read(m, "i", &k); r < 0) return r;
    auto tt = textTargetOf(m, userdata);
    if (!tt) return noObject(error);
    const ui::AccessNode& n = tt->t.node();
    // At most one selection exists, so index 0 is the one that can be answered. Others get an
    // empty range and not an error, in step with the count from nSelections().
    if (k != 0 || !hasSelection(n)) return sd_bus_reply_method_return(m, "ii", 0, 0);
    return sd_bus_reply_method_return(m, "ii", int(n.selectionStart), int(n.selectionEnd));
}

int boundedRanges(sd_bus_message* m, void*, sd_bus_error*) {
    return answer(m, [&](sd_bus_message* reply) { return emptyArray(reply, "(iisv)"); });
}

// Reading is served in full form, while calls that would set the caret, change the selection or
// scroll go to refuse(). The three offset queries are instances of textBy().
const sd_bus_vtable kTextTable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_PROPERTY("CharacterCount", "i", getCharacterCount, 0, 0),
    SD_BUS_PROPERTY("CaretOffset", "i", getCaretOffset, 0, 0),
    SD_BUS_METHOD("GetStringAtOffset", "iu", "sii", stringAtOffset, 0),
    SD_BUS_METHOD("GetText", "ii", "s", getText, 0),
    SD_BUS_METHOD("SetCaretOffset", "i", "b", refuse, 0),
    SD_BUS_METHOD("GetTextBeforeOffset", "iu", "sii", textBy<&atspi::TextIndex::beforeOffset>, 0),
    SD_BUS_METHOD("GetTextAtOffset", "iu", "sii", textBy<&atspi::TextIndex::atOffset>, 0),
    SD_BUS_METHOD("GetTextAfterOffset", "iu", "sii", textBy<&atspi::TextIndex::afterOffset>, 0),
    SD_BUS_METHOD("GetCharacterAtOffset", "i", "i", characterAtOffset, 0),
    SD_BUS_METHOD("GetAttributeValue", "is", "s", attributeValue, 0),
    SD_BUS_METHOD("GetAttributes", "i", "a{ss}ii", attributesAt, 0),
    SD_BUS_METHOD("GetDefaultAttributes", "", "a{ss}", noAttributes, 0),
    SD_BUS_METHOD("GetCharacterExtents", "iu", "iiii", characterExtents, 0),
    SD_BUS_METHOD("GetOffsetAtPoint", "iiu", "i", offsetAtPoint, 0),
    SD_BUS_METHOD("GetNSelections", "", "i", nSelections, 0),
    SD_BUS_METHOD("GetSelection", "i", "ii", selection, 0),
    SD_BUS_METHOD("AddSelection", "ii", "b", refuse, 0),
    SD_BUS_METHOD("RemoveSelection", "i", "b", refuse, 0),
    SD_BUS_METHOD("SetSelection", "iii", "b", refuse, 0),
    SD_BUS_METHOD("GetRangeExtents", "iiu", "iiii", rangeExtents, 0),
    SD_BUS_METHOD("GetBoundedRanges", "iiiiuuu", "a(iisv)", boundedRanges, 0),
    SD_BUS_METHOD("GetAttributeRun", "ib", "a{ss}ii", attributesAt, 0),
    SD_BUS_METHOD("GetDefaultAttributeSet", "", "a{ss}", noAttributes, 0),
    SD_BUS_METHOD("ScrollSubstringTo", "iiu", "b", refuse, 0),
    SD_BUS_METHOD("ScrollSubstringToPoint", "iiuii", "b", refuse, 0),
    SD_BUS_VTABLE_END,
};

// --- Value ------------------------------------------------------------------

template <double ui::AccessNode::*Field>
int getRange(sd_bus*, const char* path, const char*, const char*, sd_bus_message* reply,
             void* userdata, sd_bus_error* error) {
    // One getter for the four numbers: the template argument names the node's field. The role is
    // not checked again here, as find<ranged> has already kept other nodes away from this
    // interface.
    auto t = serverOf(userdata).resolve(path);
    if (!t || !t->win || t->index <= 0) return noObject(error);
    return sd_bus_message_append(reply, "d", t->node().*Field);
}

// The properties are declared without a setter, so sd-bus itself turns down a client's attempt to
// change the value.
const sd_bus_vtable kValueTable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_PROPERTY("MinimumValue", "d", getRange<&ui::AccessNode::rangeMin>, 0, 0),
    SD_BUS_PROPERTY("MaximumValue", "d", getRange<&ui::AccessNode::rangeMax>, 0, 0),
    SD_BUS_PROPERTY("MinimumIncrement", "d", getRange<&ui::AccessNode::rangeStep>, 0, 0),
    SD_BUS_PROPERTY("CurrentValue", "d", getRange<&ui::AccessNode::rangeValue>, 0, 0),
    SD_BUS_PROPERTY("Text", "s", getEmpty, 0, 0),
    SD_BUS_VTABLE_END,
};

// --- Application --------------------------------------------------------

int getToolkit(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*,
               sd_bus_error*) {
    return sd_bus_message_append(reply, "s", "Tolva");
}

int getVersion(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*,
               sd_bus_error*) {
    return sd_bus_message_append(reply, "s", "1.0");
}

int getAtspiVersion(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*,
                    sd_bus_error*) {
    return sd_bus_message_append(reply, "s", "2.1");
}

int getId(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void* userdata,
          sd_bus_error*) {
    return sd_bus_message_append(reply, "i", serverOf(userdata).appId);
}

// The registry gives each application its number by writing this property, and getId() hands the
// stored number back. A value of the wrong type fails the read, and the negative result is
// returned to the writer as an error.
int setId(sd_bus*, const char*, const char*, const char*, sd_bus_message* value, void* userdata,
          sd_bus_error*) {
    return sd_bus_message_read(value, "i", &serverOf(userdata).appId);
}

int getLocale(sd_bus_message* m, void*, sd_bus_error*) {
    return sd_bus_reply_method_return(m, "s", "");
}

const sd_bus_vtable kApplicationTable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_PROPERTY("ToolkitName", "s", getToolkit, 0, 0),
    SD_BUS_PROPERTY("Version", "s", getVersion, 0, 0),
    SD_BUS_PROPERTY("AtspiVersion", "s", getAtspiVersion, 0, 0),
    SD_BUS_WRITABLE_PROPERTY("Id", "i", getId, setId, 0, 0),
    SD_BUS_METHOD("GetLocale", "u", "s", getLocale, 0),
    SD_BUS_VTABLE_END,
};

// Which objects have which interface.
template <bool (*Has)(const AccessServer::Target&)>
int find(sd_bus*, const char* path, const char*, void* userdata, void** found, sd_bus_error*) {
    // Asked by sd-bus for a path under the prefix: 0 means the object does not have the interface,
    // 1 that it does, with `found` as the userdata for the handlers. Since the path is resolved
    // anew each time, a closed window's objects vanish without being unregistered.
    auto t = serverOf(userdata).resolve(path);
    if (!t || !Has(*t)) return 0;
    *found = userdata;
    return 1;
}

bool any(const AccessServer::Target&) {
    return true;
}
bool shown(const AccessServer::Target& t) {
    return t.win != nullptr;
}
// Tests the window and index before the role, because the root has no node to ask and a frame must
// not be judged by the role of node 0.
bool textual(const AccessServer::Target& t) {
    return t.win && t.index > 0 && atspi::hasText(t.node().role);
}
bool ranged(const AccessServer::Target& t) {
    return t.win && t.index > 0 && atspi::hasValue(t.node().role);
}
bool root(const AccessServer::Target& t) {
    return t.win == nullptr;
}

// Takes the reply to the Embed call from start(). A refusal or an unreadable reply is passed over:
// the server keeps working, and the root's parent stays the null object.
int embedded(sd_bus_message* m, void* userdata, sd_bus_error*) {
    if (sd_bus_message_is_method_error(m, nullptr)) return 0;
    const char* name = nullptr;
    const char* path = nullptr;
    if (sd_bus_message_read(m, "(so)", &name, &path) < 0) return 0;
    AccessServer& s = serverOf(userdata);
    // The two strings belong to the message and are gone with it, so they are copied into the
    // server here.
    s.registryName = name;
    s.registryPath = path;
    return 0;
}

}  // namespace

// Does no bus work; the objects appear when start() is called. From then on sd-bus holds `this` as
// userdata, so the server must stay at its address.
AccessServer::AccessServer(sd_bus* bus, std::string appName)
    : bus_(bus), appName_(std::move(appName)) {}

// Releasing the slots removes the tables and cancels an Embed call still under way, so no callback
// can arrive with a dead `this`. The bus itself is not released here.
AccessServer::~AccessServer() {
    for (sd_bus_slot* s : slots_)
        sd_bus_slot_unref(s);
    sd_bus_slot_unref(embed_);
}

int AccessServer::start() {
    const char* unique = nullptr;
    int r = sd_bus_get_unique_name(bus_, &unique);
    if (r < 0) return r;
    // Must be set before anything is registered or embedded, as it is the name in every reference
    // to an object of this server.
    unique_ = unique;
    struct Table {
        const char* iface;
        const sd_bus_vtable* table;
        sd_bus_object_find_t find;
    };
    const Table tables[] = {
        {kAccessible, kAccessibleTable, find<any>},
        {kComponent, kComponentTable, find<shown>},
        {kText, kTextTable, find<textual>},
        {kValue, kValueTable, find<ranged>},
        {kApplication, kApplicationTable, find<root>},
    };
    // The tables go up before the Embed call, so the root can already answer when the registry
    // looks at it. On a failure, the slots filled so far are kept and released by the destructor.
    for (std::size_t k = 0; k < std::size(tables); k++) {
        r = sd_bus_add_fallback_vtable(bus_, &slots_[k], kPrefix, tables[k].iface, tables[k].table,
                                       tables[k].find, this);
        if (r < 0) return r;
    }
    // Does not wait for the registry. The result tells whether the call could be sent, while its
    // outcome reaches embedded() later.
    return sd_bus_call_method_async(bus_, &embed_, "org.a11y.atspi.Registry", kRootPath,
                                    "org.a11y.atspi.Socket", "Embed", embedded, this, "(so)",
                                    unique_.c_str(), kRootPath);
}

// Reads three forms of path: the root, "w" with a decimal window id for a frame, and the same with
// "_" and a hex node id for a node. So "/org/a11y/atspi/accessible/w3_1f" is node 31 of window 3.
// Anything else gives nothing. The Target points into the window map, so it must not outlive a
// change there.
std::optional<AccessServer::Target> AccessServer::resolve(std::string_view path) {
    if (path == kRootPath) return Target{};
    constexpr std::string_view prefix = "/org/a11y/atspi/accessible/w";
    if (!path.starts_with(prefix)) return std::nullopt;
    path.remove_prefix(prefix.size());
    WindowId id = 0;
    auto [end, ec] = std::from_chars(path.data(), path.data() + path.size(), id);
    // Covers both missing digits and a number too large for a WindowId.
    if (ec != std::errc()) return std::nullopt;
    auto it = windows_.find(id);
    // A window without nodes is treated as unknown. Handlers rely on this: node() on a frame needs
    // node 0 to exist.
    if (it == windows_.end() || !it->second.tree || it->second.tree->nodes.empty())
        return std::nullopt;
    Target t{id, &it->second, 0};
    path.remove_prefix(std::size_t(end - path.data()));
    if (path.empty()) return t;
    if (path[0] != '_') return std::nullopt;
    std::uint64_t node = 0;
    auto [nodeEnd, nodeEc] = std::from_chars(path.data() + 1, path.data() + path.size(), node, 16);
    // The hex digits must reach the end of the path. Otherwise "w3_1fz" would pass for "w3_1f",
    // and one object would answer under many paths.
    if (nodeEc != std::errc() || nodeEnd != path.data() + path.size()) return std::nullopt;
    auto at = it->second.byId.find(node);
    if (at == it->second.byId.end()) return std::nullopt;
    t.index = at->second;
    return t;
}

// The reverse of resolve(). Nodes are named by id and not by index, so a reader's path still fits
// after an update that moves the node. Index 0 or below gives the frame.
std::string AccessServer::pathOf(WindowId id, const Win& w, int index) const {
    if (index <= 0) return fmt::format("{}/w{}", kPrefix, id);
    return fmt::format("{}/w{}_{:x}", kPrefix, id, w.tree->nodes[std::size_t(index)].id);
}

// Builds the index when a node's text is first asked for and keeps it under the node's index. The
// cache is right for the present tree alone, so update() clears it, and the reference returned is
// valid until then.
const atspi::TextIndex& AccessServer::textOf(const Target& t) {
    auto it = t.win->texts.find(t.index);
    if (it == t.win->texts.end())
        it = t.win->texts.emplace(t.index, atspi::TextIndex(t.node().value)).first;
    return it->second;
}

namespace {

// The tree with every text one D-Bus can carry; the same tree when it is so.
std::shared_ptr<const ui::AccessTree> sendable(std::shared_ptr<const ui::AccessTree> tree) {
    // Tests on a copy, since the tree is const: a string that comes out unchanged could already be
    // sent.
    auto clean = [](const std::string& s) {
        std::string copy = s;
        atspi::makeSendable(copy);
        return copy == s;
    };
    bool ok = true;
    for (const ui::AccessNode& n : tree->nodes)
        if (!clean(n.label) || !clean(n.value) || !clean(n.placeholder)) {
            ok = false;
            break;
        }
    if (ok) return tree;
    // The tree is shared and may be in use elsewhere, so it is not altered in place. The copy is
    // made just when some string needs it, which spares the common case.
    auto copy = std::make_shared<ui::AccessTree>(*tree);
    for (ui::AccessNode& n : copy->nodes) {
        atspi::makeSendable(n.label);
        atspi::makeSendable(n.value);
        atspi::makeSendable(n.placeholder);
    }
    return copy;
}

}  // namespace

// Takes a window's new state, whether the window is known or not. The tree must not be null.
// Everything is replaced before the first signal goes out, so paths and answers already fit the
// new tree.
void AccessServer::update(WindowId id, AccessWindow w, std::shared_ptr<const ui::AccessTree> tree) {
    tree = sendable(std::move(tree));
    auto [it, fresh] = windows_.try_emplace(id);
    Win& win = it->second;
    // The old window data and tree are set aside before they are overwritten: the title and active
    // tests below need the one, tell() the other.
    const AccessWindow before = win.window;
    std::shared_ptr<const ui::AccessTree> old = std::move(win.tree);
    win.window = std::move(w);
    win.tree = std::move(tree);
    // Both caches are keyed to the old tree, by index and by id, and would point at wrong nodes in
    // the new one.
    win.texts.clear();
    win.byId.clear();
    // Starts at 1 because node 0 is the frame, which has a path without a node part.
    for (int i = 1; i < int(win.tree->nodes.size()); i++)
        win.byId.emplace(win.tree->nodes[std::size_t(i)].id, i);
    const std::string frame = pathOf(id, win, 0);
    if (fresh) {
        // Counted after the insertion, so it is the index getIndexInParent() gives for the new
        // frame.
        const int index = int(std::distance(windows_.begin(), it));
        emit(kRootPath, kEventObject, "ChildrenChanged", "add", index, 0, "(so)",
             [&](sd_bus_message* m) { return appendRef(m, unique_, frame); });
        emit(frame, kEventWindow, "Create", "", 0, 0);
    }
    // Sent for a known window only; a new one has no earlier name that could have changed, and its
    // name can be read once it is announced.
    if (!fresh && before.title != win.window.title)
        emit(frame, kEventObject, "PropertyChange", "accessible-name", 0, 0, "s",
             [&](sd_bus_message* m) {
                 return sd_bus_message_append(m, "s", win.window.title.c_str());
             });
    // A new window that is already active is announced as such too, whatever the default window it
    // is compared with holds.
    if (win.window.active != before.active || (fresh && win.window.active)) {
        emit(frame, kEventObject, "StateChanged", "active", win.window.active, 0);
        emit(frame, kEventWindow, win.window.active ? "Activate" : "Deactivate", "", 0, 0);
    }
    // A new window is compared with an empty tree, so no separate path is needed for its first
    // content.
    tell(id, win, old ? *old : ui::AccessTree{});
}

void AccessServer::remove(WindowId id) {
    auto it = windows_.find(id);
    if (it == windows_.end()) return;
    // Index and path are taken while the entry still exists. Readers are told the place it had:
    // removing the second of three windows gives 1. The signals follow the erase, so a question
    // they prompt no longer finds the window.
    const int index = int(std::distance(windows_.begin(), it));
    const std::string frame = pathOf(id, it->second, 0);
    windows_.erase(it);
    emit(frame, kEventWindow, "Destroy", "", 0, 0);
    emit(kRootPath, kEventObject, "ChildrenChanged", "remove", index, 0, "(so)",
         [&](sd_bus_message* m) { return appendRef(m, unique_, frame); });
}

void AccessServer::tell(WindowId id, const Win& w, const ui::AccessTree& before) {
    using Kind = atspi::AccessEvent::Kind;
    // Builds the path from the id alone, because a removed child is not in the new tree and
    // pathOf() could not look it up. It must give the same form as pathOf(). Id 0 stands for the
    // frame.
    auto pathOfId = [&](std::uint64_t node) {
        if (node == 0) return pathOf(id, w, 0);
        return fmt::format("{}/w{}_{:x}", kPrefix, id, node);
    };
    auto text = [](const std::string& s) {
        // The inner function keeps a reference to the event's text. That holds because emit()
        // calls it before returning; it must not be stored.
        return [&s](sd_bus_message* m) { return sd_bus_message_append(m, "s", s.c_str()); };
    };
    for (const atspi::AccessEvent& e : atspi::changesBetween(before, *w.tree)) {
        const std::string path = pathOfId(e.node);
        switch (e.kind) {
            case Kind::childAdded:
            case Kind::childRemoved: {
                const std::string child = pathOfId(e.child);
                emit(path, kEventObject, "ChildrenChanged",
                     e.kind == Kind::childAdded ? "add" : "remove", e.index, 0, "(so)",
                     [&](sd_bus_message* m) { return appendRef(m, unique_, child); });
                break;
            }
            case Kind::state:
                emit(path, kEventObject, "StateChanged", atspi::stateName(e.state), e.on, 0);
                break;
            case Kind::name:
                emit(path, kEventObject, "PropertyChange", "accessible-name", 0, 0, "s",
                     text(e.text));
                break;
            case Kind::description:
                emit(path, kEventObject, "PropertyChange", "accessible-description", 0, 0, "s",
                     text(e.text));
                break;
            case Kind::textDeleted:
            case Kind::textInserted:
                // The position goes in the first number, the length in the second and the text in
                // the value. Three characters put in at 5 give "insert", 5, 3 and those
                // characters.
                emit(path, kEventObject, "TextChanged",
                     e.kind == Kind::textDeleted ? "delete" : "insert", int(e.at), int(e.length),
                     "s", text(e.text));
                break;
            case Kind::caret:
                emit(path, kEventObject, "TextCaretMoved", "", int(e.at), 0);
                break;
            case Kind::selection:
                emit(path, kEventObject, "TextSelectionChanged", "", 0, 0);
                break;
            case Kind::announcement:
                // 1: polite, as AT-SPI counts its live settings.
                emit(path, kEventObject, "Announcement", "", 1, 0, "s", text(e.text));
                break;
        }
    }
}

// Sends one signal in the layout AT-SPI events share: detail, two numbers, a variant and a
// dictionary of properties, left empty here. `type` and `value` belong together, as `value` must
// append exactly the type named.
void AccessServer::emit(const std::string& path, const char* iface, const char* member,
                        const char* detail, int d1, int d2, const char* type,
                        const std::function<int(sd_bus_message*)>& value) {
    sd_bus_message* m = nullptr;
    int r = sd_bus_message_new_signal(bus_, &m, path.c_str(), iface, member);
    if (r >= 0) r = sd_bus_message_append(m, "sii", detail, d1, d2);
    if (r >= 0) r = sd_bus_message_open_container(m, 'v', type ? type : "i");
    // A variant cannot be left empty, so an event without a value carries the integer 0, matching
    // the "i" chosen above.
    if (r >= 0) r = value ? value(m) : sd_bus_message_append(m, "i", 0);
    if (r >= 0) r = sd_bus_message_close_container(m);
    if (r >= 0) r = sd_bus_message_open_container(m, 'a', "{sv}");
    if (r >= 0) r = sd_bus_message_close_container(m);
    // A signal that could not be built is dropped, and a failed send is not reported, so an update
    // goes on with its remaining events. sd-bus keeps its own reference to a queued message, which
    // is why ours can be released at once.
    if (r >= 0) sd_bus_send(bus_, m, nullptr);
    sd_bus_message_unref(m);
}

}  // namespace tolva::platform::shell::detail
