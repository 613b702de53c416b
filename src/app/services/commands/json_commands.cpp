/*
 * Turns the selected JSON, or the whole document, into its indented or minified form in two
 * passes: every span is first laid out from one snapshot, and only then is the document edited. A
 * span that fails leaves through jsonError before that edit, so the text stays whole. Offsets
 * refer to the unedited text until the results are selected.
 */
#include "app/services/commands/json_commands.h"

#include <algorithm>
#include <string>
#include <vector>

#include "app/messages.h"
#include "app/services/commands/text_commands.h"
#include "app/services/commands/white_space.h"

namespace tolva::app {
namespace {

using editor::Selection;

// The spaces and tabs that begin the line holding `at`.
std::string linePrefix(const editor::Snapshot& snap, int64_t at) {
    const std::string line = snap.Line(snap.LineOf(at));
    // On a line of nothing but blanks the search gives npos, and substr then returns the whole
    // line.
    return line.substr(0, line.find_first_not_of(" \t"));
}

}  // namespace

void formatJSON(editor::State& st, bool minify, ErrorNotice notify, size_t maxBytes) {
    st.ensure();
    const editor::Snapshot snap = st.Document->Snapshot();
    std::vector<Selection> spans;
    for (const Selection& s : st.Selections())
        if (!s.Empty()) spans.push_back({s.Start(), s.End()});
    const bool whole = spans.empty();
    if (whole) spans.push_back({0, snap.Len()});

    const std::string unit = indentUnit(st);
    std::vector<editor::Edit> edits;
    std::vector<Selection> sels;
    // How far earlier spans have shifted the text: minifying "[ 1 ] [ 2 ]" shrinks the first from
    // 5 bytes to 3, so the second, found at 6, is selected from 4. This relies on the spans coming
    // in document order.
    int64_t delta = 0;
    for (const Selection& span : spans) {
        const std::string text = snap.Slice(span.Start(), span.End());
        const auto [from, to] = trimmedBounds(text);
        const int64_t start = span.Start() + from;
        const std::string_view json =
            std::string_view(text).substr(size_t(from), size_t(to - from));
        const std::string prefix = minify ? std::string() : linePrefix(snap, start);
        auto laid = layoutJson(json, {minify, unit, prefix, maxBytes});
        if (!laid) return jsonError(st, start, json, laid.error(), notify);
        const auto size = static_cast<int64_t>(laid->size());
        sels.push_back({start + delta, start + delta + size});
        delta += size - static_cast<int64_t>(json.size());
        // A span that is already laid out adds no edit, though it is still selected.
        if (*laid != json) edits.push_back({start, start + int64_t(json.size()), std::move(*laid)});
    }
    if (!edits.empty()) st.Document->Edit(edits);
    // Must follow the edit, because sels holds offsets in the new text.
    if (!whole) st.SetSelections(sels);
}

void jsonError(editor::State& st, int64_t start, std::string_view text, const JsonFault& fault,
               ErrorNotice notify) {
    switch (fault.kind) {
        case JsonFaultKind::invalid: {
            const int64_t at = start + std::max<int64_t>(fault.at, 0);
            st.SetSelections({{at, at}});
            notify(StatusInvalidJSON(quotedCharAt(text, fault.at)));
            return;
        }
        case JsonFaultKind::incomplete: {
            const int64_t at = start + static_cast<int64_t>(text.size());
            st.SetSelections({{at, at}});
            notify(StatusIncompleteJSON());
            return;
        }
        case JsonFaultKind::tooLarge:
            notify(StatusJSONTooLarge());
            return;
    }
}

}  // namespace tolva::app
