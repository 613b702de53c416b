#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/services/project/matcher.h"
#include "app/services/project/where.h"
#include "base/cancel.h"
#include "editor/document/changelog.h"

namespace tolva::app {
struct Doc;
}

// The parallel search of find and replace in files: one walker lists the
// files in order, one worker per processor reads and matches them, and the
// caller collects the results back in walk order up to a match limit. The
// tasks see only the matcher, the snapshots and their own scope; nothing of
// a window. Any thread but the UI thread (it blocks until done).
namespace tolva::app::search {

// One thing to search: an open document (searched in `text`) or a file.
struct Source {
    // The heading of its results: the path, or an untitled document's title.
    std::string name;
    // Empty for an untitled document.
    std::string path;
    // The open document; held weakly, never touched off the UI thread.
    std::weak_ptr<Doc> d;
    bool open = false;
    // The document's text when the run started.
    editor::Snapshot text;
};

// The hits of one file with at least one match.
struct FileHits {
    Source src;
    std::vector<project::LineHit> lines;
};

struct Outcome {
    // In walk order.
    std::vector<FileHits> files;
    // Files read and not binary.
    int64_t searched = 0;
    // Matches kept, at most the limit.
    int64_t matches = 0;
};

// What tests and benchmarks change of a run.
struct SearchKnobs {
    // Workers; 0 takes the processors the program may use.
    int workers = 0;
    // Called by a worker before it reads a source (delays, read counts).
    std::function<void(const Source&)> beforeRead;
};

// The processors this program may run on (its affinity), at least 1.
int usableProcessors();

// Searches the scope's roots in order ("<open files>" searches `sources`,
// which also stand in for their files inside folders) and stops once `limit`
// matches are kept, the last file keeping only part of its lines. A file met
// twice is searched once; an ended token ends every task at its next check.
Outcome searchFiles(const CancelToken& token, const project::FindMatcher& matcher,
                    const std::vector<Source>& sources, const std::string& fallback, int64_t limit,
                    const project::Scope& scope, const SearchKnobs& knobs = {});

}  // namespace tolva::app::search
