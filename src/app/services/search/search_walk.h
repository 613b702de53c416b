#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/services/project/where.h"
#include "app/services/search/search_files.h"
#include "base/cancel.h"

// The walker of a search: lists what to search in walk order, once each.
namespace tolva::app::search {

// Hands one source on; false when the walk must stop.
using SendFn = std::function<bool(const Source&)>;

// Walks the scope's roots in order: "<open files>" sends the wanted open
// documents; a folder is walked depth first, names in byte order, obeying
// the exclude patterns, the Where exclusions and the ignore files, never
// following a link to a folder; a file root is sent when its name passes.
// A file reached twice (by its real path) is sent once, as the open document
// of that path when there is one. Stops when the token ends or `send` fails.
void walkSources(const CancelToken& token, const std::vector<Source>& sources,
                 const project::Scope& scope, const SendFn& send);

}  // namespace tolva::app::search
