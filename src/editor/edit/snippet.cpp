/*
 * Builds checked snippets, inserts them at one or more places at once and follows their fields
 * while the user steps through the stops. `insertSnippet` turns a snippet's fields into document
 * offsets, site by site, and leaves a session in `Editor::snippet` if there is a further stop to
 * visit. Edits are then matched against the current stop's fields by `accepts`, and `moved` shifts
 * the fields along. The matching depends on fields, selections and edits being in document order.
 */
#include "editor/edit/snippet.h"

#include <algorithm>
#include <optional>

#include "editor/edit/motions.h"
#include "editor/editor.h"

namespace tolva::editor {

namespace {

// UTF-8 continuation bytes have the form 10xxxxxx, so masking with 0xC0 gives 0x80 inside a
// character. In "é", bytes C3 A9, offset 1 is no boundary. The text's two ends are answered first,
// which keeps the index in range.
bool runeBoundary(std::string_view text, int64_t at) {
    if (at <= 0 || at >= static_cast<int64_t>(text.size())) return true;
    return (static_cast<unsigned char>(text[static_cast<size_t>(at)]) & 0xC0) != 0x80;
}

std::string_view fieldText(std::string_view text, const SnippetField& f) {
    return text.substr(static_cast<size_t>(f.start), static_cast<size_t>(f.end - f.start));
}

// Pairs the current stop's fields with the items in order; `fits` checks one
// pair. The counts must agree.
template <class T, class Fits>
bool pairsWith(const SnippetSession& s, std::span<const T> items, Fits fits) {
    if (s.at >= s.stops.size()) return false;
    const int64_t stop = s.stops[s.at];
    size_t i = 0;
    for (const SnippetField& f : s.fields) {
        if (f.id != stop) continue;
        // Each check also gets the first item, so that a caller can require all items to be alike.
        if (i >= items.size() || !fits(f, items[i], items[0])) return false;
        i++;
    }
    return i == items.size();
}

// The current stop's first field: the one the first item is measured against.
const SnippetField* firstCurrent(const SnippetSession& s) {
    if (s.at >= s.stops.size()) return nullptr;
    for (const SnippetField& f : s.fields)
        if (f.id == s.stops[s.at]) return &f;
    return nullptr;
}

}  // namespace

Result<Snippet> Snippet::make(std::string text, std::vector<SnippetField> fields,
                              std::vector<int64_t> stops) {
    const auto len = static_cast<int64_t>(text.size());
    int64_t prevEnd = 0;
    for (size_t i = 0; i < fields.size(); i++) {
        const SnippetField& f = fields[i];
        // Fields may touch but not overlap: after 0..2, a field 2..4 passes and 1..4 fails.
        // Starting `prevEnd` at 0 also rejects negative offsets.
        if (f.start < prevEnd || f.end < f.start || f.end > len)
            return fail("snippet fields must be ordered, apart and within the text");
        if (!runeBoundary(text, f.start) || !runeBoundary(text, f.end))
            return fail("a snippet field splits a character");
        if (std::ranges::find(stops, f.id) == stops.end())
            return fail("a snippet field belongs to no stop");
        for (size_t j = 0; j < i; j++) {
            const SnippetField& g = fields[j];
            if (g.id != f.id) continue;
            // Ordered fields can share a range only when both are empty, so this catches two empty
            // fields of one stop at the same offset.
            if (g.start == f.start && g.end == f.end) return fail("a snippet field is given twice");
            if (fieldText(text, g) != fieldText(text, f))
                return fail("mirrored snippet fields differ");
        }
        prevEnd = f.end;
    }
    for (size_t i = 0; i < stops.size(); i++) {
        if (std::find(stops.begin(), stops.begin() + static_cast<std::ptrdiff_t>(i), stops[i]) !=
            stops.begin() + static_cast<std::ptrdiff_t>(i))
            return fail("a snippet stop is listed twice");
        if (std::ranges::none_of(fields, [&](const SnippetField& f) { return f.id == stops[i]; }))
            return fail("a snippet stop has no field");
    }
    // Sites have a meaning only in a session, where `insertSnippet` numbers them, so values from
    // the caller are dropped.
    for (SnippetField& f : fields)
        f.site = 0;
    Snippet s;
    s.text_ = std::move(text);
    s.fields_ = std::move(fields);
    s.stops_ = std::move(stops);
    return s;
}

std::vector<Sel> SnippetSession::selections(Editor& e) const {
    std::vector<Sel> out;
    if (at >= stops.size()) return out;
    const int64_t stop = stops[at];
    std::optional<size_t> primary;
    for (const SnippetField& f : fields) {
        if (f.id != stop) continue;
        if (!primary && f.site == primarySite) primary = out.size();
        out.push_back({f.start, f.end, -1, e.nextID++});
    }
    // The newest id marks the primary selection, so the chosen one gets another id after the rest
    // have theirs.
    if (primary) out[*primary].id = e.nextID++;
    return out;
}

bool SnippetSession::contains(std::span<const Sel> sels) const {
    const SnippetField* first = firstCurrent(*this);
    if (!first || sels.empty()) return false;
    // Positions are compared relative to their field, direction included. With fields at 2..5 and
    // 10..13, carets at 4 and 12 agree, both being 2 in, while 4 and 11 do not.
    const int64_t anchor = sels[0].anchor - first->start;
    const int64_t head = sels[0].head - first->start;
    return pairsWith(*this, sels, [&](const SnippetField& f, const Sel& s, const Sel&) {
        return s.start() >= f.start && s.end() <= f.end && s.anchor - f.start == anchor &&
               s.head - f.start == head;
    });
}

bool SnippetSession::accepts(std::span<const Edit> batch) const {
    const SnippetField* first = firstCurrent(*this);
    if (!first || batch.empty()) return false;
    const int64_t start = batch[0].Start - first->start;
    const int64_t end = batch[0].End - first->start;
    return pairsWith(*this, batch, [&](const SnippetField& f, const Edit& e, const Edit& e0) {
        return e.Start >= f.start && e.End <= f.end && e.Start - f.start == start &&
               e.End - f.start == end && e.Text == e0.Text;
    });
}

bool SnippetSession::moved(const std::vector<AppliedChange>& changes) {
    if (!local) return false;
    // The flag covers one batch, so a second batch without a new local edit ends the session.
    local = false;
    if (at >= stops.size()) return false;
    const int64_t stop = stops[at];
    int64_t shift = 0;
    size_t next = 0;
    for (SnippetField& f : fields) {
        // Changes are matched in old offsets, while the field itself moves to new ones. If fields
        // 0..3 and 10..13 each get five bytes, the first becomes 0..5 and the second 12..17, and
        // later fields shift by 4. When this returns false some fields may already have moved, so
        // the session must be dropped.
        const int64_t start = f.start, end = f.end;
        f.start += shift;
        f.end += shift;
        if (f.id != stop || next >= changes.size()) continue;
        const AppliedChange& c = changes[next];
        // A field the batch left alone (its edit changed nothing) comes
        // before the next change.
        if (c.oldStart > end) continue;
        if (c.oldStart < start || c.oldEnd > end) return false;
        const int64_t grow = (c.newEnd - c.newStart) - (c.oldEnd - c.oldStart);
        f.end += grow;
        shift += grow;
        next++;
    }
    if (next != changes.size()) return false;
    // Touching fields can collapse onto one offset when emptied: 3..5 and 5..7 both become 3..3.
    // Keeping both would make `pairsWith` demand two carets in the same place.
    std::vector<SnippetField> kept;
    kept.reserve(fields.size());
    for (const SnippetField& f : fields) {
        const bool dup = std::ranges::any_of(kept, [&](const SnippetField& k) {
            return k.id == f.id && k.start == f.start && k.end == f.end;
        });
        if (!dup) kept.push_back(f);
    }
    fields = std::move(kept);
    return true;
}

bool insertSnippet(Editor& e, const Snippet& s, std::vector<Edit> edits) {
    if (e.options.readOnly || !e.view.buf) return false;
    Snippet one;
    const Snippet* snip = &s;
    if (s.stops_.empty()) {
        // Text without stops keeps its text, with the caret after it.
        one.text_ = s.text_;
        const auto len = static_cast<int64_t>(one.text_.size());
        one.fields_ = {{0, len, len, 0}};
        one.stops_ = {0};
        snip = &one;
    }

    std::vector<Sel> sites;
    sites.reserve(edits.size());
    for (size_t i = 0; i < edits.size(); i++) {
        // A site takes the id of the selection with the same index, which lets the primary site be
        // found again after merging. The edits' own text is not used.
        const int64_t id = i < e.sels.size() ? e.sels[i].id : e.nextID++;
        sites.push_back({edits[i].Start, edits[i].End, -1, id});
    }
    mergeSels(sites);
    if (sites.empty()) return false;
    std::vector<Edit> batch;
    batch.reserve(sites.size());
    for (const Sel& site : sites)
        batch.push_back({site.start(), site.end(), snip->text_});

    e.snippet.reset();
    e.view.buf->endGroup();

    SnippetSession session;
    session.stops = snip->stops_;
    const int64_t primaryID = e.primary().id;
    for (size_t i = 0; i < sites.size(); i++) {
        if (sites[i].id == primaryID) session.primarySite = static_cast<int64_t>(i);
    }
    const auto textLen = static_cast<int64_t>(snip->text_.size());
    // `shift` is how far earlier sites have moved the later ones. For a text of 4 bytes at 0..0
    // and 10..12, the second copy starts at 14, so its field 1..3 becomes 15..17.
    auto place = [&](const Editor::OffsetMap&) {
        int64_t shift = 0;
        for (size_t i = 0; i < sites.size(); i++) {
            const int64_t at = sites[i].start() + shift;
            for (const SnippetField& f : snip->fields_)
                session.fields.push_back({f.id, at + f.start, at + f.end, static_cast<int64_t>(i)});
            shift += textLen - (sites[i].end() - sites[i].start());
        }
        return std::optional<std::vector<Sel>>(session.selections(e));
    };
    const uint64_t version = e.view.version;
    const bool applied = e.applyEnds(std::move(batch), EditKind::none, place);
    if (e.stale) return false;
    e.complete.close();
    // A single stop is already selected, so it needs no session. A version that rose by more than
    // one means a further change, after which the offsets just computed may not hold.
    if (applied && session.stops.size() > 1 && e.view.version <= version + 1)
        e.snippet = std::move(session);
    return applied;
}

bool stepSnippet(Editor& e, bool backwards) {
    if (!e.snippet) return false;
    if (e.options.readOnly || !e.snippet->contains(e.sels)) {
        e.snippet.reset();
        return false;
    }
    // The session is taken out before the selections change and put back only if a later stop
    // remains. With three stops, the step to index 1 keeps it and the step to index 2 ends it, so
    // `at++` cannot pass the end. Stepping back from the first stop selects that stop again.
    SnippetSession s = std::move(*e.snippet);
    e.snippet.reset();
    if (backwards) {
        if (s.at > 0) s.at--;
    } else {
        s.at++;
    }
    e.setSels(s.selections(e), Reveal::keep);
    endGroup(e);
    if (s.at + 1 < s.stops.size()) e.snippet = std::move(s);
    return true;
}

std::vector<Edit> mergeDeletes(const Editor& e, std::vector<Edit> batch) {
    // Each field needs an edit of its own. If deletions of touching fields 0..2 and 2..4 were
    // fused into 0..4, that edit would fit in neither field.
    if (e.snippet && e.snippet->accepts(batch)) return batch;
    return mergeEdits(std::move(batch));
}

}  // namespace tolva::editor
