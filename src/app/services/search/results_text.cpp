/*
 * Lays out search hits as the text of the results tab and records, while writing, which row
 * belongs to which hit and which bytes to highlight. Rows and offsets are counted from the text
 * built so far, so each must be taken before its line is appended.
 */
#include "app/services/search/results_text.h"

#include <fmt/format.h>

#include <algorithm>

#include "app/messages.h"

namespace tolva::app::search {

size_t keptBytes(std::string_view line) {
    if (int64_t(line.size()) <= kResultLineBytes) return line.size();
    size_t cut = size_t(kResultLineBytes);
    // Back to the start of the rune holding the byte at the cut.
    while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80)
        --cut;
    // If a three-byte rune starts one byte before the limit, the cut moves back by one and the
    // whole rune is left out.
    return cut;
}

ResultsText formatResults(std::string_view header, const std::vector<FileHits>& files,
                          int64_t searched, int64_t matches) {
    (void)searched;
    ResultsText out;
    int64_t row = 0;
    auto line = [&](std::string_view s) {
        out.text += s;
        out.text += '\n';
        ++row;
    };
    line(header);
    line("");
    for (const FileHits& f : files) {
        const int64_t head = row;
        line(f.src.name + ":");
        for (const project::LineHit& l : f.lines) {
            const std::string prefix = fmt::format("{:5d}: ", l.line + 1);
            const size_t kept = keptBytes(l.text);
            // For line index 41 the prefix is "   42: ", 7 bytes, so a match at byte 4 is
            // highlighted 11 bytes into the row.
            const int64_t at = int64_t(out.text.size() + prefix.size());
            for (const project::Match& m : l.spans)
                if (m.start < int64_t(kept))
                    out.spans.emplace_back(at + m.start, at + std::min(m.end, int64_t(kept)));
            // The hit keeps the uncut columns of its first match, even where the shown line is
            // shortened.
            Hit h{row, head, f.src.path, {}, l.line, 0, 0};
            if (f.src.path.empty()) h.d = f.src.d;
            if (!l.spans.empty()) {
                h.start = l.spans.front().start;
                h.end = l.spans.front().end;
            }
            out.hits.push_back(std::move(h));
            std::string shown = prefix + l.text.substr(0, kept);
            if (kept < l.text.size()) shown += "…";
            line(shown);
        }
        line("");
    }
    if (matches >= kFindLimit) line(FindResultsLimit(kFindLimit));
    line(FindResultsSummary(matches, int64_t(files.size())));
    return out;
}

}  // namespace tolva::app::search
