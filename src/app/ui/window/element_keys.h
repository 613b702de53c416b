#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/key.h"

// Element identity of the model's objects across frames: a document, group
// or terminal tab keeps one number for its whole life, wherever it is shown.
namespace tolva::app {

struct Doc;
struct Group;
namespace terminal {
struct TermTab;
}

namespace window {

// The three kinds of numbers, distinct types so that one is never passed
// where another is meant.
enum class DocElemKey : std::uint64_t {};
enum class GroupElemKey : std::uint64_t {};
enum class TermTabElemKey : std::uint64_t {};

// The number of `d`, `g` or `t`: drawn once from the process-wide counter
// when it has none yet.
DocElemKey key(Doc& d);
GroupElemKey key(Group& g);
TermTabElemKey key(terminal::TermTab& t);

// The element key of a number.
platform::ui::Key elementKey(DocElemKey k);
platform::ui::Key elementKey(GroupElemKey k);
platform::ui::Key elementKey(TermTabElemKey k);

// The identity of any other value: its address in "%p" form, holding while
// the value lives. Never for a model object, whose address may be reused.
std::string addressKey(const void* value);

}  // namespace window
}  // namespace tolva::app
