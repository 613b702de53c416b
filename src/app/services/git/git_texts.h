#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/services/git/cat_file.h"

namespace tolva::app::git {

// The blobs of files at a revision, read in batches per folder.
struct GitTexts {
    // One per path: the blob's name and bytes; both empty where git has none.
    std::vector<GitObject> objects;
    // One per path: the blob's name equals the known one, so it was not read
    // (its object holds the name and no text).
    std::vector<bool> unchanged;
};

// Most folders read at once.
inline constexpr size_t kGitTextsFolders = 8;

// Reads each path's blob at `revision` ("HEAD"; empty for the index), git run
// in the folder of the path's link target so that a link into another
// repository reads that one. `known` (empty, or one name per path) names the
// blobs already loaded: one whose name is unchanged is not read again. Off
// the UI thread.
GitTexts gitTexts(const std::vector<std::string>& paths, std::string_view revision,
                  const std::vector<std::string>& known);

}  // namespace tolva::app::git
