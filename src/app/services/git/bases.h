#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "app/model/workspace/document.h"
#include "platform/shell/background.h"

// The change gutter's base of each document: its blob in the index (or at
// HEAD), else its text as last saved.
namespace tolva::app::git {

// Asks for the bases of `docs` on a background task: each document's blame
// goes stale and its `baseGen` rises; one without a path or with a saved
// text over 16 MiB is left at that. Blobs are read at HEAD when `diffTarget`
// is exactly "head", else from the index, decoded with the document's
// encoding. Back on the UI thread only the newest request of a document that
// kept its path is applied: a blob whose name is unchanged is left alone, a
// blob that decoded becomes the base, anything else falls back to the saved
// text. UI thread.
void readBases(const std::vector<std::shared_ptr<Doc>>& docs, std::string_view diffTarget,
               const platform::shell::Poster& poster);

}  // namespace tolva::app::git
