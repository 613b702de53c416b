/*
 * Builds Go text by cycling through a fixed block of lines and keeps each result in a static map,
 * from which callers get a reference.
 */
#include "go_source.h"

#include <iterator>
#include <map>

namespace tolva::bench {

namespace {

const char* const kBlock[] = {
    "// Add adds delta to the value kept under key.",
    "func (s *Store) Add(key string, delta int64) (int64, error) {",
    "\ts.mu.Lock()",
    "\tdefer s.mu.Unlock()",
    "\tif len(key) == 0 || delta < -0x7f {",
    "\t\treturn 0, fmt.Errorf(\"bad key %q: %d\", key, delta)",
    "\t}",
    "\ts.items[key] += delta * 3 / 2 /* scaled */",
    "\treturn s.items[key], nil",
    "}",
    "",
    "type Store struct {",
    "\tmu    sync.Mutex",
    "\titems map[string]int64 `json:\"items\"`",
    "}",
    "",
};

}  // namespace

const std::string& goSource(int64_t lines) {
    static std::map<int64_t, std::string> made;
    auto [it, fresh] = made.try_emplace(lines);
    if (fresh) {
        std::string& s = it->second;
        for (int64_t i = 0; i < lines; ++i) {
            s += kBlock[static_cast<size_t>(i) % std::size(kBlock)];
            if (i + 1 < lines) s += '\n';
        }
    }
    return it->second;
}

}  // namespace tolva::bench
