/*
 * Finds a query in a screen's lines a slice at a time and keeps one match selected. start sets the
 * query, and repeated calls to step scan into found_, which replaces matches_ when the last line
 * is done, so readers keep the previous result meanwhile. A changed screen version makes step
 * begin again, and keep_ carries the selection across.
 */
#include "platform/terminal/search.h"

#include <algorithm>

#include "base/utf8.h"

namespace tolva::platform::terminal {

namespace {

// Bytes outside A to Z pass unchanged, so UTF-8 sequences stay intact and byte offsets do not
// move.
char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string lowered(std::string_view s) {
    std::string out(s);
    for (auto& c : out)
        c = lower(c);
    return out;
}

// A line's text, lower-cased, with the column of each byte.
void lineForSearch(const Screen& screen, std::size_t i, std::vector<Cell>& cells, std::string& text,
                   std::vector<int>& columns) {
    screen.line(i, cells);
    text.clear();
    columns.clear();
    for (std::size_t col = 0; col < cells.size(); ++col) {
        const auto& c = cells[col];
        if (c.width == 0) continue;
        auto before = text.size();
        utf8::append(text, c.ch == 0 ? U' ' : c.ch);
        // Fills in the column for just the bytes added now. "a世b" gives 0, 1, 1, 1, 3, and the
        // entry after the loop adds the end, 4, so a match at the line's end has a column to stop
        // at.
        columns.resize(text.size(), static_cast<int>(col));
        for (auto b = before; b < text.size(); ++b)
            text[b] = lower(text[b]);
    }
    columns.push_back(static_cast<int>(cells.size()));
}

}  // namespace

void Search::start(std::string_view query) {
    if (query.empty()) {
        end();
        return;
    }
    if (query != shown_) {
        matches_.clear();
        selected_ = -1;
        keep_.reset();
    } else {
        // The same query again keeps its old matches and selection until the new scan ends.
        keep_ = selected();
    }
    shown_ = std::string(query);
    query_ = lowered(query);
    found_.clear();
    nextLine_ = 0;
    scanning_ = true;
    scanned_ = false;
    version_ = 0;
}

void Search::end() {
    *this = Search();
}

bool Search::step(const Screen& screen, std::size_t lines) {
    if (!active()) return false;
    bool restart = scanning_ ? (nextLine_ > 0 && screen.version() != version_)
                             : (scanned_ && screen.version() != version_);
    if (restart || (scanning_ && nextLine_ == 0)) {
        // A second restart must not overwrite a match still waiting to be found again.
        if (restart && !keep_) keep_ = selected();
        found_.clear();
        nextLine_ = 0;
        scanning_ = true;
        version_ = screen.version();
        first_ = screen.firstLine();
    }
    if (!scanning_) return false;

    std::vector<Cell> cells;
    std::string text;
    std::vector<int> columns;
    // At least one line is scanned even when `lines` is 0, so repeated calls make progress.
    auto end = std::min(screen.lineCount(), nextLine_ + std::max<std::size_t>(lines, 1));
    for (; nextLine_ < end; ++nextLine_) {
        lineForSearch(screen, nextLine_, cells, text, columns);
        // Matches do not overlap: "aa" in "aaaa" is found at 0 and 2. The advance needs a
        // non-empty query, which active() has ensured.
        for (auto at = text.find(query_); at != std::string::npos;
             at = text.find(query_, at + query_.size())) {
            int from = columns[at];
            int to = columns[at + query_.size()];
            // The stored line number survives scrolling, so keep_ can be compared after a rescan.
            // A query holding part of a character's bytes would span 0 columns and is given 1.
            found_.push_back({first_ + nextLine_, from, std::max(to - from, 1)});
        }
    }
    if (nextLine_ < screen.lineCount()) return true;

    matches_ = std::move(found_);
    found_.clear();
    scanning_ = false;
    scanned_ = true;
    if (keep_) {
        auto it = std::find(matches_.begin(), matches_.end(), *keep_);
        selected_ = it == matches_.end() ? -1 : static_cast<int>(it - matches_.begin());
        keep_.reset();
    } else if (selected_ >= static_cast<int>(matches_.size())) {
        selected_ = -1;
    }
    return false;
}

void Search::next() {
    if (matches_.empty()) return;
    auto n = static_cast<int>(matches_.size());
    selected_ = selected_ < 0 ? 0 : (selected_ + 1) % n;
}

void Search::prev() {
    if (matches_.empty()) return;
    auto n = static_cast<int>(matches_.size());
    // Adding n keeps the remainder from going negative: with three matches, 0 goes to (0 - 1 + 3)
    // % 3 = 2.
    selected_ = selected_ < 0 ? n - 1 : (selected_ - 1 + n) % n;
}

std::optional<Match> Search::selected() const {
    if (selected_ < 0 || selected_ >= static_cast<int>(matches_.size())) return std::nullopt;
    return matches_[static_cast<std::size_t>(selected_)];
}

SearchStatus Search::status() const {
    SearchStatus s;
    s.query = shown_;
    s.total = static_cast<int>(matches_.size());
    s.selected = selected() ? selected_ + 1 : 0;
    s.searching = scanning_;
    return s;
}

}  // namespace tolva::platform::terminal
