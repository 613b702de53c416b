#include "rope/summary.h"

#include "base/utf8.h"
#include "rope/scan.h"

namespace tolva::rope {

Summary Summarize(std::string_view s) {
    utf8::Counts c = utf8::count(s);
    return {static_cast<int64_t>(s.size()), c.runes, c.units, detail::countNewlines(s)};
}

}  // namespace tolva::rope
