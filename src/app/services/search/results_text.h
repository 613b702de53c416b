#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/services/search/search_files.h"

// The text of the find-results tab and its hit records. Any thread.
namespace tolva::app::search {

// Lines of a hit longer than this many bytes are cut at a rune start.
inline constexpr int64_t kResultLineBytes = 500;
// The match limit of a find; the results say where it stopped.
inline constexpr int64_t kFindLimit = 10000;

// One result line.
struct Hit {
    // 0-based rows of the results text: the hit's and its file heading's.
    int64_t row = 0;
    int64_t head = 0;
    // Empty for an untitled document, which is then held in `d`.
    std::string path;
    std::weak_ptr<Doc> d;
    // 0-based line in the file, and the byte columns of its first match.
    int64_t line = 0;
    int64_t start = 0;
    int64_t end = 0;
};

struct ResultsText {
    std::string text;
    // In row order.
    std::vector<Hit> hits;
    // [start, end) byte ranges of the text to highlight.
    std::vector<std::pair<int64_t, int64_t>> spans;
};

// The header line, an empty line, then per file its name and ":", its lines
// as "%5d: " and the text (cut at kResultLineBytes with "…"), an empty line;
// then the limit line when `matches` reached kFindLimit, and the summary.
ResultsText formatResults(std::string_view header, const std::vector<FileHits>& files,
                          int64_t searched, int64_t matches);

// How many bytes of `line` a result keeps: all up to kResultLineBytes, else
// up to the start of the rune that reaches that byte.
size_t keptBytes(std::string_view line);

}  // namespace tolva::app::search
