#pragma once

#include <cstdint>

namespace tolva::editor {

struct Language;

// The tab size an editor uses when it is given none (0 or below): the
// language's own (none: null), clamped to the widest tab stop the view lays
// out, else 4.
int64_t languageTabSize(const Language* language);

}  // namespace tolva::editor
