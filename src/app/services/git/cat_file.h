#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Batch reads of git objects: one `git cat-file` process per call, however
// many requests ("rev:path", ":path", an object name). Requests go in NUL-terminated
// (`-z`), so a path holding "\n" is one request; every answer is read against
// the request it answers, so such a path cannot shift the answers after it.
// Failures are never errors here: what cannot be read stays empty.
namespace tolva::app::git {

// One object: the name git printed and its bytes; both empty when git has
// no such object or its answer could not be read.
struct GitObject {
    std::string id;
    std::string text;

    friend bool operator==(const GitObject&, const GitObject&) = default;
};

// One object per request, in order.
std::vector<GitObject> catObjects(std::string_view dir, const std::vector<std::string>& requests);
// The text of each object, in order.
std::vector<std::string> catFiles(std::string_view dir, const std::vector<std::string>& requests);
// The object name of each request, empty where git has none.
std::vector<std::string> catObjectIDs(std::string_view dir,
                                      const std::vector<std::string>& requests);
// The size in bytes of each request's object, none where git has none; one
// process for all (the index-size check of large worktree files).
std::vector<std::optional<int64_t>> catObjectSizes(std::string_view dir,
                                                   const std::vector<std::string>& requests);

// The parsers behind them, over git's whole answer to `requests`. A line that
// is not what a request expects ("<name> missing" for a name git printed
// otherwise) leaves only that request empty; a size that cannot be read or an
// answer cut short, all the rest.
std::vector<GitObject> parseBatch(std::string_view answer,
                                  const std::vector<std::string>& requests);
// One field per request of a `--batch-check` answer whose format is one field.
std::vector<std::string> parseBatchCheck(std::string_view answer,
                                         const std::vector<std::string>& requests);

}  // namespace tolva::app::git
