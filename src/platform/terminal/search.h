#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/terminal/screen.h"

namespace tolva::platform::terminal {

// Where a search stands: the query, the 1-based number of the selected match
// (0: none), the number of matches, and whether lines remain to be searched.
struct SearchStatus {
    std::string query;
    int selected = 0;
    int total = 0;
    bool searching = false;
    friend bool operator==(const SearchStatus&, const SearchStatus&) = default;
};

// A match: its line number (Screen::firstLine based), first column and
// number of columns.
struct Match {
    std::uint64_t line = 0;
    int col = 0;
    int cols = 0;
    friend bool operator==(Match, Match) = default;
};

// A case-insensitive (ASCII) search over a screen's scroll-back and rows,
// done a slice of lines at a time so a long scroll-back never stalls a
// frame. When the screen changes, the search starts over, keeping the
// selected match when it is still found.
class Search {
public:
    // Starts (or restarts) a search; an empty query ends it.
    void start(std::string_view query);
    void end();
    bool active() const { return !query_.empty(); }

    // Searches up to `lines` more lines; answers whether lines remain.
    bool step(const Screen& screen, std::size_t lines);

    // The next match towards the bottom / the top, wrapping; with none
    // selected, the top-most (next) or the bottom-most (previous) one.
    void next();
    void prev();

    SearchStatus status() const;
    std::span<const Match> matches() const { return matches_; }
    std::optional<Match> selected() const;

private:
    std::string query_;  // lower-cased
    std::string shown_;  // as given
    std::vector<Match> matches_;
    std::vector<Match> found_;  // the scan in progress
    std::size_t nextLine_ = 0;  // index into the screen's lines
    std::uint64_t version_ = 0;
    std::uint64_t first_ = 0;
    bool scanning_ = false;
    bool scanned_ = false;
    int selected_ = -1;
    std::optional<Match> keep_;
};

}  // namespace tolva::platform::terminal
