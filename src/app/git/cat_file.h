#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Batch reads of git objects: one `git cat-file` process per call, however
// many specs ("rev:path", ":path", an object name). Specs go in NUL-terminated
// (`-z`), so a path holding "\n" is one spec; every answer is read against
// the spec it answers, so such a path cannot shift the answers after it.
// Failures are never errors here: what cannot be read stays empty.
namespace tolva::app::git {

// One object: the name git printed and its bytes; both empty when git has
// no such object or its answer could not be read.
struct GitObject {
    std::string id;
    std::string text;

    friend bool operator==(const GitObject&, const GitObject&) = default;
};

// One object per spec, in order.
std::vector<GitObject> catObjects(std::string_view dir, const std::vector<std::string>& specs);
// The text of each object, in order.
std::vector<std::string> catFiles(std::string_view dir, const std::vector<std::string>& specs);
// The object name of each spec, empty where git has none.
std::vector<std::string> catObjectIDs(std::string_view dir, const std::vector<std::string>& specs);
// The size in bytes of each spec's object, none where git has none; one
// process for all (the index-size check of large worktree files).
std::vector<std::optional<int64_t>> catObjectSizes(std::string_view dir,
                                                   const std::vector<std::string>& specs);

// The parsers behind them, over git's whole answer to `specs`.
std::vector<GitObject> parseBatch(std::string_view answer, const std::vector<std::string>& specs);
// One field per spec of a `--batch-check` answer whose format is one field.
std::vector<std::string> parseBatchCheck(std::string_view answer,
                                         const std::vector<std::string>& specs);

}  // namespace tolva::app::git
