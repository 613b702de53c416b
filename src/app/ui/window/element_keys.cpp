/*
 * Gives model objects the numbers that identify their elements across frames. A number is drawn on
 * first request and stored in the object itself, so it travels along when the object moves between
 * groups or windows.
 */
#include "app/ui/window/element_keys.h"

#include <fmt/format.h>

#include "app/model/workspace/document.h"
#include "app/model/workspace/group.h"
#include "app/ui/terminal/dock.h"

namespace tolva::app::window {
namespace {

// Zero stands for "no number yet": the first call writes to the object, later ones only read it.
std::uint64_t drawn(std::uint64_t& keyAny) {
    if (keyAny == 0) keyAny = platform::ui::nextKeyNumber();
    return keyAny;
}

}  // namespace

DocElemKey key(Doc& d) {
    return DocElemKey{drawn(d.keyAny)};
}

GroupElemKey key(Group& g) {
    return GroupElemKey{drawn(g.keyAny)};
}

TermTabElemKey key(terminal::TermTab& t) {
    return TermTabElemKey{drawn(t.keyAny)};
}

// One counter serves all three, so their numbers never meet.
platform::ui::Key elementKey(DocElemKey k) {
    return platform::ui::Key(static_cast<std::uint64_t>(k));
}

platform::ui::Key elementKey(GroupElemKey k) {
    return platform::ui::Key(static_cast<std::uint64_t>(k));
}

platform::ui::Key elementKey(TermTabElemKey k) {
    return platform::ui::Key(static_cast<std::uint64_t>(k));
}

std::string addressKey(const void* value) {
    return fmt::format("{}", value);
}

}  // namespace tolva::app::window
