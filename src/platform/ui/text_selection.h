#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/element.h"
#include "platform/ui/event.h"

namespace tolva::platform::ui::detail {

// A place in a selectable region: the region's n-th text (in tree order) and
// a byte offset into it.
struct TextPos {
    std::uint32_t text = 0;
    std::uint32_t byte = 0;

    friend auto operator<=>(const TextPos&, const TextPos&) = default;
};

// The part [from, to) of one text that a selection covers.
struct SelectedText {
    const Node* node = nullptr;
    std::uint32_t from = 0;
    std::uint32_t to = 0;
};

// Ctrl+C, Ctrl+Insert or the copy edit action.
bool isCopy(const Event& e);

// The shaped text of a text element or of a painted text, and where its
// lines start in the window.
const text::Layout& layoutOf(const Node* n);
Point textOrigin(const Node* n);

// The laid-out texts of a region in tree order (the region itself when it
// is a text), collected into `out`.
void regionTexts(Node* region, std::vector<Node*>& out);

// The place nearest a window point among the texts; none without texts.
bool positionAt(const std::vector<Node*>& texts, Point p, TextPos& out);

// The word (a run of word characters, spaces or other characters) around a
// place, as a from and to place.
void wordAt(const std::vector<Node*>& texts, TextPos at, TextPos& from, TextPos& to);

// The covered part of each text between two places, in order.
void coveredParts(const std::vector<Node*>& texts, TextPos a, TextPos b,
                  std::vector<SelectedText>& out);

// The covered characters, one line per text.
std::string coveredText(const std::vector<SelectedText>& parts);

}  // namespace tolva::platform::ui::detail
