/*
 * Maps window points to places in the texts of a selectable region, and pairs of places to the
 * byte ranges and string they cover. regionTexts lists the texts first; every place holds an index
 * into that list, so it has a meaning only together with the same list. positionAt and wordAt
 * produce places, coveredParts cuts the stretch between two of them into one range per text, and
 * coveredText joins those ranges for copying.
 */
#include "platform/ui/text_selection.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>

#include "base/utf8.h"
#include "platform/ui/words.h"

namespace tolva::platform::ui::detail {
namespace {

std::string_view textOf(const Node* n) {
    return layoutOf(n).text();
}

// The part's characters, a painted text's object characters replaced by
// what they stand for.
void appendPlain(std::string& out, const SelectedText& p) {
    std::string_view t = textOf(p.node);
    std::uint32_t at = p.from;
    if (p.node->painted) {
        for (const ObjectText& o : p.node->painted->objects) {
            // Relies on the objects being in byte order, as the first one past the range ends the
            // loop. With "a", a three-byte object character and "b", it copies "a", then the
            // object's text, and goes on from byte 4. The step of at least 1 keeps `at` moving.
            if (o.byte < at) continue;
            if (o.byte >= p.to || o.byte >= t.size()) break;
            out += t.substr(at, o.byte - at);
            out += o.text;
            at = o.byte + std::uint32_t(std::max(1, utf8::decode(t.substr(o.byte)).size));
        }
    }
    if (at < p.to) out += t.substr(at, p.to - at);
}

float gapTo(float p, float lo, float hi) {
    return p < lo ? lo - p : (p > hi ? p - hi : 0);
}

}  // namespace

bool isCopy(const Event& e) {
    if (auto* a = std::get_if<EditAction>(&e)) return a->name == "copy";
    auto* k = std::get_if<KeyDown>(&e);
    // The modifiers must match exactly, so the same key with Shift held as well is no copy.
    return k && k->mods == mods::Primary && (k->code() == keys::C || k->code() == keys::Insert);
}

const text::Layout& layoutOf(const Node* n) {
    // The node must have one of the two layouts; regionTexts lists only nodes that do. A painted
    // text comes first if there are both.
    return n->painted ? *n->painted->layout : *n->text->layout;
}

Point textOrigin(const Node* n) {
    if (n->painted) return n->rect.origin() + n->painted->origin;
    return {n->rect.x + n->padding.left + n->borderWidth.left,
            n->rect.y + n->padding.top + n->borderWidth.top};
}

void regionTexts(Node* region, std::vector<Node*>& out) {
    out.clear();
    // Iterative, in tree order: the tree is as deep as its builder made it.
    thread_local std::vector<Node*> stack;
    // The stack is kept per thread to reuse its storage from call to call.
    stack.clear();
    stack.push_back(region);
    while (!stack.empty()) {
        Node* n = stack.back();
        stack.pop_back();
        bool shown = n->kind == Kind::Text && n->text && n->text->layout;
        bool painted = n->painted && n->painted->layout;
        if (n->laidOut && (shown || painted)) out.push_back(n);
        std::size_t mark = stack.size();
        // Overlays are left out with everything below them, unless the region itself is one.
        for (Node* c = n->first; c; c = c->next)
            if (c->kind != Kind::Overlay) stack.push_back(c);
        // The last node pushed is popped first, so the children just added are reversed: a, b, c
        // is stored as c, b, a and visited as a, b, c.
        std::reverse(stack.begin() + std::ptrdiff_t(mark), stack.end());
    }
}

bool positionAt(const std::vector<Node*>& texts, Point p, TextPos& out) {
    // The nearest text: on the pointer's row first, then the closest along it.
    float bestY = std::numeric_limits<float>::infinity(), bestX = bestY;
    const Node* best = nullptr;
    std::uint32_t index = 0;
    for (std::uint32_t i = 0; i < texts.size(); ++i) {
        const Rect& r = texts[i]->rect;
        float dy = gapTo(p.y, r.y, r.bottom()), dx = gapTo(p.x, r.x, r.right());
        // Vertical distance decides and horizontal distance only breaks ties; on a full tie the
        // earlier text stays.
        if (dy < bestY || (dy == bestY && dx < bestX)) {
            bestY = dy;
            bestX = dx;
            best = texts[i];
            index = i;
        }
    }
    if (!best) return false;
    const text::Layout& l = layoutOf(best);
    Point o = textOrigin(best);
    int byte = 0;
    if (!l.lines().empty()) {
        int line = l.lineAt(p.y - o.y);
        float x = p.x - o.x;
        byte = l.byteAt(x, line);
        // Carets spread over a cluster of several characters suit ligatures,
        // but an accented letter or a joined emoji is selected whole.
        ByteRange c = clusterAround(l.text(), std::size_t(std::max(byte, 0)));
        // Snaps to the nearer edge of the cluster: with carets at 10 and 15, x = 12 takes the
        // start. Absolute distances make it work whichever edge lies further left, and a tie goes
        // to the start.
        if (c.from != c.to) {
            float a = l.caretAtByte(int(c.from)).x, b = l.caretAtByte(int(c.to)).x;
            byte = int(std::abs(x - a) <= std::abs(x - b) ? c.from : c.to);
        }
    }
    int size = int(l.text().size());
    out = {index, std::uint32_t(std::clamp(byte, 0, size))};
    return true;
}

void wordAt(const std::vector<Node*>& texts, TextPos at, TextPos& from, TextPos& to) {
    // A place outside the list yields an empty range at that place.
    from = to = at;
    if (at.text >= texts.size()) return;
    ByteRange w = wordAround(textOf(texts[at.text]), at.byte);
    from.byte = std::uint32_t(w.from);
    to.byte = std::uint32_t(w.to);
}

void coveredParts(const std::vector<Node*>& texts, TextPos a, TextPos b,
                  std::vector<SelectedText>& out) {
    out.clear();
    // Places compare by text first and by byte second, so the two may come in either order.
    TextPos lo = std::min(a, b), hi = std::max(a, b);
    if (texts.empty() || lo == hi) return;
    // If `hi` names a text past the end of the list, the loop stops at the last text and covers it
    // to its end, as no index then equals hi.text.
    std::uint32_t last = std::min<std::uint32_t>(hi.text, std::uint32_t(texts.size() - 1));
    for (std::uint32_t i = lo.text; i <= last; ++i) {
        auto size = std::uint32_t(textOf(texts[i]).size());
        std::uint32_t from = i == lo.text ? std::min(lo.byte, size) : 0;
        std::uint32_t to = i == hi.text ? std::min(hi.byte, size) : size;
        // Texts with nothing covered are dropped, so they leave no blank line in the copied
        // string.
        if (from < to) out.push_back({texts[i], from, to});
    }
}

std::string coveredText(const std::vector<SelectedText>& parts) {
    std::string out;
    for (const SelectedText& p : parts) {
        if (!out.empty()) out += '\n';
        appendPlain(out, p);
    }
    return out;
}

}  // namespace tolva::platform::ui::detail
